#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::RunCaptured;
using ::testing::StartsWith;

// Runs at once: the machine is shared with the other tests.
constexpr size_t kParallelRuns = 3;

// Every level the game's content ships, found from its level files, so a new level is covered
// as soon as it is added.
std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    const std::regex name("Level_([0-9]+)\\.json");
    for (const auto& entry :
         fs::directory_iterator(fs::path(LAWNKEEP_TEST_CONTENT_DIR) / "config" / "Level")) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, match, name)) {
            levels.push_back(std::stoi(match[1]));
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

struct Game {
    int level;
    int seed;
};

// Plays each game headless from a fresh data folder, a few at a time.
class AutoPlayLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-levels-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<Outcome> PlayAll(const std::vector<Game>& games, const std::string& how) const {
        std::vector<Outcome> outcomes(games.size());
        for (size_t first = 0; first < games.size(); first += kParallelRuns) {
            std::vector<std::future<Outcome>> running;
            for (size_t i = first; i < std::min(games.size(), first + kParallelRuns); ++i) {
                running.push_back(std::async(std::launch::async, [this, &games, &how, i] {
                    return Play(games[i], how, dir_ / std::to_string(i));
                }));
            }
            for (size_t i = 0; i < running.size(); ++i) {
                outcomes[first + i] = running[i].get();
            }
        }
        return outcomes;
    }

    static Outcome Play(const Game& game, const std::string& how, const fs::path& dir) {
        fs::create_directories(dir / "data");
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
            "' --headless --content '" + LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" +
            (dir / "data").string() + "' --level " + std::to_string(game.level) + " --seed " +
            std::to_string(game.seed) + " " + how;
        return RunCaptured(command, dir);
    }

    fs::path dir_;
};

// Level 1 is the one a new player meets: every seed of the first twenty; a few on the others
// (the balance table shows how the bot fares over more).
std::vector<Game> BotGames() {
    std::vector<Game> games;
    for (int level : ShippedLevels()) {
        if (level == 1) {
            for (int seed = 1; seed <= 20; ++seed) {
                games.push_back({level, seed});
            }
        } else {
            for (int seed : {1, 2, 4}) {
                games.push_back({level, seed});
            }
        }
    }
    return games;
}

TEST_F(AutoPlayLevelsTest, TheBotWinsEveryShippedLevel) {
    ASSERT_THAT(ShippedLevels(), ::testing::Contains(1)) << "no level files found";
    const std::vector<Game> games = BotGames();
    const std::vector<Outcome> outcomes = PlayAll(games, "--autoplay --until victory");
    for (size_t i = 0; i < games.size(); ++i) {
        const std::string expected = "result: victory level=" + std::to_string(games[i].level);
        EXPECT_THAT(outcomes[i].out, StartsWith(expected))
            << "level " << games[i].level << " seed " << games[i].seed << "\n"
            << outcomes[i].out;
        EXPECT_EQ(0, outcomes[i].exitCode) << "level " << games[i].level;
    }
}

// With one card chosen and nothing planted, every level is lost at the house.
TEST_F(AutoPlayLevelsTest, WithoutDefenceEveryShippedLevelIsLost) {
    std::vector<Game> games;
    for (int level : ShippedLevels()) {
        games.push_back({level, 3});
    }
    const std::vector<Outcome> outcomes =
        PlayAll(games, std::string("--until defeat --script '") + LAWNKEEP_CHOOSE_FIRST_CARD + "'");
    for (size_t i = 0; i < games.size(); ++i) {
        const std::string expected = "result: defeat level=" + std::to_string(games[i].level);
        EXPECT_THAT(outcomes[i].out, StartsWith(expected)) << outcomes[i].err.substr(0, 2000);
        EXPECT_EQ(1, outcomes[i].exitCode) << "level " << games[i].level;
    }
}

}  // namespace

#endif
