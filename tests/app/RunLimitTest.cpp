/*
 * Checks when a RunLimit says a run is over and which exit code it then gives. The fixture owns a
 * GameManager and a RunSummary that observes it; tests end the game through End, step the frame
 * loop, and ask the limit, which learns of the ending through the summary it was given. A summary
 * has to observe after the manager is created and before the game ends, and every test keeps to
 * that order or starts a fresh summary.
 */
#include "app/RunLimit.h"

#include <gtest/gtest.h>

#include "app/RunSummary.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/Managers/GameManager.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace {

using lawnkeep::GameManager;
using lawnkeep::LaunchOptions;
using lawnkeep::RunLimit;
using lawnkeep::RunSummary;
using Result = RunSummary::Result;
using Until = LaunchOptions::Until;

// A game whose end the summary watches.
class RunLimitTest : public lawnkeep::testing::PreferenceWorldTest {
protected:
    void SetUp() override {
        PreferenceWorldTest::SetUp();
        game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        summary.Observe();
    }
    // None leaves the game running; any other result ends it, with true passed for a victory.
    void End(Result result) const {
        if (result != Result::None) {
            game->EndGame(result == Result::Victory);
        }
    }

    GameManager* game = nullptr;
    RunSummary summary{1, 7};
};

struct Ending {
    Until until;
    Result result;
    int exitCode;
};

TEST_F(RunLimitTest, ExitCodesFollowTheOutcomeAndWhatWasAsked) {
    // The rows without an ending come first because the loop shares one game and End never takes
    // an ending back. A run asked to last until defeat still exits with 1 when the defeat comes,
    // and with 0 on a victory.
    const Ending endings[] = {
        {Until::Seconds, Result::None, 0},    {Until::Outcome, Result::None, 0},
        {Until::Victory, Result::None, 1},    {Until::Defeat, Result::None, 1},
        {Until::Seconds, Result::Victory, 0}, {Until::Defeat, Result::Victory, 0},
        {Until::Victory, Result::Defeat, 1},  {Until::Defeat, Result::Defeat, 1},
    };
    for (const Ending& e : endings) {
        RunSummary watched(1, 7);
        watched.Observe();
        End(e.result);
        RunLimit limit(e.until, 1.0f, true, watched);
        EXPECT_EQ(e.exitCode, limit.ExitCode())
            << static_cast<int>(e.until) << " " << static_cast<int>(e.result);
    }
}

TEST_F(RunLimitTest, TheLimitCountsRealGameTimeSoAPauseStillEnds) {
    RunLimit limit(Until::Seconds, 0.5f, false, summary);
    // With the scale at zero scaled time stands still, so only unscaled time can reach the limit:
    // 0.5 s at 60 steps a second is 30 frames. The bound of 1000 keeps a limit that never triggers
    // from hanging the test.
    engine::Time::SetTimeScale(0.0f);
    int frames = 0;
    while (!limit.Reached() && frames < 1000) {
        engine::FrameLoop::Step();
        ++frames;
    }
    EXPECT_EQ(30, frames);
}

TEST_F(RunLimitTest, TheLevelsEndEndsTheRunAtOnceUnlessATimeWasAsked) {
    struct Case {
        Until until;
        bool ends;
    };
    for (const Case c : {Case{Until::Outcome, true}, Case{Until::Victory, true},
                         Case{Until::Defeat, true}, Case{Until::Seconds, false}}) {
        for (Result result : {Result::Victory, Result::Defeat}) {
            SCOPED_TRACE(static_cast<int>(c.until));
            RunSummary watched(1, 7);
            watched.Observe();
            RunLimit limit(c.until, 100.0f, true, watched);
            // One frame is far below the 100 s limit, so whatever Reached says after End comes
            // from the ending and not from the clock.
            engine::FrameLoop::Step();
            EXPECT_FALSE(limit.Reached());
            End(result);
            EXPECT_EQ(limit.Reached(), c.ends);
        }
    }
}

TEST_F(RunLimitTest, HeadlessRunsWithoutALimitStillStop) {
    // Zero seconds means that no limit was given. Just the headless run then falls back to
    // kDefaultHeadlessSeconds; a windowed one goes on.
    RunLimit windowed(Until::Victory, 0.0f, false, summary);
    RunLimit headless(Until::Victory, 0.0f, true, summary);
    engine::FrameLoop::Run(static_cast<int>(RunLimit::kDefaultHeadlessSeconds * 60.0f));
    EXPECT_FALSE(windowed.Reached());
    EXPECT_TRUE(headless.Reached());
}

}  // namespace
