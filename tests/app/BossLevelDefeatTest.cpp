/*
 * Plays the boss level once in the built executable and judges it from outside, by exit code,
 * summary line and log. The run's stdout and stderr go to separate files in a temporary folder,
 * because the summary is expected on the one and the log on the other. Without the path of the
 * executable the test is not compiled.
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

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Has to match the game's log text exactly, as the test counts its occurrences.
constexpr const char* kDuplicateBoss = "检测到场景中已有维斯克冰车Boss实例，销毁当前对象";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The boss level played headless on the game's content: the first card is chosen and start
// pressed, then nobody plants.
TEST(BossLevelDefeatTest, TheBossLevelWithoutDefendersIsLostWithItsOneBossReady) {
    std::string pattern = (fs::temp_directory_path() / "lawnkeep-boss-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path out = dir / "out.txt";
    const fs::path err = dir / "err.txt";
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
        "' --headless --level 4 --until defeat --seed 7 --content '" LAWNKEEP_TEST_CONTENT_DIR
        "' --script '" LAWNKEEP_CHOOSE_FIRST_CARD "' --data-dir '" +
        (dir / "data").string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    const std::string summary = ReadFile(out);
    const std::string log = ReadFile(err);
    // Both files are in memory by now; clearing up before the assertions leaves no folder behind
    // when one fails.
    fs::remove_all(dir);

    ASSERT_TRUE(WIFEXITED(status));
    // A lost game exits with 1 even though defeat was the outcome waited for.
    EXPECT_EQ(WEXITSTATUS(status), 1) << log;
    EXPECT_THAT(summary, StartsWith("result: defeat level=4 "));
    EXPECT_THAT(log, HasSubstr("游戏状态变更为: GameOver"));
    // The catalogue prewarms three bosses; the first stays, the other two give way.
    EXPECT_EQ(Occurrences(log, kDuplicateBoss), 2) << log;
    EXPECT_THAT(log, Not(HasSubstr("[error]")));
}

}  // namespace

#endif
