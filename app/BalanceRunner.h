#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/BalanceReport.h"
#include "app/LaunchOptions.h"

namespace lawnkeep {

// --balance: every level headless, once with the bot and once with nobody defending, over a
// number of seeds. The games are played by child processes of this executable (the engine is
// one per process), one per core, each a few seeds one after another so the content is loaded
// once for them; the report gathers their summary lines.
class BalanceRunner {
public:
    // The player's fastest game speed: the same game in fewer frames.
    static constexpr float kGameSpeed = 3.0f;
    static constexpr int kSeedsPerChild = 5;

    BalanceRunner(LaunchOptions options, std::filesystem::path executable,
                  std::filesystem::path contentRoot);

    // The level numbers of the content's level files, within the range when one is given.
    static std::vector<int32_t> LevelsIn(const std::filesystem::path& contentRoot,
                                         std::optional<std::pair<int32_t, int32_t>> range);

    // 0 once every game has been played and the report written; 2 when a game could not run,
    // the content has no level or the JSON file cannot be written.
    int Run();

private:
    struct Job {
        int32_t level;
        uint32_t firstSeed;
        uint32_t lastSeed;
        bool bot;
    };

    // One entry per seed, empty for a game that did not finish with a summary.
    std::vector<std::optional<BalanceGame>> Play(const Job& job,
                                                 const std::filesystem::path& dir) const;
    void Work(const std::vector<Job>& jobs);
    void Record(const Job& job, const std::vector<std::optional<BalanceGame>>& games);
    bool WriteJson() const;

    LaunchOptions options_;
    std::filesystem::path executable_;
    std::filesystem::path contentRoot_;
    std::filesystem::path workDir_;
    std::mutex mutex_;  // guards what follows
    size_t next_ = 0;
    BalanceReport report_;
    std::vector<std::string> failures_;
    std::vector<int> gamesLeft_;  // per level, by its place in levels_
    std::vector<int32_t> levels_;
};

}  // namespace lawnkeep
