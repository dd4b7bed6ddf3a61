/*
 * Turns the summary lines of headless games into balance figures per level. ParseSummary reads one
 * game, Add folds it into running sums, kept apart for games with the bot and games without
 * defence, and Table, Json and SummaryLine read those sums. Means are worked out only on output,
 * so games may arrive in any order. Nothing here locks, so a caller that adds from several threads
 * must guard the report.
 */
#include "app/BalanceReport.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

namespace lawnkeep {
namespace {

const char* const kSummaryStart = "result: ";

// The value of `key=` in a summary line; empty when it is missing.
std::optional<std::string> Field(const std::string& line, const std::string& key) {
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        // The = is part of the match, so the key level does not pick up levels=3. The first match
        // wins.
        if (word.size() > key.size() && word.compare(0, key.size() + 1, key + "=") == 0) {
            return word.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

// The whole text has to parse: 12x is refused, as is a whole number too large for T.
template <typename T>
bool Number(const std::optional<std::string>& text, T& value) {
    if (!text) {
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars for floats is missing from older standard libraries.
        char* end = nullptr;
        value = static_cast<T>(std::strtod(text->c_str(), &end));
        return end == text->c_str() + text->size();
    } else {
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        return error == std::errc() && end == text->data() + text->size();
    }
}

// Zero when nothing was counted, so an empty side prints 0 instead of dividing by zero.
double Mean(double sum, int count) {
    return count > 0 ? sum / count : 0.0;
}

std::string Seconds(double seconds) {
    return fmt::format("{0:.1f} s", seconds);
}

// 3 wins in 4 runs give "3/4 (75%)".
std::string BotWins(const BalanceReport::Side& bot) {
    return fmt::format("{0}/{1} ({2:.0f}%)", bot.wins, bot.runs, Mean(bot.wins * 100.0, bot.runs));
}

// What happens without any defence: the expected defeat, with the time it takes.
std::string IdleOutcome(const BalanceReport::Side& idle) {
    if (idle.runs == 0) {
        return "-";
    }
    std::string outcome = fmt::format("lost {0}/{1}", idle.defeats, idle.runs);
    if (idle.defeats > 0) {
        outcome += fmt::format(" at {0}", Seconds(Mean(idle.endTimeSum, idle.runs)));
    }
    if (idle.wins > 0) {
        outcome += fmt::format(", won {0}", idle.wins);
    }
    return outcome;
}

// winRate is a fraction, 0.75 for 3 wins in 4 runs, where the table prints a percentage.
nlohmann::json SideJson(const BalanceReport::Side& side) {
    nlohmann::json json = {
        {"runs", side.runs},
        {"wins", side.wins},
        {"defeats", side.defeats},
        {"winRate", Mean(side.wins, side.runs)},
        {"meanSunLeft", Mean(side.sunSum, side.runs)},
        {"meanPlantsLost", Mean(side.plantsLostSum, side.runs)},
        {"meanZombiesDefeated", Mean(side.defeatedSum, side.runs)},
        {"meanEndTime", Mean(side.endTimeSum, side.runs)},
    };
    // Win times are averaged over wins alone and are null without one, so a reader can tell "never
    // won" from a time of 0.
    json["meanWinTime"] =
        side.wins > 0 ? nlohmann::json(Mean(side.winTimeSum, side.wins)) : nullptr;
    json["worstWinTime"] = side.wins > 0 ? nlohmann::json(side.worstWinTime) : nullptr;
    return json;
}

}  // namespace

// The first line with the prefix decides: if one of its fields cannot be read, the answer is empty
// and later lines are not tried. bot and plantsLost keep their defaults for the caller to fill in.
std::optional<BalanceGame> BalanceReport::ParseSummary(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(kSummaryStart, 0) != 0) {
            continue;
        }
        BalanceGame game;
        std::istringstream words(line.substr(std::string(kSummaryStart).size()));
        words >> game.result;
        if (Number(Field(line, "level"), game.level) && Number(Field(line, "time"), game.time) &&
            Number(Field(line, "sun"), game.sun) &&
            Number(Field(line, "defeated"), game.defeated) &&
            Number(Field(line, "seed"), game.seed)) {
            return game;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The first game of a level creates its entry. A result other than victory or defeat still counts
// in runs and the sums, so wins and defeats may add up to less than runs.
void BalanceReport::Add(const BalanceGame& game) {
    Level& level = levels_[game.level];
    Side& side = game.bot ? level.bot : level.idle;
    ++side.runs;
    side.endTimeSum += game.time;
    side.sunSum += game.sun;
    side.plantsLostSum += game.plantsLost;
    side.defeatedSum += game.defeated;
    if (game.result == "victory") {
        ++side.wins;
        side.winTimeSum += game.time;
        side.worstWinTime = std::max(side.worstWinTime, game.time);
    } else if (game.result == "defeat") {
        ++side.defeats;
    }
}

std::string BalanceReport::Table() const {
    std::string table =
        "| level | bot wins | mean time | worst time | mean sun left | plants lost | zombies "
        "defeated | no defence |\n"
        "|---|---|---|---|---|---|---|---|\n";
    // The map is ordered by level, so the rows are too. Times cover wins only; sun, plants and
    // zombies are averaged over every bot game.
    for (const auto& [number, level] : levels_) {
        const Side& bot = level.bot;
        const bool won = bot.wins > 0;
        table +=
            fmt::format("| {0} | {1} | {2} | {3} | {4:.0f} | {5:.1f} | {6:.1f} | {7} |\n", number,
                        BotWins(bot), won ? Seconds(Mean(bot.winTimeSum, bot.wins)) : "-",
                        won ? Seconds(bot.worstWinTime) : "-", Mean(bot.sunSum, bot.runs),
                        Mean(bot.plantsLostSum, bot.runs), Mean(bot.defeatedSum, bot.runs),
                        IdleOutcome(level.idle));
    }
    return table;
}

nlohmann::json BalanceReport::Json() const {
    nlohmann::json levels = nlohmann::json::array();
    for (const auto& [number, level] : levels_) {
        levels.push_back(
            {{"level", number}, {"bot", SideJson(level.bot)}, {"noDefence", SideJson(level.idle)}});
    }
    return {{"levels", levels}};
}

// Counts only levels with at least one added game; seconds is the caller's measure and is just
// printed.
std::string BalanceReport::SummaryLine(double seconds) const {
    int games = 0;
    int botWins = 0;
    int botRuns = 0;
    int idleDefeats = 0;
    int idleRuns = 0;
    for (const auto& [number, level] : levels_) {
        games += level.bot.runs + level.idle.runs;
        botWins += level.bot.wins;
        botRuns += level.bot.runs;
        idleDefeats += level.idle.defeats;
        idleRuns += level.idle.runs;
    }
    return fmt::format(
        "balance: {0} levels, {1} games in {2:.1f} s: the bot won {3}/{4}, no defence lost "
        "{5}/{6}",
        levels_.size(), games, seconds, botWins, botRuns, idleDefeats, idleRuns);
}

}  // namespace lawnkeep
