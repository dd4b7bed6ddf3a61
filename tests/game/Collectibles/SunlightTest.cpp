/*
 * Tests the life of a sun token after the pool hands it out: it falls or idles, flies to the
 * counter after a tap or its own delay, pays 25 sun once and returns to the pool, or ages away
 * unpaid. The total starts at 50, so one payment shows as 75. Shared settings have to be changed
 * before TakeToken, because a token gets its lifetime and delay as it is handed out. A frame is
 * 1/60 second, and the default flight speed is 8 units a second.
 */
#include "game/Collectibles/Sunlight.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "tests/game/support/EconomyWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using SunState = Sunlight::SunState;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Logged in place of the sound while no audio service exists, so one such line marks one
// collection.
constexpr const char* kCollectSound = "播放阳光收集音效";

class SunlightTest : public testing::EconomyWorldTest {
protected:
    void SetUp() override {
        EconomyWorldTest::SetUp();
        StartServices();
    }
    // Neither ages away nor collects itself within a test's run.
    void KeepTokensAround() const {
        sunSettings()->lifeTime = 1000.0f;
        sunSettings()->minAutoCollectTime = 1000.0f;
        sunSettings()->maxAutoCollectTime = 1000.0f;
    }
    // The collider is what a tap finds, so this tells whether the token can still be tapped.
    static bool ColliderOn(const Sunlight* sun) {
        return sun->GetComponent<engine::Collider2D>()->enabled();
    }
};

TEST_F(SunlightTest, AFallingTokenStopsWhereTheGroundIsHalfAUnitBelowIt) {
    KeepTokensAround();
    CreateGround(0.0f);
    Sunlight* sun = TakeToken({2.0f, 3.0f, 0.0f}, true);

    RunSeconds(2.0f);
    EXPECT_EQ(SunState::Falling, sun->CurrentState());
    EXPECT_NEAR(1.0f, sun->transform()->position().y, 0.02f) << "one unit a second";

    RunSeconds(2.0f);
    EXPECT_EQ(SunState::Idle, sun->CurrentState());
    const Vector3 landed = sun->transform()->position();
    EXPECT_NEAR(0.5f, landed.y, 0.1f + 0.02f) << "within the bob of the landing point";
    EXPECT_FLOAT_EQ(2.0f, landed.x);
}

TEST_F(SunlightTest, WithoutGroundATokenKeepsFalling) {
    KeepTokensAround();
    Sunlight* sun = TakeToken({0.0f, 3.0f, 0.0f}, true);

    RunSeconds(6.0f);

    EXPECT_EQ(SunState::Falling, sun->CurrentState());
    // 3 - 6 * 1 = -3: nothing ends the fall at the height where ground would usually be.
    EXPECT_NEAR(-3.0f, sun->transform()->position().y, 0.02f);
}

TEST_F(SunlightTest, OtherLayersDoNotStopAFall) {
    KeepTokensAround();
    GameObject* plant = CreateGround(0.0f);
    // On the ground's own layer it would stop the token at 0.5 after half a second, well within
    // the run.
    plant->SetLayer(engine::LayerMask::NameToLayer("Plant"));
    Sunlight* sun = TakeToken({0.0f, 1.0f, 0.0f}, true);

    RunSeconds(1.0f);

    EXPECT_EQ(SunState::Falling, sun->CurrentState());
}

// The bob follows the global clock and not the age of a token, so tokens at different places move
// together. It is an offset from the landing height and does not add up over time: the same
// formula holds after 1, 18 and 58 frames.
TEST_F(SunlightTest, IdleTokensBobInStepAroundTheirLandingPoint) {
    KeepTokensAround();
    sunSettings()->floatAmplitude = 0.25f;
    sunSettings()->floatFrequency = 2.0f;
    Sunlight* left = TakeToken({1.0f, 2.0f, 0.0f}, false);
    Sunlight* right = TakeToken({-3.0f, -1.0f, 0.5f}, false);

    for (int frames : {1, 17, 40}) {
        FrameLoop::Run(frames);
        const float bob = 0.25f * std::sin(Time::time() * 2.0f);
        EXPECT_FLOAT_EQ(2.0f + bob, left->transform()->position().y);
        EXPECT_FLOAT_EQ(-1.0f + bob, right->transform()->position().y);
        EXPECT_FLOAT_EQ(0.5f, right->transform()->position().z);
    }
}

// A token that rests exactly at the origin gets no bob, so tests that look at the bob have to use
// another spot.
TEST_F(SunlightTest, ATokenWhoseLandingPointIsTheOriginLiesStill) {
    KeepTokensAround();
    Sunlight* sun = TakeToken(Vector3::zero(), false);

    RunSeconds(1.5f);

    EXPECT_EQ(Vector3::zero(), sun->transform()->position());
}

TEST_F(SunlightTest, ATappedTokenFliesToTheCounterForDistanceOverSpeedAndPaysOnce) {
    KeepTokensAround();
    // Decides which object a tap hits: here the top collider under the point, or no object when
    // there is none.
    engine::Input::SetTapTargetQuery([](engine::Vector2 point) -> GameObject* {
        engine::Collider2D* collider = engine::Physics2D::TopmostColliderAt(point);
        return collider != nullptr ? collider->gameObject() : nullptr;
    });
    GameObject* eye = GameObject::Create("Main Camera");
    eye->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    auto* camera = eye->AddComponent<engine::Camera>();
    Sunlight* sun = TakeToken({1.0f, 1.0f, 0.0f}, false);  // 4 units from the counter
    // Without the bob the flight starts at exactly y = 1, so the distance is exactly 4 and the
    // path is level.
    sun->floatAmplitude = 0.0f;
    FrameLoop::Step();
    LogCapture log;
    const int idleBefore = pools->IdleCount("Sun");

    const Vector3 screen = camera->WorldToScreenPoint(sun->transform()->position());
    engine::Input::Queue({engine::InputEvent::Type::ButtonDown, {screen.x, screen.y}});
    FrameLoop::Step();
    // The release is still in the queue when the state is checked, so the press alone has started
    // the flight.
    engine::Input::Queue({engine::InputEvent::Type::ButtonUp, {screen.x, screen.y}});
    ASSERT_EQ(SunState::Moving, sun->CurrentState());
    // 4 units at 8 units a second are 0.5 seconds, or 30 frames.
    EXPECT_FLOAT_EQ(0.5f, sun->MoveDuration());
    EXPECT_FALSE(ColliderOn(sun)) << "no further taps during the flight";

    float lastX = sun->transform()->position().x;
    for (int frame = 0; frame < 29; ++frame) {
        FrameLoop::Step();
        EXPECT_GE(sun->transform()->position().x, lastX);
        EXPECT_FLOAT_EQ(1.0f, sun->transform()->position().y) << "a straight line";
        lastX = sun->transform()->position().x;
    }
    EXPECT_EQ(50, Sun()) << "still flying after 29 frames";
    FrameLoop::Run(2);

    EXPECT_EQ(75, Sun());
    EXPECT_TRUE(InPool(sun));
    EXPECT_EQ(idleBefore + 1, pools->IdleCount("Sun"));
    EXPECT_EQ(Vector3(5.0f, 1.0f, 0.0f), sun->transform()->position()) << "ends on the counter";
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre(kCollectSound));
    // The query is set on Input as a whole and not on this test's world, so it is taken off for
    // the tests that follow.
    engine::Input::SetTapTargetQuery({});
}

TEST_F(SunlightTest, ASecondTapDuringTheFlightNeitherRestartsItNorPaysAgain) {
    KeepTokensAround();
    Sunlight* sun = TakeToken({1.0f, 1.0f, 0.0f}, false);  // a flight of 30 frames
    sun->OnMouseDown();
    FrameLoop::Run(5);

    sun->OnMouseDown();
    // 5 + 26 = 31 frames, just past the 30 of the first flight. The further second would bring out
    // a late second payment.
    FrameLoop::Run(26);
    EXPECT_EQ(75, Sun()) << "arrived on the first tap's schedule";
    RunSeconds(1.0f);

    EXPECT_EQ(75, Sun());
}

TEST_F(SunlightTest, ALoneTokenCollectsItselfThreeToSixSecondsAfterItWasHandedOut) {
    std::vector<float> collectedAfter;
    for (int life = 1; life <= 12; ++life) {
        const float handedOut = Time::time();
        // With no ground and 40 units of height the token is in the air for its whole delay, so
        // collecting itself cannot depend on having landed.
        Sunlight* sun = TakeToken({0.0f, 40.0f, 0.0f}, true);  // still falling when it goes
        ASSERT_GE(sun->AutoCollectDelay(), 3.0f);
        ASSERT_LE(sun->AutoCollectDelay(), 6.0f);
        // 400 frames are about 6.7 seconds, past the longest delay of 6.
        ASSERT_TRUE(FrameLoop::RunUntil([&] { return sun->IsBeingCollected(); }, 400));
        collectedAfter.push_back(Time::time() - handedOut);
        // Collection begins on a whole frame and not at the exact delay, hence a tolerance of one
        // and a half frames.
        EXPECT_NEAR(sun->AutoCollectDelay(), collectedAfter.back(), 1.5f * Time::kFixedStep);

        // The counter is more than 30 units away by now, a flight of over 4 seconds; 600 frames
        // allow 10.
        ASSERT_TRUE(FrameLoop::RunUntil([&] { return InPool(sun); }, 600));
        EXPECT_EQ(50 + 25 * life, Sun());
    }
    const auto [low, high] = std::minmax_element(collectedAfter.begin(), collectedAfter.end());
    EXPECT_LT(*high - *low, 3.0f + Time::kFixedStep);
    EXPECT_GT(*high - *low, 0.0f) << "each life draws its own delay";
}

TEST_F(SunlightTest, ATokenWhoseLifetimeEndsFirstVanishesWithoutPaying) {
    // Later than the default lifetime of 10 seconds, so ageing wins: the token is still out at 9.9
    // and gone at 10.1. The empty log shows that no collection sound was asked for either.
    sunSettings()->minAutoCollectTime = 12.0f;
    sunSettings()->maxAutoCollectTime = 12.0f;
    Sunlight* sun = TakeToken({1.0f, 1.0f, 0.0f}, false);
    LogCapture log;

    RunSeconds(9.9f);
    EXPECT_FALSE(InPool(sun));
    RunSeconds(0.2f);

    EXPECT_TRUE(InPool(sun));
    EXPECT_EQ(50, Sun());
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(SunlightTest, ATokenAlreadyAtTheCounterIsCollectedInTheSameTick) {
    KeepTokensAround();
    Sunlight* sun = TakeToken({5.0f, 1.0f, 0.0f}, false);

    // At zero distance there is nothing to fly, so payment and return happen inside this call; no
    // frame runs before the checks.
    sun->OnMouseDown();

    EXPECT_EQ(75, Sun());
    EXPECT_TRUE(InPool(sun));
}

TEST_F(SunlightTest, TheCounterIsFoundByItsTagBeforeTheFirstTick) {
    KeepTokensAround();
    Sunlight* sun = TakeToken({1.0f, 1.0f, 0.0f}, false);
    // Cleared before the first frame, in which the token looks up the counter itself. The
    // NoCollectionPoint case below taps before a frame has run and so still meets the null.
    sun->collectPoint = nullptr;
    FrameLoop::Step();

    EXPECT_EQ(counter->transform(), sun->collectPoint.Get());
}

TEST_F(SunlightTest, WhilePausedTokensNeitherFallBobFlyAgeNorCollectThemselves) {
    CreateGround(-10.0f);
    Sunlight* falling = TakeToken({0.0f, 3.0f, 0.0f}, true);
    Sunlight* idle = TakeToken({1.0f, 2.0f, 0.0f}, false);
    Sunlight* flying = TakeToken({-3.0f, 1.0f, 0.0f}, false);
    FrameLoop::Step();
    flying->OnMouseDown();
    FrameLoop::Step();
    const Vector3 fallingAt = falling->transform()->position();
    const Vector3 idleAt = idle->transform()->position();
    const Vector3 flyingAt = flying->transform()->position();
    const float life = falling->RemainingLifetime();

    Time::SetTimeScale(0.0f);
    // 30 real seconds exceed both the longest delay of 6 and the lifetime of 10, so a timer that
    // ran on real time would show.
    RunSeconds(30.0f);

    EXPECT_EQ(fallingAt, falling->transform()->position());
    EXPECT_EQ(idleAt, idle->transform()->position());
    EXPECT_EQ(flyingAt, flying->transform()->position());
    EXPECT_EQ(life, falling->RemainingLifetime());
    EXPECT_FALSE(falling->IsBeingCollected());
    EXPECT_FALSE(idle->IsBeingCollected());
    EXPECT_EQ(50, Sun());

    Time::SetTimeScale(1.0f);
    // The flight from x = -3 to 5 needs one second of game time, so it ends within these two. The
    // other tokens have not reached their shortest delay of 3 seconds, so the total is exactly 75.
    RunSeconds(2.0f);
    EXPECT_EQ(75, Sun()) << "the flight goes on once the game resumes";
}

TEST_F(SunlightTest, APooledTokenComesBackWithAFreshLife) {
    sunSettings()->lifeTime = 4.0f;
    // With a single token in the pool, the second TakeToken gets the first one back once it has
    // returned.
    pools->CreatePool(sunTemplate, 1, 1, 1, true);
    Sunlight* sun = TakeToken({1.0f, 1.0f, 0.0f}, false);
    const float firstDelay = sun->AutoCollectDelay();
    sun->OnMouseDown();
    ASSERT_FALSE(ColliderOn(sun));
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return InPool(sun); }, 120));

    Sunlight* again = TakeToken({2.0f, 2.0f, 0.0f}, true);

    ASSERT_EQ(sun, again) << "the pool hands the same token out again";
    EXPECT_EQ(4.0f, again->RemainingLifetime());
    // The delay is drawn anew for each life; one left over from the first would be equal.
    EXPECT_NE(firstDelay, again->AutoCollectDelay());
    // The flight switched the collider off, so handing the token out again has to switch it on, or
    // it could not be tapped.
    EXPECT_TRUE(ColliderOn(again));
    EXPECT_FALSE(again->IsBeingCollected());
    EXPECT_EQ(SunState::Falling, again->CurrentState());
}

// Every failure on the way to the counter still pays the token, once.
struct FlightFailureCase {
    const char* name;
    // Runs after the token is handed out and before the tap, so it can change the token or the
    // counter.
    std::function<void(Sunlight&, GameObject& counter)> arrange;
    LogLevel level;
    std::string message;  // empty: none
    bool paidAtTheTap;    // else in the next tick
};

class SunlightFlightFailureTest : public SunlightTest,
                                  public ::testing::WithParamInterface<FlightFailureCase> {};

// Faults found by the tap are paid at once, the others when the next frame tries to move the
// token. The extra second checks that no further payment follows, and the opposite severity has to
// stay empty, so a case cannot pass with an additional line there.
TEST_P(SunlightFlightFailureTest, IsLoggedAndEndsInAnImmediateCollection) {
    const FlightFailureCase& c = GetParam();
    KeepTokensAround();
    Sunlight* sun = TakeToken({1.0f, 1.0f, 0.0f}, false);
    c.arrange(*sun, *counter);
    LogCapture log;

    sun->OnMouseDown();
    EXPECT_EQ(c.paidAtTheTap ? 75 : 50, Sun());
    FrameLoop::Step();
    EXPECT_EQ(75, Sun());
    RunSeconds(1.0f);

    EXPECT_EQ(75, Sun());
    EXPECT_TRUE(InPool(sun));
    std::vector<std::string> expected;
    if (!c.message.empty()) {
        expected.push_back(c.message);
    }
    EXPECT_EQ(expected, log.Messages(c.level));
    EXPECT_EQ(0, log.Count(c.level == LogLevel::Error ? LogLevel::Warning : LogLevel::Error));
}

// A missing point, a useless speed or a NaN in the target's x is caught by the tap. A distant
// target, a NaN depth or a broken curve gets past it and is caught in the first frame of the
// flight. 0.0005 is refused like 0, so a speed that is merely positive is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, SunlightFlightFailureTest,
    ::testing::Values(
        FlightFailureCase{"NoCollectionPoint",
                          [](Sunlight& sun, GameObject&) { sun.collectPoint = nullptr; },
                          LogLevel::Warning, "阳光收集点未设置!", true},
        FlightFailureCase{"NoSpeed", [](Sunlight& sun, GameObject&) { sun.collectSpeed = 0.0f; },
                          LogLevel::Warning, "阳光移动速度无效：速度=0", true},
        FlightFailureCase{"TooSlow", [](Sunlight& sun, GameObject&) { sun.collectSpeed = 0.0005f; },
                          LogLevel::Warning, "阳光移动速度无效：速度=0.0005", true},
        FlightFailureCase{"TargetNotANumber",
                          [](Sunlight&, GameObject& counter) {
                              counter.transform()->SetPosition({kNaN, 1.0f, 0.0f});
                          },
                          LogLevel::Error,
                          "检测到无效的位置值：起始位置=(1.00, 1.00, 0.00), 目标位置=(NaN, 1.00, "
                          "0.00)",
                          true},
        FlightFailureCase{"TargetBeyondAThousandUnits",
                          [](Sunlight&, GameObject& counter) {
                              // Without the limit, 1999 units at 8 a second would make a flight of
                              // about 250 seconds.
                              counter.transform()->SetPosition({2000.0f, 1.0f, 0.0f});
                          },
                          LogLevel::Warning, "检测到无效的位置值，强制完成收集", false},
        FlightFailureCase{"DepthNotANumber",
                          [](Sunlight&, GameObject& counter) {
                              counter.transform()->SetPosition({5.0f, 1.0f, kNaN});
                          },
                          LogLevel::Warning, "检测到无效的移动参数，强制完成收集", false},
        FlightFailureCase{"CurveGivesNotANumber",
                          [](Sunlight& sun, GameObject&) {
                              // Both keys are NaN, so the curve yields NaN wherever it is read,
                              // and all three coordinates are lost.
                              sun.moveCurve = engine::AnimationCurve(
                                  {engine::Keyframe{0.0f, kNaN}, engine::Keyframe{1.0f, kNaN}});
                          },
                          LogLevel::Error, "计算出无效的位置值: (NaN, NaN, NaN)", false},
        FlightFailureCase{"CounterGone",
                          [](Sunlight&, GameObject& counter) { engine::Object::Destroy(&counter); },
                          LogLevel::Warning, "阳光收集点未设置!", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SunlightTest, ACounterThatGoesAwayMidFlightEndsItSilentlyWithThePayment) {
    KeepTokensAround();
    Sunlight* sun = TakeToken({1.0f, 1.0f, 0.0f}, false);
    sun->OnMouseDown();
    FrameLoop::Run(3);
    LogCapture log;

    // Three frames into the flight the loss of the counter is silent, while the same loss before
    // the tap, in the CounterGone case, logs a warning.
    engine::Object::Destroy(counter);
    FrameLoop::Step();

    EXPECT_EQ(75, Sun());
    EXPECT_TRUE(InPool(sun));
    EXPECT_EQ(0, log.Count(LogLevel::Warning) + log.Count(LogLevel::Error));
}

TEST_F(SunlightTest, WithoutTheResourceServiceATokenIsCollectedWithoutPaying) {
    KeepTokensAround();
    // Placed on the counter, so the tap completes the collection without a frame. The total is not
    // read afterwards, as the service that keeps it is gone.
    Sunlight* sun = TakeToken({5.0f, 1.0f, 0.0f}, false);
    engine::Object::Destroy(resources->gameObject());
    LogCapture log;

    sun->OnMouseDown();

    EXPECT_TRUE(InPool(sun));
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre(kCollectSound));
}

TEST_F(SunlightTest, WithoutThePoolServiceACollectedTokenIsDestroyed) {
    KeepTokensAround();
    Sunlight* sun = TakeToken({5.0f, 1.0f, 0.0f}, false);
    // The handle turns empty once its object is destroyed, while sun would be left pointing at a
    // dead object, so only the handle is used after the frame.
    engine::Handle<GameObject> token = sun->gameObject();
    engine::Object::Destroy(pools->gameObject());

    sun->OnMouseDown();
    // The destruction takes effect within this frame. Payment does not depend on the pool, so the
    // total still rises to 75.
    FrameLoop::Step();

    EXPECT_FALSE(token);
    EXPECT_EQ(75, Sun());
}

}  // namespace
}  // namespace lawnkeep
