#include "app/RunLimit.h"

#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::RunOutcome;
using engine::RunResult;
using lawnkeep::LaunchOptions;
using lawnkeep::RunLimit;
using Until = LaunchOptions::Until;

class RunLimitTest : public lawnkeep::testing::WorldTest {
protected:
    void TearDown() override {
        RunOutcome::Reset();
        WorldTest::TearDown();
    }
};

struct Ending {
    Until until;
    RunResult result;
    int exitCode;
    const char* word;
};

TEST_F(RunLimitTest, ExitCodesFollowTheOutcomeAndWhatWasAsked) {
    const Ending endings[] = {
        {Until::Seconds, RunResult::None, 0, "timeout"},
        {Until::Outcome, RunResult::None, 0, "timeout"},
        {Until::Victory, RunResult::None, 1, "timeout"},
        {Until::Defeat, RunResult::None, 1, "timeout"},
        {Until::Seconds, RunResult::Victory, 0, "victory"},
        {Until::Defeat, RunResult::Victory, 0, "victory"},
        {Until::Victory, RunResult::Defeat, 1, "defeat"},
        {Until::Defeat, RunResult::Defeat, 1, "defeat"},
    };
    for (const Ending& e : endings) {
        RunOutcome::Reset();
        if (e.result == RunResult::Victory) {
            RunOutcome::ReportVictory();
        } else if (e.result == RunResult::Defeat) {
            RunOutcome::ReportDefeat();
        }
        RunLimit limit(e.until, 1.0f, true);
        EXPECT_EQ(e.exitCode, limit.ExitCode()) << e.word;
        EXPECT_EQ(0u, limit.SummaryLine().find(std::string("result: ") + e.word));
    }
}

TEST_F(RunLimitTest, TheLimitCountsRealGameTimeSoAPauseStillEnds) {
    engine::Time::SetTimeScale(0.0f);
    RunLimit limit(Until::Seconds, 0.5f, false);
    int frames = 0;
    while (!limit.Reached() && frames < 1000) {
        engine::FrameLoop::Step();
        ++frames;
    }
    EXPECT_EQ(30, frames);
}

TEST_F(RunLimitTest, AnOutcomeEndsTheRunAtOnce) {
    RunLimit limit(Until::Seconds, 100.0f, true);
    engine::FrameLoop::Step();
    EXPECT_FALSE(limit.Reached());
    RunOutcome::ReportDefeat();
    EXPECT_TRUE(limit.Reached());
}

TEST_F(RunLimitTest, HeadlessRunsWithoutALimitStillStop) {
    RunLimit windowed(Until::Victory, 0.0f, false);
    RunLimit headless(Until::Victory, 0.0f, true);
    engine::FrameLoop::Run(static_cast<int>(RunLimit::kDefaultHeadlessSeconds * 60.0f));
    EXPECT_FALSE(windowed.Reached());
    EXPECT_TRUE(headless.Reached());
}

TEST_F(RunLimitTest, TheSummaryCarriesTheGamesCounters) {
    RunOutcome::SetLevel(4);
    RunOutcome::SetSun(175);
    RunOutcome::SetDefeated(12);
    RunOutcome::ReportVictory();
    engine::FrameLoop::Run(90);
    RunLimit limit(Until::Outcome, 0.0f, true);
    EXPECT_EQ("result: victory level=4 time=1.50 sun=175 defeated=12", limit.SummaryLine());
}

}  // namespace
