/*
 * Steps an ice car boss through a simulated lawn one fixed frame at a time and checks its states,
 * positions, damage and log output. The fixture keeps a template boss in a scene of its own; tests
 * change the template's settings first, then SpawnBoss builds the pool, takes a boss from it,
 * places it and resets it. From there FrameLoop drives everything, and time is measured by
 * counting frames spent in a state. Most expected numbers follow from the default speeds, so a
 * changed default shifts them. The class also keeps one shared instance, which the pool tests at
 * the end depend on.
 */
#include "game/Zombies/VeskIceCarBoss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using State = VeskIceCarBoss::IceCarState;

constexpr const char* kDuplicateMessage = "检测到场景中已有维斯克冰车Boss实例，销毁当前对象";
constexpr float kFrame = engine::Time::kFixedStep;

// The zombie controller without the walk's root motion: the car drives itself.
std::shared_ptr<const engine::AnimatorController> CarController() {
    // Copies the controller and then the clip, because the copied controller still points at the
    // same clip objects. Zeroing rootVelocity through that pointer would also stop the walk of
    // whatever else uses the shared clip.
    auto controller = std::make_shared<engine::AnimatorController>(*testing::ZombieController());
    auto drive = std::make_shared<engine::AnimationClip>(*controller->states[0].clip);
    drive->rootVelocity = {0.0f, 0.0f};
    controller->states[0].clip = drive;
    return controller;
}

// Rounds to the nearest frame: the float division can land just under a whole number, and a plain
// cast would then lose a frame.
int Frames(float seconds) {
    return static_cast<int>(std::lround(seconds / kFrame));
}

// A boss template with the default settings, handed out of its own pool.
class VeskIceCarBossTest : public testing::ZombieWorldTest {
protected:
    void SetUp() override {
        ZombieWorldTest::SetUp();
        // The template gets a scene of its own, apart from the bosses that the tests step. The
        // settings pointer aims at the template's component, not at a spawned boss.
        bossTemplates_ = std::make_unique<engine::Scene>("BossTemplates", false);
        bossTemplate = GameObject::Create(*bossTemplates_, "VeskIceCarBoss");
        bossTemplate->AddComponent<engine::BoxCollider2D>()->SetSize({2.0f, 1.0f});
        bossTemplate->AddComponent<engine::Animator>()->SetController(CarController());
        settings = bossTemplate->AddComponent<VeskIceCarBoss>();
    }

    void TearDown() override {
        // The world goes first and the template scene last, so the template outlives the pools and
        // bosses made from it.
        ZombieWorldTest::TearDown();
        bossTemplates_.reset();
    }

    // The pool is made on the first call, so settings apply until then.
    VeskIceCarBoss* SpawnBoss(Vector2 at) {
        // The pool is looked up by the template's name, so a second call in one test reuses it and
        // can hand back the same boss.
        if (!pools->HasPool(bossTemplate->name())) {
            pools->CreatePool(bossTemplate, 1, 0, 1, true);
        }
        GameObject* object = pools->GetObjectFromPool(bossTemplate);
        if (object == nullptr) {
            return nullptr;
        }
        // The position is set before the reset, so the reset runs with the boss already at its
        // spawn point.
        object->transform()->SetPosition(at);
        auto* boss = object->GetComponent<VeskIceCarBoss>();
        boss->ResetZombie();
        return boss;
    }

    // Frames until the boss leaves the state, at most `limit` seconds.
    static int FramesIn(const VeskIceCarBoss& boss, State state, float limit = 30.0f) {
        // The state is checked before each step, so the step that leaves the state is counted and
        // the one that entered it is not. A boss in another state gives 0. Reaching the limit
        // returns Frames(limit), which makes the caller's timing check fail instead of looping
        // forever.
        int frames = 0;
        while (boss.State() == state && frames < Frames(limit)) {
            FrameLoop::Step();
            ++frames;
        }
        return frames;
    }

    // A plant whose collider is a square of the given half size around its position.
    BasePlant* PlantAt(Vector2 at, int32_t hitPoints, float halfSize = 0.25f) {
        BasePlant* plant = ZombieWorldTest::PlantAt(at, hitPoints);
        // The collider takes full side lengths, hence the doubling: the default half size of 0.25
        // gives a 0.5 square.
        plant->GetComponent<engine::BoxCollider2D>()->SetSize({2 * halfSize, 2 * halfSize});
        return plant;
    }

    float X(const VeskIceCarBoss& boss) const { return boss.transform()->position().x; }

    GameObject* bossTemplate = nullptr;
    VeskIceCarBoss* settings = nullptr;  // the template's

private:
    std::unique_ptr<engine::Scene> bossTemplates_;
};

// The template's 200 and 10 must both lose: hit points come from bossHitPoints and the damage is
// 100. No frame is stepped, so the values have to be in place as soon as SpawnBoss returns.
TEST_F(VeskIceCarBossTest, CreationSetsTheBossValuesWhateverTheTemplateSays) {
    settings->hitPoints = 200;
    settings->attackDamage = 10;
    settings->bossHitPoints = 5000;
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->hitPoints, 5000);
    EXPECT_EQ(boss->attackDamage, 100);
    EXPECT_EQ(boss->plantDetectionLayerMask.value, engine::LayerMask::GetMask({"Plant"}).value);
    ASSERT_NE(boss->moveAudioSource.Get(), nullptr);
    EXPECT_TRUE(boss->moveAudioSource->loop());
    EXPECT_FLOAT_EQ(boss->moveAudioSource->volume(), 0.5f);
    EXPECT_EQ(boss->State(), State::Moving);
}

// With the defaults: a dash on the first tick, 5 units in 5 / (1.5 x 3) s, cooling for
// dashCooldown while creeping at 1.05 units/s, then driving a full cooldown before the next dash.
TEST_F(VeskIceCarBossTest, DashCoolAndDriveFollowTheirTimings) {
    settings->enableVerticalMovement = false;
    settings->dashCooldown = 2.0f;
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});

    FrameLoop::Step();
    ASSERT_EQ(boss->State(), State::Dashing) << "a fresh boss dashes on its first frame";
    // Adding the Moving step back gives the spawn point, 20. The dash target counts from the
    // position after that step, which is why the end position checked below is 20 - 5 - 1.5 *
    // kFrame.
    const float dashStart = X(*boss) + 1.5f * kFrame;  // the Moving step moved it first
    EXPECT_FLOAT_EQ(boss->DashTargetPosition().x, X(*boss) - 5.0f);

    const int dashFrames = FramesIn(*boss, State::Dashing);
    // 5 / 4.5 is about 1.11 s; a dash ends on a whole frame, so the count may be off by one.
    EXPECT_NEAR(dashFrames * kFrame, 5.0f / 4.5f, kFrame);
    EXPECT_EQ(boss->State(), State::Cooling);
    EXPECT_NEAR(X(*boss), dashStart - 5.0f - 1.5f * kFrame, 1e-3f);

    const float coolingFrom = X(*boss);
    FrameLoop::Run(Frames(1.0f));
    // 1.05 is 0.7 of the 1.5 driving speed.
    EXPECT_NEAR(coolingFrom - X(*boss), 1.05f, 0.02f);

    // The second already run above belongs to the same cooling, so its frames are added back.
    const int coolingFrames = Frames(1.0f) + FramesIn(*boss, State::Cooling);
    EXPECT_NEAR(coolingFrames * kFrame, 2.0f, 2 * kFrame);
    EXPECT_EQ(boss->State(), State::Moving);
    // With the cooling before it, about 4 seconds lie between the end of one dash and the start of
    // the next.
    const int drivingFrames = FramesIn(*boss, State::Moving);
    EXPECT_NEAR(drivingFrames * kFrame, 2.0f, 2 * kFrame);
    EXPECT_EQ(boss->State(), State::Dashing);
}

TEST_F(VeskIceCarBossTest, ADashCrushesThePlantItMeetsStandsStillASecondAndDrivesOnWithoutCooling) {
    settings->enableVerticalMovement = false;
    // A cooldown this long exposes any cooling: had the crash counted as the end of a dash, the
    // next one would be 100 seconds away instead of one frame.
    settings->dashCooldown = 100.0f;
    BasePlant* inPath = PlantAt({16.5f, 0.0f}, 250);
    engine::Handle<GameObject> crushed = inPath->gameObject();
    // This plant is level with the target but 2.5 units up, and the next one lies at x = 10, past
    // the dash's end near 15. Neither may lose hit points.
    BasePlant* otherLane = PlantAt({16.5f, 2.5f}, 100);
    BasePlant* further = PlantAt({10.0f, 0.0f}, 100);
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});

    LogCapture log;
    FrameLoop::Step();
    ASSERT_EQ(boss->State(), State::Dashing);
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return boss->State() != State::Dashing; }, 120));
    EXPECT_EQ(boss->State(), State::Crashed);
    // The car stays in contact with the plant after the hit. A second hit would leave 50 instead
    // of 150.
    EXPECT_EQ(inPath->hitPoints, 150) << "crashDamage, once";
    EXPECT_TRUE(crushed);
    EXPECT_EQ(otherLane->hitPoints, 100);
    EXPECT_EQ(further->hitPoints, 100);
    EXPECT_EQ(boss->DashTargetPlant(), nullptr) << "a crushed plant is forgotten";
    EXPECT_LT(std::abs(X(*boss) - 16.5f), 0.5f);
    // The count of 1 shows that the plants in the other lane and further on were outside the
    // search at that point.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Boss检测到1个植物在偏移位置: (18.40, 0.00)"));

    const float crashedAt = X(*boss);
    const int standing = FramesIn(*boss, State::Crashed);
    EXPECT_NEAR(standing * kFrame, 1.0f, 2 * kFrame);
    // Cooling creeps but Crashed does not, so the position has to match exactly.
    EXPECT_FLOAT_EQ(X(*boss), crashedAt);
    // No cooling: the last dash ended never, so the next one starts at once.
    FrameLoop::Step();
    EXPECT_EQ(boss->State(), State::Dashing);
}

// Crushed in the frame where the dash ends, the boss cools rather than standing crashed.
struct LastFrameCase {
    const char* name;
    float plantBeyondDashEnd;  // of the plant's position, left of where the dash ends
    State after;
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the struct's
// raw bytes.
void PrintTo(const LastFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class VeskIceCarBossLastFrameTest : public VeskIceCarBossTest,
                                    public ::testing::WithParamInterface<LastFrameCase> {};

TEST_P(VeskIceCarBossLastFrameTest, TheDashEndDecidesBetweenCoolingAndCrashed) {
    settings->enableVerticalMovement = false;
    settings->dashCooldown = 100.0f;
    // A zero offset centres the search on the boss itself, so the tiny radius below decides the
    // frame in which the plant is found.
    settings->attackRaycastOffset = {0.0f, 0.0f};
    settings->dashAttackRadius = 0.08f;  // found only when the box is 0.08 ahead
    const float start = 20.0f;
    // One Moving step comes before the dash, so a boss from 20 ends its dash at 15 - 1.5 * kFrame.
    const float dashEnd = start - 1.5f * kFrame - 5.0f;
    // With 0.30 beyond the end and a half size of 0.25, the plant's near edge is 0.05 past the
    // dash's end, inside the 0.08 radius only as the dash closes. With -1.0 the plant stands 1
    // unit before the end and is met mid-dash.
    BasePlant* plant = PlantAt({dashEnd - GetParam().plantBeyondDashEnd, 0.0f}, 300, 0.25f);
    VeskIceCarBoss* boss = SpawnBoss({start, 0.0f});

    // Moving is excluded as well because the boss starts in it; waiting just for "not Dashing"
    // could stop before the dash began.
    ASSERT_TRUE(FrameLoop::RunUntil(
        [&] { return boss->State() != State::Moving && boss->State() != State::Dashing; }, 120));
    EXPECT_EQ(plant->hitPoints, 200) << "crushed either way";
    EXPECT_EQ(boss->State(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Crush, VeskIceCarBossLastFrameTest,
                         ::testing::Values(LastFrameCase{"InTheLastFrame", 0.30f, State::Cooling},
                                           LastFrameCase{"BeforeTheEnd", -1.0f, State::Crashed}),
                         [](const ::testing::TestParamInfo<LastFrameCase>& info) {
                             // The returned text becomes part of the test's name, so case names
                             // must be unique and made of letters, digits or underscores.
                             return info.param.name;
                         });

// One hit on a boss of 1000 hit points; taken is the loss expected after any halving.
struct DamageCase {
    const char* name;
    bool dashing;
    int32_t hit;
    int32_t taken;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class VeskIceCarBossDamageTest : public VeskIceCarBossTest,
                                 public ::testing::WithParamInterface<DamageCase> {};

// While dashing, 101 costs 50 and leaves 950, and a hit of 1 costs nothing. While moving, the full
// 101 comes off and 899 remain.
TEST_P(VeskIceCarBossDamageTest, ADashHalvesTheHitRoundedDown) {
    settings->bossHitPoints = 1000;
    settings->enableVerticalMovement = false;
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    // The first step is what starts the dash; without it the boss is still in Moving, as the third
    // case needs.
    if (GetParam().dashing) {
        FrameLoop::Step();
        ASSERT_EQ(boss->State(), State::Dashing);
    }
    EXPECT_FALSE(boss->TakeDamage(GetParam().hit, false));
    EXPECT_EQ(boss->hitPoints, 1000 - GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(Hits, VeskIceCarBossDamageTest,
                         ::testing::Values(DamageCase{"OddWhileDashing", true, 101, 50},
                                           DamageCase{"OneWhileDashing", true, 1, 0},
                                           DamageCase{"OddWhileMoving", false, 101, 101}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return info.param.name;
                         });

TEST_F(VeskIceCarBossTest, DyingMidDashStillEndsTheBoss) {
    settings->bossHitPoints = 100;
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    FrameLoop::Step();
    ASSERT_EQ(boss->State(), State::Dashing);
    // The dash halves 200 to 100, exactly the boss's hit points, so this also covers death at
    // precisely zero.
    EXPECT_TRUE(boss->TakeDamage(200, false));
    EXPECT_TRUE(boss->IsDead());
    const engine::Vector3 at = boss->transform()->position();
    FrameLoop::Step();
    EXPECT_EQ(boss->transform()->position(), at) << "a dead boss drives no further";
}

TEST_F(VeskIceCarBossTest, RageStartsOnceAtExactlyTheThresholdAndOutlivesResets) {
    settings->bossHitPoints = 1000;
    settings->dashCooldown = 100.0f;
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    // Dealt before the first step, while the boss is still Moving, so the full 499 comes off.
    boss->TakeDamage(499, false);
    FrameLoop::Step();
    EXPECT_FALSE(boss->HasTriggeredSpecialAttack()) << "501 of 1000 is above half";
    EXPECT_FLOAT_EQ(boss->dashCooldown, 100.0f);

    // The last point must wait until the dash is over: halved, a hit of 1 becomes 0 and the boss
    // would stay at 501. The long cooldown then holds it in Cooling.
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return boss->State() == State::Cooling; }, 120));
    boss->TakeDamage(1, false);
    FrameLoop::Step();
    EXPECT_TRUE(boss->HasTriggeredSpecialAttack()) << "500 of 1000 is the threshold";
    EXPECT_FLOAT_EQ(boss->dashCooldown, 50.0f);
    EXPECT_FLOAT_EQ(boss->moveSpeed, 1.5f * 1.3f);
    EXPECT_FLOAT_EQ(boss->verticalMoveSpeed, 0.8f * 1.5f);
    EXPECT_FLOAT_EQ(boss->dashSpeedMultiplier, 3.0f * 1.5f);
    EXPECT_FLOAT_EQ(boss->sinFrequency, 1.5f * 1.3f);
    EXPECT_FLOAT_EQ(boss->sinAmplitude, 0.8f * 1.2f);

    // At 400 the boss is still below half, so a trigger that ran again would halve the cooldown to
    // 25.
    boss->TakeDamage(100, false);
    FrameLoop::Run(3);
    EXPECT_FLOAT_EQ(boss->dashCooldown, 50.0f) << "once per life";

    // The reset refills the hit points and clears the flag but leaves the tuned values alone, so
    // the next life starts with a cooldown of 50, not 100.
    boss->ResetZombie();
    EXPECT_EQ(boss->hitPoints, 1000);
    EXPECT_FALSE(boss->HasTriggeredSpecialAttack());
    EXPECT_FLOAT_EQ(boss->dashCooldown, 50.0f) << "the changed values stay on the object";
    EXPECT_FLOAT_EQ(boss->moveSpeed, 1.5f * 1.3f);
}

// At x <= -8 it backs 2 units right in 2 / (1.5 x 2) s, waits 5 s and drives on.
TEST_F(VeskIceCarBossTest, AtTheLeftBoundaryItBacksOffPausesAndDrivesOn) {
    settings->enableVerticalMovement = false;
    // Spawned exactly on the boundary, which must already count as reaching it.
    VeskIceCarBoss* boss = SpawnBoss({-8.0f, 0.0f});

    FrameLoop::Step();
    ASSERT_EQ(boss->State(), State::Reversing) << "the boundary comes before the dash";
    // The 1 is the step above, which entered Reversing and which FramesIn cannot see.
    const int backing = 1 + FramesIn(*boss, State::Reversing);
    EXPECT_NEAR(backing * kFrame, 2.0f / 3.0f, kFrame);
    EXPECT_EQ(boss->State(), State::Paused);
    // The end is exact, -8 + 2, so the last step must land on the target and not overshoot it.
    EXPECT_FLOAT_EQ(X(*boss), -6.0f);

    const int pausing = FramesIn(*boss, State::Paused);
    EXPECT_NEAR(pausing * kFrame, 5.0f, kFrame);
    EXPECT_FLOAT_EQ(X(*boss), -6.0f) << "it stands while paused";
    EXPECT_EQ(boss->State(), State::Moving);
    FrameLoop::Step();
    // The dash that was due at spawn had to give way to the boundary and starts now.
    EXPECT_EQ(boss->State(), State::Dashing);
}

// A spawn point near an edge and what one step must leave behind: the vertical direction, the
// tracked offset and the state. A direction of 1 is up and -1 is down.
struct EdgeCase {
    const char* name;
    Vector2 at;
    float direction;
    float offset;
    State state;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class VeskIceCarBossEdgeTest : public VeskIceCarBossTest,
                               public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(VeskIceCarBossEdgeTest, TouchingAVerticalBoundaryTurnsItBack) {
    settings->enableVerticalMovement = false;  // only the boundary moves the tracked offset
    VeskIceCarBoss* boss = SpawnBoss(GetParam().at);
    FrameLoop::Step();
    EXPECT_FLOAT_EQ(boss->VerticalDirection(), GetParam().direction);
    EXPECT_FLOAT_EQ(boss->CurrentVerticalOffset(), GetParam().offset);
    EXPECT_EQ(boss->State(), GetParam().state);
}

// Top and Bottom mirror each other, and the dash still starts in the same frame. In the corner the
// direction turns too, but backing off from the left edge takes the step, so the tracked offset
// stays 0.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, VeskIceCarBossEdgeTest,
    ::testing::Values(EdgeCase{"Top", {20.0f, 4.5f}, -1.0f, -1.2f, State::Dashing},
                      EdgeCase{"Bottom", {20.0f, -4.5f}, 1.0f, 1.2f, State::Dashing},
                      EdgeCase{"TopCornerBacksOff", {-8.0f, 4.6f}, -1.0f, 0.0f, State::Reversing}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST_F(VeskIceCarBossTest, TheStraightWeaveTurnsAtItsRange) {
    // Sine movement, turns after a dash and timed turns are all ruled out, which leaves the range
    // as the one cause of a turn.
    settings->enableSinMovement = false;
    settings->changeDirectionAfterDash = false;
    settings->directionChangeInterval = 1000.0f;
    VeskIceCarBoss* boss = SpawnBoss({40.0f, 0.0f});
    FrameLoop::Step();
    // Either starting direction will do, since the test looks for a change of sign and measures
    // the offset by its absolute value.
    const float firstDirection = boss->VerticalDirection();
    float furthest = 0.0f;
    int turnedAt = 0;
    // Stops at the first turn. If none comes within 4 seconds, turnedAt stays 0 and the timing
    // check below fails.
    for (int i = 1; i <= Frames(4.0f) && turnedAt == 0; ++i) {
        FrameLoop::Step();
        furthest = std::max(furthest, std::abs(boss->CurrentVerticalOffset()));
        if (boss->VerticalDirection() != firstDirection) {
            turnedAt = i;
        }
    }
    EXPECT_FLOAT_EQ(furthest, 1.5f) << "held at the range";
    // 1.5 units at 0.8 a second; the first dash, which keeps its line, comes on top.
    EXPECT_NEAR(turnedAt * kFrame, 1.5f / 0.8f + 5.0f / 4.5f - kFrame, 3 * kFrame);
}

TEST_F(VeskIceCarBossTest, AMoveOfNoLengthEndsAtOnceInsteadOfBreakingThePosition) {
    settings->enableVerticalMovement = false;
    // No distance means no duration, and a time scale of 0 means no elapsed time. Progress worked
    // out as elapsed over duration would be 0 / 0, a NaN that would spread into the position.
    settings->dashDistance = 0.0f;
    settings->dashCooldown = 100.0f;
    engine::Time::SetTimeScale(0.0f);  // paused: no frame time either
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    // One step starts the dash and the next ends it.
    FrameLoop::Run(2);
    const engine::Vector3 at = boss->transform()->position();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.y));
    EXPECT_EQ(boss->State(), State::Cooling);
    // The time scale is global. The checks above use EXPECT, which carries on after a failure; an
    // ASSERT there would return before this line.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(VeskIceCarBossTest, ItBitesThePlantInItsCircleForAHundredWhileCreepingOn) {
    settings->enableVerticalMovement = false;
    settings->dashDistance = 0.0f;  // straight into a long cooling
    settings->dashCooldown = 100.0f;
    // The plant is 1 unit away. At this speed the car covers less than that in the 10 seconds
    // allowed, so it does not drive past its target while biting.
    settings->moveSpeed = 0.1f;
    BasePlant* plant = PlantAt({19.0f, 0.0f}, 150);
    // The second bite destroys the plant, so the wait uses a handle, which turns false, rather
    // than the raw pointer.
    engine::Handle<GameObject> plantObject = plant->gameObject();
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    FrameLoop::Run(2);  // the dash of no length, which sees the plant

    // Capturing starts after the dash, because the message for the plant it saw would break the
    // exact list below. The bites take 150 to 50 and then kill, hence False followed by True.
    LogCapture log;
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !plantObject; }, Frames(10.0f)));
    EXPECT_EQ(
        log.Messages(LogLevel::Info),
        (std::vector<std::string>{"Boss通过动画事件攻击植物，造成100点伤害，植物死亡：False",
                                  "Boss通过动画事件攻击植物，造成100点伤害，植物死亡：True"}));
    EXPECT_FALSE(boss->isAttacking) << "the killing bite lets go";
    EXPECT_EQ(boss->TargetPlant(), nullptr);
    EXPECT_LT(X(*boss), 20.0f) << "biting does not stop the car";
}

TEST_F(VeskIceCarBossTest, ABiteOnAPlantSwitchedOffLetsGoWithoutDamage) {
    settings->enableVerticalMovement = false;
    settings->dashDistance = 0.0f;
    settings->dashCooldown = 100.0f;
    settings->moveSpeed = 0.0f;
    BasePlant* plant = PlantAt({19.0f, 0.0f}, 150);
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return boss->isAttacking; }, 30));
    FrameLoop::Step();
    plant->gameObject()->SetActive(false);
    // Called directly in place of the animation, so the bite is certain to land after the plant
    // was switched off.
    boss->OnAttackAnimationEvent();
    EXPECT_EQ(plant->hitPoints, 150);
    EXPECT_FALSE(boss->isAttacking);
}

TEST_F(VeskIceCarBossTest, OnlyOneBossAtATimeAndTheSurvivorComesFirstFromItsPool) {
    LogCapture log;
    pools->CreatePool(bossTemplate, 3, 0, 2, true);
    // Three bosses are made and the first keeps the instance, so the other two each log the
    // message once. The whole list is compared, so no other Info message may appear.
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>(2, kDuplicateMessage));
    VeskIceCarBoss* first = VeskIceCarBoss::Instance();
    ASSERT_NE(first, nullptr);
    FrameLoop::Step();

    GameObject* taken = pools->GetObjectFromPool(bossTemplate);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetComponent<VeskIceCarBoss>(), first);
    // Clears the duplicate messages so that the error count covers the second take alone.
    log.Clear();
    EXPECT_EQ(pools->GetObjectFromPool(bossTemplate), nullptr) << "its twin destroyed itself";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(VeskIceCarBoss::Instance(), first) << "the boss on the lawn stays the one";
}

TEST_F(VeskIceCarBossTest, ADefeatedBossGoesBackToItsPoolAndComesBackReset) {
    settings->bossHitPoints = 100;
    settings->deathAnimationTime = 1.0f;
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    FrameLoop::Run(Frames(2.0f));
    // Without this, finding the boss in Moving after the next spawn would not prove that the state
    // was reset.
    ASSERT_NE(boss->State(), State::Moving);
    // Enough in any state: even halved by a dash, 150 exceeds the 100 hit points.
    boss->TakeDamage(300, false);
    FrameLoop::Run(Frames(1.2f));
    EXPECT_FALSE(boss->gameObject()->activeSelf()) << "returned after its death animation";
    EXPECT_EQ(VeskIceCarBoss::Instance(), boss) << "still the one while it waits";

    VeskIceCarBoss* again = SpawnBoss({20.0f, 0.0f});
    ASSERT_EQ(again, boss);
    EXPECT_FALSE(again->IsDead());
    EXPECT_EQ(again->hitPoints, 100);
    EXPECT_EQ(again->State(), State::Moving);
    EXPECT_FLOAT_EQ(again->CurrentVerticalOffset(), 0.0f);
    FrameLoop::Step();
    EXPECT_EQ(again->State(), State::Dashing) << "a new life dashes on its first frame too";
}

TEST_F(VeskIceCarBossTest, AClearedPoolLetsTheNextPoolMakeANewBoss) {
    VeskIceCarBoss* boss = SpawnBoss({20.0f, 0.0f});
    boss->RecycleZombie();
    pools->ClearPool(bossTemplate->name());  // a level restart
    // Checked before another frame runs, so the instance must be given up during ClearPool itself.
    EXPECT_EQ(VeskIceCarBoss::Instance(), nullptr) << "a destroyed boss no longer counts";
    FrameLoop::Step();

    LogCapture log;
    // The old pool is gone, so SpawnBoss builds a new one. A stale instance would make the new
    // boss take itself for a duplicate, log the message and destroy itself.
    VeskIceCarBoss* fresh = SpawnBoss({20.0f, 0.0f});
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(VeskIceCarBoss::Instance(), fresh);
    EXPECT_FALSE(log.Contains(LogLevel::Info, kDuplicateMessage));
}

}  // namespace
}  // namespace lawnkeep
