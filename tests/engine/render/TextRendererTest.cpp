/*
 * Checks that text is rasterised into a white image, reused for repeated calls, wrapped to a
 * width, or answered with null. The font path and the rasterisation counter belong to the class
 * rather than an instance, so TearDown shuts the renderer down and puts the default font back.
 */
#include "engine/render/TextRenderer.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

using engine::FontStyle;
using engine::TextRenderer;

class TextRendererTest : public ::testing::Test {
protected:
    void TearDown() override {
        TextRenderer::Shutdown();
        // One test points the path at a missing file; later tests need a real font again.
        TextRenderer::SetFontPath(TextRenderer::FindDefaultFont());
    }
    static int OpaquePixels(const engine::Texture& image) {
        int count = 0;
        // Pixels are four bytes, RGBA, so alpha sits at 3, 7, 11 and so on.
        for (size_t i = 3; i < image.pixels().size(); i += 4) {
            count += image.pixels()[i] > 128 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(TextRendererTest, TheChineseFontIsFound) {
    std::string font = TextRenderer::FindDefaultFont();
    // Passes only where a font file of this name is found on the machine.
    EXPECT_NE(std::string::npos, font.find("wqy-microhei")) << font;
}

TEST_F(TextRendererTest, ChineseTextBecomesAWhiteImage) {
    const engine::Texture* image = TextRenderer::Render("阳光 50", 32);
    ASSERT_NE(nullptr, image);
    EXPECT_GT(image->width(), image->height());
    EXPECT_GE(image->height(), 32);
    EXPECT_GT(OpaquePixels(*image), 50);
    // White everywhere it is drawn: the caller tints it.
    for (size_t i = 0; i < image->pixels().size(); i += 4) {
        if (image->pixels()[i + 3] == 255) {
            EXPECT_EQ(255, image->pixels()[i]);
        }
    }
}

TEST_F(TextRendererTest, AnUnchangedLabelIsRasterisedOnce) {
    const engine::Texture* first = TextRenderer::Render("第1波", 24);
    // Later counts are compared with this one, as the counter need not start from zero.
    int count = TextRenderer::rasterizations();
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_EQ(first, TextRenderer::Render("第1波", 24));
    }
    EXPECT_EQ(count, TextRenderer::rasterizations());
    TextRenderer::Render("第1波", 24, FontStyle::Bold);
    TextRenderer::Render("第1波", 30);
    TextRenderer::Render("第2波", 24);
    EXPECT_EQ(count + 3, TextRenderer::rasterizations()) << "style, size and text each count";
}

TEST_F(TextRendererTest, WrappedTextIsNarrowerAndTaller) {
    const std::string line = "僵尸正在接近你的房子，请做好准备";
    const engine::Texture* whole = TextRenderer::Render(line, 24);
    // The last argument is the widest line allowed, in pixels.
    const engine::Texture* wrapped = TextRenderer::Render(line, 24, FontStyle::Normal, 120);
    ASSERT_NE(nullptr, whole);
    ASSERT_NE(nullptr, wrapped);
    EXPECT_LE(wrapped->width(), 120);
    EXPECT_GT(wrapped->height(), whole->height());
}

TEST_F(TextRendererTest, NothingToDrawGivesNull) {
    engine::LogCapture log;
    EXPECT_EQ(nullptr, TextRenderer::Render("", 24));
    EXPECT_EQ(nullptr, TextRenderer::Render("x", 0));
    // Nothing to draw is not a failure: null comes without an error, unlike the missing font
    // below.
    EXPECT_EQ(0, log.Count(engine::LogLevel::Error));
}

TEST_F(TextRendererTest, AMissingFontFileIsAnErrorNotACrash) {
    TextRenderer::SetFontPath("/nonexistent/font.ttc");
    engine::LogCapture log;
    EXPECT_EQ(nullptr, TextRenderer::Render("阳光", 24));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "/nonexistent/font.ttc"));
}

}  // namespace
