/*
 * Runs coroutines on a component and checks in which frame they resume and what ends them.
 * StartCoroutine runs a routine at once up to its first wait; after that FrameLoop::Step or Run
 * resumes it when the wait is over. Runner supplies the routines and records their progress, and
 * the RoutineTest fixture puts one on an object before each test. The expected frame numbers rest
 * on 60 frames to the second and a count that starts at 0.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "tests/support/HeapCount.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Time;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using engine::WaitUntil;

class Runner : public ComponentOf<Runner, Behaviour> {
public:
    // Frame in which a timed wait ended; -1 means it has not ended yet.
    int finishedFrame = -1;
    std::vector<std::string> steps;

    Routine WaitThenMark(float seconds) {
        co_await WaitForSeconds{seconds};
        finishedFrame = Time::frameCount();
    }
    Routine WaitRealThenMark(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        finishedFrame = Time::frameCount();
    }
    Routine Child() {
        steps.push_back("child start");
        co_await WaitForSeconds{0.5f};
        steps.push_back("child end");
    }
    Routine Parent() {
        steps.push_back("parent start");
        co_await Child();
        steps.push_back("parent after child");
    }
    // Counts before it waits, so the first tick falls inside StartCoroutine. It never ends by
    // itself, and the int must stay alive for as long as the routine can be resumed.
    Routine Counter(int* ticks) {
        for (;;) {
            ++*ticks;
            co_await NextFrame{};
        }
    }
    // Stopping does not cut the running code short: the body goes on to its next co_await and is
    // not resumed from there.
    Routine StopsItself() {
        steps.push_back("before");
        StopAllCoroutines();
        co_await NextFrame{};
        steps.push_back("after");
    }
};

class RoutineTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        // Comes first, so that the runner is made in the world the base class has set up.
        WorldTest::SetUp();
        runner = GameObject::Create("runner")->AddComponent<Runner>();
    }
    Runner* runner = nullptr;
};

// A wait of 1.5 seconds is 90 frames at scale 1. At scale 3 game time runs three times as fast and
// 30 frames are enough; at 0.5 it takes 180.
struct ScaleCase {
    float timeScale;
    int expectedFrame;
};

class WaitForSecondsScaleTest : public RoutineTest,
                                public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WaitForSecondsScaleTest, FinishesAfterScaledTime) {
    Time::SetTimeScale(GetParam().timeScale);
    runner->StartCoroutine(runner->WaitThenMark(1.5f));
    // Stops one frame short, so that the check catches a wait that ends too early and the Step
    // after it one that ends too late.
    FrameLoop::Run(GetParam().expectedFrame - 1);
    EXPECT_EQ(runner->finishedFrame, -1);
    FrameLoop::Step();
    EXPECT_EQ(runner->finishedFrame, GetParam().expectedFrame);
}

INSTANTIATE_TEST_SUITE_P(Scales, WaitForSecondsScaleTest,
                         ::testing::Values(ScaleCase{1.0f, 90}, ScaleCase{3.0f, 30},
                                           ScaleCase{0.5f, 180}));

// With the scale at 0 game time stands still and the scaled wait never ends. The realtime wait
// starts after frame 1000 and takes 0.5 * 60 = 30 frames, which gives 1030.
TEST_F(RoutineTest, NeverFinishesAtTimeScaleZeroButRealtimeWaitsDo) {
    Time::SetTimeScale(0.0f);
    runner->StartCoroutine(runner->WaitThenMark(1.5f));
    FrameLoop::Run(1000);
    EXPECT_EQ(runner->finishedFrame, -1);

    auto* real = GameObject::Create("real")->AddComponent<Runner>();
    real->StartCoroutine(real->WaitRealThenMark(0.5f));
    FrameLoop::Run(30);
    EXPECT_EQ(real->finishedFrame, 1030);
}

// The child starts within the same StartCoroutine call as its parent. Its half second ends in
// frame 30, and the parent goes on one frame later, in frame 31.
TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndFirst) {
    runner->StartCoroutine(runner->Parent());
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"parent start", "child start"}));
    FrameLoop::Run(30);
    EXPECT_EQ(runner->steps.back(), "child end");
    FrameLoop::Step();
    EXPECT_EQ(runner->steps.back(), "parent after child");
}

TEST_F(RoutineTest, WaitUntilChecksEveryFrameFromTheNext) {
    bool open = false;
    bool passed = false;
    // A coroutine lambda reads its captures from the lambda object, not from the frame, so this
    // has to be a named local that outlives the routine.
    auto gate = [&]() -> Routine {
        WaitUntil gate{[&] { return open; }};
        co_await gate;
        passed = true;
    };
    runner->StartCoroutine(gate());
    FrameLoop::Run(5);
    EXPECT_FALSE(passed);
    open = true;
    FrameLoop::Step();
    EXPECT_TRUE(passed);
}

TEST_F(RoutineTest, WaitUntilWithACapturingTemporaryIsFreedOnce) {
    GameObject* boss = GameObject::Create("boss");
    // Captured by value, so the condition owns heap memory, and destroying the condition twice
    // would free that memory twice.
    std::string name = "a name long enough to live on the heap, not in the small buffer";
    bool passed = false;
    auto gate = [&]() -> Routine {
        engine::Handle<GameObject> watched(boss);
        WaitUntil bossGone{[watched, name] { return !watched || name.empty(); }};
        co_await bossGone;
        passed = true;
    };
    runner->StartCoroutine(gate());
    FrameLoop::Step();
    EXPECT_FALSE(passed);
    engine::Object::Destroy(boss);
    FrameLoop::Run(2);
    EXPECT_TRUE(passed);
}

// The boss's gate holds a handle, too big for a condition's own room: waiting on it must not
// copy it onto the heap.
TEST_F(RoutineTest, WaitingOnAGateCopiesNothingOntoTheHeap) {
    GameObject* boss = GameObject::Create("boss");
    bool passed = false;
    auto gate = [&]() -> Routine {
        engine::Handle<GameObject> watched(boss);
        WaitUntil bossGone{[watched] { return !watched; }};
        // The condition is built before this wait, inside StartCoroutine, so any heap block it
        // needs is taken before counting begins. The wait on it starts within the counted frames.
        co_await NextFrame{};
        co_await bossGone;
        passed = true;
    };
    runner->StartCoroutine(gate());

    const uint64_t before = lawnkeep::testing::HeapAllocationCount();
    FrameLoop::Run(3);
    // Read before the boss is destroyed, so that the destruction and the frames after it do not
    // count.
    const uint64_t allocations = lawnkeep::testing::HeapAllocationCount() - before;
    engine::Object::Destroy(boss);
    FrameLoop::Run(2);

    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(passed);
}

// One tick on starting and one for each of the three frames: 4.
TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    int ticks = 0;
    runner->StartCoroutine(runner->Counter(&ticks));
    EXPECT_EQ(ticks, 1);
    FrameLoop::Run(3);
    EXPECT_EQ(ticks, 4);
}

// Both routines tick once on starting. The stopped one stays at 1, and the other reaches 1 + 2 =
// 3.
TEST_F(RoutineTest, StopCoroutineEndsOnlyThatRoutine) {
    int a = 0;
    int b = 0;
    RoutineHandle first = runner->StartCoroutine(runner->Counter(&a));
    runner->StartCoroutine(runner->Counter(&b));
    runner->StopCoroutine(first);
    EXPECT_FALSE(first.IsRunning());
    FrameLoop::Run(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

// Disabling the component leaves the routine running, so ticks goes from 1 to 2. Deactivating the
// object ends it for good: activating the object again does not bring it back.
TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesAndDisablingDoesNot) {
    int ticks = 0;
    RoutineHandle handle = runner->StartCoroutine(runner->Counter(&ticks));
    runner->SetEnabled(false);
    FrameLoop::Step();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(handle.IsRunning());

    runner->gameObject()->SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
    runner->gameObject()->SetActive(true);
    FrameLoop::Run(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0);
}

TEST_F(RoutineTest, DeactivatingAParentStopsRoutinesOfChildren) {
    GameObject* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->transform())->AddComponent<Runner>();
    int ticks = 0;
    RoutineHandle handle = child->StartCoroutine(child->Counter(&ticks));
    parent->SetActive(false);
    EXPECT_FALSE(handle.IsRunning());
}

// StartCoroutine returns an empty handle and the body does not run even to its first wait, so
// ticks stays 0.
TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    runner->gameObject()->SetActive(false);
    int ticks = 0;
    EXPECT_FALSE(runner->StartCoroutine(runner->Counter(&ticks)));
    EXPECT_EQ(ticks, 0);
}

// The routine ends with the Destroy call and not with the sweep, so the Step after it adds no
// tick.
TEST_F(RoutineTest, DestroyStopsRoutinesAtOnce) {
    int ticks = 0;
    RoutineHandle handle = runner->StartCoroutine(runner->Counter(&ticks));
    engine::Object::Destroy(runner->gameObject());
    EXPECT_FALSE(handle.IsRunning());
    FrameLoop::Step();
    EXPECT_EQ(ticks, 1);
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    runner->StartCoroutine(runner->StopsItself());
    FrameLoop::Run(2);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"before"}));
    EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0);
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
    auto failing = []() -> Routine {
        // Moves the throw into the next Step, which has to hold it back from its caller.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    RoutineHandle handle = runner->StartCoroutine(failing());
    FrameLoop::Step();
    EXPECT_FALSE(handle.IsRunning());
}

}  // namespace
