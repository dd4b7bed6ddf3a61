/*
 * Drives the fertilizer tool through clicks and cell taps in a world with grid, plants and other
 * tools. Arming it switches the other tools off; a tap on a plant then copies that plant to a free
 * neighbouring cell and starts the cooldown. A tap that copies nothing leaves the tool armed and
 * starts no cooldown. The tests read the outcome from the grid, the button, the mask's fill and
 * the exact log texts.
 */
#include "game/UI/FertilizerButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/Plants/BasePlant.h"
#include "tests/game/support/ToolsWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

class FertilizerButtonTest : public testing::ToolsWorldTest {
protected:
    void SetUp() override {
        ToolsWorldTest::SetUp();
        StartTools();
        // A known amount of sun, so that a test can show that a copy costs nothing.
        SetSun(300);
    }
    // The cooldown overlay a level scene gives the button.
    engine::Image* AddMask() {
        GameObject* mask = GameObject::Create("CooldownMask", fertilizer->transform());
        mask->AddComponent<engine::RectTransform>();
        fertilizer->cooldownMask = mask->AddComponent<engine::Image>();
        return fertilizer->cooldownMask.Get();
    }
    // The click toggles, so the tool must be unarmed and off cooldown beforehand. A failed ASSERT
    // in here leaves just this helper; the calling test runs on.
    void Arm() {
        Click(fertilizer);
        ASSERT_TRUE(fertilizer->IsFertilizerActive());
    }
};

TEST_F(FertilizerButtonTest, IsUsableFromTheStartWithItsMaskHidden) {
    // The fixture's own button has already started, so it is replaced by one whose starting state
    // is wrong on purpose: not interactable, with a visible mask filled to 0.7. The next frame
    // step has to put all of that right.
    engine::Object::Destroy(fertilizer->gameObject());
    engine::FrameLoop::Step();
    GameObject* made = GameObject::Create("FertilizerButton");
    made->AddComponent<engine::Image>();
    auto* button = made->AddComponent<engine::Button>();
    button->SetInteractable(false);
    // Reassigned before AddMask, which parents the mask to whatever fertilizer points at.
    fertilizer = made->AddComponent<FertilizerButton>();
    engine::Image* mask = AddMask();
    mask->SetFillAmount(0.7f);
    engine::FrameLoop::Step();

    EXPECT_TRUE(button->interactable());
    EXPECT_FALSE(mask->gameObject()->activeSelf());
    EXPECT_EQ(mask->fillAmount(), 0.0f);
}

// The cells in taken get plants before the tool is used; expected is the cell where the copy must
// appear.
struct DuplicationCase {
    GridPosition source;
    std::vector<GridPosition> taken;
    GridPosition expected;
};

class FertilizerTargetTest : public FertilizerButtonTest,
                             public ::testing::WithParamInterface<DuplicationCase> {};

// Above, right, below, left: the first of them inside the lawn and free takes the copy.
TEST_P(FertilizerTargetTest, TheCopyGoesToTheFirstFreeNeighbour) {
    PlantPea(GetParam().source);
    for (const GridPosition cell : GetParam().taken) {
        PlantPea(cell);
    }
    Arm();
    LogCapture log;
    TapCell(GetParam().source);

    // ASSERT rather than EXPECT, because the next line dereferences the plant.
    ASSERT_NE(grid->GetPlantAt(GetParam().expected), nullptr);
    EXPECT_EQ(grid->GetPlantAt(GetParam().expected)->name(), "Pea(Clone)");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "已复制位于 " + ToString(GetParam().source) +
                                                 " 的植物到位置 " + ToString(GetParam().expected) +
                                                 "，肥料进入冷却状态"));
    EXPECT_FALSE(fertilizer->IsFertilizerActive());
    EXPECT_TRUE(fertilizer->IsOnCooldown());
    EXPECT_EQ(Sun(), 300);
}

// With (2, 2) as source and (2, 3) and (3, 2) taken, above and right drop out and the copy lands
// below at (2, 1). From (8, 4) both (8, 5) and (9, 4) are off the lawn, so it goes to (8, 3).
INSTANTIATE_TEST_SUITE_P(
    Neighbours, FertilizerTargetTest,
    ::testing::Values(DuplicationCase{{2, 2}, {}, {2, 3}},
                      DuplicationCase{{2, 4}, {}, {3, 4}},  // the top row: above is off the lawn
                      DuplicationCase{{2, 2}, {{2, 3}, {3, 2}}, {2, 1}},
                      DuplicationCase{{2, 2}, {{2, 3}, {3, 2}, {2, 1}}, {1, 2}},
                      DuplicationCase{{8, 4}, {}, {8, 3}},  // top right corner
                      DuplicationCase{{0, 0}, {{0, 1}}, {1, 0}}));

struct NoRoomCase {
    GridPosition source;
    std::vector<GridPosition> taken;
};

class FertilizerNoRoomTest : public FertilizerButtonTest,
                             public ::testing::WithParamInterface<NoRoomCase> {};

TEST_P(FertilizerNoRoomTest, WithoutAFreeNeighbourItStaysArmedAndDoesNotCoolDown) {
    PlantPea(GetParam().source);
    for (const GridPosition cell : GetParam().taken) {
        PlantPea(cell);
    }
    Arm();
    LogCapture log;
    TapCell(GetParam().source);

    // The whole list is compared, so a success message next to this one would fail the test too.
    EXPECT_EQ(log.Messages(LogLevel::Info),
              std::vector<std::string>{"无法复制植物：周围没有可用的空位置"});
    // The tool is used up by a copy, not by a tap: the player can go straight on to another plant.
    EXPECT_TRUE(fertilizer->IsFertilizerActive());
    EXPECT_FALSE(fertilizer->IsOnCooldown());
}

// The first case blocks the four neighbours with plants; in the corner two plants are enough.
INSTANTIATE_TEST_SUITE_P(Lawn, FertilizerNoRoomTest,
                         ::testing::Values(NoRoomCase{{2, 2}, {{2, 3}, {3, 2}, {2, 1}, {1, 2}}},
                                           // (0, -1) and (-1, 0) are off the lawn.
                                           NoRoomCase{{0, 0}, {{0, 1}, {1, 0}}}));

TEST_F(FertilizerButtonTest, TheCopyIsAFreshPlantAnnouncedAsADuplication) {
    GameObject* source = PlantPea({4, 2});
    // Takes the source from 100 to 40 hit points, so a copy that carried over the damage would
    // show up as 40 instead of 100.
    source->GetComponent<BasePlant>()->TakeDamage(60);
    std::vector<std::string> announced;
    const auto token = plants->OnPlantDuplicated.Add(
        [&](const std::string& id, const engine::Vector3&) { announced.push_back(id); });
    Arm();
    LogCapture log;
    TapCell({4, 2});

    GameObject* copy = grid->GetPlantAt({4, 3});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<BasePlant>()->hitPoints, 100);
    EXPECT_EQ(source->GetComponent<BasePlant>()->hitPoints, 40);
    EXPECT_EQ(announced, std::vector<std::string>{"pea"});
    // The standing point of (4, 3).
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物 pea 被复制到位置 (0.00, -0.30, 0.00)"));
    // The handler holds a reference to the local vector announced, so it must be gone before the
    // test returns, or a later duplication would write to a dead object.
    plants->OnPlantDuplicated.Remove(token);
}

TEST_F(FertilizerButtonTest, PressesThatFindNothingToCopyKeepItArmed) {
    // The warning names Weed, so the clone suffix and the blank before it are cut off before the
    // id is looked up, and no plant id matches what is left.
    GameObject* weed = GameObject::Create("Weed (Clone)");
    ASSERT_TRUE(grid->PlacePlant({6, 1}, weed));
    Arm();
    LogCapture log;
    TapCell({5, 1});  // an empty cell
    TapCell({6, 1});
    // Both warnings come from the weed; the tap on the empty cell must not add one.
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ::testing::ElementsAre("无法确定植物ID: Weed", "无法确定植物类型，不能复制"));
    EXPECT_TRUE(fertilizer->IsFertilizerActive());
    EXPECT_FALSE(grid->IsCellOccupied({6, 2}));
}

TEST_F(FertilizerButtonTest, CoolsDownForTwentyFiveSecondsOfGameTimeIgnoringClicks) {
    engine::Image* mask = AddMask();
    PlantPea({2, 2});
    Arm();
    TapCell({2, 2});
    auto* button = fertilizer->GetComponent<engine::Button>();
    EXPECT_FALSE(button->interactable());
    EXPECT_TRUE(mask->gameObject()->activeSelf());
    EXPECT_NEAR(mask->fillAmount(), 1.0f, 0.01f);

    engine::Time::SetTimeScale(2.0f);  // game time runs twice as fast
    // 6.25 seconds at double speed are 12.5 seconds of game time, half of the 25, so the mask
    // should stand at 0.5.
    RunSeconds(6.25f);
    EXPECT_NEAR(mask->fillAmount(), 0.5f, 0.01f);
    // Calls the toggle directly, since a click might already be stopped by the disabled button;
    // the cooldown itself must refuse to arm.
    fertilizer->ToggleFertilizerMode();
    EXPECT_FALSE(fertilizer->IsFertilizerActive());

    LogCapture log;
    // Brings game time to 2 * 12.45 = 24.9 seconds, just short of the end; the 0.1 below takes it
    // to 25.1 and past it.
    RunSeconds(6.2f);
    EXPECT_TRUE(fertilizer->IsOnCooldown());
    RunSeconds(0.1f);
    EXPECT_FALSE(fertilizer->IsOnCooldown());
    EXPECT_TRUE(button->interactable());
    EXPECT_FALSE(mask->gameObject()->activeSelf());
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"肥料冷却完成，可以再次使用"});
    engine::Time::SetTimeScale(1.0f);
    // Arming once more shows that the tool really works again after the cooldown.
    Arm();
}

TEST_F(FertilizerButtonTest, AButtonWithoutAMaskCoolsDownAllTheSame) {
    PlantPea({2, 2});
    Arm();
    LogCapture log;
    TapCell({2, 2});
    // A missing mask costs the visual effect and a warning, while the timer has to run out as
    // usual.
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "肥料按钮上未设置冷却遮罩Image组件，无法显示冷却效果"));
    RunSeconds(25.1f);
    EXPECT_FALSE(fertilizer->IsOnCooldown());
}

TEST_F(FertilizerButtonTest, ArmingPutsACarriedPlantBackAndSwitchesTheOtherToolsOff) {
    GameObject* pea = PlantPea({2, 2});
    glove->EnableButton();
    Click(glove);
    TapCell({2, 2});
    // Makes sure that the glove really picked the pea up; otherwise the later check that it was
    // put back would prove nothing.
    ASSERT_TRUE(glove->IsDragging());
    shovel->EnableButton();
    shovel->ToggleShovelMode();
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    LogCapture log;
    fertilizer->ToggleFertilizerMode();

    EXPECT_FALSE(glove->IsGloveActive());
    EXPECT_FALSE(glove->IsDragging());
    // The pea has to be active again, so that switching the glove off in mid-carry does not lose
    // the plant.
    EXPECT_TRUE(pea->activeSelf());
    EXPECT_FALSE(shovel->IsShovelActive());
    EXPECT_FALSE(plants->IsDragging());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "肥料已激活"));
}

TEST_F(FertilizerButtonTest, TheSecondaryButtonOrAnotherHudButtonDisarmsIt) {
    Arm();
    TapCell({2, 2}, engine::PointerButton::Secondary);
    EXPECT_FALSE(fertilizer->IsFertilizerActive());
    // The secondary tap has already disarmed the tool, so it is armed again to test the other HUD
    // button on its own.
    Arm();
    Click(otherButton);
    EXPECT_FALSE(fertilizer->IsFertilizerActive());
    // The cursor object still exists after disarming and is merely inactive.
    EXPECT_FALSE(fertilizer->Cursor()->activeSelf());
}

}  // namespace
}  // namespace lawnkeep
