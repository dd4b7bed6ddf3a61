/*
 * Checks a log that starts rolling as soon as it is planted, gives its cell back at once, hurts
 * zombies for as long as it touches them and goes after five seconds. The fixture plants it on a
 * grid, and the tests run frames and compare its position, the zombies' hit points and the plant
 * found on the cell. Several tests put a new plant on the freed cell, to show that the log leaves
 * it alone when it ends.
 */
#include "game/Plants/RollingLogPlant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "game/Managers/GridManager.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::Vector2;

// The lawn at the origin and a log planted on cell (1, 2), whose standing point is (1.6, 2.2).
class RollingLogPlantTest : public testing::ZombieWorldTest {
protected:
    void SetUp() override {
        ZombieWorldTest::SetUp();
        grid = GameObject::Create("Grid")->AddComponent<GridManager>();
    }

    // The log is activated only when its parts are complete, because it adds a body of its own if
    // it finds none. No frame runs before PlacePlant, so the cell is taken first and freed in the
    // frame after.
    RollingLogPlant* PlantLog(bool withBody = false) {
        GameObject* object = GameObject::Create("RollingLog");
        object->SetActive(false);
        object->transform()->SetPosition(Start());
        object->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.5f});
        if (withBody) {
            object->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0.5f);
        }
        log = object->AddComponent<RollingLogPlant>();
        object->SetActive(true);
        logObject = object;
        EXPECT_TRUE(grid->PlacePlant(kCell, object));
        return log;
    }
    BaseZombie* StandingZombie(Vector2 at, int32_t hitPoints = 5000) {
        GameObject* object = GameObject::Instantiate(*zombieTemplate);
        object->transform()->SetPosition(at);
        auto* z = object->GetComponent<BaseZombie>();
        z->ResetZombie();
        z->hitPoints = hitPoints;
        z->animator()->SetSpeed(0.0f);
        return z;
    }
    static Vector2 Start() { return {1.6f, 2.2f}; }

    static constexpr GridPosition kCell{1, 2};
    GridManager* grid = nullptr;
    RollingLogPlant* log = nullptr;
    // Tells whether the log still exists; the raw pointer above must not be used once this is
    // false.
    Handle<GameObject> logObject;
};

TEST_F(RollingLogPlantTest, ItsCellIsFreeAtOnceAndTakesANewPlantWhileTheLogIsStillThere) {
    PlantLog();
    FrameLoop::Step();
    EXPECT_TRUE(log->IsRolling());
    EXPECT_FALSE(grid->IsCellOccupied(kCell));
    BasePlant* next = PlantAt(Start(), 100);
    EXPECT_TRUE(grid->PlacePlant(kCell, next->gameObject()));
    // Longer than the five seconds of rolling, so the log has gone while the new plant holds the
    // cell.
    RunSeconds(5.5f);
    EXPECT_FALSE(logObject);
    EXPECT_EQ(next->gameObject(), grid->GetPlantAt(kCell)) << "the log frees nothing when it goes";
}

TEST_F(RollingLogPlantTest, ItRollsTwelveAndAHalfUnitsInFiveSecondsAndThenGoes) {
    PlantLog();
    RunSeconds(4.9f);
    ASSERT_TRUE(logObject);
    // At 2.5 units a second the log is at 1.6 + 12.25 = 13.85 after 4.9 s. It has to be gone at
    // 5.05 s.
    EXPECT_NEAR(Start().x + 2.5f * 4.9f, logObject->transform()->position().x, 0.05f);
    EXPECT_FLOAT_EQ(Start().y, logObject->transform()->position().y) << "along its row";
    RunSeconds(0.15f);
    EXPECT_FALSE(logObject);
}

TEST_F(RollingLogPlantTest, AZombieInContactTakesTheDamageEveryFrame) {
    BaseZombie* z = StandingZombie(Start() + Vector2(0.3f, 0.0f));
    PlantLog();
    FrameLoop::Run(3);
    // Three frames of contact cost 300, which is 100 a frame.
    EXPECT_EQ(5000 - 300, z->hitPoints);
}

TEST_F(RollingLogPlantTest, ItCrushesZombiesOnItsWayUntilTheyDie) {
    // The zombie is 3 units ahead, so the log comes within 0.8 of it after 2.2 / 2.5 = 0.88 s. Its
    // 200 hit points then last two frames.
    BaseZombie* z = StandingZombie(Start() + Vector2(3.0f, 0.0f), 200);
    PlantLog();
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return z->IsDead(); }, 60 * 3));
    EXPECT_TRUE(logObject) << "it rolls on";
}

// A zombie collider of 0.3: reached while its centre is within 0.8 of the log's.
TEST_F(RollingLogPlantTest, ZombiesOfTheNextRowsAreCrushedOnlyWithinReachOfItsCentre) {
    struct Case {
        const char* name;
        float dy;
        bool crushed;
    };
    const std::vector<Case> cases{{"its row", 0.0f, true},
                                  {"overlapping from above", 0.7f, true},
                                  {"row above", 1.0f, false},
                                  {"row below", -1.0f, false}};
    std::vector<BaseZombie*> zombies;
    for (const Case& c : cases) {
        zombies.push_back(StandingZombie(Start() + Vector2(2.0f, c.dy)));
    }
    PlantLog();
    // The log covers 5 units in this time and passes all four zombies, 2 units ahead. As it
    // passes, its centre comes as near as dy: 0.7 is within the reach of 0.8, 1.0 is not.
    RunSeconds(2.0f);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].crushed, zombies[i]->hitPoints < 5000) << cases[i].name;
    }
}

TEST_F(RollingLogPlantTest, EatenUpItGoesWithoutTouchingTheCell) {
    PlantLog();
    // The log gives up its cell in this frame; without it the new plant could not be placed.
    FrameLoop::Step();
    BasePlant* next = PlantAt(Start(), 100);
    ASSERT_TRUE(grid->PlacePlant(kCell, next->gameObject()));
    // Enough to kill the log, which the returned true confirms. The frame after it lets the object
    // go.
    EXPECT_TRUE(log->TakeDamage(100));
    FrameLoop::Step();
    EXPECT_FALSE(logObject);
    EXPECT_EQ(next->gameObject(), grid->GetPlantAt(kCell));
}

TEST_F(RollingLogPlantTest, ATemplateWithoutABodyGetsOneThatNeitherFallsNorTurns) {
    const auto* added = PlantLog()->GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(0.0f, added->gravityScale());
    EXPECT_TRUE(added->freezeRotation());
    // A new world for the second case, since the fixture holds one log. The pointer to the first
    // body is not used after this.
    TearDown();
    SetUp();
    const auto* own = PlantLog(true)->GetComponent<engine::Rigidbody2D>();
    EXPECT_EQ(0.5f, own->gravityScale()) << "the template's own body is kept";
}

TEST_F(RollingLogPlantTest, ATurnedLogRollsAlongItsOwnAxis) {
    // Turned before its first frame, so the whole path runs along the new axis: 90 degrees points
    // it up, from y 2.2 to 4.7 in one second, with x unchanged.
    PlantLog()->transform()->SetRotation(90.0f);
    RunSeconds(1.0f);
    EXPECT_NEAR(Start().x, logObject->transform()->position().x, 1e-3f);
    EXPECT_NEAR(Start().y + 2.5f, logObject->transform()->position().y, 0.05f);
}

}  // namespace
}  // namespace lawnkeep
