/*
 * Runs a sun-making plant through simulated frames and checks its interval timer, the arc of the
 * tokens it throws, its warnings and its animation trigger. The fixture fixes the token settings
 * and places the camera before it starts the services; a test then creates a generator if it needs
 * one, plants, and lets frames pass. Tokens are found by searching the scene, so one that outlives
 * its plant still counts. Several tests stop a little before and a little after a due moment,
 * which leaves room for the rounding of summed frame steps.
 */
#include "game/Plants/SunlightProducer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/Collectibles/SunlightGenerator.h"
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

// Logged again each time an interval comes due without a generator. The single warning at the
// start has its own text, which names the plant.
constexpr const char* kNoGenerator = "阳光生成器不可用，无法生成阳光";

// A sun plant at (-2, -1) beside the level scene's sky sun generator, under the camera at
// (0, 0, -10); tokens stay where they land until they are tapped.
class SunlightProducerTest : public testing::EconomyWorldTest {
protected:
    void SetUp() override {
        EconomyWorldTest::SetUp();
        // These times are far longer than any run below, so a token neither expires nor collects
        // itself. With no bobbing, a resting token's position can be compared exactly.
        sunSettings()->lifeTime = 1000.0f;
        sunSettings()->minAutoCollectTime = 1000.0f;
        sunSettings()->maxAutoCollectTime = 1000.0f;
        sunSettings()->floatAmplitude = 0.0f;
        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        camera = eye->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(4.0f);
        StartServices();
    }
    void TearDown() override {
        // The query set by Tap would otherwise stay installed in Input after the test's world is
        // gone.
        engine::Input::SetTapTargetQuery({});
        EconomyWorldTest::TearDown();
    }

    // The object stays inactive until sunlightPrefab is set, so the component first becomes active
    // with its final settings. Without a template the generator exists but has nothing to hand
    // out, which the plant reports differently from a missing generator.
    void CreateGenerator(bool withTemplate = true) {
        GameObject* object = GameObject::Create("SunlightGenerator");
        object->SetActive(false);
        auto* generator = object->AddComponent<SunlightGenerator>();
        generator->sunlightPrefab = withTemplate ? sunTemplate : nullptr;
        object->SetActive(true);
    }
    // Set up before its first tick, as a template would be.
    SunlightProducer* Plant(float interval = 2.0f, bool randomDelay = false) {
        GameObject* object = GameObject::Create("Sunflower");
        object->SetActive(false);
        object->transform()->SetPosition(kPlantAt);
        producer = object->AddComponent<SunlightProducer>();
        producer->sunGenerationInterval = interval;
        producer->startWithRandomDelay = randomDelay;
        object->SetActive(true);
        return producer;
    }
    // Active tokens, the generator's idle pool left out.
    static std::vector<Sunlight*> Tokens() { return engine::FindObjectsOfType<Sunlight>(); }
    static void Frames(int count) { FrameLoop::Run(count); }

    // Press and release go into separate frames, so a tap also moves the game on by two steps. The
    // target is whichever collider lies topmost at the point.
    void Tap(const Vector3& world) const {
        engine::Input::SetTapTargetQuery([](engine::Vector2 point) -> GameObject* {
            engine::Collider2D* collider = engine::Physics2D::TopmostColliderAt(point);
            return collider != nullptr ? collider->gameObject() : nullptr;
        });
        const Vector3 screen = camera->WorldToScreenPoint(world);
        engine::Input::Queue({engine::InputEvent::Type::ButtonDown, {screen.x, screen.y}});
        FrameLoop::Step();
        engine::Input::Queue({engine::InputEvent::Type::ButtonUp, {screen.x, screen.y}});
        FrameLoop::Step();
    }

    static constexpr Vector3 kPlantAt{-2.0f, -1.0f, 0.0f};
    static constexpr Vector3 kSpawnAt{-2.0f, -0.5f, 0.0f};  // the default offset above it
    engine::Camera* camera = nullptr;
    SunlightProducer* producer = nullptr;
};

TEST_F(SunlightProducerTest, ThrowsASunThatLandsBesideItAndIsCollectedByATap) {
    CreateGenerator();
    Plant();
    // One interval after the first tick, give or take the rounding of summed frame steps.
    RunSeconds(2.0f - Time::kFixedStep);
    ASSERT_THAT(Tokens(), IsEmpty());
    Frames(2);
    ASSERT_EQ(1u, Tokens().size());
    Sunlight* sun = Tokens().front();

    // In the air: the token's own behaviour is off, so a tap on it does nothing.
    EXPECT_FALSE(sun->enabled());
    // Ten frames and the two of the tap bring the token about 0.2 s into its 0.8 s arc, so the
    // further 0.8 s carry it safely past the landing.
    Frames(10);
    Tap(sun->transform()->position());
    EXPECT_FALSE(sun->IsBeingCollected());
    RunSeconds(0.8f);

    EXPECT_TRUE(sun->enabled());
    EXPECT_EQ(SunState::Idle, sun->CurrentState());
    // The count covers only suns still in the air, so it drops back to zero on landing although
    // the token is still there to collect.
    EXPECT_EQ(0u, producer->ActiveSunlightCount());
    const Vector3 landed = sun->transform()->position();
    EXPECT_FLOAT_EQ(kSpawnAt.y, landed.y) << "lands at the height it was made";
    EXPECT_LE(std::fabs(landed.x - kSpawnAt.x), producer->horizontalOffsetMax);

    Tap(landed);
    // A second sun is thrown during these two seconds, but nobody taps it, so the total includes
    // only the first.
    RunSeconds(2.0f);
    EXPECT_EQ(75, Sun());
}

TEST_F(SunlightProducerTest, MakesOneSunEachIntervalAfterItsFirstDelay) {
    CreateGenerator();
    Plant(20.0f, true);
    Frames(1);
    // Up to half an interval was already counted before the first tick.
    const float head = producer->GenerationTimer() - Time::kFixedStep;
    ASSERT_GE(head, 0.0f);
    ASSERT_LE(head, 10.0f);
    // Time left until the first sun. A head start of 6 s, for example, leaves just under 14 s.
    const float first = 20.0f - head - Time::kFixedStep;

    // The checks fall 0.1 s before and after the first sun, then 0.1 s before and after the
    // second, which is due a full 20 s later because the head start applies only once.
    RunSeconds(first - 0.1f);
    EXPECT_THAT(Tokens(), IsEmpty());
    RunSeconds(0.2f);
    EXPECT_EQ(1u, Tokens().size());
    RunSeconds(19.8f);
    EXPECT_EQ(1u, Tokens().size());
    RunSeconds(0.2f);
    EXPECT_EQ(2u, Tokens().size());
}

struct ArcCase {
    const char* name;
    // Share of the arc's duration at which the token is highest: 0.4 of 0.8 s gives the 0.32 s
    // expected in topAt.
    float heightPeakTime;
    float timeScale;
    float topAt;  // seconds of game time into the arc; < 0: rises until it lands
};

class SunlightProducerArcTest : public SunlightProducerTest,
                                public ::testing::WithParamInterface<ArcCase> {};

TEST_P(SunlightProducerArcTest, RisesFastFallsSlowAndTakesItsDurationOfGameTime) {
    const ArcCase& c = GetParam();
    CreateGenerator();
    Plant(0.5f);
    // Set while the timer is still counting, so the first throw already uses it.
    producer->heightPeakTime = c.heightPeakTime;
    RunSeconds(0.5f);
    // The scale changes only after the token is made, so all cases reach the throw in the same
    // number of frames and only the arc runs at the new speed.
    Time::SetTimeScale(c.timeScale);
    ASSERT_EQ(1u, Tokens().size());
    Sunlight* sun = Tokens().front();

    float top = sun->transform()->position().y;
    float topTime = 0.0f;
    float gameTime = 0.0f;
    // The limit of 2 s ends the loop if the token does not land; the duration check below then
    // fails instead of the test hanging.
    while (!sun->enabled() && gameTime < 2.0f) {
        Frames(1);
        gameTime += Time::deltaTime();
        const float y = sun->transform()->position().y;
        // The landing frame is left out, because the token is put at its end point there and that
        // height is not part of the rise.
        if (!sun->enabled() && y > top) {
            top = y;
            topTime = gameTime;
        }
    }
    // One frame in game time, about 0.017 s at normal speed and 0.033 s at double speed. The
    // tolerances grow with it, since the top and the landing can only be seen at frame ends.
    const float frame = Time::kFixedStep * c.timeScale;
    EXPECT_NEAR(0.8f, gameTime, 2.0f * frame);
    if (c.topAt >= 0.0f) {
        EXPECT_NEAR(c.topAt, topTime, 2.0f * frame);
    } else {
        // Only the first half of the curve is flown, then the token jumps to its end.
        EXPECT_GT(topTime, 0.8f - 2.0f * frame);
        EXPECT_LE(top, kSpawnAt.y + producer->arcHeight * 0.5f + 1e-5f);
    }
    EXPECT_FLOAT_EQ(kSpawnAt.y, sun->transform()->position().y);
}

// Double speed expects the same 0.32 s as the defaults because the arc is measured in game time;
// only the number of frames is halved.
INSTANTIATE_TEST_SUITE_P(Arcs, SunlightProducerArcTest,
                         ::testing::Values(ArcCase{"Defaults", 0.4f, 1.0f, 0.32f},
                                           ArcCase{"DoubleSpeed", 0.4f, 2.0f, 0.32f},
                                           ArcCase{"PeakAtTheEnd", 1.0f, 1.0f, -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SunlightProducerTest, APausedGameHoldsTheTimerAndTheArc) {
    CreateGenerator();
    Plant(1.0f);
    RunSeconds(1.1f);
    ASSERT_EQ(1u, Tokens().size());
    Sunlight* sun = Tokens().front();
    Time::SetTimeScale(0.0f);
    Frames(1);  // the step counted last frame is still drawn
    // The baseline is read after that last drawn step; read before it, the token would seem to
    // move during the pause.
    const Vector3 held = sun->transform()->position();
    const float timer = producer->GenerationTimer();

    // Unpaused, five seconds would finish the arc and bring several more suns at this 1 s
    // interval.
    RunSeconds(5.0f);

    EXPECT_EQ(held, sun->transform()->position());
    EXPECT_FALSE(sun->enabled());
    EXPECT_FLOAT_EQ(timer, producer->GenerationTimer());
    EXPECT_EQ(1u, Tokens().size());
}

TEST_F(SunlightProducerTest, ASunCaughtMidArcByThePlantsEndFloatsWhereItIs) {
    CreateGenerator();
    Plant(1.0f);
    RunSeconds(1.2f);
    ASSERT_EQ(1u, Tokens().size());
    Sunlight* sun = Tokens().front();
    // About 0.2 s into the arc, so the token hangs somewhere between its start and its landing
    // point.
    const Vector3 caught = sun->transform()->position();

    // The plant moves the token during the arc. When it goes, the token must get its own behaviour
    // back, or it would hang there and ignore taps.
    engine::Object::Destroy(producer->gameObject());
    Frames(30);

    EXPECT_TRUE(sun->enabled());
    EXPECT_EQ(caught, sun->transform()->position());
    Tap(caught);
    RunSeconds(2.0f);
    EXPECT_EQ(75, Sun());
}

TEST_F(SunlightProducerTest, WithoutAGeneratorItWarnsOnceAtStartAndOnceEachInterval) {
    // The capture begins before planting because the first expected warning comes when the plant
    // starts.
    LogCapture log;
    Plant(2.0f);
    // With a 2 s interval, 4.1 s covers two due moments. Exactly two repeats show that the timer
    // restarts after a failure instead of trying again each frame.
    RunSeconds(4.1f);

    EXPECT_THAT(
        log.Messages(LogLevel::Warning),
        ElementsAre("未找到阳光生成器，Sunflower 将无法生成阳光", kNoGenerator, kNoGenerator));
    EXPECT_THAT(Tokens(), IsEmpty());
}

TEST_F(SunlightProducerTest, AGeneratorThatGivesNothingIsReportedAndTheTimerStillRestarts) {
    // The generator is present, so the plant finds it and logs no missing-generator warning; the
    // failure shows only when it asks for a token and gets none.
    CreateGenerator(false);
    Plant(2.0f);
    LogCapture log;
    RunSeconds(4.1f);

    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("无法获取生成的阳光对象引用，无法添加动画效果",
                            "无法获取生成的阳光对象引用，无法添加动画效果"));
    EXPECT_EQ(0u, producer->ActiveSunlightCount());
}

TEST_F(SunlightProducerTest, ADeactivatedProducerKeepsItsCountForLater) {
    CreateGenerator();
    Plant(2.0f);
    // Counted time adds up to 1.5 s here, 1.9 s after the first run following Activate, and 2.1 s
    // after the second. The 5 s spent deactivated add nothing.
    RunSeconds(1.5f);
    producer->Deactivate();
    RunSeconds(5.0f);
    EXPECT_THAT(Tokens(), IsEmpty());

    producer->Activate();
    RunSeconds(0.4f);
    EXPECT_THAT(Tokens(), IsEmpty());
    RunSeconds(0.2f);
    EXPECT_EQ(1u, Tokens().size());
}

// Idle, and Produce on its trigger when the controller has one.
std::shared_ptr<const engine::AnimatorController> SunPlantController(bool withProduce) {
    using engine::AnimatorCondition;
    using engine::AnimatorConditionMode;
    auto clip = std::make_shared<engine::AnimationClip>();
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->states = {{"Idle", clip, 1.0f, true, {}}};
    // Without this part the controller has neither the trigger parameter nor the state, so the
    // plant has to cope with a trigger that does not exist.
    if (withProduce) {
        controller->parameters = {{SunlightProducer::PRODUCE_TRIGGER,
                                   engine::AnimatorControllerParameterType::Trigger, 0.0f}};
        // Transitions refer to states and parameters by index: state 1 is the Produce state pushed
        // next, and parameter 0 is the trigger. Adding another state or parameter ahead of them
        // would break this.
        controller->states[0].transitions = {
            {1, {AnimatorCondition{0, AnimatorConditionMode::If}}}};
        controller->states.push_back({"Produce", clip, 1.0f, true, {}});
    }
    return controller;
}

TEST_F(SunlightProducerTest, EachSunPlaysTheProduceAnimationWhereThePlantHasOne) {
    CreateGenerator();
    for (bool withProduce : {true, false}) {
        SunlightProducer* plant = Plant(1.0f);
        // Added to a plant that is already active, but before any frame has run.
        auto* animator = plant->gameObject()->AddComponent<engine::Animator>();
        animator->SetController(SunPlantController(withProduce));
        LogCapture log;
        RunSeconds(1.1f);

        // Counted on the plant rather than with Tokens(), because the token of the first pass
        // still lies in the scene during the second.
        ASSERT_EQ(1u, plant->ActiveSunlightCount()) << withProduce;
        EXPECT_EQ(withProduce, animator->IsInState("Produce"));
        EXPECT_THAT(log.Messages(LogLevel::Warning), IsEmpty()) << withProduce;
        // The first plant must be gone before the next pass, or it would go on making suns beside
        // the second.
        engine::Object::Destroy(plant->gameObject());
        RunSeconds(1.0f);
    }
}

TEST_F(SunlightProducerTest, TheIntervalCannotBeSetBelowATenthOfASecond) {
    struct Case {
        float asked;
        float kept;
    };
    SunlightProducer* plant = Plant();
    // Values below the limit, negative ones included, are raised to 0.1; the limit itself and
    // larger values are kept.
    for (const Case& c :
         std::vector<Case>{{0.05f, 0.1f}, {-3.0f, 0.1f}, {0.1f, 0.1f}, {7.0f, 7.0f}}) {
        plant->SetGenerationInterval(c.asked);
        EXPECT_FLOAT_EQ(c.kept, plant->sunGenerationInterval) << c.asked;
    }
}

}  // namespace
}  // namespace lawnkeep
