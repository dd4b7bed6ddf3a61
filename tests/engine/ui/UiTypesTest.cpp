/*
 * Reads UI components from JSON scene text through ObjectTreeReader and checks the objects that
 * result or the errors logged. Each test registers the UI types first, parses a small tree, calls
 * ReadRoot and then Finish, whose result tells whether the whole read succeeded. Error texts carry
 * the path of the field at fault, so the tests compare those paths too.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/data/ObjectTreeReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "tests/engine/ui/UiTest.h"

namespace engine {
namespace {

using lawnkeep::testing::UiTest;

// Fields are read before a component is attached and before the children exist, so the
// placement must come out right once the tree is built.
TEST_F(UiTest, SceneFileBuildsAWorkingPanel) {
    RegisterUiTypes();
    Json json = Json::parse(R"({
      "name": "Menu",
      "components": [{"type": "Canvas", "sortingOrder": 3}, {"type": "RectTransform"}],
      "children": [{
        "name": "Speed",
        "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
           "anchoredPosition": [-20, -10], "sizeDelta": [400, 40]},
          {"type": "Image", "color": [0.5, 0.5, 0.5, 0.8], "imageType": "Filled"},
          {"type": "Slider", "minValue": 1, "maxValue": 3, "value": 2, "wholeNumbers": true,
           "fillRect": "Fill"}
        ],
        "children": [{"name": "Fill", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]
      }, {
        "name": "Grid",
        "components": [{"type": "RectTransform"},
          {"type": "GridLayoutGroup", "cellSize": [200, 50], "constraint": "FixedColumnCount",
           "constraintCount": 9, "childAlignment": "UpperCenter"}]
      }]
    })");
    ReadContext context(nullptr, "Scenes/Menu", "Menu.json", "Menu.json");
    ObjectTreeReader reader(context, SceneManager::GetActiveScene());
    GameObject* menu = reader.ReadRoot(json, "", "Menu");
    // Checked before anything is looked up, because the lines below follow pointers into the tree
    // without testing them.
    ASSERT_TRUE(reader.Finish());

    EXPECT_EQ(menu->GetComponent<Canvas>()->sortingOrder(), 3);
    GameObject* speed = menu->transform()->Find("Speed")->gameObject();
    auto* rect = speed->GetComponent<RectTransform>();
    Vector3 topRight = rect->GetWorldCorners()[2];
    // The anchor and pivot are both the top-right corner, so the offset (-20, -10) from (1920,
    // 1080) gives (1900, 1070).
    EXPECT_EQ(Vector2(topRight), Vector2(1900.0f, 1070.0f));
    auto* slider = speed->GetComponent<Slider>();
    EXPECT_EQ(slider->value(), 2.0f);
    EXPECT_TRUE(slider->wholeNumbers());
    // The file names the fill only as "Fill", a child that is read later, so this also shows the
    // name was resolved. Value 2 lies halfway between 1 and 3, and half of the 400 wide track is
    // 200.
    EXPECT_NEAR(slider->fillRect->size().x, 200.0f, 1e-3f);
    EXPECT_EQ(speed->GetComponent<Image>()->type(), Image::Type::Filled);
    EXPECT_FLOAT_EQ(speed->GetComponent<Image>()->color().a, 0.8f);
    auto* grid = menu->transform()->Find("Grid")->gameObject()->GetComponent<GridLayoutGroup>();
    EXPECT_EQ(grid->constraint, GridLayoutGroup::Constraint::FixedColumnCount);
    EXPECT_EQ(grid->childAlignment, TextAnchor::UpperCenter);
}

TEST_F(UiTest, UnknownEnumNameIsAnErrorNamingTheField) {
    RegisterUiTypes();
    // Has to exist before the read, so that it catches the errors logged during it.
    LogCapture log;
    Json json = Json::parse(R"({"name": "Label", "components": [
        {"type": "RectTransform"}, {"type": "Text", "alignment": "Middle"}]})");
    ReadContext context(nullptr, "Scenes/Label", "Label.json", "Label.json");
    ObjectTreeReader reader(context, SceneManager::GetActiveScene());
    // The returned object is not used: the failure is reported by Finish and in the log.
    reader.ReadRoot(json, "", "Label");
    EXPECT_FALSE(reader.Finish());
    // Component indices count from zero, so 1 is the Text, after the RectTransform at 0.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/components/1/alignment"));
}

// A few bytes of content must not make the font rasterise glyphs of a million pixels.
TEST_F(UiTest, AFontSizeAboveTheLimitIsRefusedWhenRead) {
    RegisterUiTypes();
    struct Case {
        // Raw JSON text pasted into the document below, so a row can hold a number too large for
        // int or a quoted string.
        const char* size;
        const char* error;  // empty: read
    };
    // Covers both sides of the limit, 1024 and 1025, then the largest 32-bit int, which is still
    // an integer and so fails on the limit. 1e10 does not fit an int and fails earlier, with a
    // different message.
    const Case cases[] = {
        {"1024", ""},
        {"1025", "/components/1/fontSize: a font size is at most 1024"},
        {"2147483647", "/components/1/fontSize: a font size is at most 1024"},
        {"1e10", "/components/1/fontSize: integer out of range"},
        {"\"big\"", "/components/1/fontSize: expected an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Made anew for each row, so errors from the row before are not counted.
        LogCapture log;
        Json json = Json::parse(std::string(R"({"name": "Label", "components": [
            {"type": "RectTransform"}, {"type": "Text", "fontSize": )") +
                                c.size + "}]}");
        ReadContext context(nullptr, "Scenes/Label", "Label.json", "Label.json");
        ObjectTreeReader reader(context, SceneManager::GetActiveScene());
        GameObject* label = reader.ReadRoot(json, "", "Label");
        EXPECT_EQ(reader.Finish(), *c.error == '\0');
        if (*c.error == '\0') {
            // The one row that is read has size 1024, hence the fixed number; a further accepted
            // size would need its own expected value.
            EXPECT_EQ(label->GetComponent<Text>()->fontSize(), 1024);
        } else {
            // Compares the full list, so a second error for the same field would fail the test as
            // well.
            EXPECT_EQ(log.Messages(LogLevel::Error),
                      std::vector<std::string>{std::string("Label.json: ") + c.error});
        }
    }
}

}  // namespace
}  // namespace engine
