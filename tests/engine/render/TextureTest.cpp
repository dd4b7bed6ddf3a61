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
    const auto& bytes = texture.pixels();
    // Bottom-left pixel is the first of the last row.
    EXPECT_EQ(255, bytes[(2 * 2 + 0) * 4 + 0]);
    // Top-right pixel is the second of the first row.
    EXPECT_EQ(255, bytes[(0 * 2 + 1) * 4 + 2]);
}

TEST(TextureTest, OutOfRangePixelsAreIgnoredAndReadClear) {
    Texture texture(2, 2);
    texture.SetPixel(-1, 0, Color::red());
    texture.SetPixel(0, 2, Color::red());
    for (uint8_t byte : texture.pixels()) {
        EXPECT_EQ(0, byte);
    }
    EXPECT_EQ(Color::clear(), texture.GetPixel(5, 5));
}

TEST(TextureTest, ApplyAndFilterChangesTellBackendsToUploadAgain) {
    Texture texture(1, 1, engine::FilterMode::Point);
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

    std::shared_ptr<Sprite> sprite = Sprite::Load(file.string(), 2.0f);
    ASSERT_NE(nullptr, sprite);
    EXPECT_FLOAT_EQ(1.5f, sprite->size().x);
    EXPECT_FLOAT_EQ(1.0f, sprite->size().y);
}

TEST_F(TextureFileTest, AnUnreadableFileGivesNullAndSaysWhy) {
    fs::path broken = dir_ / "broken.png";
    std::ofstream(broken) << "not a picture";
    for (const fs::path& file : {broken, dir_ / "missing.png"}) {
        engine::LogCapture log;
        EXPECT_EQ(nullptr, Texture::Load(file.string()));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file.string()));
        std::string reason;
        EXPECT_EQ(nullptr, Texture::Load(file.string(), &reason));
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_EQ(nullptr, Sprite::Load(broken.string()));
}

TEST(SpriteTest, TheRectangleStaysInsideItsTexture) {
    Texture texture(64, 32);
    Sprite sprite(&texture, {48, 16, 100, 100}, {0.5f, 0.5f}, 16.0f);
    EXPECT_EQ((engine::Rect{48, 16, 16, 16}), sprite.rect());
    EXPECT_FLOAT_EQ(1.0f, sprite.size().x);
    Sprite unscaled(&texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 0.0f);
    EXPECT_FLOAT_EQ(Sprite::kDefaultPixelsPerUnit, unscaled.pixelsPerUnit());
}

}  // namespace
