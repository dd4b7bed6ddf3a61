/*
 * Runs an Animator on controllers written as JSON and checks what comes out: the current state,
 * the events received, and the motion, pose and sprites of the objects. Tests set parameters,
 * advance time and then look, since a condition is acted on when the animator steps and not when
 * the parameter is set. Time moves either through FrameLoop, in whole frames at 60 to the second,
 * or by calling Step with a chosen number of seconds. Parameterised suites repeat one test over
 * speeds, time scales and kinds of change.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationSpriteSetter.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Animator;
using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using lawnkeep::testing::ControllerFromJson;
using ::testing::ElementsAre;

// Counts the animation events it is sent.
class EventCounter : public ComponentOf<EventCounter, Behaviour> {
public:
    // Names in the order they arrived, so tests can check sequence as well as number.
    std::vector<std::string> received;
    void OnAnimationEvent(const std::string& name) override { received.push_back(name); }
};

// The zombie's machine: walk until attacking, die on a trigger from anywhere.
constexpr const char* kZombie = R"({
  "parameters": [{"name": "IsAttacking", "type": "Bool"},
                 {"name": "Die", "type": "Trigger"},
                 {"name": "Hurry", "type": "Float", "default": 0.5}],
  "states": [
    {"name": "Walk", "clip": {"length": 1, "rootMotion": [-0.5, 0]},
     "transitions": [{"to": "Eat", "conditions": [{"parameter": "IsAttacking", "mode": "If"}]},
                     {"to": "Run", "conditions": [{"parameter": "Hurry", "mode": "Greater",
                                                   "threshold": 1}]}]},
    {"name": "Eat", "clip": {"length": 1},
     "transitions": [{"to": "Walk", "conditions": [{"parameter": "IsAttacking", "mode": "IfNot"}]}]},
    {"name": "Run", "clip": {"length": 1}},
    {"name": "Die", "clip": {"length": 1.5, "loop": false}}
  ],
  "anyState": [{"to": "Die", "conditions": [{"parameter": "Die", "mode": "If"}]}]
})";

class AnimatorTest : public lawnkeep::testing::WorldTest {
protected:
    // Builds a fresh object and leaves it in object and its event counter in counter, replacing
    // what an earlier call stored there. The machine is in its default state on return, before any
    // frame has run.
    Animator* Make(const char* controller, const char* name = "zombie") {
        object = GameObject::Create(name);
        counter = object->AddComponent<EventCounter>();
        Animator* animator = object->AddComponent<Animator>();
        animator->SetController(ControllerFromJson(controller));
        return animator;
    }
    // Whole frames of scaled game time through the frame loop.
    static void RunSeconds(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole
        // number does not lose one: 0.15 s is 9 frames, not 8.
        FrameLoop::Run(static_cast<int>(seconds * 60.0f + 0.5f));
    }

    GameObject* object = nullptr;
    // Set by Make alone; it stays null in tests that build their own object.
    EventCounter* counter = nullptr;
};

// One frame is enough for each switch: the condition is looked at in the first step after the
// change.
TEST_F(AnimatorTest, BoolParameterSwitchesStatesBothWays) {
    Animator* animator = Make(kZombie);
    EXPECT_TRUE(animator->IsInState("Walk"));
    animator->SetBool("IsAttacking", true);
    FrameLoop::Step();
    EXPECT_TRUE(animator->IsInState("Eat"));
    animator->SetBool("IsAttacking", false);
    FrameLoop::Step();
    EXPECT_TRUE(animator->IsInState("Walk"));
}

TEST_F(AnimatorTest, FloatConditionComparesWithThreshold) {
    Animator* animator = Make(kZombie);
    EXPECT_FLOAT_EQ(animator->GetFloat("Hurry"), 0.5f);  // the authored default
    animator->SetFloat("Hurry", 1.0f);
    FrameLoop::Step();
    EXPECT_TRUE(animator->IsInState("Walk")) << "Greater is strict";
    animator->SetFloat("Hurry", 1.5f);
    FrameLoop::Step();
    EXPECT_TRUE(animator->IsInState("Run"));
}

// The trigger is set in Eat, which has no transition of its own to Die, so only the anyState entry
// can lead there.
TEST_F(AnimatorTest, TriggerFromAnyStateIsConsumedByItsTransition) {
    Animator* animator = Make(kZombie);
    animator->SetBool("IsAttacking", true);
    FrameLoop::Step();
    animator->SetTrigger("Die");
    FrameLoop::Step();
    EXPECT_TRUE(animator->IsInState("Die"));
    // Consumed: playing another state by hand does not send it back to Die.
    ASSERT_TRUE(animator->Play("Walk"));
    // IsAttacking is still true, so Walk leads on to Eat. Had the trigger survived, the anyState
    // transition would have led back to Die within these frames.
    FrameLoop::Run(3);
    EXPECT_TRUE(animator->IsInState("Eat"));
}

// No frame runs between the set and the reset, so the machine never gets to act on the trigger.
TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTrigger) {
    Animator* animator = Make(kZombie);
    animator->SetTrigger("Die");
    animator->ResetTrigger("Die");
    FrameLoop::Run(2);
    EXPECT_TRUE(animator->IsInState("Walk"));
}

// At speed 0 the machine takes no transitions, yet the trigger is neither used up nor dropped:
// five frozen frames later it still works in the first frame at speed 1.
TEST_F(AnimatorTest, TriggerSetWhileFrozenWaitsForTheThaw) {
    Animator* animator = Make(kZombie);
    animator->SetSpeed(0.0f);
    animator->SetTrigger("Die");
    FrameLoop::Run(5);
    EXPECT_TRUE(animator->IsInState("Walk"));
    animator->SetSpeed(1.0f);
    FrameLoop::Step();
    EXPECT_TRUE(animator->IsInState("Die"));
}

// Dead stays true for the whole test, so the anyState condition holds on every frame. The entry
// does not ask for canTransitionToSelf, and so must not fire while Die is already playing.
TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnDestination) {
    Animator* animator = Make(R"({
      "parameters": [{"name": "Dead", "type": "Bool", "default": true}],
      "states": [{"name": "Idle"}, {"name": "Die", "clip": {"length": 1, "loop": false}}],
      "anyState": [{"to": "Die", "conditions": [{"parameter": "Dead", "mode": "If"}]}]
    })");
    FrameLoop::Step();
    ASSERT_TRUE(animator->IsInState("Die"));
    RunSeconds(0.5f);
    // Thirty frames into a clip of 1 s the time is about 0.5. If the transition restarted Die on
    // each frame, it would stay near 0.
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.4f);
}

// Frames whose transitions all failed do not hide a change made after them.
struct LateChange {
    const char* name;
    // Applied after half a second in which no transition of Walk could fire.
    std::function<void(Animator&)> change;
    // The state wanted exactly one frame after the change.
    const char* expected;
};

// Lets GoogleTest print a case by its name; a std::function has no readable form.
std::ostream& operator<<(std::ostream& out, const LateChange& c) {
    return out << c.name;
}

class AnimatorLateChangeTest : public AnimatorTest,
                               public ::testing::WithParamInterface<LateChange> {};

TEST_P(AnimatorLateChangeTest, IsSeenAtTheNextStep) {
    Animator* animator = Make(kZombie);
    // About 30 steps in which every condition fails: IsAttacking is false, Hurry is 0.5 against a
    // threshold of 1, and Die is not set. An animator that skips checks while nothing changes has
    // to notice what follows.
    RunSeconds(0.5f);
    ASSERT_TRUE(animator->IsInState("Walk"));
    GetParam().change(*animator);
    FrameLoop::Step();
    EXPECT_TRUE(animator->IsInState(GetParam().expected))
        << "in " << animator->GetCurrentAnimatorStateInfo().name;
}

// StatePlayedByHand changes no parameter: Eat leaves on IsAttacking being false, which it already
// is, so entering a state must itself cause a fresh check. BackFromEatingAfterFrames does the same
// test from the other side, after 30 frames of failed checks in Eat.
INSTANTIATE_TEST_SUITE_P(
    Changes, AnimatorLateChangeTest,
    ::testing::Values(
        LateChange{"Bool", [](Animator& a) { a.SetBool("IsAttacking", true); }, "Eat"},
        LateChange{"Float", [](Animator& a) { a.SetFloat("Hurry", 1.5f); }, "Run"},
        LateChange{"Trigger", [](Animator& a) { a.SetTrigger("Die"); }, "Die"},
        LateChange{"TriggerSetAndReset",
                   [](Animator& a) {
                       a.SetTrigger("Die");
                       a.ResetTrigger("Die");
                   },
                   "Walk"},
        LateChange{"StatePlayedByHand", [](Animator& a) { ASSERT_TRUE(a.Play("Eat")); }, "Walk"},
        LateChange{"BackFromEatingAfterFrames",
                   [](Animator& a) {
                       a.SetBool("IsAttacking", true);
                       FrameLoop::Run(30);
                       a.SetBool("IsAttacking", false);
                   },
                   "Walk"},
        LateChange{"SameControllerAgain",
                   [](Animator& a) {
                       a.SetController(a.runtimeAnimatorController());
                       // Set after the controller is assigned, so the case does not depend on
                       // whether assigning it again keeps parameter values.
                       a.SetBool("IsAttacking", true);
                   },
                   "Eat"}),
    [](const auto& info) { return std::string(info.param.name); });

// An attack that plays out once, then walks again through its exit time.
constexpr const char* kAttackOnce = R"({
  "parameters": [{"name": "Attack", "type": "Trigger"}],
  "states": [
    {"name": "Walk", "clip": {"length": 1},
     "transitions": [{"to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}]}]},
    {"name": "Attack", "clip": {"length": 0.5, "loop": false},
     "transitions": [{"to": "Walk", "exitTime": 1}]}
  ]
})";

// The clip lasts 0.5 s and exitTime 1 means its full length. After 0.4 s the state is at 0.8 and
// must hold; 0.15 s later 0.55 s have gone by and it must have left, without any condition.
TEST_F(AnimatorTest, ExitTimeLeavesTheStateOnlyOnceItIsReached) {
    Animator* animator = Make(kAttackOnce);
    animator->SetTrigger("Attack");
    FrameLoop::Step();
    ASSERT_TRUE(animator->IsInState("Attack"));
    RunSeconds(0.4f);
    EXPECT_TRUE(animator->IsInState("Attack"));
    RunSeconds(0.15f);
    EXPECT_TRUE(animator->IsInState("Walk"));
    RunSeconds(1.0f);
    EXPECT_TRUE(animator->IsInState("Walk")) << "the trigger was used up by the first attack";
}

// An exit time below 1 counts once per pass of a looping clip, here at 0.5, 1.5 and so on. The
// condition has to hold when such a point is crossed: Stop turns true at 0.7, so the 0.5 already
// behind is not made up for, and the state leaves between 1.4 and 1.55.
TEST_F(AnimatorTest, LoopingExitTimeBelowOneWaitsForThatPointOfAPass) {
    Animator* animator = Make(R"({
      "parameters": [{"name": "Stop", "type": "Bool"}],
      "states": [
        {"name": "Chew", "clip": {"length": 1},
         "transitions": [{"to": "Rest", "exitTime": 0.5,
                          "conditions": [{"parameter": "Stop", "mode": "If"}]}]},
        {"name": "Rest"}
      ]
    })");
    RunSeconds(0.7f);  // past this pass's 0.5
    animator->SetBool("Stop", true);
    RunSeconds(0.7f);  // reaches 1.4: the next pass's 0.5 is still ahead
    EXPECT_TRUE(animator->IsInState("Chew"));
    RunSeconds(0.15f);
    EXPECT_TRUE(animator->IsInState("Rest"));
}

struct EventCase {
    float speed;
    // Events wanted over 4 s of game time; at speed 2.5 that is 10 s of clip, hence 10 passes.
    int expected;
};

class AnimatorEventTest : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

// One event at 0.4 s of a 1 s loop, over 4 s of game time.
TEST_P(AnimatorEventTest, FiresOncePerPassAtAnySpeed) {
    Animator* animator = Make(R"({
      "states": [{"name": "Attack", "clip": {"length": 1,
                  "events": [{"time": 0.4, "function": "Shoot"}]}}]
    })");
    animator->SetSpeed(GetParam().speed);
    // The run ends on a pass boundary, well away from the event at 0.4, so small rounding in the
    // summed frame times cannot add or lose one.
    RunSeconds(4.0f);
    EXPECT_EQ(static_cast<int>(counter->received.size()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Speeds, AnimatorEventTest,
                         ::testing::Values(EventCase{1.0f, 4}, EventCase{2.5f, 10},
                                           EventCase{0.0f, 0}));

// The step is far longer than the clip, so events cannot be found by comparing only the start and
// end positions within a pass. Time 2.5 takes in 0 and 0.4, 1 and 1.4, then 2 and 2.4. The event
// at time 0 also counts in the very first pass.
TEST_F(AnimatorTest, OneLongStepFiresEveryPassItCovers) {
    Animator* animator = Make(R"({
      "states": [{"name": "Attack", "clip": {"length": 1,
                  "events": [{"time": 0.0, "function": "Start"},
                             {"time": 0.4, "function": "Shoot"}]}}]
    })");
    animator->Step(2.5f);  // passes 0, 1 and the start of 2
    EXPECT_THAT(counter->received,
                ElementsAre("Start", "Shoot", "Start", "Shoot", "Start", "Shoot"));
}

// The event sits exactly on the clip's last moment, which must still count as reached. The step
// from 0.99 to 1.01 fires it, and the 3 s after that, with the clip standing at its end, must not
// fire it again.
TEST_F(AnimatorTest, EventsOfAPlayedOutClipDoNotRepeat) {
    Animator* animator = Make(R"({
      "states": [{"name": "Die", "clip": {"length": 1, "loop": false,
                  "events": [{"time": 1, "function": "Dead"}]}}]
    })");
    animator->Step(0.99f);
    EXPECT_TRUE(counter->received.empty());
    animator->Step(0.02f);
    animator->Step(3.0f);
    EXPECT_THAT(counter->received, ElementsAre("Dead"));
}

// Disables itself on the first event, like a zombie returned to its pool mid-animation.
class Deactivator : public ComponentOf<Deactivator, Behaviour> {
public:
    int calls = 0;
    void OnAnimationEvent(const std::string&) override {
        ++calls;
        // Runs while the animator is still handing out events, so the animator has to cope with
        // its own object stopping in the middle of a step.
        gameObject()->SetActive(false);
    }
};

// Delivery is limited in three ways: a disabled behaviour gets nothing, a behaviour on a child
// object gets nothing, and once the object is inactive the remaining events of the step are
// dropped.
TEST_F(AnimatorTest, EventsGoToEnabledBehavioursUntilTheObjectStops) {
    Animator* animator = Make(R"({
      "states": [{"name": "A", "clip": {"length": 1,
                  "events": [{"time": 0.1, "function": "E"}, {"time": 0.2, "function": "E"}]}}]
    })");
    auto* off = object->AddComponent<EventCounter>();
    off->SetEnabled(false);
    auto* stopper = object->AddComponent<Deactivator>();
    GameObject* child = GameObject::Create("child", object->transform());
    auto* inChild = child->AddComponent<EventCounter>();

    // Covers both events, at 0.1 and 0.2, in a single step, so the stop has to take effect between
    // them.
    animator->Step(0.5f);
    EXPECT_THAT(counter->received, ElementsAre("E"));  // the second one never came
    EXPECT_TRUE(off->received.empty());
    EXPECT_EQ(stopper->calls, 1);
    EXPECT_TRUE(inChild->received.empty());
    EXPECT_FALSE(animator->isActiveAndEnabled());
}

struct MotionCase {
    float animatorSpeed;
    float stateSpeed;
    float timeScale;
};

class RootMotionTest : public AnimatorTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(RootMotionTest, DistanceIsVelocityTimesTimeTimesSpeed) {
    const MotionCase c = GetParam();
    // The state speed is part of the controller, so it goes in through the JSON text; the other
    // two factors are set at run time.
    const std::string controller = R"({"states": [{"name": "Walk", "speed": )" +
                                   std::to_string(c.stateSpeed) +
                                   R"(, "clip": {"length": 1, "rootMotion": [-0.5, 0.1]}}]})";
    Animator* animator = Make(controller.c_str());
    // Starting away from the origin shows that motion is added to the position rather than
    // replacing it.
    object->transform()->SetPosition({9.0f, 2.0f});
    animator->SetSpeed(c.animatorSpeed);
    Time::SetTimeScale(c.timeScale);
    FrameLoop::Run(180);  // 3 s of real time
    // All three factors multiply. With a time scale of 3 and both speeds 1 this is 9 s of clip, so
    // x goes from 9 to 4.5 and y from 2 to 2.9; with any factor at 0 the object stays where it
    // was.
    const float clipSeconds = 3.0f * c.timeScale * c.animatorSpeed * c.stateSpeed;
    EXPECT_NEAR(object->transform()->position().x, 9.0f - 0.5f * clipSeconds, 1e-3f);
    EXPECT_NEAR(object->transform()->position().y, 2.0f + 0.1f * clipSeconds, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RootMotionTest,
                         ::testing::Values(MotionCase{1, 1, 1}, MotionCase{0.5f, 1, 1},
                                           MotionCase{1, 2, 1}, MotionCase{1, 1, 3},
                                           MotionCase{0, 1, 1}, MotionCase{1, 1, 0}));

TEST_F(AnimatorTest, RootMotionFollowsTheObjectsFacingAndCanBeTurnedOff) {
    Animator* animator =
        Make(R"({"states": [{"name": "Walk", "clip": {"length": 1, "rootMotion": [1, 0]}}]})");
    // A quarter turn makes the object's own +x point along the world's +y, so 2 s at [1, 0] end at
    // (0, 2).
    object->transform()->SetRotation(90.0f);
    animator->Step(2.0f);
    EXPECT_NEAR(object->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(object->transform()->position().y, 2.0f, 1e-4f);
    animator->SetApplyRootMotion(false);
    animator->Step(2.0f);
    // Still 2 after another 2 s: with root motion off the clip plays on without moving the object.
    EXPECT_NEAR(object->transform()->position().y, 2.0f, 1e-4f);
}

// Motion is paid out for clip time actually played. The steps contribute 0.75 s, then only the
// 0.25 s left of the clip, then nothing: 1 s at 2 units a second gives 2, where counting all 6.5 s
// would give 13.
TEST_F(AnimatorTest, RootMotionStopsWhenAOneShotClipHasPlayedOut) {
    Animator* animator = Make(
        R"({"states": [{"name": "Lunge", "clip": {"length": 1, "loop": false, "rootMotion": [2, 0]}}]})");
    animator->Step(0.75f);
    animator->Step(0.75f);
    animator->Step(5.0f);
    EXPECT_NEAR(object->transform()->position().x, 2.0f, 1e-4f);
}

// Paths are relative to the animator's object, with a slash between levels. At 0.25 s the arm is
// halfway from 0 to 30 degrees and the body a quarter of the way from 0 to 1.
TEST_F(AnimatorTest, ClipPosesChildTransformsBetweenKeys) {
    object = GameObject::Create("zombie");
    GameObject* body = GameObject::Create("Body", object->transform());
    GameObject* arm = GameObject::Create("Arm", body->transform());
    auto* animator = object->AddComponent<Animator>();
    animator->SetController(ControllerFromJson(R"({"states": [{"name": "Walk", "clip": {
      "length": 1, "curves": [
        {"path": "Body/Arm", "property": "localRotation", "keys": [[0, 0], [0.5, 30], [1, 0]]},
        {"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [1, 1]]},
        {"path": "Body", "property": "localScale.x", "keys": [[0.5, 2]]}]}}]})"));
    animator->Step(0.25f);
    EXPECT_NEAR(arm->transform()->localRotation(), 15.0f, 1e-4f);
    EXPECT_NEAR(body->transform()->localPosition().y, 0.25f, 1e-4f);
    EXPECT_NEAR(body->transform()->localScale().x, 2.0f, 1e-4f);  // held before its only key
    animator->Step(1.0f);                                         // 1.25: the loop wrapped
    EXPECT_NEAR(arm->transform()->localRotation(), 15.0f, 1e-4f);
}

// Curves of one object keyed apart in the clip: the later still wins, and a destroyed child
// leaves the others posed.
TEST_F(AnimatorTest, CurvesOfOneChildApplyInTheClipsOrderAndOutliveAnother) {
    object = GameObject::Create("zombie");
    GameObject* body = GameObject::Create("Body", object->transform());
    GameObject* arm = GameObject::Create("Arm", body->transform());
    auto* animator = object->AddComponent<Animator>();
    animator->SetController(ControllerFromJson(R"({"states": [{"name": "Walk", "clip": {
      "length": 1, "curves": [
        {"path": "Body", "property": "localRotation", "keys": [[0, 10]]},
        {"path": "Body/Arm", "property": "localRotation", "keys": [[0, 0], [1, 40]]},
        {"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [1, 2]]},
        {"path": "Body", "property": "localRotation", "keys": [[0, 20]]}]}}]})"));
    // Two curves turn Body, to 10 and to 20, with an Arm curve between them; gathering curves by
    // object must keep their order, so 20 stays the result. Arm is at half of 40.
    animator->Step(0.5f);
    EXPECT_FLOAT_EQ(body->transform()->localRotation(), 20.0f);
    EXPECT_NEAR(arm->transform()->localRotation(), 20.0f, 1e-4f);
    engine::Object::Destroy(arm);
    // No frame runs after Destroy, so the step meets a limb that is marked for destruction but not
    // yet swept. Time is now 0.75, which puts Body's x at 1.5.
    animator->Step(0.25f);
    EXPECT_NEAR(body->transform()->localPosition().x, 1.5f, 1e-4f);
    engine::Object::Destroy(body);
    animator->Step(0.25f);  // nothing left to pose
    EXPECT_TRUE(animator->IsInState("Walk"));
}

TEST_F(AnimatorTest, SpriteKeysReachTheSetterOncePerFrameChange) {
    std::vector<std::pair<std::string, std::string>> shown;
    // The setter is installed for the whole program, not for one animator, and this one holds a
    // reference to the local list.
    engine::AnimationSpriteSetter::Install([&](GameObject& target, const std::string& sprite) {
        shown.emplace_back(target.name(), sprite);
    });
    object = GameObject::Create("zombie");
    GameObject::Create("Head", object->transform());
    auto* animator = object->AddComponent<Animator>();
    animator->SetController(ControllerFromJson(R"({"states": [{"name": "Walk", "clip": {
      "length": 1, "sprites": [
        {"keys": [{"time": 0, "sprite": "body_0"}, {"time": 0.5, "sprite": "body_1"}]},
        {"path": "Head", "keys": [{"time": 0, "sprite": "head_0"}]}]}}]})"));
    FrameLoop::Run(60);
    // Takes the setter out again before shown goes out of scope; left in place, a later test's
    // animator would write into a dead vector.
    engine::AnimationSpriteSetter::Install({});
    // Sixty frames cover the clip once and wrap. The zombie changes at the start, at 0.5 and at
    // the wrap, while Head keeps the same sprite through the wrap and is reported once.
    EXPECT_THAT(shown, ElementsAre(std::pair<std::string, std::string>{"zombie", "body_0"},
                                   std::pair<std::string, std::string>{"Head", "head_0"},
                                   std::pair<std::string, std::string>{"zombie", "body_1"},
                                   std::pair<std::string, std::string>{"zombie", "body_0"}));
}

TEST_F(AnimatorTest, ParametersAreListedAndBadNamesOnlyWarn) {
    Animator* animator = Make(kZombie);
    std::vector<std::string> names;
    for (const auto& p : animator->parameters()) {
        names.push_back(p.name);
    }
    EXPECT_THAT(names, ElementsAre("IsAttacking", "Die", "Hurry"));
    EXPECT_TRUE(animator->HasParameter("Die"));
    EXPECT_FALSE(animator->HasParameter("IsWalking"));

    LogCapture log;
    animator->SetBool("IsWalking", true);
    animator->SetBool("Die", true);  // a trigger, not a bool
    animator->SetTrigger("IsAttacking");
    // One warning each for an unknown name, a trigger set as a bool and a bool set as a trigger.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    FrameLoop::Step();
    // The two calls of the wrong kind must also have no effect: a changed Die or IsAttacking would
    // have left Walk in this frame.
    EXPECT_TRUE(animator->IsInState("Walk"));
}

TEST_F(AnimatorTest, WithoutControllerEverythingIsQuiet) {
    object = GameObject::Create("bare");
    auto* animator = object->AddComponent<Animator>();
    EXPECT_TRUE(animator->parameters().empty());
    EXPECT_FALSE(animator->HasParameter("IsAttacking"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().name.empty());
    FrameLoop::Run(3);
    // The capture starts here, so the one warning counted belongs to Play.
    LogCapture log;
    EXPECT_FALSE(animator->Play("Walk"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, ReEnablingStartsFromTheDefaultStateAndValues) {
    Animator* animator = Make(kZombie);
    animator->SetSpeed(0.5f);
    animator->SetBool("IsAttacking", true);
    FrameLoop::Step();
    ASSERT_TRUE(animator->IsInState("Eat"));
    object->SetActive(false);
    FrameLoop::Run(2);
    object->SetActive(true);
    // Checked before any frame runs, so the reset is already visible when the object is active
    // again.
    EXPECT_TRUE(animator->IsInState("Walk"));
    EXPECT_FALSE(animator->GetBool("IsAttacking"));
    EXPECT_FLOAT_EQ(animator->speed(), 0.5f) << "speed is a setting, not state";
}

// The opposite of the reset above: with the flag set, the machine goes on from the state it was in
// when the object was switched off.
TEST_F(AnimatorTest, KeptStateSurvivesDeactivation) {
    Animator* animator = Make(kZombie);
    animator->SetKeepStateOnDisable(true);
    animator->SetBool("IsAttacking", true);
    FrameLoop::Step();
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_TRUE(animator->IsInState("Eat"));
}

TEST_F(AnimatorTest, InstantiatedCopyPlaysOnItsOwn) {
    Animator* original = Make(kZombie);
    // Copied while the original is still in Walk. The copy shares no parameter values with it, so
    // the later SetBool moves the original alone.
    GameObject* copy = engine::Object::Instantiate(*object);
    auto* copied = copy->GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    original->SetBool("IsAttacking", true);
    FrameLoop::Step();
    EXPECT_TRUE(original->IsInState("Eat"));
    EXPECT_TRUE(copied->IsInState("Walk"));
}

TEST_F(AnimatorTest, DestroyedAnimatorIsNoLongerStepped) {
    Make(R"({"states": [{"name": "Walk", "clip": {"length": 1, "rootMotion": [-1, 0]}}]})");
    GameObject* other = GameObject::Create("other");
    auto* animator = other->AddComponent<Animator>();
    animator->SetController(ControllerFromJson(
        R"({"states": [{"name": "Walk", "clip": {"length": 1, "rootMotion": [-1, 0]}}]})"));
    // The destroyed animator was made first. Its removal must not make the other one miss a step
    // or take one twice: 60 frames at -1 a second have to end at -1.
    engine::Object::Destroy(object);
    FrameLoop::Run(60);
    EXPECT_NEAR(other->transform()->position().x, -1.0f, 1e-3f);
}

}  // namespace
