#pragma once

#include "app/LaunchOptions.h"

namespace lawnkeep {

class RunSummary;

// Decides when a run is over (the game's outcome, a level that could not start, or the time
// limit, which plays on past the outcome) and what the executable answers.
class RunLimit {
public:
    // Headless runs without a limit of their own stop after this much game time.
    static constexpr float kDefaultHeadlessSeconds = 600.0f;
    static constexpr int kExitBadContent = 2;

    RunLimit(LaunchOptions::Until until, float seconds, bool headless, const RunSummary& summary);

    // Call after each frame; true once the run should stop.
    bool Reached();
    bool reached() const { return reached_; }
    // The level asked for could not start; the run ends with its errors and no summary.
    static bool ContentFailed();

    // 0 victory, or the time limit when a time was asked for; 1 defeat, or a time-out while
    // victory or defeat was awaited; 2 a level that could not start.
    int ExitCode() const;

private:
    LaunchOptions::Until until_;
    float seconds_;  // 0: no limit
    const RunSummary& summary_;
    bool reached_ = false;
};

}  // namespace lawnkeep
