#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::RunCaptured;

using Cell = std::pair<int, int>;

// A number of the summary line ("sun=200"); -1 when it is missing.
int SummaryValue(const std::string& summary, const std::string& key) {
    const size_t at = summary.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::stoi(summary.substr(at + key.size() + 2));
}

// The lawn as the log tells it: the grid writes every plant it takes and every cell it frees.
std::set<Cell> LawnFromLog(const std::string& log) {
    static const std::regex line(
        R"(植物 \S+ 放置在格子 \((\d+), (\d+)\)|从格子 \((\d+), (\d+)\) 移除植物)");
    std::set<Cell> lawn;
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            lawn.insert({std::stoi(m[1]), std::stoi(m[2])});
        } else {
            lawn.erase({std::stoi(m[3]), std::stoi(m[4])});
        }
    }
    return lawn;
}

// Each line found after the one before it.
::testing::AssertionResult InOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t from = 0;
    for (const std::string& wanted : lines) {
        const size_t at = log.find(wanted, from);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "missing, or out of order: " << wanted;
        }
        from = at + wanted.size();
    }
    return ::testing::AssertionSuccess();
}

// Level 1 of the real content, headless, played by committed scripts of a player's taps on
// the seed bank, the tool buttons and the cells. Each run starts with 300 sun.
class ToolsScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-tools-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Play(const std::string& script) const {
        const fs::path data = dir_ / ("data-" + std::to_string(runs_++));
        fs::create_directories(data);
        std::ofstream(data / "prefs.json") << R"({"int": {"Resource_Sunlight": 300}})";
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
            "' --headless --level 1 --seed 17 --until 20 --content '" + LAWNKEEP_TEST_CONTENT_DIR +
            "' --data-dir '" + data.string() + "' --script '" + script + "'";
        return RunCaptured(command, dir_);
    }

    fs::path dir_;
    mutable int runs_ = 0;
};

TEST_F(ToolsScriptTest, AShooterIsDugUpPlantedAgainCarriedToAnotherRowAndCopiedBesideIt) {
    const Outcome idle = Play(LAWNKEEP_CHOOSE_FIRST_CARD);
    const Outcome played =
        Play(std::string(LAWNKEEP_TOOLS_FIXTURES) + "/shovel-glove-fertilizer.json");
    ASSERT_EQ(0, played.exitCode) << played.err;

    EXPECT_TRUE(InOrder(
        played.err,
        {"园艺手套按钮已启用", "铲子按钮已启用", "植物 连珠草 成功放置在格子 (2, 2)", "铲子已激活",
         "已移除位于 (2, 2) 的植物", "铲子已停用", "植物 连珠草 成功放置在格子 (2, 2)",
         "园艺手套已激活", "已选中位于 (2, 2) 的植物，准备移动", "已将植物从 (2, 2) 移动到 (2, 3)",
         "园艺手套已停用", "肥料已激活", "植物 shooter 被复制到位置",
         "已复制位于 (2, 3) 的植物到位置 (2, 4)，肥料进入冷却状态"}));
    EXPECT_EQ(LawnFromLog(played.err), (std::set<Cell>{{2, 3}, {2, 4}})) << played.err;
    // Two plantings paid for: digging refunds nothing, carrying and copying cost nothing.
    EXPECT_EQ(SummaryValue(idle.out, "sun") - 200, SummaryValue(played.out, "sun"))
        << idle.out << played.out;
}

}  // namespace

#endif
