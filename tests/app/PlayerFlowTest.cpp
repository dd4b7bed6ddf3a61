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
using lawnkeep::testing::ReadFile;
using lawnkeep::testing::RunCaptured;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadFile(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(file) << text;
}

// The player's road through the game's content, played headless by committed scripts on one
// data folder. The copy's wave director and spawner write their debug lines, so the log tells
// what a player would see.
class PlayerFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-flow-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        content_ = dir_ / "content";
        fs::copy(LAWNKEEP_TEST_CONTENT_DIR, content_, fs::copy_options::recursive);
        const fs::path scene = content_ / "Scenes/GameScene.json";
        Replace(scene, R"({"type": "LevelManager", )",
                R"({"type": "LevelManager", "debugMode": true, )");
        Replace(scene, R"({"type": "ZombieSpawner", )",
                R"({"type": "ZombieSpawner", "debugMode": true, )");
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Play(const std::string& arguments, const std::string& script) const {
        const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                    std::string(LAWNKEEP_EXECUTABLE) + "' --headless " + arguments +
                                    " --content '" + content_.string() + "' --data-dir '" +
                                    (dir_ / "data").string() + "' --script '" +
                                    LAWNKEEP_MENUS_FIXTURES + "/" + script + "'";
        return RunCaptured(command, dir_);
    }

    fs::path dir_;
    fs::path content_;
};

// From the title: the level menu, level 1, three cards, start, planting with the sun that comes
// in, the victory panel and its next-level button; a second run finds level 2 open.
TEST_F(PlayerFlowTest, TheTitleLeadsToVictoryAndTheNextRunFindsLevelTwoOpen) {
    const Outcome won = Play("--seed 9 --until 130", "title-to-victory-level1.json");
    EXPECT_EQ(won.exitCode, 0) << won.err;
    EXPECT_THAT(won.out, StartsWith("result: victory level=1 ")) << won.out;
    size_t at = 0;
    for (const char* line : {"游戏状态变更为: LevelSelect", "游戏状态变更为: Playing",
                             "正在加载关卡...", "卡片 shooter 已添加到选择列表，当前选中: 1/6",
                             "卡片 potatomine 已添加到选择列表，当前选中: 3/6",
                             "选卡完成，阳光生成器已启动", "植物 连珠草 成功放置在格子 (1, 0)",
                             "游戏状态变更为: Victory", "植物 cherrybomb 已标记为永久解锁",
                             "已解锁关卡: 2", "已刷新关卡选择UI", "游戏状态变更为: LevelSelect"}) {
        at = won.err.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order: " << line << "\n" << won.err;
    }
    EXPECT_THAT(won.err, Not(HasSubstr("[error]")));

    const Outcome again = Play("--seed 1 --until 3", "title-to-level-2.json");
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_THAT(again.err, Not(HasSubstr("关卡未解锁，无法选择")));
    EXPECT_THAT(again.err, HasSubstr("正在加载关卡..."));
    EXPECT_THAT(again.out, StartsWith("result: timeout level=2 ")) << again.out;
}

// A mine is planted, the level is lost, and the game-over panel's restart clears the lawn and
// opens the seed selection again; nothing spawns until start is pressed.
TEST_F(PlayerFlowTest, RestartAfterADefeatBeginsTheLevelAgainClean) {
    const Outcome run = Play("--level 1 --seed 11 --until 50", "lose-then-restart.json");
    EXPECT_EQ(run.exitCode, 1) << "the defeat stays the run's outcome" << run.err;
    const size_t planted = run.err.find("植物 土豆雷 成功放置在格子 (0, 0)");
    ASSERT_NE(planted, std::string::npos) << run.err;
    const size_t lost = run.err.find("游戏状态变更为: GameOver", planted);
    ASSERT_NE(lost, std::string::npos) << run.err;
    const std::string after = run.err.substr(lost);
    size_t at = 0;
    for (const char* line : {"个僵尸", "已清除所有植物", "已清理卡槽中的所有卡牌",
                             "游戏状态变更为: Playing", "卡片选择面板动画完成"}) {
        at = after.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order: " << line << "\n" << after;
    }
    EXPECT_THAT(after, Not(HasSubstr("清理了 0 个僵尸")));
    EXPECT_THAT(after, Not(HasSubstr("生成了僵尸"))) << "the restarted level waits for start";
    EXPECT_THAT(after, Not(HasSubstr("成功放置")));
    EXPECT_THAT(run.err, Not(HasSubstr("[error]")));
}

// From the title to level 1: after start, each of its three lines is shown and typed to its
// end, one after the other, while the first wave walks in; then the dialogue ends.
TEST_F(PlayerFlowTest, LevelOnesLinesAreTypedWhileItsFirstWaveStarts) {
    const Outcome run = Play("--seed 9 --until 30", "title-to-victory-level1.json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const size_t chosen = run.err.find("选卡完成，阳光生成器已启动");
    ASSERT_NE(chosen, std::string::npos) << run.err;
    const size_t first = run.err.find("显示对话 1/3，邻居老周：", chosen);
    ASSERT_NE(first, std::string::npos) << run.err;
    const size_t wave = run.err.find("开始生成第 1 波僵尸", first);
    const size_t spawned = run.err.find("生成了僵尸: NormalZombie", first);
    const size_t ended = run.err.find("对话结束", first);
    ASSERT_NE(ended, std::string::npos) << run.err;
    EXPECT_LT(wave, ended) << "the waves start with the dialogue, not after it";
    EXPECT_LT(spawned, ended);

    size_t at = first;
    for (const char* line :
         {"对话打字完成：早上好！", "显示对话 2/3，向日婆婆：", "对话打字完成：别怕，孩子。",
          "显示对话 3/3，邻居老周：", "对话打字完成：天上掉下来的阳光", "对话结束"}) {
        at = run.err.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order: " << line << "\n" << run.err;
    }
    EXPECT_EQ(run.err.find("显示对话", ended), std::string::npos) << "shown once";
    EXPECT_THAT(run.err, Not(HasSubstr("[error]")));
}

}  // namespace

#endif
