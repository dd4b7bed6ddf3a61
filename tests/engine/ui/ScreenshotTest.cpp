#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/Graphics.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTest.h"

namespace engine {
namespace {

using lawnkeep::testing::UiTest;

// Drawn by the SDL software renderer with no display. Font rasterisation differs between
// machines, so the picture is probed where each widget must show rather than compared with a
// stored one.
class ScreenshotTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The offscreen driver loads EGL, whose libraries leak at exit under the sanitizers;
        // the dummy driver gives the same software renderer.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override {
        Graphics::Shutdown();
        TextRenderer::Shutdown();
        UiTest::TearDown();
    }

    static bool Near(Color a, Color b) {
        constexpr float kTolerance = 6.0f / 255.0f;
        return std::fabs(a.r - b.r) <= kTolerance && std::fabs(a.g - b.g) <= kTolerance &&
               std::fabs(a.b - b.b) <= kTolerance;
    }
};

TEST_F(ScreenshotTest, PanelWithButtonSliderFilledImageAndChineseText) {
    WindowSettings settings;
    settings.width = 960;
    settings.height = 540;
    settings.vsync = false;
    settings.softwareRenderer = true;
    ASSERT_TRUE(Graphics::SetBackend(std::make_unique<SdlBackend>(), settings));

    const Color panelColor{0.2f, 0.2f, 0.3f, 1.0f};
    const Color buttonColor{0.1f, 0.6f, 0.2f, 1.0f};
    const Color fillColor{0.9f, 0.5f, 0.1f, 1.0f};
    const Color maskColor{0.8f, 0.1f, 0.1f, 1.0f};

    ImageAt(canvas, "Panel", {960, 540}, {1200, 800})->SetColor(panelColor);

    Image* button = ImageAt(canvas, "StartButton", {960, 800}, {500, 140});
    button->SetColor(buttonColor);
    button->gameObject()->AddComponent<Button>();
    RectTransform* label = Element(button->gameObject(), "Label", {0, 0}, {0, 0});
    label->SetAnchorMin({0, 0});
    label->SetAnchorMax({1, 1});
    Text* text = label->gameObject()->AddComponent<Text>();
    text->SetText("开始游戏");
    text->SetFontSize(64);
    text->SetFontStyle(FontStyle::Bold);
    text->SetAlignment(TextAnchor::MiddleCenter);

    Image* track = ImageAt(canvas, "Volume", {960, 500}, {800, 40});
    track->SetColor(Color::gray());
    auto* slider = track->gameObject()->AddComponent<Slider>();
    RectTransform* fill = Element(track->gameObject(), "Fill", {0, 0}, {0, 0});
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    fill->gameObject()->AddComponent<Image>()->SetColor(fillColor);
    slider->fillRect = fill;
    slider->SetValue(0.25f);

    Image* mask = ImageAt(canvas, "Cooldown", {960, 260}, {200, 200});
    mask->SetColor(maskColor);
    mask->SetType(Image::Type::Filled);
    mask->SetFillMethod(Image::FillMethod::Vertical);
    mask->SetFillAmount(0.5f);

    const std::string file = ::testing::TempDir() + "ui_panel.png";
    ASSERT_TRUE(Graphics::RenderScreenshot(file));
    std::unique_ptr<Texture> shot = Texture::Load(file, nullptr, engine::Decode::Now);
    std::remove(file.c_str());
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width(), 960);
    // Pixels are half the canvas units in a 960 × 540 window.
    auto at = [&](float x, float y) {
        return shot->GetPixel(static_cast<int>(x / 2), static_cast<int>(y / 2));
    };
    EXPECT_TRUE(Near(at(100, 100), Color::black()));
    EXPECT_TRUE(Near(at(500, 300), panelColor));
    EXPECT_TRUE(Near(at(740, 760), buttonColor));
    EXPECT_TRUE(Near(at(600, 500), fillColor));  // the first quarter of the track
    EXPECT_TRUE(Near(at(1200, 500), Color::gray()));
    EXPECT_TRUE(Near(at(960, 200), maskColor));   // lower half of the mask
    EXPECT_TRUE(Near(at(960, 330), panelColor));  // upper half: not filled

    int lit = 0;  // white glyph pixels on the green button
    for (int x = 380; x < 580; ++x) {
        for (int y = 385; y < 415; ++y) {
            Color c = shot->GetPixel(x, y);
            lit += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 200);
}

}  // namespace
}  // namespace engine
