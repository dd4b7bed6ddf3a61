/*
 * Checks how pictures are packed into shared atlas pages: which are accepted, at what size, when
 * they are packed again, and how source rectangles map onto a page. Picture writes a PNG and loads
 * it, Drawn builds a command showing it at a given size, and Find asks the atlas for its place
 * with a callback that records uploads instead of touching a graphics device. A null entry means
 * that the picture is drawn from its own texture.
 */
#include "engine/render/TextureAtlas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace {

using engine::AtlasEntry;
using engine::AtlasPacker;
using engine::DrawCommand;
using engine::Rect;
using engine::Texture;
using engine::TextureAtlas;
namespace fs = std::filesystem;

using Rgba = std::array<int, 4>;

// The size includes the gutters. Pixels are copied because the tests read them after the callback
// has returned.
struct Upload {
    int page, x, y, width, height;
    std::vector<uint8_t> pixels;
};

// An atlas of small pages that records what it was asked to upload.
class TextureAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("lawnkeep_atlas_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A picture file of one colour, loaded as the game loads its art.
    std::unique_ptr<Texture> Picture(int width, int height, Rgba colour = {255, 0, 0, 255}) {
        SDL_Surface* image =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(
            image, nullptr,
            SDL_MapRGBA(image->format, static_cast<Uint8>(colour[0]), static_cast<Uint8>(colour[1]),
                        static_cast<Uint8>(colour[2]), static_cast<Uint8>(colour[3])));
        // A fresh number for each picture, so none overwrites an earlier file. Loading from a file
        // matters: a texture from Texture::Create is not packed.
        const fs::path file = dir_ / ("p" + std::to_string(++files_) + ".png");
        EXPECT_EQ(0, IMG_SavePNG(image, file.string().c_str()));
        SDL_FreeSurface(image);
        return Texture::Load(file.string());
    }

    static DrawCommand Drawn(const Texture& texture, float width, float height) {
        DrawCommand command;
        command.texture = &texture;
        // The source is the whole picture in its own pixels; the size of dest decides the packed
        // size.
        command.source = {0.0f, 0.0f, static_cast<float>(texture.width()),
                          static_cast<float>(texture.height())};
        command.dest = {5.0f, 5.0f, width, height};
        return command;
    }

    const AtlasEntry* Find(const DrawCommand& command) {
        return atlas_.Find(command, [this](int page, int x, int y, int width, int height,
                                           const std::vector<uint8_t>& pixels) {
            // Recorded before the answer is given, so failed uploads count too.
            uploads_.push_back({page, x, y, width, height, pixels});
            return uploadsWork_;
        });
    }

    // Two pages of 256 x 256, with a gutter of 2 pixels around pictures.
    TextureAtlas atlas_{AtlasPacker(256, 2, 2)};
    std::vector<Upload> uploads_;
    bool uploadsWork_ = true;
    fs::path dir_;
    int files_ = 0;
};

TEST_F(TextureAtlasTest, PicturesArePackedAtTheSizeTheyAreDrawnNeverLarger) {
    struct Case {
        const char* name;
        float drawnWidth;
        float drawnHeight;
        int width;
        int height;
    };
    // 22.5 rows are rounded up to 23. The tall quad asks for twice the height, so the picture
    // stays at full size; capping each side on its own would give 32 x 32.
    for (const Case& c :
         {Case{"as it is", 64, 32, 64, 32}, Case{"smaller", 45, 22.5f, 45, 23},
          Case{"turned to a tall quad", 32, 64, 64, 32}, Case{"larger", 128, 64, 64, 32}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Texture> picture = Picture(64, 32);
        uploads_.clear();
        const AtlasEntry* entry = Find(Drawn(*picture, c.drawnWidth, c.drawnHeight));
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.width, entry->width);
        EXPECT_EQ(c.height, entry->height);
        // Uploaded once, with its gutters.
        ASSERT_EQ(1u, uploads_.size());
        // The entry names the picture itself; the upload starts 2 pixels before it and reaches 2
        // beyond it, 4 more in all.
        EXPECT_EQ(entry->x - 2, uploads_[0].x);
        EXPECT_EQ(entry->y - 2, uploads_[0].y);
        EXPECT_EQ(c.width + 4, uploads_[0].width);
        EXPECT_EQ(c.height + 4, uploads_[0].height);
        // Drawn again, it is where it was.
        EXPECT_EQ(entry, Find(Drawn(*picture, c.drawnWidth, c.drawnHeight)));
        EXPECT_EQ(1u, uploads_.size());
        atlas_.Release(picture->id());
    }
}

TEST_F(TextureAtlasTest, PicturesThatMayChangeOrAreLargeKeepTheirOwnTextures) {
    // The one picture of these four that qualifies: from a file, filtered and small.
    std::unique_ptr<Texture> filtered = Picture(8, 8);
    std::shared_ptr<Texture> runTime = Texture::Create(8, 8);
    std::unique_ptr<Texture> point = Picture(8, 8);
    point->SetFilterMode(engine::FilterMode::Point);
    std::unique_ptr<Texture> backdrop = Picture(TextureAtlas::kMaxPackedSide + 1, 4);
    EXPECT_NE(nullptr, Find(Drawn(*filtered, 8, 8)));
    EXPECT_EQ(nullptr, Find(Drawn(*runTime, 8, 8)));
    EXPECT_EQ(nullptr, Find(Drawn(*point, 8, 8)));
    EXPECT_EQ(nullptr, Find(Drawn(*backdrop, TextureAtlas::kMaxPackedSide + 1, 4)));
    // As large a picture drawn at a size where it fits.
    std::unique_ptr<Texture> shrunk = Picture(TextureAtlas::kMaxPackedSide + 1, 4);
    // The limit is on the packed size. A new picture is used, so that the refusal just given to
    // backdrop plays no part.
    EXPECT_NE(nullptr, Find(Drawn(*shrunk, 200, 0.78f)));
    // Nowhere to draw: nothing to pack.
    EXPECT_EQ(nullptr, Find(Drawn(*filtered, 0, 0)));
}

TEST_F(TextureAtlasTest, APictureChangedAtRunTimeLeavesTheAtlas) {
    std::unique_ptr<Texture> picture = Picture(8, 8);
    ASSERT_NE(nullptr, Find(Drawn(*picture, 8, 8)));
    picture->SetPixel(0, 0, engine::Color::blue());
    picture->Apply();
    // Once changed, the picture is refused, and its new pixels are not uploaded either: the count
    // stays at 1.
    EXPECT_EQ(nullptr, Find(Drawn(*picture, 8, 8)));
    EXPECT_EQ(nullptr, Find(Drawn(*picture, 8, 8)));
    EXPECT_EQ(1u, uploads_.size());
}

TEST_F(TextureAtlasTest, APictureDrawnMuchLargerIsPackedAgain) {
    std::unique_ptr<Texture> picture = Picture(100, 100);
    const AtlasEntry* small = Find(Drawn(*picture, 40, 40));
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(40, small->width);
    // A little larger: drawn from the same place.
    const AtlasEntry* same = Find(Drawn(*picture, 48, 48));
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(40, same->width);
    // 48 is 1.2 times the packed 40 and is served from it; 80 is twice as large, enough to pack
    // again.
    const AtlasEntry* larger = Find(Drawn(*picture, 80, 80));
    ASSERT_NE(nullptr, larger);
    EXPECT_EQ(80, larger->width);
    EXPECT_EQ(2u, uploads_.size());
    // Smaller again: the larger one serves.
    EXPECT_EQ(80, Find(Drawn(*picture, 40, 40))->width);
    EXPECT_EQ(2u, uploads_.size());
}

TEST_F(TextureAtlasTest, SilhouetteAndPictureArePackedApart) {
    std::unique_ptr<Texture> picture = Picture(4, 4, {255, 0, 0, 128});
    DrawCommand plain = Drawn(*picture, 4, 4);
    // The same texture and size; the silhouette flag alone must lead to a second entry.
    DrawCommand shape = plain;
    shape.silhouette = true;
    const AtlasEntry* a = Find(plain);
    const AtlasEntry* b = Find(shape);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a->x, b->x);
    ASSERT_EQ(2u, uploads_.size());
    // Premultiplied: red at half alpha, and white at half alpha.
    const auto at = [](const Upload& u, int x, int y) {
        const uint8_t* p = u.pixels.data() + (y * u.width + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // The gutter is 2, so (2, 2) is the picture's first pixel. Red becomes 255 * 128 / 255 = 128;
    // the silhouette takes white with the same alpha.
    EXPECT_EQ((Rgba{128, 0, 0, 128}), at(uploads_[0], 2, 2));
    EXPECT_EQ((Rgba{128, 128, 128, 128}), at(uploads_[1], 2, 2));
    // The gutter is clear.
    EXPECT_EQ((Rgba{0, 0, 0, 0}), at(uploads_[0], 1, 2));
    // The picture's 4 rows are rows 2 to 5 of the upload's 8, so row 7 lies in the gutter.
    EXPECT_EQ((Rgba{0, 0, 0, 0}), at(uploads_[0], 2, 7));
}

TEST_F(TextureAtlasTest, AFailedUploadLeavesThePictureItsOwnTexture) {
    std::unique_ptr<Texture> picture = Picture(8, 8);
    uploadsWork_ = false;
    EXPECT_EQ(nullptr, Find(Drawn(*picture, 8, 8)));
    // Uploads work again, yet the failure is remembered until Clear.
    uploadsWork_ = true;
    EXPECT_EQ(nullptr, Find(Drawn(*picture, 8, 8)));  // not tried again
    // Forgotten, as when the window's size changed, it is tried anew.
    atlas_.Clear();
    EXPECT_NE(nullptr, Find(Drawn(*picture, 8, 8)));
}

TEST_F(TextureAtlasTest, FullPagesLeaveTheRestTheirOwnTextures) {
    // Two pages of 256 hold two 200 x 200 pictures; the third is drawn from its own texture.
    std::vector<std::unique_ptr<Texture>> pictures;
    // 200 + 2 * 2 = 204, and two of these fit neither side by side nor stacked in 256, so a page
    // holds one.
    std::vector<const AtlasEntry*> entries;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(Picture(200, 200));
        entries.push_back(Find(Drawn(*pictures.back(), 200, 200)));
    }
    ASSERT_NE(nullptr, entries[0]);
    ASSERT_NE(nullptr, entries[1]);
    EXPECT_EQ(0, entries[0]->page);
    EXPECT_EQ(1, entries[1]->page);
    EXPECT_EQ(nullptr, entries[2]);
}

TEST_F(TextureAtlasTest, TheSourceRectangleMapsOntoThePictureOnItsPage) {
    std::unique_ptr<Texture> picture = Picture(64, 32);
    DrawCommand command = Drawn(*picture, 32, 16);  // packed at half size, 32 x 16
    const AtlasEntry* entry = Find(command);
    ASSERT_NE(nullptr, entry);
    const float page = 256.0f;
    struct Case {
        Rect source;    // texture pixels from the bottom-left
        Rect expected;  // packed pixels from the entry's top-left
    };
    for (const Case& c : {Case{{0, 0, 64, 32}, {0, 0, 32, 16}},
                          Case{{0, 0, 32, 16}, {0, 8, 16, 8}},  // bottom-left quarter
                          Case{{32, 16, 32, 16}, {16, 0, 16, 8}}}) {
        // y is turned over between the two systems: the bottom half of the source, y 0 to 16 of
        // 32, is packed 8 rows high and starts 16 - 8 = 8 from the top. The result is divided by
        // the page side, giving fractions of the page.
        command.source = c.source;
        const Rect uv = atlas_.SourceOnPage(command, *entry);
        EXPECT_FLOAT_EQ((entry->x + c.expected.x) / page, uv.x);
        EXPECT_FLOAT_EQ((entry->y + c.expected.y) / page, uv.y);
        EXPECT_FLOAT_EQ(c.expected.width / page, uv.width);
        EXPECT_FLOAT_EQ(c.expected.height / page, uv.height);
    }
}

// Averaged by area, premultiplied: an edge between colour and clear fades, it does not darken.
TEST(TextureAtlasResampleTest, AreasAreAveragedPremultiplied) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::vector<Rgba> pixels;  // rows top to bottom, straight alpha
        int outWidth;
        int outHeight;
        std::vector<Rgba> expected;  // premultiplied
    };
    const Rgba red{255, 0, 0, 255};
    const Rgba clear{0, 0, 0, 0};
    const Rgba blue{0, 0, 255, 255};
    // Colour beside clear: red and alpha both average to 127.5, about 128, so the colour keeps
    // pace with its alpha. By thirds: the second output takes half the middle red and the whole
    // blue, so red is 0.5 / 1.5 * 255 = 85 and blue 170.
    const std::vector<Case> cases = {
        {"same size", 2, 1, {red, {0, 255, 0, 51}}, 2, 1, {red, {0, 51, 0, 51}}},
        {"halved", 4, 2, {red, red, blue, blue, red, red, blue, blue}, 2, 1, {red, blue}},
        {"colour beside clear", 2, 1, {red, clear}, 1, 1, {{128, 0, 0, 128}}},
        // Three into two: each output takes one and a half inputs.
        {"by thirds", 3, 1, {red, red, blue}, 2, 1, {red, {85, 0, 170, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RgbaImage image;
        image.width = c.width;
        image.height = c.height;
        for (const Rgba& p : c.pixels) {
            for (int channel : p) {
                image.pixels.push_back(static_cast<uint8_t>(channel));
            }
        }
        std::unique_ptr<Texture> texture = Texture::FromImage(std::move(image));
        // The last 0 asks for no gutter, so the output holds exactly outWidth x outHeight pixels.
        const std::vector<uint8_t> out =
            TextureAtlas::Resample(*texture, false, c.outWidth, c.outHeight, 0);
        // Stops here on a wrong size, as the loop below could read past the end.
        ASSERT_EQ(c.expected.size() * 4, out.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Rgba got{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]};
            for (size_t k = 0; k < 4; ++k) {
                // Off by one is allowed for rounding, as with 127.5.
                EXPECT_NEAR(c.expected[i][k], got[k], 1) << "pixel " << i << " channel " << k;
            }
        }
    }
}

}  // namespace
