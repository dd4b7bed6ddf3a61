#include "app/RunLimit.h"

#include "app/LevelLauncher.h"
#include "app/RunSummary.h"
#include "engine/core/Time.h"

namespace lawnkeep {

RunLimit::RunLimit(LaunchOptions::Until until, float seconds, bool headless,
                   const RunSummary& summary)
    : until_(until), seconds_(0.0f), summary_(summary) {
    if (until == LaunchOptions::Until::Seconds) {
        seconds_ = seconds;
    } else if (headless) {
        seconds_ = kDefaultHeadlessSeconds;
    }
}

bool RunLimit::ContentFailed() {
    return LevelLauncher::StartFailed();
}

bool RunLimit::Reached() {
    // Real game time, so a paused game (time scale 0) still reaches its limit.
    double elapsed = engine::Time::unscaledTimeAsDouble();
    // A time limit plays on past the level's end, so the panels that follow it can be used.
    const bool ended =
        summary_.result() != RunSummary::Result::None && until_ != LaunchOptions::Until::Seconds;
    reached_ = ended || ContentFailed() ||
               (seconds_ > 0.0f && elapsed + 1e-6 >= static_cast<double>(seconds_));
    return reached_;
}

int RunLimit::ExitCode() const {
    if (ContentFailed()) {
        return kExitBadContent;
    }
    switch (summary_.result()) {
        case RunSummary::Result::Victory:
            return 0;
        case RunSummary::Result::Defeat:
            return 1;
        case RunSummary::Result::None:
            break;
    }
    bool awaitedOutcome =
        until_ == LaunchOptions::Until::Victory || until_ == LaunchOptions::Until::Defeat;
    return awaitedOutcome ? 1 : 0;
}

}  // namespace lawnkeep
