/*
 * Checks a plant that periodically drags nearby zombies towards itself: the size of each step, the
 * choice of targets, the cooldown, and what interrupts a pull. Tests place motionless zombies,
 * make the plant, and wait either for a pull to start or for a known time, so that a changed
 * zombie position can only come from the pull. The expected times follow from a 6 s cooldown, of
 * which half has to pass after planting or moving and all of it after a pull or after enabling.
 */
#include "game/Plants/WhirlwindPlant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;

constexpr const char* kReset = "旋风植物能力已重置";
// One frame of a pull with the defaults: delta x 10 x 0.1 of the remaining way.
constexpr float kFraction = engine::Time::kFixedStep;

// The plant at the origin; zombies stand still where they are put.
class WhirlwindPlantTest : public testing::ZombieWorldTest {
protected:
    // Components are added while the object is inactive, so the whirlwind finds its collider and,
    // if wanted, its plant base when it becomes active.
    WhirlwindPlant* MakePlant(Vector2 at = {0.0f, 0.0f}, bool withBase = true) {
        GameObject* object = GameObject::Create("Whirlwind");
        object->SetActive(false);
        object->transform()->SetPosition(at);
        object->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        if (withBase) {
            object->AddComponent<BasePlant>();
        }
        plant = object->AddComponent<WhirlwindPlant>();
        object->SetActive(true);
        return plant;
    }
    BaseZombie* StandingZombie(Vector2 at) {
        GameObject* object = GameObject::Instantiate(*zombieTemplate);
        object->transform()->SetPosition(at);
        auto* z = object->GetComponent<BaseZombie>();
        z->ResetZombie();
        // Stopping the animator is what keeps the zombie from walking.
        z->animator()->SetSpeed(0.0f);
        return z;
    }
    static Vector3 At(const BaseZombie* z) { return z->transform()->position(); }
    // Frames until the pull starts, the first frame of the pull included.
    void RunUntilPulling() {
        // The limit of 600 frames is ten seconds, well beyond the first pull at three.
        ASSERT_TRUE(FrameLoop::RunUntil([&] { return plant->IsAttracting(); }, 60 * 10));
    }

    WhirlwindPlant* plant = nullptr;
};

TEST_F(WhirlwindPlantTest, EachFrameOfAPullTakesAFixedFractionOfTheRemainingWay) {
    BaseZombie* z = StandingZombie({3.0f, 1.0f});
    MakePlant();
    RunUntilPulling();
    const Vector3 first = At(z);
    // With a fraction of 1/60, x goes from 3 to 2.95 and then to about 2.901. The steps shrink as
    // the zombie comes closer.
    EXPECT_NEAR(3.0f * (1.0f - kFraction), first.x, 1e-4f);
    EXPECT_NEAR(1.0f * (1.0f - kFraction), first.y, 1e-4f);
    FrameLoop::Step();
    EXPECT_NEAR(first.x * (1.0f - kFraction), At(z).x, 1e-4f);
    EXPECT_NEAR(first.y * (1.0f - kFraction), At(z).y, 1e-4f);
}

TEST_F(WhirlwindPlantTest, AOneSecondPullDrawsAZombieOfTheNextRowDiagonallyAboutTwoThirdsIn) {
    BaseZombie* z = StandingZombie({4.0f, 1.0f});
    // Starts at depth 2 to show that the pull also brings the zombie to depth 0.
    z->transform()->SetPosition({4.0f, 1.0f, 2.0f});
    MakePlant();
    RunUntilPulling();
    // Longer than the one-second pull, so the zombie has come to rest at its final place.
    RunSeconds(1.2f);
    const float left = std::pow(1.0f - kFraction, 60.0f);  // about 37 % of the way remains
    EXPECT_NEAR(4.0f * left, At(z).x, 0.05f);
    EXPECT_NEAR(1.0f * left, At(z).y, 0.02f) << "between the rows";
    EXPECT_EQ(0.0f, At(z).z);
}

TEST_F(WhirlwindPlantTest, TheFirstPullComesHalfACooldownAfterPlanting) {
    BaseZombie* z = StandingZombie({2.0f, 0.0f});
    MakePlant();
    // Half of the 6 s cooldown is 3 s; the two checks fall at 2.95 s and 3.05 s.
    RunSeconds(2.95f);
    EXPECT_EQ(2.0f, At(z).x);
    RunSeconds(0.1f);
    EXPECT_LT(At(z).x, 2.0f);
}

TEST_F(WhirlwindPlantTest, OnlyZombiesInRangeAtTheStartArePulled) {
    BaseZombie* near = StandingZombie({4.5f, 0.0f});
    BaseZombie* far = StandingZombie({6.0f, 0.0f});
    MakePlant();
    RunUntilPulling();
    // Well within range but placed after the targets were chosen. Its y is checked because a pull
    // towards the origin would lower it from 1.
    BaseZombie* late = StandingZombie({1.0f, 1.0f});
    RunSeconds(0.5f);
    EXPECT_LT(At(near).x, 4.5f);
    EXPECT_EQ(6.0f, At(far).x) << "its collider starts 5.7 away";
    EXPECT_EQ(1.0f, At(late).y) << "came after the pull began";
}

TEST_F(WhirlwindPlantTest, APullWithNobodyInRangeStillStartsTheCooldown) {
    MakePlant();
    RunSeconds(3.1f);  // the empty pull at 3 s
    BaseZombie* z = StandingZombie({2.0f, 0.0f});
    // Ends at 8.9 s, just before the try due at 9 s; the next 0.2 s pass it.
    RunSeconds(5.8f);
    EXPECT_EQ(2.0f, At(z).x) << "the next try is six seconds after the empty one";
    RunSeconds(0.2f);
    EXPECT_LT(At(z).x, 2.0f);
}

TEST_F(WhirlwindPlantTest, AMoveCancelsThePullAndPutsTheNextOneHalfACooldownAhead) {
    BaseZombie* z = StandingZombie({3.0f, 0.0f});
    MakePlant();
    RunUntilPulling();
    RunSeconds(0.3f);
    LogCapture log;
    // A jump of one unit in a single frame counts as a move, here 0.3 s into a pull that lasts one
    // second.
    plant->transform()->SetPosition({0.0f, -1.0f});
    FrameLoop::Step();
    EXPECT_TRUE(log.Contains(LogLevel::Info, kReset));
    EXPECT_FALSE(plant->IsAttracting());
    const Vector3 stopped = At(z);
    RunSeconds(2.9f);
    EXPECT_EQ(stopped.x, At(z).x) << "no pull until three seconds after the move";
    RunSeconds(0.2f);
    EXPECT_LT(At(z).y, stopped.y) << "pulled towards the new place";
}

TEST_F(WhirlwindPlantTest, ASmallDriftIsNotAMove) {
    MakePlant();
    LogCapture log;
    // The drift adds up to two units, twice the jump that cancels a pull above, so the plant must
    // compare positions from frame to frame and not with where it was planted.
    for (int i = 0; i < 20; ++i) {
        plant->transform()->Translate({0.1f, 0.0f, 0.0f});
        FrameLoop::Step();
    }
    EXPECT_FALSE(log.Contains(kReset));
}

TEST_F(WhirlwindPlantTest, AZombieGivenBackToItsPoolDuringAPullIsLeftAlone) {
    BaseZombie* z = StandingZombie({3.0f, 0.0f});
    MakePlant();
    RunUntilPulling();
    // An inactive object is how a pooled zombie looks to the plant, which still has it among the
    // targets of the running pull.
    z->gameObject()->SetActive(false);
    const Vector3 parked = At(z);
    RunSeconds(0.5f);
    EXPECT_EQ(parked.x, At(z).x);
}

TEST_F(WhirlwindPlantTest, WithoutAPlantBaseItNeverPulls) {
    BaseZombie* z = StandingZombie({2.0f, 0.0f});
    MakePlant({0.0f, 0.0f}, false);
    // Long enough to pass the first pull, which would be due at 3 s.
    RunSeconds(8.0f);
    EXPECT_EQ(2.0f, At(z).x);
}

TEST_F(WhirlwindPlantTest, DisabledItStopsAtOnceAndEnabledItWaitsAFullCooldown) {
    BaseZombie* z = StandingZombie({3.0f, 0.0f});
    MakePlant();
    RunUntilPulling();
    plant->Disable();
    const Vector3 stopped = At(z);
    // Longer than a whole cooldown, so the wait after Enable shows that time spent disabled does
    // not count towards it.
    RunSeconds(7.0f);
    EXPECT_EQ(stopped.x, At(z).x);
    plant->Enable();
    RunSeconds(5.9f);
    EXPECT_EQ(stopped.x, At(z).x);
    RunSeconds(0.2f);
    EXPECT_LT(At(z).x, stopped.x);
}

}  // namespace
}  // namespace lawnkeep
