#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::RunCaptured;
using ::testing::StartsWith;

// Random input through the real game: it must never bring it down, and a seed must play the
// same game again so a failure can be replayed.
class MonkeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-monkey-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Play(int level, int seed) const {
        const fs::path data = dir_ / ("data-" + std::to_string(runs_++));
        fs::create_directories(data);
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
            "' --headless --monkey --until 120 --level " + std::to_string(level) + " --seed " +
            std::to_string(seed) + " --content '" + LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" +
            data.string() + "'";
        return RunCaptured(command, dir_);
    }

    fs::path dir_;
    mutable int runs_ = 0;
};

// Seed 1 leaves level 1 for the menus and comes back while the first sun is still due, which
// once resumed the drop on a sun generator that was gone.
TEST_F(MonkeyTest, RandomInputLeavesTheGameStanding) {
    for (const int seed : {1, 2, 3, 4}) {
        const Outcome run = Play(1, seed);
        EXPECT_LE(run.exitCode, 1) << "seed " << seed << "\n" << run.err;
        EXPECT_THAT(run.out, StartsWith("result: ")) << "seed " << seed;
    }
}

TEST_F(MonkeyTest, ASeedPlaysTheSameGameAgain) {
    const Outcome first = Play(2, 5);
    const Outcome again = Play(2, 5);
    EXPECT_EQ(first.out, again.out);
    EXPECT_THAT(first.out, StartsWith("result: "));
}

}  // namespace

#endif
