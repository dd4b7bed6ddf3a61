/*
 * Tests the balance runner in two ways. Its search for level files is called directly on a folder
 * built here, while the rest starts the built executable in a shell and judges its exit code,
 * output and JSON report. Those runs are compiled in only when the path of the executable is
 * defined. Each test works in a temporary folder of its own, which also holds the player data of
 * its runs, so no progress passes from one test to another.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/BalanceRunner.h"
#include "tests/app/support/Run.h"

namespace {

namespace fs = std::filesystem;
using lawnkeep::BalanceRunner;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class BalanceRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string and not a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-balance-test-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The files hold no level data, so the numbers found can come from their names alone.
    void Touch(const fs::path& file) const {
        fs::create_directories((dir_ / file).parent_path());
        std::ofstream(dir_ / file) << "{}";
    }

    fs::path dir_;
};

// Only the level files count, in number order, however the folder lists them.
TEST_F(BalanceRunTest, FindsTheLevelsOfTheContent) {
    for (const char* file : {"Level_12.json", "Level_2.json", "Level_1.json", "Level_x.json",
                             "Level_3.json.bak", "notes.txt"}) {
        Touch(fs::path("config/Level") / file);
    }
    // Sorting by name would put 12 ahead of 2.
    EXPECT_THAT(BalanceRunner::LevelsIn(dir_, std::nullopt), ElementsAre(1, 2, 12));
    // The range includes its lower end; 12 lies above 11 and drops out.
    EXPECT_THAT(BalanceRunner::LevelsIn(dir_, std::make_pair(2, 11)), ElementsAre(2));
    // A missing folder gives an empty list and does not throw.
    EXPECT_TRUE(BalanceRunner::LevelsIn(dir_ / "missing", std::nullopt).empty());
}

#if defined(LAWNKEEP_EXECUTABLE)

// The paths are in single quotes for the shell, but the arguments go in as they are, so callers
// quote their own paths.
std::string Balance(const fs::path& dir, const std::string& arguments) {
    return "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
           "' --balance --data-dir '" + (dir / "data").string() + "' " + arguments;
}

TEST_F(BalanceRunTest, BalancesTheFirstLevel) {
    const fs::path json = dir_ / "balance.json";
    const auto run = lawnkeep::testing::RunCaptured(
        Balance(dir_, std::string("--levels 1 --seeds 2 --content '") + LAWNKEEP_TEST_CONTENT_DIR +
                          "' --json '" + json.string() + "'"),
        dir_);
    ASSERT_EQ(0, run.exitCode) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("level 1: the bot won 2/2, no defence lost 2/2\n"));
    EXPECT_THAT(run.out, HasSubstr("| 1 | 2/2 (100%) | "));
    // Two seeds, each played once by the bot and once without defence, make four games.
    EXPECT_THAT(run.out, HasSubstr("balance: 1 levels, 4 games in "));
    EXPECT_THAT(run.out, HasSubstr("the bot won 2/2, no defence lost 2/2\n"));

    const nlohmann::json report = nlohmann::json::parse(lawnkeep::testing::ReadFile(json));
    ASSERT_EQ(1u, report["levels"].size());
    EXPECT_EQ(1, report["levels"][0]["level"]);
    EXPECT_EQ(2, report["levels"][0]["bot"]["wins"]);
    EXPECT_EQ(2, report["levels"][0]["noDefence"]["defeats"]);
    EXPECT_EQ(2, report["seeds"]);
}

// The balance report's children play seed after seed in one process; each game must be the one
// a process of its own plays, also after a won level unlocked its reward plant.
TEST_F(BalanceRunTest, GamesOneAfterAnotherPlayAsGamesOfTheirOwn) {
    const std::string game = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                             std::string(LAWNKEEP_EXECUTABLE) + "' --headless --content '" +
                             LAWNKEEP_TEST_CONTENT_DIR + "' --level 2 --speed 3 --autoplay " +
                             "--until victory --data-dir '" + (dir_ / "data").string() + "' ";
    const auto together = lawnkeep::testing::RunCaptured(game + "--seed-range 1-2", dir_);
    ASSERT_EQ(0, together.exitCode) << together.err;
    std::string alone;
    for (const char* seed : {"1", "2"}) {
        // Emptying the data folder before each single game keeps sun and unlocks of the earlier
        // games out of it. The joint run above also began without one, as the test's folder was
        // new.
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        alone += lawnkeep::testing::RunCaptured(game + "--seed " + seed, dir_).out;
    }
    EXPECT_EQ(alone, together.out);
    // Equal outputs alone would also pass if no game was won; a victory makes sure the case with
    // an unlocked reward can arise.
    EXPECT_THAT(together.out, HasSubstr("result: victory level=2 "));
}

TEST_F(BalanceRunTest, AContentFolderWithoutLevelsIsAnError) {
    fs::create_directories(dir_ / "empty");
    const auto run = lawnkeep::testing::RunCaptured(
        Balance(dir_, "--content '" + (dir_ / "empty").string() + "'"), dir_);
    EXPECT_EQ(2, run.exitCode);
    EXPECT_THAT(run.err, HasSubstr("balance: no level to play in"));
}

// A report that cannot be kept is refused before any game is played.
TEST_F(BalanceRunTest, AJsonFileThatCannotBeWrittenIsAnError) {
    // The parent folders "no/such" do not exist, so the report file cannot be opened.
    const auto run = lawnkeep::testing::RunCaptured(
        Balance(dir_, std::string("--levels 1 --seeds 1 --content '") + LAWNKEEP_TEST_CONTENT_DIR +
                          "' --json '" + (dir_ / "no" / "such" / "b.json").string() + "'"),
        dir_);
    EXPECT_EQ(2, run.exitCode);
    EXPECT_THAT(run.err, HasSubstr("balance: cannot write"));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("level 1:")));
}

#endif

}  // namespace
