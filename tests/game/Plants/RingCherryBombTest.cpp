/*
 * Checks a bomb that counts down, sets off a chain of blasts on growing rings around itself and
 * removes itself after a time that depends on its number of rings. A test makes the bomb inactive,
 * changes its settings, arms it and then runs the frame loop for times counted from the arming.
 * Motionless zombies with many hit points stand at chosen points and act as gauges: the hit points
 * they lose tell how many blasts reached them. Other tests follow the bomb's colliders, its cell,
 * its log and its pooled effects.
 */
#include "game/Plants/RingCherryBomb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Collider2D.h"
#include "game/Managers/GridManager.h"
#include "tests/game/support/EffectsWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using ::testing::IsEmpty;

// Names cell (2, 1), so it has to change together with kCell.
constexpr const char* kDone = "环形樱桃炸弹爆炸完成，已清除格子 (2, 1) 的占用状态";
// Seconds from arming to the first blast, 1.8 in all. Tests add their own offset to it, so those
// offsets read as time since the chain's start.
constexpr float kCountDown = 1.5f + 0.3f;

// The lawn at the origin and a bomb on cell (2, 1), whose standing point is (2.65, 1.2).
class RingCherryBombTest : public testing::EffectsWorldTest {
protected:
    void SetUp() override {
        EffectsWorldTest::SetUp();
        grid = GameObject::Create("Grid")->AddComponent<GridManager>();
    }

    // Call Arm() after changing the settings.
    RingCherryBomb* MakeBomb(int32_t hitPoints = 100) {
        // The object is left inactive, so a test can still change the settings before any
        // component wakes up and reads them.
        GameObject* object = GameObject::Create("RingCherryBomb");
        object->SetActive(false);
        object->transform()->SetPosition(BombAt());
        object->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
        // A second collider on a child, there to show that the chain switches off the colliders of
        // the whole tree.
        GameObject* leaf = GameObject::Create("Leaf", object->transform());
        leaf->AddComponent<engine::CircleCollider2D>()->SetRadius(0.1f);
        object->AddComponent<BasePlant>()->hitPoints = hitPoints;
        bomb = object->AddComponent<RingCherryBomb>();
        bombObject = object;
        return bomb;
    }
    // Starts the countdown and takes the cell. Needs a bomb from MakeBomb and a live grid; a test
    // without a lawn activates the object itself.
    void Arm() {
        bombObject->SetActive(true);
        EXPECT_TRUE(grid->PlacePlant(kCell, bombObject.Get()));
    }
    // Hit points are set after ResetZombie, so the reset cannot replace them. The default of
    // 100000 outlasts 55 blasts of 1800, which keeps the loss countable.
    BaseZombie* StandingZombie(Vector2 at, int32_t hitPoints = 100000) {
        GameObject* object = GameObject::Instantiate(*zombieTemplate);
        object->transform()->SetPosition(at);
        auto* z = object->GetComponent<BaseZombie>();
        z->ResetZombie();
        z->hitPoints = hitPoints;
        z->animator()->SetSpeed(0.0f);
        return z;
    }
    static Vector2 BombAt() { return {2.65f, 1.2f}; }
    // Angles start at the right and turn left, as the bomb's do: radius 1 at 90 degrees is (2.65,
    // 2.2), straight above the bomb.
    static Vector2 OnRing(float radius, float degrees) {
        const float theta = degrees * engine::Mathf::Deg2Rad;
        return BombAt() + Vector2(radius * std::cos(theta), radius * std::sin(theta));
    }
    bool AnyColliderOn() const {
        for (const auto* collider : bombObject->GetComponentsInChildren<engine::Collider2D>(true)) {
            if (collider->enabled()) {
                return true;
            }
        }
        return false;
    }

    static constexpr GridPosition kCell{2, 1};
    GridManager* grid = nullptr;
    RingCherryBomb* bomb = nullptr;
    Handle<GameObject> bombObject;
};

TEST_F(RingCherryBombTest, ARingHoldsTheWholeTurnsOfItsAngle) {
    // Only whole steps count: 25 degrees fits 14 times, since 14 x 25 = 350 and one more would
    // pass 360. More than a full turn, zero and negative angles all give no blast.
    const struct {
        float angle;
        int32_t explosions;
    } cases[] = {{20.0f, 18}, {25.0f, 14}, {45.0f, 8}, {360.0f, 1},
                 {400.0f, 0}, {0.0f, 0},   {-30.0f, 0}};
    // The bomb is never armed. One bomb serves all the angles, so the count has to follow the
    // current setting.
    RingCherryBomb* made = MakeBomb();
    for (const auto& c : cases) {
        made->angleBetweenExplosions = c.angle;
        EXPECT_EQ(c.explosions, made->ExplosionsPerRing()) << c.angle << " degrees";
    }
}

// Tiny blasts, so each zombie shows which points went off: one at the ring points, others
// between them.
TEST_F(RingCherryBombTest, BlastsGoOffOnRingsOfGrowingRadiusStartingAtTheRightAndTurningLeft) {
    struct Case {
        const char* name;
        Vector2 at;
        int blasts;
    };
    // Two rings of four points each. The zombie at 45 degrees is about 0.77 from the nearest
    // points and the one between the rings 0.5, far more than the blast radius of 0.05.
    const std::vector<Case> cases{
        {"ring 1 at 0 degrees", OnRing(1.0f, 0.0f), 1},
        {"ring 1 at 90 degrees", OnRing(1.0f, 90.0f), 1},
        {"ring 1 at 270 degrees", OnRing(1.0f, 270.0f), 1},
        {"ring 2 at 180 degrees", OnRing(2.0f, 180.0f), 1},
        {"ring 1 between two points", OnRing(1.0f, 45.0f), 0},
        {"between the rings", OnRing(1.5f, 0.0f), 0},
        {"beyond the last ring", OnRing(3.0f, 90.0f), 0},
    };
    std::vector<BaseZombie*> zombies;
    for (const Case& c : cases) {
        zombies.push_back(StandingZombie(c.at));
    }
    MakeBomb();
    bomb->ringCount = 2;
    bomb->ringSpacing = 1.0f;
    bomb->angleBetweenExplosions = 90.0f;
    bomb->singleExplosionRadius = 0.05f;
    Arm();
    // Two rings give a lifetime of 2 x 0.2 + 2 = 2.4 s, so the chain is over here while the bomb
    // is still present.
    RunSeconds(kCountDown + 2.0f);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(100000 - 1800 * cases[i].blasts, zombies[i]->hitPoints) << cases[i].name;
        EXPECT_EQ(cases[i].blasts > 0, zombies[i]->isCharred) << cases[i].name;
    }
}

TEST_F(RingCherryBombTest, AZombieInTheCirclesOfSeveralBlastsIsHurtByEach) {
    BaseZombie* z = StandingZombie(BombAt());
    MakeBomb();
    // The four points lie 0.3 from the zombie in the middle, and the default blast radius reaches
    // it from each of them: 100000 - 4 x 1800 = 92800.
    bomb->ringCount = 1;
    bomb->ringSpacing = 0.3f;
    bomb->angleBetweenExplosions = 90.0f;
    Arm();
    RunSeconds(kCountDown + 1.0f);
    EXPECT_EQ(100000 - 4 * 1800, z->hitPoints);
}

TEST_F(RingCherryBombTest, TheChainStartsAfterTheCountDownAndEachRingWaitsForTheOneBefore) {
    BaseZombie* first = StandingZombie(OnRing(1.0f, 0.0f));
    BaseZombie* second = StandingZombie(OnRing(2.0f, 0.0f));
    MakeBomb();
    bomb->ringCount = 2;
    bomb->ringSpacing = 1.0f;
    bomb->angleBetweenExplosions = 90.0f;
    bomb->singleExplosionRadius = 0.05f;
    Arm();
    // This check and the next fall 0.05 s before and after the end of the countdown.
    RunSeconds(kCountDown - 0.05f);
    EXPECT_FALSE(bomb->IsExploded());
    EXPECT_TRUE(AnyColliderOn()) << "still a plant";
    RunSeconds(0.1f);
    EXPECT_TRUE(bomb->IsExploded());
    EXPECT_FALSE(AnyColliderOn()) << "none, the children's too";
    EXPECT_LT(first->hitPoints, 100000);
    // Four blasts with their pauses and the ring's pause: at least 4 x 0.02 + 0.2.
    RunSeconds(0.2f);
    // The chain is 0.25 s old here, less than the 0.28 s the first ring takes at the least.
    EXPECT_EQ(100000, second->hitPoints);
    RunSeconds(0.3f);
    EXPECT_LT(second->hitPoints, 100000);
}

// With the defaults the bomb lasts 10 x 0.2 + 2 = 4 s from the chain's start, while its rings
// would need more than 5.6 s: the ninth and tenth never go off. With four points a ring (and a
// blast pause of two frames) the chain is done in time. A zombie at 3.3 on the axis is reached
// only by the points of those last two rings.
TEST_F(RingCherryBombTest, TheBombEndsOnTimeEvenWhenItsRingsAreNotDone) {
    // The blasts are those that reach the outer zombie: none when the last two rings are cut off,
    // one from each of them when they go off.
    const struct {
        float angle;
        int blasts;
    } cases[] = {{20.0f, 0}, {90.0f, 2}};
    for (const auto& c : cases) {
        // Each case needs a fresh lawn and fresh zombies. The calls stay paired with the
        // framework's own: its SetUp is closed by the first TearDown here, and its TearDown closes
        // the last SetUp.
        TearDown();
        SetUp();
        BaseZombie* outer = StandingZombie(OnRing(3.3f, 0.0f));
        // The default spacing is 0.3, so the seventh ring passes through 7 x 0.3 = 2.1. A hit here
        // shows that the chain did run, even where the outer zombie stays unhurt.
        BaseZombie* seventh = StandingZombie(OnRing(2.1f, 0.0f));
        MakeBomb();
        bomb->angleBetweenExplosions = c.angle;
        Arm();
        // The checks at 3.95 s and 4.05 s enclose the 4 s lifetime.
        RunSeconds(kCountDown + 3.95f);
        ASSERT_TRUE(bombObject);
        EXPECT_TRUE(grid->IsCellOccupied(kCell)) << "nothing can be planted while it runs";
        RunSeconds(0.1f);
        EXPECT_FALSE(bombObject) << c.angle;
        EXPECT_FALSE(grid->IsCellOccupied(kCell));
        EXPECT_EQ(100000 - 1800 * c.blasts, outer->hitPoints) << c.angle;
        EXPECT_LT(seventh->hitPoints, 100000) << "the seventh ring went off";
    }
}

TEST_F(RingCherryBombTest, WhenItEndsItFreesItsCellAndSaysSo) {
    MakeBomb();
    Arm();
    LogCapture log;
    RunSeconds(kCountDown + 4.05f);
    EXPECT_FALSE(bombObject);
    EXPECT_FALSE(grid->IsCellOccupied(kCell));
    EXPECT_TRUE(log.Contains(LogLevel::Info, kDone));
}

TEST_F(RingCherryBombTest, WithoutRingsItMakesNoBlastAndGoesTwoSecondsAfterItsCountDown) {
    BaseZombie* z = StandingZombie(BombAt());
    MakeBomb();
    // The lifetime becomes 0 x 0.2 + 2 = 2 s, enclosed by the checks at 1.95 s and 2.05 s. The
    // zombie stands on the bomb, where a blast would be hard to miss.
    bomb->ringCount = 0;
    Arm();
    RunSeconds(kCountDown + 1.95f);
    EXPECT_TRUE(bombObject);
    RunSeconds(0.1f);
    EXPECT_FALSE(bombObject);
    EXPECT_EQ(100000, z->hitPoints);
}

TEST_F(RingCherryBombTest, EatenDuringTheCountDownItNeverGoesOff) {
    MakeBomb(10);
    Arm();
    BaseZombie* eater = StandingZombie(BombAt() + Vector2(0.8f, 0.0f), 200);
    // Starts the animator that StandingZombie stopped, so this zombie can walk and bite.
    eater->animator()->SetSpeed(1.0f);
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !bombObject; }, 60)) << "eaten before the chain";
    // Runs well past the moment the chain would have begun; the eater's full 200 hit points show
    // that it did not.
    RunSeconds(4.0f);
    EXPECT_EQ(200, eater->hitPoints);
    EXPECT_FALSE(grid->IsCellOccupied(kCell));
}

TEST_F(RingCherryBombTest, OnceTheChainRunsZombiesCannotEatIt) {
    MakeBomb(30);
    Arm();
    RunSeconds(kCountDown + 0.05f);
    // Placed after the chain has begun. Its 200000 hit points outlast 111 blasts, so it is not
    // death that keeps it from eating.
    BaseZombie* eater = StandingZombie(BombAt() + Vector2(1.0f, 0.0f), 200000);
    eater->animator()->SetSpeed(1.0f);
    RunSeconds(2.0f);
    EXPECT_FALSE(eater->isAttacking);
    EXPECT_EQ(30, bombObject->GetComponent<BasePlant>()->hitPoints);
}

TEST_F(RingCherryBombTest, WithoutALawnItStillGoesButLogsNothing) {
    engine::Object::Destroy(grid->gameObject());
    FrameLoop::Step();
    MakeBomb();
    // Arm would use the destroyed grid, so the bomb is only activated.
    bombObject->SetActive(true);
    LogCapture log;
    RunSeconds(kCountDown + 4.1f);
    EXPECT_FALSE(bombObject);
    EXPECT_THAT(log.Messages(LogLevel::Info), IsEmpty());
}

TEST_F(RingCherryBombTest, EachBlastShowsItsEffectAboveItsPointAndTheBombPutsThemAwayBeforeItGoes) {
    StartEffects({"cherry_boom"});
    MakeBomb();
    bomb->ringCount = 1;
    bomb->ringSpacing = 1.0f;
    bomb->angleBetweenExplosions = 90.0f;
    // Far longer than the test, so an effect that disappears was put away by the bomb and not by
    // its own timer.
    bomb->effectAutoDestroyTime = 100.0f;
    Arm();
    RunSeconds(kCountDown + 0.3f);
    const auto& shown = bomb->activeEffects();
    // An assertion that stops the test, because the loop below reads one expected point for each
    // effect shown.
    ASSERT_EQ(4u, shown.size());
    const Vector2 expected[] = {OnRing(1.0f, 0.0f), OnRing(1.0f, 90.0f), OnRing(1.0f, 180.0f),
                                OnRing(1.0f, 270.0f)};
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(shown[i]);
        EXPECT_TRUE(shown[i]->activeSelf());
        EXPECT_NEAR(expected[i].x, shown[i]->transform()->position().x, 1e-4f) << i;
        EXPECT_NEAR(expected[i].y + 0.3f, shown[i]->transform()->position().y, 1e-4f) << i;
    }
    // The list shown refers to is the bomb's own and will be emptied, so the handles are copied to
    // keep track of the effects.
    std::vector<Handle<GameObject>> played(shown.begin(), shown.end());

    // Its lifetime is 1 x 0.2 + 2 = 2.2 s; the effects go half a second before its end.
    RunSeconds(1.3f);
    EXPECT_TRUE(played.front()->activeSelf());
    RunSeconds(0.2f);
    ASSERT_TRUE(bombObject);
    EXPECT_TRUE(bomb->activeEffects().empty());
    for (const auto& effect : played) {
        EXPECT_FALSE(effect->activeSelf()) << "back in its pool";
    }
}

TEST_F(RingCherryBombTest, ABombDestroyedInTheMiddleOfItsChainPutsItsEffectsAway) {
    StartEffects({"cherry_boom"});
    MakeBomb();
    bomb->effectAutoDestroyTime = 100.0f;
    Arm();
    RunSeconds(kCountDown + 0.5f);
    // Copied because the bomb's list goes with the bomb; the effects themselves have to outlive
    // it, inactive.
    std::vector<Handle<GameObject>> played(bomb->activeEffects().begin(),
                                           bomb->activeEffects().end());
    ASSERT_FALSE(played.empty());
    engine::Object::Destroy(bombObject.Get());
    FrameLoop::Step();
    for (const auto& effect : played) {
        EXPECT_FALSE(effect->activeSelf());
    }
}

}  // namespace
}  // namespace lawnkeep
