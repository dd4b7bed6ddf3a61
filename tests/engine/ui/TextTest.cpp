/*
 * Checks that a Text keeps its font size, and the glyphs it rasterises, within Text::kMaxFontSize,
 * whatever size or scale is asked for.
 */
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "tests/engine/ui/UiTest.h"

namespace engine {
namespace {

class TextTest : public lawnkeep::testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Text needs a font before it can draw glyphs, so one is looked up on the machine for each
        // test.
        TextRenderer::SetFontPath(TextRenderer::FindDefaultFont());
    }
    void TearDown() override {
        // Font state is static, so it is released here rather than left for the next test.
        TextRenderer::Shutdown();
        UiTest::TearDown();
    }
};

TEST_F(TextTest, SizesStayBetweenOneAndTheLimit) {
    Text* text = Element(canvas, "Label", {0, 0}, {200, 50})->gameObject()->AddComponent<Text>();
    text->SetFontSize(5000);
    EXPECT_EQ(text->fontSize(), Text::kMaxFontSize);
    text->SetFontSize(-3);
    EXPECT_EQ(text->fontSize(), 1);
}

// Scaled as no screen is, the glyphs are still rasterised within the limit, and no conversion
// to whole pixels overflows.
TEST_F(TextTest, AtAHugeScaleTheGlyphsStayWithinTheLimit) {
    RectTransform* rect = Element(canvas, "Label", {0, 0}, {200, 50});
    Text* text = rect->gameObject()->AddComponent<Text>();
    text->SetText("阳光");
    text->SetFontSize(Text::kMaxFontSize);
    // The second scale takes the pixel size far past the range of int, where converting a float is
    // undefined behaviour.
    for (float scale : {100.0f, 1e30f}) {
        SCOPED_TRACE(scale);
        rect->transform()->SetLocalScale({scale, scale, 1.0f});
        DrawList list;
        text->Draw(UiDrawState{}, list);
        // An assertion, since the lines below index the first command.
        ASSERT_EQ(list.commands().size(), 1u);
        EXPECT_GE(list.commands()[0].texture->height(), Text::kMaxFontSize);
        EXPECT_LE(list.commands()[0].texture->height(), 2 * Text::kMaxFontSize);
    }
}

}  // namespace
}  // namespace engine
