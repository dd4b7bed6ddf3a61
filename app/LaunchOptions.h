#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lawnkeep {

// What the player, a level designer or a test asked for on the command line.
struct LaunchOptions {
    enum class Until { Outcome, Victory, Defeat, Seconds };

    bool help = false;
    bool headless = false;
    bool validate = false;
    bool fullscreen = false;
    bool autoplay = false;
    bool monkey = false;
    bool unlockAll = false;     // every plant for this run, never saved
    bool autoplayIdle = false;  // the bot picks cards and starts, then plants nothing
    bool balance = false;
    std::optional<std::pair<int32_t, int32_t>> balanceLevels;  // none: every level
    int balanceSeeds = 20;
    std::string jsonFile;
    std::optional<float> demoAfter;  // none: the title's default (a window only)
    std::string scriptFile;
    std::string recordFile;
    std::string screenshotFile;
    float screenshotAfter = 0.0f;
    Until until = Until::Outcome;
    float untilSeconds = 0.0f;
    std::optional<uint32_t> seed;
    std::optional<std::pair<uint32_t, uint32_t>> seedRange;  // games one after another
    float speed = 1.0f;
    std::optional<int> level;  // none: the title scene
    std::string dataDir;
    std::string contentDir;

    // Play without a player at the controls.
    bool SimulatesPlay() const { return headless || autoplay || autoplayIdle || monkey; }
};

struct ParseResult {
    std::optional<LaunchOptions> options;
    std::string error;  // one line, set when options is empty
};

ParseResult ParseLaunchOptions(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace lawnkeep
