/*
 * Plays one committed planting script on level 1, with and without --unlock-all, and compares what
 * the game logs and saves. SetUp writes the starting progress into a temporary folder, which is
 * also the game's data folder. Play runs the executable there, and the tests then search its log
 * and the saved prefs.json.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::ReadFile;
using lawnkeep::testing::RunCaptured;
using ::testing::HasSubstr;
using ::testing::Not;

// Level 1 with a committed script that picks the four plants a new player has not won yet
// (rolling log, whirlwind, electric plant, cherry bomb), starts, and plants them on one lawn.
class UnlockAllScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-unlock-all-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        // The progress names no unlocked plants, so the two tests differ in the option alone.
        std::ofstream(dir_ / "prefs.json") << R"({"int": {"Resource_Sunlight": 3000}})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The extra text stands outside the quotes, so the shell splits it into separate options; an
    // empty string adds none.
    Outcome Play(const std::string& extra) const {
        return RunCaptured(
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
                "' --headless --level 1 --seed 3 --until 26 --content '" +
                LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" + dir_.string() + "' --script '" +
                LAWNKEEP_PLANTING_FIXTURES + "/four-locked-plants.json' " + extra,
            dir_);
    }
    std::string Prefs() const { return ReadFile(dir_ / "prefs.json"); }

    fs::path dir_;
};

TEST_F(UnlockAllScriptTest, EveryPlantCanBePlantedInTheRunAndNoneIsSavedAsUnlocked) {
    const Outcome run = Play("--unlock-all");
    ASSERT_EQ(0, run.exitCode) << run.err;
    for (const char* placed :
         {"植物 电光花 成功放置在格子 (7, 1)", "植物 旋风草 成功放置在格子 (3, 2)",
          "植物 环形樱桃炸弹 成功放置在格子 (6, 3)", "植物 滚木 成功放置在格子 (0, 3)"}) {
        EXPECT_THAT(run.err, HasSubstr(placed));
    }
    EXPECT_THAT(run.err, HasSubstr("环形樱桃炸弹爆炸完成，已清除格子 (6, 3) 的占用状态"));
    EXPECT_THAT(run.err, HasSubstr("旋风植物能力已重置"));
    // The flag has to be in the saved file with the value 0: a missing key fails here just as a 1
    // does.
    for (const char* id : {"cherrybomb", "electric", "whirlwind", "rollinglog"}) {
        EXPECT_THAT(Prefs(), HasSubstr("\"Plant_Unlocked_" + std::string(id) + "\": 0")) << id;
    }
}

TEST_F(UnlockAllScriptTest, WithoutTheOptionTheLockedPlantsAreNotOffered) {
    const Outcome run = Play("");
    // Checked first, because a run that broke off early would also lack the drag lines.
    ASSERT_EQ(0, run.exitCode) << run.err;
    for (const char* name : {"电光花", "旋风草", "环形樱桃炸弹", "滚木"}) {
        EXPECT_THAT(run.err, Not(HasSubstr(std::string("开始拖动植物: ") + name)));
    }
}

}  // namespace

#endif
