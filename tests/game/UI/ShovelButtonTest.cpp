/*
 * Follows the shovel from its disabled start through arming and digging to switching off. The
 * fixture starts the tools world, and Arm enables and clicks the button so that a test begins in
 * shovel mode. The tests then press cells, other buttons or the shovel itself and check the grid,
 * the cursor, the sun and the log. A parameterised test sorts the presses that dig nothing into
 * those that keep the mode and those that end it.
 */
#include "game/UI/ShovelButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/game/support/ToolsWorldTest.h"

namespace lawnkeep {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class ShovelButtonTest : public testing::ToolsWorldTest {
protected:
    void SetUp() override {
        ToolsWorldTest::SetUp();
        StartTools();
    }
    // A failed assertion here only leaves this helper; the calling test carries on, so its own
    // checks may fail as well.
    void Arm() {
        shovel->EnableButton();
        Click(shovel);
        ASSERT_TRUE(shovel->IsShovelActive());
    }
};

TEST_F(ShovelButtonTest, IsDisabledUntilALevelStartsThenEnabledForGood) {
    auto* button = shovel->GetComponent<engine::Button>();
    EXPECT_FALSE(button->interactable());
    // A click on the disabled button must have no effect, so the mode stays off.
    Click(shovel);
    EXPECT_FALSE(shovel->IsShovelActive());

    LogCapture log;
    shovel->EnableButton();
    // The second call must change nothing and log nothing, which the single expected line below
    // confirms.
    shovel->EnableButton();
    EXPECT_TRUE(button->interactable());
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"铲子按钮已启用"});
}

TEST_F(ShovelButtonTest, ArmingShowsTheCursorAboveTheLawnAndCancelsAPlanting) {
    SetSun(300);
    // Started before arming, so there is a planting for the shovel to cancel.
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    LogCapture log;
    Arm();

    EXPECT_FALSE(plants->IsDragging());
    ASSERT_NE(shovel->Cursor(), nullptr);
    EXPECT_EQ(shovel->Cursor()->name(), "ShovelCursor");
    EXPECT_TRUE(shovel->Cursor()->activeSelf());
    auto* cursor = shovel->Cursor()->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(cursor->sortingLayerName(), "UIButton");
    EXPECT_EQ(cursor->sortingOrder(), 100);
    // This world has no audio manager; the sound is skipped with a warning and arming goes on as
    // usual.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "无法播放铲子拾起音效，AudioManager未找到"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "铲子已激活"));

    MoveTo(CellCentre({4, 1}));
    const engine::Vector3 at = shovel->Cursor()->transform()->position();
    EXPECT_NEAR(at.x, CellCentre({4, 1}).x, 0.01f);
    EXPECT_NEAR(at.y, CellCentre({4, 1}).y, 0.01f);
}

TEST_F(ShovelButtonTest, DiggingFreesTheCellAtOnceWithoutRefundAndSwitchesOff) {
    SetSun(300);
    // The handle turns false once the plant is destroyed, so it can be tested after the dig, when
    // a plain pointer would dangle.
    const engine::Handle<engine::GameObject> pea = PlantPea({2, 2});
    Arm();
    LogCapture log;
    TapCell({2, 2});

    EXPECT_FALSE(grid->IsCellOccupied({2, 2}));
    EXPECT_FALSE(pea);
    // Still the amount set at the start, so removing the plant gave nothing back.
    EXPECT_EQ(Sun(), 300);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "无法播放铲子使用音效，AudioManager未找到"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "已移除位于 (2, 2) 的植物"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "铲子已停用"));
    EXPECT_FALSE(shovel->IsShovelActive());
    EXPECT_FALSE(shovel->Cursor()->activeSelf());
    // The cell takes a new plant straight away.
    PlantPea({2, 2});
}

TEST_F(ShovelButtonTest, DiggingIsOnlyForTheCellUnderThePress) {
    PlantPea({2, 2});
    // A second plant right beside the first, so that digging the wrong cell or both would show.
    PlantPea({3, 2});
    Arm();
    TapCell({3, 2});
    EXPECT_TRUE(grid->IsCellOccupied({2, 2}));
    EXPECT_FALSE(grid->IsCellOccupied({3, 2}));
}

// The ways to press, or to begin something else, while the shovel is armed, none of which may dig.
enum class Press { EmptyCell, OffTheLawn, SecondaryOnAPlant, OwnButton, OtherButton, Planting };

struct ShovelPressCase {
    Press press;
    bool staysArmed;
};

class ShovelPressTest : public ShovelButtonTest,
                        public ::testing::WithParamInterface<ShovelPressCase> {
protected:
    void Do(Press press) {
        switch (press) {
            case Press::EmptyCell:
                return TapCell({5, 2});
            case Press::OffTheLawn:
                return TapAt(OffTheLawn());
            case Press::SecondaryOnAPlant:
                return TapCell({2, 2}, engine::PointerButton::Secondary);
            case Press::OwnButton:
                return Click(shovel);
            case Press::OtherButton:
                return Click(otherButton);
            case Press::Planting:
                // Covers the cost of the pea, so the planting really starts. It begins by a direct
                // call, not by a press, and still has to end the shovel mode.
                SetSun(300);
                ASSERT_TRUE(plants->StartPlantingProcess("pea"));
                return;
        }
    }
};

// The own button switches the shovel off once, by its click.
TEST_P(ShovelPressTest, KeepsOrEndsTheMode) {
    // The plant stands where the secondary press lands and must survive every case.
    PlantPea({2, 2});
    Arm();
    LogCapture log;
    Do(GetParam().press);
    EXPECT_EQ(shovel->IsShovelActive(), GetParam().staysArmed);
    EXPECT_EQ(shovel->Cursor()->activeSelf(), GetParam().staysArmed);
    // Counts the switch-off lines, because the final state alone would not reveal a mode that was
    // ended twice by one press.
    int offLines = 0;
    for (const std::string& line : log.Messages(LogLevel::Info)) {
        offLines += line == "铲子已停用" ? 1 : 0;
    }
    EXPECT_EQ(offLines, GetParam().staysArmed ? 0 : 1);
    EXPECT_TRUE(grid->IsCellOccupied({2, 2}));
}

// Missing a plant with the main button keeps the shovel in hand for another try. The secondary
// button, a click on a button and a new planting put it away.
INSTANTIATE_TEST_SUITE_P(Presses, ShovelPressTest,
                         ::testing::Values(ShovelPressCase{Press::EmptyCell, true},
                                           ShovelPressCase{Press::OffTheLawn, true},
                                           ShovelPressCase{Press::SecondaryOnAPlant, false},
                                           ShovelPressCase{Press::OwnButton, false},
                                           ShovelPressCase{Press::OtherButton, false},
                                           ShovelPressCase{Press::Planting, false}));

}  // namespace
}  // namespace lawnkeep
