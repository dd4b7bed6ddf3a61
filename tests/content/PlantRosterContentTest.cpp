/*
 * Checks four plants in two ways: as loaded content and as live objects in the level scene. The
 * parameterised test walks one table row per plant and compares its record, template, drag picture
 * and animator with what the row expects. The in-play tests place a template on a grid cell, set
 * zombies at fixed offsets from it and then advance the frame loop by hand. Planting comes first,
 * since the zombie positions are measured from the plant.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/ElectricRangePlant.h"
#include "game/Plants/RingCherryBomb.h"
#include "game/Plants/RollingLogPlant.h"
#include "game/Plants/WhirlwindPlant.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::Vector3;

// Turns seconds into frame counts for the frame loop: 4 * 60 is a limit of 240 frames.
constexpr int kFramesPerSecond = 60;

struct RosterCase {
    const char* id;
    const char* prefab;
    const char* animatorParameter;  // what the behaviour drives; null: it drives none
    // Filled with an instance of Has, so one table can hold checks for unrelated component types.
    bool (*hasBehaviour)(const GameObject&);
};

template <class T>
bool Has(const GameObject& plant) {
    return plant.GetComponent<T>() != nullptr;
}

// The leading :: matters: inside lawnkeep, plain testing is the project's own namespace, while
// ::testing is GoogleTest's. TEST_P needs both bases, the fixture and the parameter interface.
class PlantRosterContentTest : public testing::ContentWorld,
                               public ::testing::WithParamInterface<RosterCase> {};

TEST_P(PlantRosterContentTest, HasALockedRecordATemplateADragPictureAndAnAnimation) {
    const RosterCase& c = GetParam();
    const PlantDataSO* record = PlantRecord(c.id);
    // Fatal, because the lines below dereference the record.
    ASSERT_NE(nullptr, record) << c.id;
    EXPECT_FALSE(record->unlocked) << "won in the campaign, not there from the start";
    EXPECT_FALSE(record->plantName.empty());
    EXPECT_FALSE(record->description.empty());
    EXPECT_GT(record->sunCost, 0);
    EXPECT_GT(record->cooldown, 0.0f);
    EXPECT_NE(nullptr, record->icon);
    // Compares pointers, not contents: the record must refer to the very template that the store
    // returns for this path.
    ASSERT_EQ(store->Load<GameObject>(c.prefab), record->prefab);
    const GameObject& plant = *record->prefab;
    EXPECT_NE(nullptr, plant.GetComponent<BasePlant>());
    EXPECT_TRUE(c.hasBehaviour(plant));
    EXPECT_NE(nullptr, plant.GetComponent<engine::Collider2D>()) << "zombies must see it";
    auto* animator = plant.GetComponent<engine::Animator>();
    ASSERT_NE(nullptr, animator);
    // The rolling log's row has null here, so for it the parameter check is skipped.
    if (c.animatorParameter != nullptr) {
        EXPECT_TRUE(animator->HasParameter(c.animatorParameter));
    }
    for (const auto* renderer : plant.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        EXPECT_NE(nullptr, renderer->sprite()) << renderer->gameObject()->name();
    }
    ASSERT_NE(nullptr, record->dragPrefab);
    const auto renderers =
        record->dragPrefab->GetComponentsInChildren<engine::SpriteRenderer>(true);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(renderers.empty());
    // Depends on order: the cell frame has to be the first renderer found, and its alpha exactly
    // zero.
    EXPECT_EQ(0.0f, renderers.front()->color().a) << "the cell frame shows only as the preview";
    for (const auto* renderer : renderers) {
        EXPECT_NE(nullptr, renderer->sprite());
    }
}

// The lambda makes the id the suffix of the test name, so ids must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, PlantRosterContentTest,
    ::testing::Values(RosterCase{"cherrybomb", "Prefabs/Plants/RingCherryBomb",
                                 RingCherryBomb::BURST_TRIGGER, Has<RingCherryBomb>},
                      RosterCase{"electric", "Prefabs/Plants/ElectricRangePlant",
                                 ElectricRangePlant::ZAP_TRIGGER, Has<ElectricRangePlant>},
                      RosterCase{"whirlwind", "Prefabs/Plants/WhirlwindPlant",
                                 WhirlwindPlant::ATTACK_PARAMETER, Has<WhirlwindPlant>},
                      RosterCase{"rollinglog", "Prefabs/Plants/RollingLog", nullptr,
                                 Has<RollingLogPlant>}),
    [](const auto& info) { return std::string(info.param.id); });

// The real level scene: plants from their templates, zombies from the spawner, moved where the
// plant can reach them.
class PlantRosterInPlayTest : public testing::LevelSceneWorld {
protected:
    GameObject* PlantFrom(const char* prefab, GridPosition cell) {
        GameObject* made = engine::Object::Instantiate(*store->Load<GameObject>(prefab));
        // EXPECT, since GoogleTest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(GridManager::Instance()->PlacePlant(cell, made));
        return made;
    }
    // A zombie of the row, standing still at the offset from the plant.
    BaseZombie* ZombieBeside(const GameObject& plant, int row, float dx, float dy) {
        // The row goes to the spawner while dy only shifts the position, so callers must keep them
        // in step: for a plant in row 2, row 3 goes with dy 1.0 and row 1 with -1.0.
        BaseZombie* zombie = Spawn("NormalZombie", row);
        EXPECT_NE(nullptr, zombie);
        if (zombie != nullptr) {
            const Vector3 at = plant.transform()->position();
            zombie->transform()->SetPosition({at.x + dx, at.y + dy, 0.0f});
            zombie->animator()->SetSpeed(0.0f);
        }
        return zombie;
    }
};

TEST_F(PlantRosterInPlayTest, TheCherryBombBlowsUpTheZombiesAroundItAndFreesItsCellAfterwards) {
    // A handle rather than a raw pointer, because it tests false once the object is destroyed,
    // which the end of the test relies on.
    Handle<GameObject> bomb = PlantFrom("Prefabs/Plants/RingCherryBomb", {4, 2});
    BaseZombie* sameRow = ZombieBeside(*bomb, 2, 1.2f, 0.0f);
    BaseZombie* rowAbove = ZombieBeside(*bomb, 3, -0.6f, 1.0f);
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return sameRow->IsDead() && rowAbove->IsDead(); },
                                    4 * kFramesPerSecond));
    EXPECT_TRUE(sameRow->isCharred);
    // The zombies die before the bomb goes: object and cell must both outlast the kill, and both
    // be gone 300 frames later.
    ASSERT_TRUE(bomb);
    EXPECT_TRUE(GridManager::Instance()->IsCellOccupied({4, 2})) << "until the chain is over";
    FrameLoop::Run(5 * kFramesPerSecond);
    EXPECT_FALSE(bomb);
    EXPECT_FALSE(GridManager::Instance()->IsCellOccupied({4, 2}));
}

TEST_F(PlantRosterInPlayTest, TheElectricPlantZapsZombiesOfTheRowsAroundIt) {
    Handle<GameObject> plant = PlantFrom("Prefabs/Plants/ElectricRangePlant", {4, 2});
    BaseZombie* above = ZombieBeside(*plant, 3, 0.5f, 1.0f);
    BaseZombie* below = ZombieBeside(*plant, 1, 1.0f, -1.0f);
    // One reading serves both zombies, as they are spawned from the same kind.
    const int32_t full = above->hitPoints;
    // 126 frames: two seconds and six frames to spare.
    FrameLoop::Run(2 * kFramesPerSecond + 6);
    EXPECT_LT(above->hitPoints, full);
    EXPECT_LT(below->hitPoints, full);
}

TEST_F(PlantRosterInPlayTest, TheWhirlwindDrawsAZombieOfTheNextRowTowardsItself) {
    Handle<GameObject> plant = PlantFrom("Prefabs/Plants/WhirlwindPlant", {3, 2});
    BaseZombie* zombie = ZombieBeside(*plant, 3, 3.0f, 1.0f);
    const Vector3 start = zombie->transform()->position();
    FrameLoop::Run(5 * kFramesPerSecond);
    const Vector3 now = zombie->transform()->position();
    // The zombie starts 3.0 to the right of the plant and 1.0 above it, so a pull towards the
    // plant lowers both coordinates.
    EXPECT_LT(now.x, start.x - 1.0f);
    EXPECT_LT(now.y, start.y - 0.3f);
    EXPECT_TRUE(plant->GetComponent<engine::Animator>()->IsInState("Idle")) << "after the pull";
}

TEST_F(PlantRosterInPlayTest, TheLogLeavesItsCellAndRollsOverTheZombiesOfItsRow) {
    Handle<GameObject> log = PlantFrom("Prefabs/Plants/RollingLog", {1, 2});
    BaseZombie* zombie = ZombieBeside(*log, 2, 4.0f, 0.0f);
    // A single frame must be enough for the log to give up its cell.
    FrameLoop::Step();
    EXPECT_FALSE(GridManager::Instance()->IsCellOccupied({1, 2}));
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return zombie->IsDead(); }, 3 * kFramesPerSecond));
    ASSERT_TRUE(log);
    // These 240 frames follow the first step and the frames the kill took. Five seconds are 300
    // frames, so the kill has to account for about one second of them.
    FrameLoop::Run(4 * kFramesPerSecond);
    EXPECT_FALSE(log) << "gone after its five seconds";
}

}  // namespace
}  // namespace lawnkeep
