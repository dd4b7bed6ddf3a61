#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::RunCaptured;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The bot plays the game's own level 1 headless from a fresh data folder (50 sun), acting only
// through taps.
class AutoPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-autoplay-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Play(const std::string& arguments, int level = 1) const {
        const fs::path data = dir_ / ("data-" + std::to_string(runs_++));
        fs::create_directories(data);
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
            "' --headless --level " + std::to_string(level) + " --content '" +
            LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" + data.string() + "' " + arguments;
        return RunCaptured(command, dir_);
    }

    fs::path dir_;
    mutable int runs_ = 0;
};

TEST_F(AutoPlayTest, TheBotWinsTheFirstLevel) {
    for (const char* seed : {"1", "7", "17"}) {
        const Outcome run = Play(std::string("--autoplay --until victory --seed ") + seed);
        EXPECT_EQ(0, run.exitCode) << seed << "\n" << run.out << run.err;
        EXPECT_THAT(run.out, StartsWith("result: victory level=1")) << seed;
    }
}

// The fertilizer is a tool like the cards: the bot taps it, then a plant with room beside it.
TEST_F(AutoPlayTest, TheBotCopiesAPlantWithTheFertilizerWhenItIsReady) {
    const Outcome run = Play("--autoplay --until victory --seed 1");
    EXPECT_THAT(run.err, HasSubstr("肥料已激活"));
    EXPECT_THAT(run.err, HasSubstr("肥料进入冷却状态"));
}

// What wins is the bot's play: the same level and seed, started with one card and nothing
// planted, is lost at the house.
TEST_F(AutoPlayTest, WithoutTheBotTheSameLevelIsLost) {
    const Outcome run =
        Play(std::string("--until defeat --seed 1 --script '") + LAWNKEEP_CHOOSE_FIRST_CARD + "'");
    EXPECT_THAT(run.out, StartsWith("result: defeat level=1")) << run.out << run.err;
}

// It goes through the seed selection and the planting flow as a player does, and pays: the
// planting flow's own log lines show the taps were a player's, on cards and on cells.
TEST_F(AutoPlayTest, TheBotPlantsThroughTheCardsAndCells) {
    const Outcome run = Play("--autoplay --until 90 --seed 1");
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_THAT(run.err, HasSubstr("开始 向阳花 的种植流程"));
    EXPECT_THAT(run.err, HasSubstr("植物 向阳花 成功放置在格子 (0, "));
    EXPECT_THAT(run.err, HasSubstr("植物 连珠草 成功放置在格子 ("));
    EXPECT_THAT(run.err, HasSubstr("植物 土豆雷 成功放置在格子 ("));
}

// The bot's taps are input like any other: recorded, they replay the same game, the boss's
// level with its random weaving too.
TEST_F(AutoPlayTest, ARecordingOfTheBotReplaysTheSameGame) {
    for (const auto& [level, seed] : {std::pair{1, "7"}, std::pair{4, "2"}}) {
        const std::string recording = (dir_ / "bot.json").string();
        const Outcome played = Play(std::string("--autoplay --until victory --seed ") + seed +
                                        " --record '" + recording + "'",
                                    level);
        ASSERT_EQ(0, played.exitCode) << level << "\n" << played.out << played.err;
        const Outcome replayed = Play(
            std::string("--until victory --seed ") + seed + " --script '" + recording + "'", level);
        EXPECT_EQ(played.out, replayed.out) << level;
    }
}

}  // namespace

#endif
