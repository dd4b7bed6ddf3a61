#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Screen.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/PngPicture.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Graphics;
namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

// A PNG read back into memory, as colours.
class Picture : public lawnkeep::testing::PngPicture {
public:
    using PngPicture::PngPicture;
    Rgb At(int x, int y) const {
        return {PngPicture::At(x, y, 0), PngPicture::At(x, y, 1), PngPicture::At(x, y, 2)};
    }
};

void ExpectColour(Rgb expected, Rgb actual, int tolerance = 2) {
    EXPECT_NEAR(expected.r, actual.r, tolerance);
    EXPECT_NEAR(expected.g, actual.g, tolerance);
    EXPECT_NEAR(expected.b, actual.b, tolerance);
}

// The SDL backend on SDL's dummy driver with the software renderer: no display needed.
// A 320 x 240 window shows a 320 x 180 view between 30-pixel bars; half height 5 is 18 pixels
// a unit.
class ScreenshotTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Of the two display-less drivers, dummy loads no EGL, whose libraries leak at exit.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::WindowSettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.vsync = false;
        settings.softwareRenderer = true;
        ASSERT_TRUE(Graphics::SetBackend(std::make_unique<engine::SdlBackend>(), settings));
        dir_ = fs::temp_directory_path() / ("lawnkeep_shot_" + std::to_string(::getpid()));
        fs::create_directories(dir_);

        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->transform()->SetPosition({0, 0, -10});
        eye->AddComponent<engine::Camera>()->SetBackgroundColor(Color::blue());

        // A red square two units wide in the middle of the view.
        auto texture = engine::Texture::Create(8, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                texture->SetPixel(x, y, Color::red());
            }
        }
        renderer_ = GameObject::Create("Square")->AddComponent<engine::SpriteRenderer>();
        renderer_->SetSprite(engine::Sprite::Create(texture, {0, 0, 8, 8}, {0.5f, 0.5f}, 4.0f));
    }
    void TearDown() override {
        engine::FrameLoop::Reset();
        Graphics::Shutdown();
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        fs::remove_all(dir_);
        WorldTest::TearDown();
    }

    engine::SpriteRenderer* renderer_ = nullptr;
    fs::path dir_;
};

// The picture after `frames` drawn frames: the first sight of a quad is drawn by the renderer
// itself, later ones from the copies the software backend makes of what it keeps drawing.
bool ShotAfterFrames(const fs::path& file, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        Graphics::Render();
    }
    return Graphics::RenderScreenshot(file.string());
}

TEST_F(ScreenshotTest, APictureOfTheWindowShowsTheSpriteOnTheViewBetweenBars) {
    fs::path file = dir_ / "frame.png";
    ASSERT_TRUE(Graphics::RenderScreenshot(file.string()));
    Picture picture(file);
    ASSERT_TRUE(picture.loaded());
    EXPECT_EQ(320, picture.width());
    EXPECT_EQ(240, picture.height());

    std::set<Rgb> colours;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            colours.insert(picture.At(x, y));
        }
    }
    EXPECT_GE(colours.size(), 3u);
    ExpectColour({255, 0, 0}, picture.At(160, 120));  // the square, 36 pixels wide
    ExpectColour({255, 0, 0}, picture.At(160 - 16, 120 + 16));
    ExpectColour({0, 0, 255}, picture.At(160 - 20, 120));  // just outside it
    ExpectColour({0, 0, 0}, picture.At(5, 5));             // the bar above
    ExpectColour({0, 0, 0}, picture.At(5, 235));           // and below
    ExpectColour({0, 0, 255}, picture.At(5, 35));
}

TEST_F(ScreenshotTest, GlowAddsItsColourOverTheSpriteAndVanishesAtZero) {
    auto glow = std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kGlow));
    glow->SetColor("_GlowColor", Color::green());
    renderer_->SetMaterial(glow);
    fs::path file = dir_ / "glow.png";

    for (int frames : {0, 2}) {
        SCOPED_TRACE(frames);
        glow->SetFloat("_GlowIntensity", 0.0f);
        ASSERT_TRUE(ShotAfterFrames(file, frames));
        ExpectColour({255, 0, 0}, Picture(file).At(160, 120));

        glow->SetFloat("_GlowIntensity", 4.0f);
        ASSERT_TRUE(ShotAfterFrames(file, frames));
        ExpectColour({255, 255, 0}, Picture(file).At(160, 120));
        // The square ends 18 pixels left of the centre; its rim of the glow colour runs 2.4
        // pixels beyond, and nothing further.
        ExpectColour({0, 255, 0}, Picture(file).At(160 - 19, 120));
        ExpectColour({0, 0, 255}, Picture(file).At(160 - 22, 120));
    }
}

// The square's left half red, its right half green.
std::shared_ptr<engine::Texture> HalvedSquare() {
    auto texture = engine::Texture::Create(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            texture->SetPixel(x, y, x < 4 ? Color::red() : Color::green());
        }
    }
    return texture;
}

TEST_F(ScreenshotTest, ATurnedOrFlippedSpriteShowsItsSidesWhereTheyTurnedTo) {
    renderer_->SetSprite(engine::Sprite::Create(HalvedSquare(), {0, 0, 8, 8}, {0.5f, 0.5f}, 4.0f));
    const Rgb red{255, 0, 0};
    const Rgb green{0, 255, 0};
    struct Case {
        float degrees;  // counter-clockwise
        bool flipX;
        Rgb left, right, above, below;  // 10 pixels from the centre of the 36-pixel square
    };
    const Case cases[] = {
        {0.0f, false, red, green, {}, {}},  {180.0f, false, green, red, {}, {}},
        {90.0f, false, {}, {}, green, red}, {-90.0f, false, {}, {}, red, green},
        {0.0f, true, green, red, {}, {}},   {90.0f, true, {}, {}, red, green},
        {30.0f, false, red, green, {}, {}},
    };
    const fs::path file = dir_ / "turned.png";
    for (int frames : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.degrees << (c.flipX ? " flipped" : "")
                                              << " after " << frames << " frames");
            renderer_->transform()->SetRotation(c.degrees);
            renderer_->SetFlipX(c.flipX);
            ASSERT_TRUE(ShotAfterFrames(file, frames));
            Picture picture(file);
            ASSERT_TRUE(picture.loaded());
            const bool sideways = c.above.r + c.above.g > 0;
            ExpectColour(sideways ? c.above : c.left,
                         sideways ? picture.At(160, 110) : picture.At(150, 120));
            ExpectColour(sideways ? c.below : c.right,
                         sideways ? picture.At(160, 130) : picture.At(170, 120));
            ExpectColour({0, 0, 255}, picture.At(160, 120 - 30));  // nothing beyond the square
        }
    }
}

TEST_F(ScreenshotTest, APictureChangedAfterItWasDrawnIsDrawnChanged) {
    auto texture = HalvedSquare();
    renderer_->SetSprite(engine::Sprite::Create(texture, {0, 0, 8, 8}, {0.5f, 0.5f}, 4.0f));
    const fs::path file = dir_ / "changed.png";
    for (float degrees : {0.0f, 45.0f}) {
        SCOPED_TRACE(degrees);
        renderer_->transform()->SetRotation(degrees);
        ASSERT_TRUE(ShotAfterFrames(file, 2));
        ExpectColour({255, 0, 0}, Picture(file).At(160 - 6, 120));
        for (int x = 0; x < 8; ++x) {
            for (int y = 0; y < 8; ++y) {
                texture->SetPixel(x, y, Color::white());
            }
        }
        texture->Apply();
        ASSERT_TRUE(ShotAfterFrames(file, 2));
        ExpectColour({255, 255, 255}, Picture(file).At(160 - 6, 120));
        ExpectColour({255, 255, 255}, Picture(file).At(160 + 6, 120));
        texture = HalvedSquare();
        renderer_->SetSprite(engine::Sprite::Create(texture, {0, 0, 8, 8}, {0.5f, 0.5f}, 4.0f));
    }
}

TEST_F(ScreenshotTest, AHalfSeeThroughSpriteBlendsOverTheBackgroundTurnedOrNot) {
    renderer_->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    const fs::path file = dir_ / "faded.png";
    for (float degrees : {0.0f, 30.0f}) {
        SCOPED_TRACE(degrees);
        renderer_->transform()->SetRotation(degrees);
        ASSERT_TRUE(ShotAfterFrames(file, 2));
        ExpectColour({128, 0, 127}, Picture(file).At(160, 120));
    }
}

// A size drawn once is mapped from the picture, one drawn again from its copy: both show the
// square at the size of the frame, growing, then holding, then shrinking.
TEST_F(ScreenshotTest, ASpriteThatChangesSizeIsDrawnAtTheSizeOfEachFrame) {
    const fs::path file = dir_ / "growing.png";
    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f, 2.0f, 2.0f, 0.5f, 0.75f}) {
        SCOPED_TRACE(scale);
        renderer_->transform()->SetLocalScale({scale, scale, 1.0f});
        ASSERT_TRUE(Graphics::RenderScreenshot(file.string()));
        Picture picture(file);
        ASSERT_TRUE(picture.loaded());
        const int half = static_cast<int>(18.0f * scale);  // 18 pixels a unit, 2 units wide
        for (int side : {-1, 1}) {
            ExpectColour({255, 0, 0}, picture.At(160 + side * (half - 2), 120));
            ExpectColour({0, 0, 255}, picture.At(160 + side * (half + 2), 120));
        }
    }
}

// Off whole pixels and resized, a sprite drawn the first time (mapped from its picture) and again
// (from its copy) must not jump between the two.
TEST_F(ScreenshotTest, AResizedSpriteShowsTheSameFromItsFirstFrameOn) {
    renderer_->SetSprite(engine::Sprite::Create(HalvedSquare(), {0, 0, 8, 8}, {0.5f, 0.5f}, 4.0f));
    renderer_->transform()->SetPosition({0.37f, -0.21f, 0.0f});
    renderer_->transform()->SetLocalScale({1.13f, 0.91f, 1.0f});
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        renderer_->SetFlipX(flipped);
        const fs::path first = dir_ / "first.png";
        const fs::path later = dir_ / "later.png";
        ASSERT_TRUE(ShotAfterFrames(first, 0));
        ASSERT_TRUE(ShotAfterFrames(later, 2));
        Picture before(first);
        Picture after(later);
        ASSERT_TRUE(before.loaded() && after.loaded());
        int differing = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const Rgb a = before.At(x, y);
                const Rgb b = after.At(x, y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
            }
        }
        EXPECT_EQ(0, differing);
        renderer_->transform()->SetLocalScale({1.17f, 0.93f, 1.0f});  // a size not drawn yet
    }
}

std::shared_ptr<engine::Texture> Plain(const Color& colour) {
    auto texture = engine::Texture::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texture->SetPixel(x, y, colour);
        }
    }
    return texture;
}

// Our own quads are laid later than they are drawn: what SDL draws itself (a fill, part of a
// texture) must still come out over what was drawn before it and under what follows.
TEST_F(ScreenshotTest, FillsAndPartsDrawnBySdlKeepTheirPlaceAmongTheQuads) {
    const auto white = Plain(Color::white());
    const auto magenta = Plain({1.0f, 0.0f, 1.0f, 1.0f});
    const auto quad = [](const engine::Texture* texture, engine::Rect source, float x,
                         float width) {
        engine::DrawCommand command;
        command.texture = texture;
        command.source = source;
        command.dest = {x, 100.0f, width, 40.0f};  // screen points from the bottom left
        return command;
    };
    const uint64_t overlay = Graphics::AddOverlay([&](engine::DrawList& list) {
        engine::DrawCommand fill = quad(nullptr, {}, 150.0f, 25.0f);
        fill.color = Color::green();
        list.Add(fill);                                             // SDL's, over the square
        list.Add(quad(white.get(), {0, 0, 4, 4}, 155.0f, 15.0f));   // ours
        list.Add(quad(magenta.get(), {0, 0, 2, 2}, 160.0f, 5.0f));  // part of one: SDL's
    });
    const fs::path file = dir_ / "order.png";
    for (int frames : {0, 2}) {  // mapped the first time, then from copies
        SCOPED_TRACE(frames);
        ASSERT_TRUE(ShotAfterFrames(file, frames));
        Picture picture(file);
        ASSERT_TRUE(picture.loaded());
        ExpectColour({255, 0, 0}, picture.At(145, 120));
        ExpectColour({0, 255, 0}, picture.At(152, 120));
        ExpectColour({255, 255, 255}, picture.At(157, 120));
        ExpectColour({255, 0, 255}, picture.At(162, 120));
        ExpectColour({255, 255, 255}, picture.At(167, 120));
        ExpectColour({0, 255, 0}, picture.At(172, 120));
    }
    Graphics::RemoveOverlay(overlay);
}

TEST_F(ScreenshotTest, AFolderThatDoesNotExistIsAnError) {
    engine::LogCapture log;
    EXPECT_FALSE(Graphics::RenderScreenshot((dir_ / "no" / "such" / "frame.png").string()));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "frame.png"));
}

TEST(NullBackendTest, HasNoPictureToSave) {
    engine::NullBackend backend;
    engine::LogCapture log;
    EXPECT_FALSE(backend.SaveScreenshot("frame.png"));
    EXPECT_EQ(1, log.Count(engine::LogLevel::Error));
}

}  // namespace
