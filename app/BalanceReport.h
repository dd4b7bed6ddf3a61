#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace lawnkeep {

// One headless game of the balance run, as its summary line and its log told it.
struct BalanceGame {
    int32_t level = 0;
    uint32_t seed = 0;
    bool bot = true;     // false: nobody defends
    std::string result;  // "victory", "defeat" or "timeout"
    double time = 0.0;
    int32_t sun = 0;
    int32_t defeated = 0;
    int32_t plantsLost = 0;
};

// The per-level balance table: how the bot fares and what happens without any defence.
class BalanceReport {
public:
    struct Side {
        int runs = 0;
        int wins = 0;
        int defeats = 0;
        double winTimeSum = 0.0;
        double worstWinTime = 0.0;
        double endTimeSum = 0.0;
        double sunSum = 0.0;
        double plantsLostSum = 0.0;
        double defeatedSum = 0.0;
    };
    struct Level {
        Side bot;
        Side idle;
    };

    // The fields of "result: victory level=1 time=12.35 sun=50 defeated=3 seed=7 ...";
    // empty when the text holds no such line or a field is missing.
    static std::optional<BalanceGame> ParseSummary(const std::string& text);

    void Add(const BalanceGame& game);
    const std::map<int32_t, Level>& levels() const { return levels_; }

    // A Markdown table, one row per level.
    std::string Table() const;
    nlohmann::json Json() const;
    // "balance: 4 levels, 160 games in 41.2 s: the bot won 78/80, no defence lost 80/80".
    std::string SummaryLine(double seconds) const;

private:
    std::map<int32_t, Level> levels_;
};

}  // namespace lawnkeep
