/*
 * Checks how a texture stores pixels, loads from a PNG and serves as the source of a sprite. Tests
 * without files write pixels and inspect the raw bytes or the version number; the file tests save
 * small pictures in a temporary directory and load them back by path. Loading has two stages: the
 * header decides size and refusal at once, while the body is decoded on first pixel use unless
 * Decode::Now is passed. Failures are read from a LogCapture or from the optional reason string.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace {

using engine::Color;
using engine::Sprite;
using engine::Texture;
namespace fs = std::filesystem;

TEST(TextureTest, PixelZeroIsBottomLeftAndRowsAreStoredTopDown) {
    Texture texture(2, 3);
    texture.SetPixel(0, 0, Color::red());
    texture.SetPixel(1, 2, Color::blue());
    EXPECT_EQ(Color::red(), texture.GetPixel(0, 0));
    EXPECT_EQ(Color::blue(), texture.GetPixel(1, 2));
    EXPECT_EQ(Color::clear(), texture.GetPixel(1, 0));
    // Each pixel takes four bytes, red first. In this 2 x 3 texture, pixel (0, 0) starts at byte
    // 16, and the blue of pixel (1, 2) is byte 6.
    const auto& bytes = texture.pixels();
    // Bottom-left pixel is the first of the last row.
    EXPECT_EQ(255, bytes[(2 * 2 + 0) * 4 + 0]);
    // Top-right pixel is the second of the first row.
    EXPECT_EQ(255, bytes[(0 * 2 + 1) * 4 + 2]);
}

TEST(TextureTest, OutOfRangePixelsAreIgnoredAndReadClear) {
    Texture texture(2, 2);
    // Both writes miss by one: x = -1 is left of the first column and y = 2 is above the last row,
    // 1. Scanning every byte shows that neither was clamped or wrapped onto a real pixel.
    texture.SetPixel(-1, 0, Color::red());
    texture.SetPixel(0, 2, Color::red());
    for (uint8_t byte : texture.pixels()) {
        EXPECT_EQ(0, byte);
    }
    EXPECT_EQ(Color::clear(), texture.GetPixel(5, 5));
}

TEST(TextureTest, ApplyAndFilterChangesTellBackendsToUploadAgain) {
    Texture texture(1, 1, engine::FilterMode::Point);
    // Only growth is compared, so the test does not depend on how far the number rises.
    uint32_t first = texture.version();
    texture.SetPixel(0, 0, Color::green());
    texture.Apply();
    EXPECT_GT(texture.version(), first);
    uint32_t second = texture.version();
    texture.SetFilterMode(engine::FilterMode::Point);
    EXPECT_EQ(second, texture.version()) << "no change, no upload";
    texture.SetFilterMode(engine::FilterMode::Bilinear);
    EXPECT_GT(texture.version(), second);
}

class TextureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's files. Tests
        // in one process reuse the path, so TearDown has to clear it.
        dir_ = fs::temp_directory_path() / ("lawnkeep_texture_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(TextureFileTest, APngLoadsWithItsSizeAndColoursTheRightWayUp) {
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(nullptr, image);
    SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 0, 0, 255, 255));
    // SDL counts rows from the top, so row 0 here must come back as y = 1 in the texture.
    SDL_Rect topLeft{0, 0, 1, 1};
    SDL_FillRect(image, &topLeft, SDL_MapRGBA(image->format, 255, 0, 0, 255));
    fs::path file = dir_ / "pea.png";
    ASSERT_EQ(0, IMG_SavePNG(image, file.string().c_str()));
    SDL_FreeSurface(image);

    std::unique_ptr<Texture> texture = Texture::Load(file.string());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3, texture->width());
    EXPECT_EQ(2, texture->height());
    EXPECT_EQ(Color::red(), texture->GetPixel(0, 1)) << "the file's top row is y = height - 1";
    EXPECT_EQ(Color::blue(), texture->GetPixel(0, 0));

    // At 2 pixels per unit the 3 x 2 picture measures 3 / 2 = 1.5 by 2 / 2 = 1 units.
    std::shared_ptr<Sprite> sprite = Sprite::Load(file.string(), 2.0f);
    ASSERT_NE(nullptr, sprite);
    EXPECT_FLOAT_EQ(1.5f, sprite->size().x);
    EXPECT_FLOAT_EQ(1.0f, sprite->size().y);
}

TEST_F(TextureFileTest, AnUnreadableFileGivesNullAndSaysWhy) {
    fs::path broken = dir_ / "broken.png";
    std::ofstream(broken) << "not a picture";
    for (const fs::path& file : {broken, dir_ / "missing.png"}) {
        // A new capture for each file, so an error left by the first cannot satisfy the check for
        // the second.
        engine::LogCapture log;
        EXPECT_EQ(nullptr, Texture::Load(file.string()));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file.string()));
        std::string reason;
        EXPECT_EQ(nullptr, Texture::Load(file.string(), &reason));
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_EQ(nullptr, Sprite::Load(broken.string()));
}

// A PNG's signature and IHDR chunk claiming the given size, then a few bytes of nothing: the
// size of a hostile file, about 100 bytes.
std::string PngClaiming(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1A\n", 8);
    // The length is passed because the literal starts with zero bytes; without it the string would
    // end up empty.
    png += std::string("\0\0\0\x0DIHDR", 8);
    for (uint32_t value : {width, height}) {
        // Most significant byte first, as PNG stores numbers: 8193 is 0x2001 and goes out as 00 00
        // 20 01.
        for (int shift = 24; shift >= 0; shift -= 8) {
            png += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    png += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
    // Zeros stand where the checksum and image data belong, so the size can be read but the body
    // cannot be decoded.
    return png + std::string(70, '\0');
}

TEST_F(TextureFileTest, APictureIsRefusedByTheSizeInItsHeaderBeforeDecoding) {
    fs::path bmp = dir_ / "bitmap.png";
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(nullptr, image);
    // A real bitmap under a .png name: the content has to decide, not the extension.
    ASSERT_EQ(0, SDL_SaveBMP(image, bmp.string().c_str()));
    SDL_FreeSurface(image);
    struct Case {
        std::string name;
        std::string bytes;  // empty: the file is already there
        std::string reason;
    };
    // 8193 is one past the limit, tried on each side alone. The wrapping case multiplies to 1 in
    // 32-bit arithmetic, so a check on the wrapped area would let it through.
    const Case cases[] = {
        {"huge.png", PngClaiming(60000, 60000),
         "60000 x 60000 pixels; a picture may be at most 8192 x 8192"},
        {"wide.png", PngClaiming(8193, 1), "8193 x 1 pixels"},
        {"tall.png", PngClaiming(1, 8193), "1 x 8193 pixels"},
        {"empty.png", PngClaiming(0, 16), "0 x 16 pixels"},
        {"wrapping.png", PngClaiming(0xFFFFFFFF, 0xFFFFFFFF), "4294967295 x 4294967295 pixels"},
        {"short.png", std::string("\x89PNG\r\n\x1A\n", 8), "not a PNG file"},
        {"bitmap.png", "", "not a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / c.name;
        // Opening the stream truncates the file, which would wipe the bitmap saved above.
        if (!c.bytes.empty()) {
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        engine::LogCapture log;
        EXPECT_EQ(nullptr, Texture::Load(file.string()));
        const std::vector<std::string> errors = log.Messages(engine::LogLevel::Error);
        // Exactly one error per refusal; the assertion also guards the errors[0] reads below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

TEST_F(TextureFileTest, APictureAsLargeAsAllowedLoads) {
    // The limit itself is allowed. A height of 1 keeps the picture small.
    SDL_Surface* image =
        SDL_CreateRGBSurfaceWithFormat(0, Texture::kMaxFileSide, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(nullptr, image);
    fs::path file = dir_ / "strip.png";
    ASSERT_EQ(0, IMG_SavePNG(image, file.string().c_str()));
    SDL_FreeSurface(image);
    std::unique_ptr<Texture> texture = Texture::Load(file.string());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(Texture::kMaxFileSide, texture->width());
}

// A 3 x 2 picture, blue with a red top-left pixel.
void SaveFlag(const fs::path& file) {
    // ASSERT macros need a void function and leave only this one. If saving fails, the caller goes
    // on and stops at its own null check after loading.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(nullptr, image);
    SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 0, 0, 255, 255));
    SDL_Rect topLeft{0, 0, 1, 1};
    SDL_FillRect(image, &topLeft, SDL_MapRGBA(image->format, 255, 0, 0, 255));
    ASSERT_EQ(0, IMG_SavePNG(image, file.string().c_str()));
    SDL_FreeSurface(image);
}

TEST_F(TextureFileTest, APngIsDecodedWhenItsPixelsAreFirstUsed) {
    const fs::path file = dir_ / "flag.png";
    SaveFlag(file);
    std::unique_ptr<Texture> now = Texture::Load(file.string(), nullptr, engine::Decode::Now);
    ASSERT_NE(nullptr, now);
    EXPECT_TRUE(now->decoded());

    std::unique_ptr<Texture> read = Texture::Load(file.string());
    ASSERT_NE(nullptr, read);
    // Has to be asked before any pixel is read, since GetPixel below triggers the decoding.
    EXPECT_FALSE(read->decoded());
    EXPECT_EQ(3, read->width()) << "the size comes from the header";
    EXPECT_EQ(2, read->height());
    EXPECT_EQ(Color::red(), read->GetPixel(0, 1));
    EXPECT_TRUE(read->decoded());
    EXPECT_EQ(now->pixels(), read->pixels());

    std::unique_ptr<Texture> written = Texture::Load(file.string());
    ASSERT_NE(nullptr, written);
    // Writing counts as first use too: the file's pixels must be in place, yet must not replace
    // the green one.
    written->SetPixel(1, 0, Color::green());
    EXPECT_EQ(Color::green(), written->GetPixel(1, 0)) << "a write is not undone by decoding";
    EXPECT_EQ(Color::blue(), written->GetPixel(0, 0));
    EXPECT_EQ(Color::red(), written->GetPixel(0, 1));
}

TEST_F(TextureFileTest, ABodyBrokenBehindASoundHeaderReadsClearWithOneError) {
    const fs::path file = dir_ / "cut.png";
    std::ofstream(file, std::ios::binary) << PngClaiming(4, 3);
    {
        std::string reason;
        EXPECT_EQ(nullptr, Texture::Load(file.string(), &reason, engine::Decode::Now));
        EXPECT_NE(std::string::npos, reason.find("not a readable image")) << reason;
    }
    // Capturing starts after the eager load, so nothing logged there is counted.
    engine::LogCapture log;
    std::unique_ptr<Texture> texture = Texture::Load(file.string());
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty()) << "nothing is decoded yet";
    EXPECT_EQ(Color::clear(), texture->GetPixel(3, 2));
    // A second use after the failed decode still gets the full 48 clear bytes and must not log
    // again.
    EXPECT_EQ(size_t{4 * 3 * 4}, texture->pixels().size());
    const std::vector<std::string> errors = log.Messages(engine::LogLevel::Error);
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find(file.string())) << errors[0];
}

TEST(SpriteTest, TheRectangleStaysInsideItsTexture) {
    Texture texture(64, 32);
    // From (48, 16) only 64 - 48 = 16 columns and 32 - 16 = 16 rows remain, so 100 x 100 is cut to
    // 16 x 16, or 1 unit.
    Sprite sprite(&texture, {48, 16, 100, 100}, {0.5f, 0.5f}, 16.0f);
    EXPECT_EQ((engine::Rect{48, 16, 16, 16}), sprite.rect());
    EXPECT_FLOAT_EQ(1.0f, sprite.size().x);
    // Zero pixels per unit cannot divide a size, so the default takes its place.
    Sprite unscaled(&texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 0.0f);
    EXPECT_FLOAT_EQ(Sprite::kDefaultPixelsPerUnit, unscaled.pixelsPerUnit());
}

}  // namespace
