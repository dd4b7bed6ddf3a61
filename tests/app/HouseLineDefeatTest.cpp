/*
 * Runs the real executable headless through the shell until defeat, then checks its exit code, its
 * messages on standard error and its result line on standard output. The one test is repeated for
 * two content directories, with a new temporary directory each time. Without LAWNKEEP_EXECUTABLE
 * no test is compiled.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::RunCaptured;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Plays a level headless with no input at all: nobody plants, so the zombies walk to the house.
class HouseLineDefeatTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-waves-XXXXXX").string();
        // mkdtemp writes the directory's real name over the X's, so it needs a writable string
        // rather than a literal.
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Play(const std::string& content) const {
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
            "' --headless --until defeat --level 1 --script '" + LAWNKEEP_CHOOSE_FIRST_CARD +
            "' --content '" + content + "' --data-dir '" + (dir_ / "data").string() + "'";
        return RunCaptured(command, dir_);
    }

    fs::path dir_;
};

TEST_P(HouseLineDefeatTest, ALevelWithoutDefendersIsLostAtTheHouseLine) {
    const Outcome run = Play(GetParam());
    // A defeat exits with 1, so a run that ends with 0 fails here.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("僵尸已入侵，游戏结束！"));
    EXPECT_THAT(run.err, HasSubstr("游戏状态变更为: GameOver"));
    EXPECT_THAT(run.out, StartsWith("result: defeat level=1 "));
}

INSTANTIATE_TEST_SUITE_P(Content, HouseLineDefeatTest,
                         ::testing::Values(LAWNKEEP_WAVES_FIXTURES, LAWNKEEP_TEST_CONTENT_DIR));

}  // namespace

#endif
