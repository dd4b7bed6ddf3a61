#pragma once

#include <string>

#include "app/LaunchOptions.h"
#include "engine/input/RunOutcome.h"

namespace lawnkeep {

// Decides when a run is over (the game's outcome or the time limit) and how it is reported.
class RunLimit {
public:
    // Headless runs without a limit of their own stop after this much game time.
    static constexpr float kDefaultHeadlessSeconds = 600.0f;

    RunLimit(LaunchOptions::Until until, float seconds, bool headless);

    // Call after each frame; true once the run should stop.
    bool Reached();
    bool reached() const { return reached_; }

    // "result: victory level=1 time=12.35 sun=50 defeated=3"
    std::string SummaryLine() const;
    // 0 victory, or the time limit when a time was asked for; 1 defeat, or a time-out while
    // victory or defeat was awaited.
    int ExitCode() const;

private:
    LaunchOptions::Until until_;
    float seconds_;  // 0: no limit
    bool reached_ = false;
};

}  // namespace lawnkeep
