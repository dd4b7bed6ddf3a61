/*
 * Checks how BasePlant takes damage, dies, heals, starts up and reports being moved. Tests write
 * the public hitPoints, call TakeDamage or BasePlantExtensions::Heal and read the field back.
 * Where a cell matters, a GridManager is added and the plant is placed in it first. CountingPlant
 * records the hooks that BasePlant calls while FrameLoop steps. A killed plant is marked destroyed
 * at once but stays in memory until the frame ends, and several checks read it in that gap.
 */
#include "game/Plants/BasePlant.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "game/Managers/GridManager.h"
#include "game/Plants/BasePlantExtensions.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

// Counts the hooks a derived plant gets.
class CountingPlant : public engine::ComponentOf<CountingPlant, BasePlant> {
public:
    // Copied into movedOnFrames by the hook, so a move can be tied to the step that reported it.
    int frame = 0;  // set by the test before each step
    int initialized = 0;
    std::vector<int> movedOnFrames;

protected:
    void InitializePlant() override { ++initialized; }
    void OnPositionChanged() override {
        movedOnFrames.push_back(frame);
        // Passes the call on, so the plant still does its own work for a move while being counted.
        BasePlant::OnPositionChanged();
    }
};

class BasePlantTest : public testing::WorldTest {
protected:
    BasePlant* MakePlant(int32_t hitPoints = 100) {
        BasePlant* plant = GameObject::Create("Shooter")->AddComponent<BasePlant>();
        plant->hitPoints = hitPoints;
        return plant;
    }
};

TEST_F(BasePlantTest, GoesOnThePlantLayer) {
    EXPECT_EQ(MakePlant()->gameObject()->layer(), engine::LayerMask::NameToLayer("Plant"));
}

TEST_F(BasePlantTest, DiesWhenHitPointsReachZero) {
    struct Case {
        int32_t hitPoints;
        int32_t damage;
        bool dead;
        int32_t left;
    };
    // Hit points are not clamped in either direction: 150 damage leaves -50, and -20 damage raises
    // 100 to 120.
    for (const Case& c : std::vector<Case>{{100, 100, true, 0},
                                           {100, 99, false, 1},
                                           {100, 150, true, -50},
                                           {100, -20, false, 120}}) {
        BasePlant* plant = MakePlant(c.hitPoints);
        EXPECT_EQ(plant->TakeDamage(c.damage), c.dead) << c.damage;
        EXPECT_EQ(plant->hitPoints, c.left) << c.damage;
        EXPECT_EQ(plant->gameObject()->IsDestroyed(), c.dead) << c.damage;
    }
}

TEST_F(BasePlantTest, DamageAfterDeathIsIgnoredAndReportedFatal) {
    BasePlant* plant = MakePlant();
    ASSERT_TRUE(plant->TakeDamage(120));
    // The first hit left 100 - 120 = -20. From then on hit points stay frozen, so even -500
    // damage, which would bring them to 480, cannot revive the plant.
    EXPECT_TRUE(plant->TakeDamage(5));
    EXPECT_TRUE(plant->TakeDamage(-500));
    EXPECT_EQ(plant->hitPoints, -20);
}

TEST_F(BasePlantTest, DeathFreesItsOwnCell) {
    GridManager* grid = GameObject::Create("Grid")->AddComponent<GridManager>();
    BasePlant* plant = MakePlant();
    ASSERT_TRUE(grid->PlacePlant({3, 2}, plant->gameObject()));

    LogCapture log;
    plant->TakeDamage(100);
    // The cell is free as soon as TakeDamage returns, before any frame has run, so it can be
    // planted again at once.
    EXPECT_FALSE(grid->IsCellOccupied({3, 2}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物死亡，已清除格子 (3, 2) 的占用状态"));
    FrameLoop::Step();
    EXPECT_EQ(grid->GetPlantAt({3, 2}), nullptr);
}

TEST_F(BasePlantTest, DeathWithoutAGridLeavesTheCellTaken) {
    GridManager* grid = GameObject::Create("Grid")->AddComponent<GridManager>();
    BasePlant* plant = MakePlant();
    ASSERT_TRUE(grid->PlacePlant({1, 1}, plant->gameObject()));
    engine::Object::Destroy(grid->gameObject());  // gone for Instance, in memory to frame end
    ASSERT_EQ(GridManager::Instance(), nullptr);

    LogCapture log;
    EXPECT_TRUE(plant->TakeDamage(100));
    EXPECT_TRUE(plant->gameObject()->IsDestroyed());
    // Clearing the cell goes through GridManager::Instance. With that null the plant still dies,
    // but the cell and the log are left alone; grid stays readable because no frame has ended.
    EXPECT_FALSE(log.Contains("植物死亡"));
    EXPECT_TRUE(grid->IsCellOccupied({1, 1}));
}

TEST_F(BasePlantTest, HealingStopsAtTheFixedMaximum) {
    struct Case {
        int32_t hitPoints;
        int32_t amount;
        int32_t healed;
    };
    // The sum is cut to 100 after adding, so healing can also lower an overfull plant: 300 + 1 and
    // 300 - 10 both end at 100. Negative hit points are added to as they are: -5 + 10 gives 5.
    for (const Case& c : std::vector<Case>{
             {95, 20, 100}, {50, 20, 70}, {300, 1, 100}, {300, -10, 100}, {-5, 10, 5}}) {
        BasePlant* plant = MakePlant(c.hitPoints);
        EXPECT_EQ(BasePlantExtensions::GetMaxHitPoints(*plant), 100);
        BasePlantExtensions::Heal(*plant, c.amount);
        EXPECT_EQ(BasePlantExtensions::GetHitPoints(*plant), c.healed)
            << c.hitPoints << " + " << c.amount;
    }
}

TEST_F(BasePlantTest, InitializesBeforeTheFirstTick) {
    CountingPlant* plant = GameObject::Create("Plant")->AddComponent<CountingPlant>();
    EXPECT_EQ(plant->initialized, 0);
    // AddComponent alone does not run the hook. Three frames are stepped so that a second call
    // would show.
    FrameLoop::Run(3);
    EXPECT_EQ(plant->initialized, 1);
}

TEST_F(BasePlantTest, SmallMovesAddUpUntilThePlantHasMovedFarEnough) {
    struct Case {
        const char* name;
        std::vector<float> stepsPerFrame;
        std::vector<int> reportedOnFrames;
    };
    // A move is reported once the distance since the last report exceeds 0.01. Two steps of 0.006
    // make 0.012 and report on frame 2, while 0.005 twice only equals the limit and does not. In
    // the last row the report on frame 1 restarts the sum, so the small steps report on frame 3.
    for (const Case& c :
         std::vector<Case>{{"two small steps", {0.006f, 0.006f}, {2}},
                           {"exactly the threshold in total", {0.005f, 0.005f, 0.0f}, {}},
                           {"one big step, then still", {0.02f, 0.0f}, {1}},
                           {"reported moves restart the sum", {0.02f, 0.006f, 0.006f}, {1, 3}}}) {
        FrameLoop::Reset();
        CountingPlant* plant = GameObject::Create("Plant")->AddComponent<CountingPlant>();
        float x = 0.0f;
        for (float step : c.stepsPerFrame) {
            // Raised before the step, so frames count from 1 as in the table.
            ++plant->frame;
            x += step;
            plant->transform()->SetPosition({x, 0.0f, 0.0f});
            FrameLoop::Step();
        }
        EXPECT_EQ(plant->movedOnFrames, c.reportedOnFrames) << c.name;
    }
}

}  // namespace
}  // namespace lawnkeep
