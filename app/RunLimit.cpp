#include "app/RunLimit.h"

#include <fmt/core.h>

#include "engine/core/Time.h"

namespace lawnkeep {

using engine::RunOutcome;
using engine::RunResult;

RunLimit::RunLimit(LaunchOptions::Until until, float seconds, bool headless)
    : until_(until), seconds_(0.0f) {
    if (until == LaunchOptions::Until::Seconds) {
        seconds_ = seconds;
    } else if (headless) {
        seconds_ = kDefaultHeadlessSeconds;
    }
}

bool RunLimit::Reached() {
    // Real game time, so a paused game (time scale 0) still reaches its limit.
    double elapsed = engine::Time::unscaledTimeAsDouble();
    reached_ = RunOutcome::result() != RunResult::None ||
               (seconds_ > 0.0f && elapsed + 1e-6 >= static_cast<double>(seconds_));
    return reached_;
}

std::string RunLimit::SummaryLine() const {
    const char* result = "timeout";
    if (RunOutcome::result() == RunResult::Victory) {
        result = "victory";
    } else if (RunOutcome::result() == RunResult::Defeat) {
        result = "defeat";
    }
    return fmt::format("result: {0} level={1} time={2:.2f} sun={3} defeated={4}", result,
                       RunOutcome::level(), engine::Time::unscaledTime(), RunOutcome::sun(),
                       RunOutcome::defeated());
}

int RunLimit::ExitCode() const {
    switch (RunOutcome::result()) {
        case RunResult::Victory:
            return 0;
        case RunResult::Defeat:
            return 1;
        case RunResult::None:
            break;
    }
    bool awaitedOutcome =
        until_ == LaunchOptions::Until::Victory || until_ == LaunchOptions::Until::Defeat;
    return awaitedOutcome ? 1 : 0;
}

}  // namespace lawnkeep
