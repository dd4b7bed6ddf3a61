/*
 * Drives the garden glove through simulated presses on a lawn: arming it, picking a plant up,
 * carrying it, and putting it down, back or nowhere. The fixture starts with 300 sun and one pea
 * plant on cell (2, 2); Arm and PickUpPea bring the glove to the two states from which most of the
 * checks begin. Results are read from the glove's own state, from the grid's record of which plant
 * holds a cell, and from the captured log. Many log checks compare the exact text, so rewording a
 * message in the game fails them.
 */
#include "game/UI/GloveButton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/BulletAbsorberPlant.h"
#include "game/Plants/PlantShooter.h"
#include "tests/game/support/ToolsWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

// Asks whether a collider is switched on, not whether one exists: a disabled collider is passed
// over, and an object without colliders gives false.
bool AnyColliderOn(const GameObject& object) {
    for (const auto* collider : object.GetComponentsInChildren<engine::Collider2D>(true)) {
        if (collider->enabled()) {
            return true;
        }
    }
    return false;
}

class GloveButtonTest : public testing::ToolsWorldTest {
protected:
    void SetUp() override {
        ToolsWorldTest::SetUp();
        StartTools();
        // A known balance to compare with later: a move is free and a refused planting buys
        // nothing, so both must leave 300.
        SetSun(300);
        pea = PlantPea({2, 2});
    }
    // Enabling has to come first, because the button is not interactable until then. The ASSERT
    // ends this helper but not the test that called it, so a failed arming is reported and the
    // test still runs on.
    void Arm() {
        glove->EnableButton();
        Click(glove);
        ASSERT_TRUE(glove->IsGloveActive());
    }
    // Needs the pea still standing on (2, 2). Afterwards the glove is active and dragging, the pea
    // is hidden, and its cell still counts as taken.
    void PickUpPea() {
        Arm();
        TapCell({2, 2});
        ASSERT_TRUE(glove->IsDragging());
    }

    // Compared by pointer with GetPlantAt, which shows that the plant itself was moved and not
    // replaced by a copy.
    GameObject* pea = nullptr;
};

TEST_F(GloveButtonTest, IsDisabledUntilALevelStartsThenEnabledForGood) {
    EXPECT_FALSE(glove->GetComponent<engine::Button>()->interactable());
    LogCapture log;
    glove->EnableButton();
    // The second call must change nothing. The whole list of info messages is compared below, so
    // logging the message twice would fail.
    glove->EnableButton();
    EXPECT_TRUE(glove->GetComponent<engine::Button>()->interactable());
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"园艺手套按钮已启用"});
}

TEST_F(GloveButtonTest, ArmingSwitchesTheShovelAndAPlantingOff) {
    shovel->EnableButton();
    Click(shovel);
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    LogCapture log;
    glove->EnableButton();
    // Runs the click handlers directly, without a pointer press, so no press on the screen can be
    // what ended the planting.
    glove->GetComponent<engine::Button>()->onClick.Invoke();

    EXPECT_FALSE(shovel->IsShovelActive());
    EXPECT_FALSE(plants->IsDragging());
    EXPECT_EQ(glove->Cursor()->name(), "GloveCursor");
    EXPECT_TRUE(glove->Cursor()->activeSelf());
    // There is no audio manager in this world. The missing sound gives a warning and must not stop
    // the arming.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "无法播放手套音效，AudioManager未找到"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "园艺手套已激活"));
}

TEST_F(GloveButtonTest, PickingUpHidesThePlantAndKeepsItsCellTaken) {
    Arm();
    LogCapture log;
    TapCell({2, 2});

    EXPECT_TRUE(glove->IsDragging());
    EXPECT_FALSE(pea->activeSelf());
    // The grid keeps the plant registered while it is carried, which is what lets a cancelled move
    // simply show it again.
    EXPECT_TRUE(grid->IsCellOccupied({2, 2}));
    ASSERT_NE(glove->CurrentDragObject(), nullptr);
    EXPECT_EQ(glove->CurrentDragObject()->name(), "PeaDrag(Clone)");
    // The copy travels under the pointer, so an enabled collider on it could be hit in place of
    // what lies beneath.
    EXPECT_FALSE(AnyColliderOn(*glove->CurrentDragObject()));
    EXPECT_THAT(
        log.Messages(LogLevel::Info),
        ::testing::IsSupersetOf({"找到植物ID: pea，名称: 豌豆", "使用植物 豌豆 的拖动预制体",
                                 "已选中位于 (2, 2) 的植物，准备移动"}));
    // Nobody else can plant on the carried plant's cell.
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    TapCell({2, 2});
    // A planting would have cost sun, so an unchanged 300 shows that the tap was refused.
    EXPECT_EQ(Sun(), 300);
}

TEST_F(GloveButtonTest, TheCarriedCopyFollowsThePointerAndThePreviewTintsTheCellUnderIt) {
    // A second plant gives the preview a taken cell to turn invalid over.
    PlantPea({3, 3});
    PickUpPea();
    MoveTo(CellCentre({4, 3}));
    const engine::Vector3 copy = glove->CurrentDragObject()->transform()->position();
    EXPECT_NEAR(copy.x, CellCentre({4, 3}).x, 0.01f);
    EXPECT_NEAR(copy.y, CellCentre({4, 3}).y, 0.01f);
    GameObject* preview = glove->GridPreviewObject();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->activeSelf());
    // The preview snaps to the grid's own position for the cell, hence the exact comparison; the
    // copy follows the pointer and is compared within 0.01.
    EXPECT_EQ(preview->transform()->position().x, grid->GridToWorldPosition({4, 3}).x);
    auto* tint = preview->GetComponentInChildren<engine::SpriteRenderer>(true);
    EXPECT_EQ(tint->color(), glove->validPlacementColor);

    MoveTo(CellCentre({3, 3}));
    EXPECT_EQ(tint->color(), glove->invalidPlacementColor);
    MoveTo(CellCentre({2, 2}));  // its own cell takes it back
    EXPECT_EQ(tint->color(), glove->validPlacementColor);
    // Leaving the lawn hides the preview without ending the carry, so the same object can be shown
    // again.
    MoveTo(OffTheLawn());
    EXPECT_FALSE(preview->activeSelf());
}

TEST_F(GloveButtonTest, PuttingDownOnAFreeCellOfAnotherRowMovesThePlantFreeOfCharge) {
    PickUpPea();
    LogCapture log;
    TapCell({5, 4});

    EXPECT_FALSE(grid->IsCellOccupied({2, 2}));
    EXPECT_EQ(grid->GetPlantAt({5, 4}), pea);
    EXPECT_TRUE(pea->activeSelf());
    const engine::Vector2 standing = grid->GridToWorldPosition({5, 4});
    // The plant stands exactly where the grid puts cell (5, 4), with z at 0, and not where the
    // pointer happened to be.
    EXPECT_EQ(pea->transform()->position(), (engine::Vector3{standing.x, standing.y, 0.0f}));
    EXPECT_EQ(Sun(), 300);
    EXPECT_FALSE(glove->IsDragging());
    EXPECT_FALSE(glove->IsGloveActive());
    // Both helper objects must be gone once the move is done, or they would linger on the lawn.
    EXPECT_EQ(glove->CurrentDragObject(), nullptr);
    EXPECT_EQ(glove->GridPreviewObject(), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ::testing::IsSupersetOf({"已将植物从 (2, 2) 移动到 (5, 4)",
                                         "已重置植物 Pea(Clone) 的状态", "园艺手套已停用"}));
}

TEST_F(GloveButtonTest, AMovedAbsorberStartsAFreshAbsorbingPhaseWhereItNowStands) {
    auto* absorber = pea->AddComponent<BulletAbsorberPlant>();
    absorber->absorbTime = 0.1f;
    // The long delay keeps the cooldown from running out by itself, so the move alone can explain
    // the fresh phase checked at the end.
    absorber->releaseDelay = 100.0f;
    engine::FrameLoop::Run(30);
    ASSERT_TRUE(absorber->IsOnCooldown());

    PickUpPea();
    TapCell({5, 4});
    EXPECT_TRUE(absorber->IsAbsorbing());
    EXPECT_FALSE(absorber->IsOnCooldown());
}

// The pea's cell still counts as taken during the carry, so the check for a free cell has to make
// an exception for the carried plant. The put-down is then logged like any other move, from (2, 2)
// to (2, 2).
TEST_F(GloveButtonTest, PuttingBackOnItsOwnCellIsAllowed) {
    PickUpPea();
    LogCapture log;
    TapCell({2, 2});
    EXPECT_EQ(grid->GetPlantAt({2, 2}), pea);
    EXPECT_TRUE(pea->activeSelf());
    EXPECT_FALSE(glove->IsGloveActive());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "已将植物从 (2, 2) 移动到 (2, 2)"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物 Pea(Clone) 放置在格子 (2, 2)"));
}

struct RefusedCell {
    const char* what;
    engine::Vector2 offset;  // from the cell (3, 3)'s centre
};

class GloveRefusalTest : public GloveButtonTest,
                         public ::testing::WithParamInterface<RefusedCell> {};

TEST_P(GloveRefusalTest, APressOnACellThatCannotTakeThePlantKeepsCarryingIt) {
    // Makes the case with a zero offset a taken cell. The pointer is kept to show that this plant
    // is not displaced.
    GameObject* other = PlantPea({3, 3});
    PickUpPea();
    LogCapture log;
    TapAt(CellCentre({3, 3}) + GetParam().offset);

    EXPECT_TRUE(glove->IsDragging()) << GetParam().what;
    EXPECT_TRUE(glove->IsGloveActive());
    EXPECT_FALSE(pea->activeSelf());
    EXPECT_EQ(grid->GetPlantAt({2, 2}), pea);
    EXPECT_EQ(grid->GetPlantAt({3, 3}), other);
    // This fragment is part of the message for a finished move, so its absence shows that no move
    // was reported.
    EXPECT_FALSE(log.Contains("移动到"));
}

// The offsets are distances, not cell counts. After a change to the lawn's extent or cell size
// they must still miss the lawn, or a case would land on an ordinary cell.
INSTANTIATE_TEST_SUITE_P(Cells, GloveRefusalTest,
                         ::testing::Values(RefusedCell{"a taken cell", {0.0f, 0.0f}},
                                           RefusedCell{"above the top row", {0.0f, 2.0f}},
                                           RefusedCell{"left of the lawn", {-4.0f, 0.0f}},
                                           RefusedCell{"below the bottom row", {0.0f, -4.0f}}));

TEST_F(GloveButtonTest, ThePressOnAnEmptyCellPicksNothingUp) {
    Arm();
    TapCell({6, 1});
    EXPECT_FALSE(glove->IsDragging());
    EXPECT_TRUE(glove->IsGloveActive());
}

TEST_F(GloveButtonTest, TheSecondaryButtonFirstPutsThePlantBackThenSwitchesTheGloveOff) {
    PickUpPea();
    LogCapture log;
    // A primary press on this free cell would have moved the pea there. The secondary one must
    // ignore the cell and cancel.
    TapCell({5, 4}, engine::PointerButton::Secondary);
    EXPECT_FALSE(glove->IsDragging());
    EXPECT_TRUE(glove->IsGloveActive());
    EXPECT_TRUE(pea->activeSelf());
    EXPECT_EQ(grid->GetPlantAt({2, 2}), pea);
    EXPECT_EQ(glove->CurrentDragObject(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "已取消移动植物"));

    // With nothing carried any more, the same press now disarms the glove and hides its cursor.
    TapCell({5, 4}, engine::PointerButton::Secondary);
    EXPECT_FALSE(glove->IsGloveActive());
    EXPECT_FALSE(glove->Cursor()->activeSelf());
}

// Unlike the secondary button, which takes two presses, another button cancels the move and
// disarms the glove in one go.
TEST_F(GloveButtonTest, AnotherHudButtonSwitchesTheGloveOffAndPutsThePlantBack) {
    PickUpPea();
    Click(otherButton);
    EXPECT_FALSE(glove->IsGloveActive());
    EXPECT_TRUE(pea->activeSelf());
    EXPECT_EQ(grid->GetPlantAt({2, 2}), pea);
}

TEST_F(GloveButtonTest, APlantOfAnUnknownKindIsCarriedAsAnInertCopyOfItself) {
    GameObject* weed = GameObject::Create("Weed");
    weed->AddComponent<engine::SpriteRenderer>();
    weed->AddComponent<BasePlant>();
    ASSERT_TRUE(grid->PlacePlant({6, 0}, weed));
    Arm();
    LogCapture log;
    TapCell({6, 0});

    ASSERT_NE(glove->CurrentDragObject(), nullptr);
    EXPECT_EQ(glove->CurrentDragObject()->name(), "Weed(Clone)");
    // Cloning the plant brings its behaviours along. Each must be disabled, so that the copy shows
    // the plant without acting like one.
    for (const auto* behaviour :
         glove->CurrentDragObject()->GetComponentsInChildren<engine::Behaviour>(true)) {
        EXPECT_FALSE(behaviour->enabled());
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "无法确定植物ID: Weed，将使用克隆方式移动"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "使用克隆原始植物作为拖动和预览对象"));
    TapCell({7, 0});
    // The original arrives on the new cell; the clone served for the carrying alone.
    EXPECT_EQ(grid->GetPlantAt({7, 0}), weed);
}

TEST_F(GloveButtonTest, APlantWithoutAPictureIsCarriedWithoutAPreview) {
    ASSERT_TRUE(grid->PlacePlant({6, 0}, GameObject::Create("Stump")));
    Arm();
    LogCapture log;
    TapCell({6, 0});
    EXPECT_TRUE(glove->IsDragging());
    EXPECT_EQ(glove->GridPreviewObject(), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "植物 Stump 没有 SpriteRenderer，无法显示格子预览"));
    // Moving over a cell must cope with having no preview object to place or tint.
    MoveTo(CellCentre({7, 0}));
    TapCell({7, 0});
    EXPECT_FALSE(glove->IsDragging());
}

TEST_F(GloveButtonTest, AMovedShooterAimsAlongItsNewRowAtOnce) {
    GameObject* sprout = GameObject::Create("Sprout");
    sprout->AddComponent<engine::SpriteRenderer>();
    sprout->AddComponent<BasePlant>();
    auto* shooter = sprout->AddComponent<PlantShooter>();
    shooter->detectionMethod = PlantShooter::DetectionMethod::Raycast;
    ASSERT_TRUE(grid->PlacePlant({1, 1}, sprout));
    GameObject* zombie = GameObject::Create("Zombie");
    zombie->SetLayer(engine::LayerMask::NameToLayer("Zombie"));
    const engine::Vector2 ahead = grid->GridToWorldPosition({6, 4});
    // With a radius of 0.4 and a centre 0.3 above the cell's position, the circle reaches from 0.1
    // below to 0.7 above it, so it still crosses the line of row 4.
    zombie->transform()->SetPosition({ahead.x, ahead.y + 0.3f, 0.0f});
    zombie->AddComponent<engine::CircleCollider2D>()->SetRadius(0.4f);
    // Gives the shooter time to look along row 1 and find nothing; otherwise attacking after the
    // move would prove little.
    RunSeconds(0.5f);
    ASSERT_FALSE(shooter->IsAttacking());

    Arm();
    TapCell({1, 1});
    TapCell({1, 4});
    ASSERT_EQ(grid->GetPlantAt({1, 4}), sprout);
    // Checked straight after the tap, with no further frames run, so the aim has to be renewed as
    // part of the move.
    EXPECT_TRUE(shooter->IsAttacking());
}

// The lawn may be cleared under a carried plant (the level's end); the next press then has
// nothing to put down and only forgets the move.
TEST_F(GloveButtonTest, APlantClearedAwayWhileCarriedIsForgotten) {
    PickUpPea();
    grid->RemoveAllPlants();
    // A frame passes between the clearing and the press, so the press meets a plant that is
    // already gone.
    engine::FrameLoop::Step();
    TapCell({5, 4});
    EXPECT_FALSE(glove->IsDragging());
    EXPECT_EQ(glove->CurrentDragObject(), nullptr);
    EXPECT_FALSE(grid->IsCellOccupied({5, 4}));
}

}  // namespace
}  // namespace lawnkeep
