/*
 * Checks how a cloning plant fills nearby cells with copies of itself, how many it makes, when,
 * and what stops it. The fixture writes a small catalogue, starts it and listens to the plant
 * manager's duplication event, so copies holds the cell of each announced copy and can be compared
 * with the cloner's own clonesCreated count. Tests either let simulated time pass or call
 * ForceCreateClone. Those that force a cycle run one frame first, because the cloner starts only
 * then.
 */
#include "game/Plants/PlantCloner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Plants/BasePlant.h"
#include "tests/game/support/PlantingWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

// A cloner kind, "bud", on the planting world's lawn of 9 columns and 5 rows.
class PlantClonerTest : public testing::PlantingWorldTest {
protected:
    // The prefab and both plant entries are written before StartCatalogue, and the handler is
    // added after it. The fixed seed makes the random cells and intervals the same on each run.
    void SetUp() override {
        PlantingWorldTest::SetUp();
        engine::Random::InitState(11);
        content.Write("Prefabs/Plants/Bud.json", R"({"name": "Bud", "layer": "Plant",
            "components": [{"type": "BoxCollider2D"}, {"type": "BasePlant"},
                           {"type": "PlantCloner"}]})");
        WritePlant("bud", "bud", R"("plantName": "分身花", "unlocked": true,
                   "prefab": "Prefabs/Plants/Bud", "dragPrefab": "Prefabs/Plants/PeaDrag")");
        WritePlant("pea", "pea", R"("sortingOrder": 1, "prefab": "Prefabs/Plants/Pea")");
        StartCatalogue();
        duplicated_ =
            plants->OnPlantDuplicated.Add([this](const std::string&, const engine::Vector3& at) {
                // The event reports a world position; turning it back into a cell lets tests check
                // distances in whole columns and rows.
                copies.push_back(grid->WorldToGridPosition({at.x, at.y}));
            });
    }
    void TearDown() override {
        // The handler captures this, so it has to be removed before the fixture goes away. A test
        // that destroys the manager sets plants to null, and then there is nothing to remove it
        // from.
        if (plants != nullptr) {
            plants->OnPlantDuplicated.Remove(duplicated_);
        }
        PlantingWorldTest::TearDown();
    }

    // A bud planted on the cell; its cloner starts with the next frame.
    PlantCloner* PlantBud(GridPosition cell, int32_t amount = 1, int32_t max = 4) {
        const engine::Vector2 at = grid->GridToWorldPosition(cell);
        GameObject* bud =
            GameObject::Instantiate(*plants->GetPlantById("bud")->prefab, {at.x, at.y, 0.0f});
        EXPECT_TRUE(grid->PlacePlant(cell, bud));
        auto* cloner = bud->GetComponent<PlantCloner>();
        // These are set after the instance exists but before its first frame, so the cloner starts
        // with the test's values.
        cloner->cloningAmount = amount;
        cloner->maxClones = max;
        return cloner;
    }
    // ASSERT_TRUE returns only from this helper, so a refused cell marks the test as failed while
    // the caller carries on.
    void Fill(const std::vector<GridPosition>& cells) const {
        for (const GridPosition cell : cells) {
            ASSERT_TRUE(grid->PlacePlant(cell, GameObject::Create("Stone")));
        }
    }
    // Gives the eight cells touching home, without home itself. Nothing is clipped to the lawn, so
    // a home on the edge yields cells outside it; {1, 1} gives columns and rows 0 to 2.
    static std::vector<GridPosition> Around(GridPosition home) {
        std::vector<GridPosition> cells;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx != 0 || dy != 0) {
                    cells.push_back({home.x + dx, home.y + dy});
                }
            }
        }
        return cells;
    }

    std::vector<GridPosition> copies;

private:
    engine::Event<PlantManager::PlantDuplicatedHandler>::Token duplicated_ = 0;
};

TEST_F(PlantClonerTest, WithTheDefaultsTheFirstCopyComesAfterTwentySecondsAndTheFourthEndsIt) {
    PlantCloner* cloner = PlantBud({4, 2});
    // Cycles fall at 20, 40, 60 and 80 s. The checks are at 19.9, 20.1, 79.9 and 80.3 s, on either
    // side of the first and fourth, and the last 40 s would hold two more cycles if the limit of 4
    // did not stop them.
    RunSeconds(19.9f);
    EXPECT_TRUE(copies.empty());
    RunSeconds(0.2f);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(cloner->plantId(), "bud");  // found through "Bud(Clone)"
    const GridPosition first = copies[0];
    EXPECT_LE(std::abs(first.x - 4), 1);
    EXPECT_LE(std::abs(first.y - 2), 1);

    // The copy clones a little slower, with the same amount and limit.
    const auto* copy = grid->GetPlantAt(first)->GetComponent<PlantCloner>();
    // The copy's interval is 1 to 5 s longer than the 20 s of its parent, and its own count starts
    // from zero.
    EXPECT_GE(copy->cloningInterval, 21.0f);
    EXPECT_LE(copy->cloningInterval, 25.0f);
    EXPECT_EQ(copy->cloningAmount, 1);
    EXPECT_EQ(copy->maxClones, 4);
    EXPECT_EQ(copy->clonesCreated(), 0);

    RunSeconds(59.8f);
    EXPECT_EQ(cloner->clonesCreated(), 3);
    RunSeconds(0.4f);
    EXPECT_EQ(cloner->clonesCreated(), 4);
    RunSeconds(40.0f);
    EXPECT_EQ(cloner->clonesCreated(), 4);
}

struct CycleCase {
    int32_t amount;
    int32_t maxClones;
    // Running totals, not copies per cycle; the number of entries also sets how many cycles are
    // forced.
    std::vector<int32_t> countAfterEachCycle;
};

class ClonerCycleTest : public PlantClonerTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ClonerCycleTest, EachCycleMakesItsAmountUpToTheLimit) {
    PlantCloner* cloner = PlantBud({4, 2}, GetParam().amount, GetParam().maxClones);
    engine::FrameLoop::Step();
    for (const int32_t expected : GetParam().countAfterEachCycle) {
        cloner->ForceCreateClone();
        EXPECT_EQ(cloner->clonesCreated(), expected);
        EXPECT_EQ(static_cast<int32_t>(copies.size()), expected);
    }
}

// With {3, 4} the first cycle makes 3, the second only the 1 still allowed, and the third none. An
// amount of 0 makes nothing, while a limit of 0 lifts the limit.
INSTANTIATE_TEST_SUITE_P(Amounts, ClonerCycleTest,
                         ::testing::Values(CycleCase{3, 4, {3, 4, 4}},
                                           CycleCase{1, 0, {1, 2, 3, 4, 5, 6}},  // no limit
                                           CycleCase{2, 3, {2, 3}}, CycleCase{0, 4, {0, 0}}));

TEST_F(PlantClonerTest, ForcingACycleRestartsTheTimerAroundTheInterval) {
    PlantCloner* cloner = PlantBud({4, 2});
    engine::FrameLoop::Step();
    // The restarted timer is 20 s give or take 2 s, so several restarts are sampled.
    for (int i = 0; i < 4; ++i) {
        cloner->ForceCreateClone();
        EXPECT_GE(cloner->timer(), 18.0f);
        EXPECT_LE(cloner->timer(), 22.0f);
    }
}

// With every neighbour taken a copy lands two or three cells away along one of the eight
// directions, and never off the lawn: the corner sends most tries off it.
TEST_F(PlantClonerTest, WithAllNeighboursTakenACopyLandsFartherButOnTheLawn) {
    Fill(Around({1, 1}));
    PlantCloner* cloner = PlantBud({1, 1}, 1, 0);
    engine::FrameLoop::Step();
    // From {1, 1} only six cells two or three steps away are on the lawn, such as {3, 3} and {1,
    // 4}. At least six of the twelve cycles therefore place nothing, so the test asks for some
    // copies and a matching count, not for twelve.
    for (int i = 0; i < 12; ++i) {
        cloner->ForceCreateClone();
    }
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(cloner->clonesCreated(), static_cast<int32_t>(copies.size()));
    for (const GridPosition cell : copies) {
        const int dx = cell.x - 1;
        const int dy = cell.y - 1;
        // The larger offset is the number of steps. For {4, 4} both offsets are 3, which is three
        // steps along a diagonal.
        const int factor = std::max(std::abs(dx), std::abs(dy));
        EXPECT_TRUE(grid->IsValidGridPosition(cell)) << ToString(cell);
        EXPECT_TRUE(factor == 2 || factor == 3) << ToString(cell);
        EXPECT_TRUE(dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) << ToString(cell);
    }
}

TEST_F(PlantClonerTest, WithoutAFreeCellInReachACycleDoesNothingAndDoesNotCount) {
    // On a lawn of one cell each neighbour is outside, so the bud has nowhere to put a copy.
    grid->SetGridDimensions(1, 1);
    PlantCloner* cloner = PlantBud({0, 0});
    engine::FrameLoop::Step();
    LogCapture log;
    cloner->ForceCreateClone();
    EXPECT_EQ(cloner->clonesCreated(), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlantClonerTest, APlantOfAnUnknownKindWarnsOnceAndStaysIdle) {
    GameObject* weed = GameObject::Create("Weed");
    weed->AddComponent<BasePlant>();
    weed->AddComponent<PlantCloner>();
    ASSERT_TRUE(grid->PlacePlant({4, 2}, weed));
    LogCapture log;
    // Two 20 s cycles fit into 45 s, so a warning repeated per cycle would show up as a second
    // entry.
    RunSeconds(45.0f);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"无法确定植物ID: Weed，分身功能将不可用"});
    EXPECT_TRUE(copies.empty());
}

TEST_F(PlantClonerTest, WithoutAPlantBaseItNeverClones) {
    // The name matches a catalogued plant, which leaves the absent BasePlant as the reason for
    // staying idle.
    GameObject* bare = GameObject::Create("Bud");
    bare->AddComponent<PlantCloner>();
    ASSERT_TRUE(grid->PlacePlant({4, 2}, bare));
    RunSeconds(45.0f);
    EXPECT_TRUE(copies.empty());
}

TEST_F(PlantClonerTest, WithoutALawnEachCycleWarnsAndTheTimerRestarts) {
    PlantCloner* cloner = PlantBud({4, 2});
    engine::FrameLoop::Step();
    // The lawn goes only after the cloner has started, so the failure occurs in the cycles at 20
    // and 40 s, one warning each.
    engine::Object::Destroy(grid->gameObject());
    LogCapture log;
    RunSeconds(40.1f);
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>(2, "无法创建植物分身：缺少必要的管理器"));
    EXPECT_EQ(cloner->clonesCreated(), 0);
}

TEST_F(PlantClonerTest, WithoutAPlantManagerAtTheStartItStaysIdleSilently) {
    PlantCloner* cloner = PlantBud({4, 2});
    engine::Object::Destroy(plants->gameObject());
    // Cleared so that TearDown does not touch the destroyed manager.
    plants = nullptr;
    LogCapture log;
    RunSeconds(25.0f);
    EXPECT_TRUE(cloner->plantId().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_TRUE(copies.empty());
}

}  // namespace
}  // namespace lawnkeep
