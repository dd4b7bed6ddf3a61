#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Level 1 of the real content played headless from its seed selection by a committed script:
// the shooter, the sun plant and the mine are tapped into the bank, start is pressed, then sun
// plants, mines and shooters go where seed 9 sends the zombies (level 1 starts its waves with its
// dialogue); sun is collected by itself.
TEST(SeedSelectionScriptTest, ThreeChosenCardsWinTheFirstLevel) {
    std::string pattern = (fs::temp_directory_path() / "lawnkeep-selection-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path out = dir / "out.txt";
    const fs::path err = dir / "err.txt";
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
        "' --headless --level 1 --seed 9 --until victory --content '" + LAWNKEEP_TEST_CONTENT_DIR +
        "' --data-dir '" + (dir / "data").string() + "' --script '" +
        LAWNKEEP_SEED_SELECTION_FIXTURES + "/win-level1.json' >'" + out.string() + "' 2>'" +
        err.string() + "'";
    const int status = std::system(command.c_str());
    const std::string log = ReadFile(err);
    const std::string summary = ReadFile(out);
    fs::remove_all(dir);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << summary << log;
    EXPECT_THAT(summary, StartsWith("result: victory level=1 ")) << summary;
    for (const char* line : {"卡片 shooter 已添加到选择列表，当前选中: 1/6",
                             "卡片 sunflower 已添加到选择列表，当前选中: 2/6",
                             "卡片 potatomine 已添加到选择列表，当前选中: 3/6", "阳光生成器已启动",
                             "卡片选择面板已隐藏", "植物 向阳花 成功放置在格子 (0, 2)",
                             "植物 连珠草 成功放置在格子 (1, 3)", "卡片 shooter 开始冷却"}) {
        EXPECT_THAT(log, HasSubstr(line));
    }
}

}  // namespace

#endif
