/*
 * Runs tweens and sequences frame by frame and checks positions, callbacks, live counts and heap
 * use. The expected numbers rest on a frame of 1/60 s, so 9 frames make 0.15 s and 30 make half a
 * second. A tween made between frames leaves its target alone until the next frame, which advances
 * it; on ending it writes the exact end value and calls OnComplete. Appending a tween hands it to
 * the sequence and makes its own handle inactive. Time scale slows or stops all this except for
 * tweens set to unscaled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "tests/support/HeapCount.h"
#include "tests/support/WorldTest.h"

namespace engine {
namespace {

using lawnkeep::testing::WorldTest;

struct EaseCase {
    Ease ease;
    float half;  // value at t = 0.5
};

class EaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTest, StartsAndEndsExactlyAndShapesTheMiddle) {
    const EaseCase c = GetParam();
    EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
    // Times outside 0 to 1 are held at the ends, with no tolerance, even for the easings that
    // overshoot in between.
    EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.5f), 1.0f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Easings, EaseTest,
    ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::InQuad, 0.25f},
                      EaseCase{Ease::OutQuad, 0.75f}, EaseCase{Ease::InOutQuad, 0.5f},
                      EaseCase{Ease::InBack, -0.0876975f}, EaseCase{Ease::OutBack, 1.0876975f}));

TEST(EaseBackTest, OutOvershootsAndInPullsBack) {
    float highest = 0.0f;
    float lowest = 0.0f;
    // The ends are left out because they are exactly 0 and 1. The sample at t = 0.5 alone, about
    // 1.088 and -0.088, already passes both bounds.
    for (int i = 1; i < 100; ++i) {
        float t = static_cast<float>(i) / 100.0f;
        highest = std::max(highest, Evaluate(Ease::OutBack, t));
        lowest = std::min(lowest, Evaluate(Ease::InBack, t));
    }
    EXPECT_GT(highest, 1.05f);
    EXPECT_LT(lowest, -0.05f);
}

class TweenTest : public WorldTest {
protected:
    Transform* MakeTarget(Vector3 at = Vector3::zero()) {
        GameObject* object = GameObject::Create("Target");
        object->transform()->SetPosition(at);
        return object->transform();
    }

    std::vector<Transform*> MakeTargets(int count) {
        std::vector<Transform*> targets;
        for (int i = 0; i < count; ++i) {
            targets.push_back(MakeTarget());
        }
        return targets;
    }

    // The heap allocations made while every target but the first starts a scale tween.
    static uint64_t AllocationsScalingAllButTheFirst(const std::vector<Transform*>& targets) {
        // Only the difference counts, so whatever was allocated while building the targets is left
        // out. The first target is skipped because the caller has already used it for the tween
        // that makes the room.
        const uint64_t before = lawnkeep::testing::HeapAllocationCount();
        for (size_t i = 1; i < targets.size(); ++i) {
            Tweens::Scale(targets[i], {2.0f, 2.0f, 1.0f}, 0.5f);
        }
        return lawnkeep::testing::HeapAllocationCount() - before;
    }
};

// A dialogue panel's scale tween starts in play while others run: with fewer tweens live than
// the room made with the first one, it takes nothing from the heap.
TEST_F(TweenTest, TweensStartedInPlayReuseRoomMadeWithTheFirst) {
    // All targets exist before counting begins, since creating objects would add allocations of
    // its own. One move and 39 scales make 40 live tweens.
    const std::vector<Transform*> targets = MakeTargets(40);
    Tweens::Move(targets.front(), {1.0f, 0.0f, 0.0f}, 0.5f);

    const uint64_t allocations = AllocationsScalingAllButTheFirst(targets);
    FrameLoop::Run(40);

    EXPECT_EQ(allocations, 0u);
    // The end values prove that the tweens really ran, so the zero above does not come from tweens
    // that were dropped.
    EXPECT_FLOAT_EQ(targets.back()->localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(targets.front()->position().x, 1.0f);
}

// A tween appended to a sequence gives its track up, not its record's room: the record, reused
// once the frame retires it, takes a new tween without an allocation.
TEST_F(TweenTest, ARecordWhoseTweenWentIntoASequenceKeepsItsRoom) {
    const std::vector<Transform*> targets = MakeTargets(40);
    Sequence flight = Sequence::Create();
    ASSERT_TRUE(flight.Append(Tweens::Move(targets.front(), {1.0f, 0.0f, 0.0f}, 0.1f)));
    FrameLoop::Step();

    const uint64_t allocations = AllocationsScalingAllButTheFirst(targets);
    FrameLoop::Run(40);

    EXPECT_EQ(allocations, 0u);
    EXPECT_FLOAT_EQ(targets.front()->position().x, 1.0f);
    EXPECT_FLOAT_EQ(targets.back()->localScale().x, 2.0f);
}

TEST_F(TweenTest, TwoStepSequenceEndsAtHalfASecondOfGameTimeAndWaitsWhilePaused) {
    Transform* card = MakeTarget({0.0f, 0.0f});
    Sequence flight = Sequence::Create();
    ASSERT_TRUE(flight.Append(Tweens::LocalMoveY(card, 20.0f, 0.15f)));
    ASSERT_TRUE(flight.Append(Tweens::Move(card, {100.0f, 50.0f, 0.0f}, 0.35f)));
    // Stays negative until the callback runs, so a later check can tell "not ended yet" from a
    // real time.
    double endedAt = -1.0;
    flight.OnComplete([&] { endedAt = Time::timeAsDouble(); });

    FrameLoop::Run(9);  // 0.15 s: the rise is done and the move has not begun
    EXPECT_FLOAT_EQ(card->position().y, 20.0f);
    EXPECT_NEAR(card->position().x, 0.0f, 1e-4f);

    // Thirty frames at scale zero would be half a second, enough to finish the sequence if it
    // ignored the pause.
    Time::SetTimeScale(0.0f);
    FrameLoop::Run(30);
    EXPECT_TRUE(flight.IsActive());
    EXPECT_NEAR(card->position().x, 0.0f, 1e-4f);
    Time::SetTimeScale(1.0f);

    // 9 + 20 = 29 frames of game time come to about 0.483 s, just short of 0.15 + 0.35. The next
    // frame reaches 0.5 s.
    FrameLoop::Run(20);
    EXPECT_LT(endedAt, 0.0);
    FrameLoop::Run(1);
    EXPECT_NEAR(endedAt, 0.5, 1e-5);
    EXPECT_EQ(card->position(), Vector3(100.0f, 50.0f, 0.0f));
    EXPECT_FALSE(flight.IsActive());
}

TEST_F(TweenTest, OutBackOvershootsThenEndsExactlyOnTarget) {
    Transform* panel = MakeTarget({0.0f, -300.0f});
    Tweens::LocalMoveY(panel, 0.3f, 1.5f).SetEase(Ease::OutBack);
    float highest = -1000.0f;
    for (int frame = 0; frame < 90; ++frame) {
        FrameLoop::Step();
        highest = std::max(highest, panel->localPosition().y);
    }
    // Halfway through, the panel is already at about -300 + 300.3 * 1.0877 = 26.6, well above its
    // goal of 0.3.
    EXPECT_GT(highest, 10.0f);
    // Exact on purpose: adding the distance of 300.3 to -300 in floats misses 0.3 slightly, so the
    // end value itself has to be written.
    EXPECT_EQ(panel->localPosition().y, 0.3f);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, TweenMadeBetweenFramesMovesInTheNextOne) {
    Transform* target = MakeTarget();
    // 60 units in one second at an even pace is 1 unit per frame, which makes a single frame easy
    // to check.
    Tweens::LocalMove(target, {60.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
    EXPECT_EQ(target->position().x, 0.0f);
    FrameLoop::Step();
    EXPECT_NEAR(target->position().x, 1.0f, 1e-4f);
}

TEST_F(TweenTest, DestroyingTheTargetMidFlightEndsSilently) {
    Transform* single = MakeTarget();
    Transform* first = MakeTarget();
    Transform* second = MakeTarget();
    int completions = 0;
    Tweens::Scale(single, {2.0f, 2.0f, 1.0f}, 0.5f).OnComplete([&] { ++completions; });
    Sequence sequence = Sequence::Create();
    ASSERT_TRUE(sequence.Append(Tweens::Move(first, {1.0f, 0.0f, 0.0f}, 0.1f)));
    ASSERT_TRUE(sequence.Append(Tweens::Move(second, {1.0f, 0.0f, 0.0f}, 0.5f)));
    sequence.OnComplete([&] { ++completions; });

    // After 0.2 s the single tween is under way and the sequence has finished its first move and
    // is 0.1 s into the second, so both targets are destroyed in mid-flight.
    FrameLoop::Run(12);
    Object::Destroy(single->gameObject());
    Object::Destroy(second->gameObject());
    // A full second outlasts everything that was left to play, so a count of zero means the
    // callbacks were dropped, not merely late.
    FrameLoop::Run(60);

    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, KillEndsOnlyTheTargetsTweensWithoutCallbacks) {
    Transform* killed = MakeTarget();
    Transform* kept = MakeTarget();
    bool killedDone = false;
    bool keptDone = false;
    Tweens::Move(killed, {5.0f, 0.0f, 0.0f}, 0.2f).OnComplete([&] { killedDone = true; });
    Sequence sequence = Sequence::Create();
    ASSERT_TRUE(sequence.Append(Tweens::Scale(killed, {3.0f, 3.0f, 1.0f}, 0.2f)));
    Tweens::Move(kept, {5.0f, 0.0f, 0.0f}, 0.2f).OnComplete([&] { keptDone = true; });
    FrameLoop::Run(3);

    // The count covers the free move as well as the scale that plays inside the sequence.
    EXPECT_EQ(Tweens::Kill(killed), 2);
    EXPECT_FALSE(Tweens::IsTweening(killed));
    Vector3 stoppedAt = killed->position();
    // Twenty frames are more than the 12 that the other target's tween needs, so it finishes while
    // the killed one stays put.
    FrameLoop::Run(20);

    EXPECT_FALSE(killedDone);
    EXPECT_EQ(killed->position(), stoppedAt);
    EXPECT_TRUE(keptDone);
    EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTheGameIsPaused) {
    Transform* menu = MakeTarget();
    bool done = false;
    Tweens::Scale(menu, {2.0f, 2.0f, 1.0f}, 0.2f).SetUnscaled().OnComplete([&] { done = true; });
    Time::SetTimeScale(0.0f);
    // 0.2 s is exactly 12 frames on the unscaled clock; on the game clock nothing would have
    // moved.
    FrameLoop::Run(12);
    EXPECT_TRUE(done);
    EXPECT_EQ(menu->localScale(), Vector3(2.0f, 2.0f, 1.0f));
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenAndKillOthers) {
    Transform* target = MakeTarget();
    Transform* other = MakeTarget();
    Tweens::Move(other, {9.0f, 0.0f, 0.0f}, 1.0f);
    bool secondDone = false;
    // The callback changes the set of tweens while a frame is going through it: it kills another
    // target's tween and starts a new one on the same target.
    Tweens::Move(target, {1.0f, 0.0f, 0.0f}, 0.0f).OnComplete([&] {
        Tweens::Kill(other);
        Tweens::Move(target, {2.0f, 0.0f, 0.0f}, 0.1f).OnComplete([&] { secondDone = true; });
    });
    FrameLoop::Step();
    EXPECT_EQ(target->position().x, 1.0f);  // a zero duration lands at once
    // The tween started in the callback needs 6 frames for its 0.1 s; one more is spare.
    FrameLoop::Run(7);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(target->position().x, 2.0f);
    EXPECT_FALSE(Tweens::IsTweening(other));
}

// Ended tweens leave their records for the next ones: nothing of the old tween (its time, its
// easing, its clock, its callback) carries over, its captures go when it ends, and the tweens
// still running keep their order.
TEST_F(TweenTest, ATweenMadeAfterOthersEndedStartsAfreshAndKeepsTheOrder) {
    Transform* first = MakeTarget();
    Transform* killed = MakeTarget();
    Transform* later = MakeTarget();
    auto captured = std::make_shared<int>(0);
    int oldCallbacks = 0;
    // Every setting differs from what the later tween expects, so anything left in a reused record
    // would show.
    Tweens::Move(killed, {8.0f, 0.0f, 0.0f}, 1.0f)
        .SetEase(Ease::OutBack)
        .SetUnscaled()
        .OnComplete([captured, &oldCallbacks] { ++oldCallbacks; });
    std::vector<int> order;
    Tweens::Move(first, {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { order.push_back(1); });
    FrameLoop::Run(6);
    EXPECT_EQ(Tweens::Kill(killed), 1);
    // The captures are checked after a whole frame has followed the kill, not straight after it.
    FrameLoop::Step();
    EXPECT_EQ(captured.use_count(), 1) << "the ended tween let go of its captures";

    // 60 units in 0.5 s is 2 units per frame, the step checked after the pause.
    Tweens::LocalMove(later, {60.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        order.push_back(2);
    });
    Time::SetTimeScale(0.0f);
    FrameLoop::Run(3);
    EXPECT_EQ(later->position().x, 0.0f) << "not unscaled like the tween before it";
    Time::SetTimeScale(1.0f);
    FrameLoop::Step();
    EXPECT_NEAR(later->position().x, 2.0f, 1e-4f) << "from its own start, with its own ease";
    // The first tween is 7 frames ahead and lasts just as long, so it must complete first and 1
    // comes before 2.
    FrameLoop::Run(40);
    EXPECT_EQ(later->position().x, 60.0f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(oldCallbacks, 0);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, AppendRefusesTweensThatCannotJoinASequence) {
    LogCapture log;
    Transform* target = MakeTarget();
    Tween started = Tweens::Move(target, {1.0f, 0.0f, 0.0f}, 1.0f);
    // One frame is enough to count as started, and a started tween can no longer be appended. The
    // refusal leaves it running.
    FrameLoop::Step();
    Sequence sequence = Sequence::Create();
    EXPECT_FALSE(sequence.Append(started));
    EXPECT_TRUE(started.IsActive());

    Tween queued = Tweens::Scale(target, {2.0f, 2.0f, 1.0f}, 1.0f);
    EXPECT_TRUE(sequence.Append(queued));
    EXPECT_FALSE(queued.IsActive());  // the sequence plays it now
    Sequence other = Sequence::Create();
    EXPECT_FALSE(other.Append(queued));
    EXPECT_FALSE(sequence.Append(Tween()));
    // One warning per refusal: the started tween, the one already given away and the empty handle.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST_F(TweenTest, NullTargetGivesAnInactiveTweenAndAWarning) {
    LogCapture log;
    // Chaining onto an inactive tween must work, and its callback must not run: FAIL would report
    // it within the 70 frames, longer than the one second asked for.
    Tween tween = Tweens::Move(nullptr, Vector3::one(), 1.0f).OnComplete([] { FAIL(); });
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween: no target to animate"));
    FrameLoop::Run(70);
}

TEST_F(TweenTest, EmptySequenceCompletesOnItsFirstFrame) {
    bool done = false;
    // The handle is dropped at once, so the sequence has to live on and complete without it.
    Sequence::Create().OnComplete([&] { done = true; });
    FrameLoop::Step();
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace engine
