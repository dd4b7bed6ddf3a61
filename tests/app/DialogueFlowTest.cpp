/*
 * Plays from the title screen into level 1 with a scripted player and checks, from the log alone,
 * that the dialogue and the first wave run side by side. The fixture copies the game's content and
 * switches on debug output in the copy's scene, since the wave messages are needed as evidence.
 * The test then searches the log forwards, each find starting from an earlier hit, so that it
 * checks order as well as presence.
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

// The game's content with the wave director and the spawner writing their debug lines, so the
// log shows the waves under the dialogue.
class DialogueFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-dialogue-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        content_ = dir_ / "content";
        // The scene file is edited below, so the work is done on a copy and the shared content
        // stays as it is.
        fs::copy(LAWNKEEP_TEST_CONTENT_DIR, content_, fs::copy_options::recursive);
        const fs::path scene = content_ / "Scenes/GameScene.json";
        std::string text = ReadFile(scene);
        for (const std::string type : {"LevelManager", "ZombieSpawner"}) {
            // The match is on the literal text, spacing included; a scene file formatted
            // differently stops the set-up at the assertion below.
            const std::string from = "{\"type\": \"" + type + "\", ";
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << type;
            // For example, {"type": "LevelManager", becomes {"type": "LevelManager", "debugMode":
            // true, with the other fields following unchanged. Just the first component of each
            // type is altered.
            text.replace(at, from.size(), from + "\"debugMode\": true, ");
        }
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the game reads it.
        std::ofstream(scene) << text;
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

// From the title to level 1: after start, each of its three lines is shown and typed to its
// end, one after the other, while the first wave walks in; then the dialogue ends.
TEST_F(DialogueFlowTest, LevelOnesLinesAreTypedWhileItsFirstWaveStarts) {
    const Outcome run = Play("--seed 9 --until 30", "title-to-victory-level1.json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const size_t chosen = run.err.find("选卡完成，阳光生成器已启动");
    ASSERT_NE(chosen, std::string::npos) << run.err;
    // Searching from the card choice onwards ties the first line to the level's start.
    const size_t first = run.err.find("显示对话 1/3，邻居老周：", chosen);
    ASSERT_NE(first, std::string::npos) << run.err;
    // These two need no npos check of their own: npos is the largest size_t, so a missing message
    // fails the comparison with ended.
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
        // The search resumes at the last hit, so a line that appears only earlier in the log
        // counts as missing.
        at = run.err.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order: " << line << "\n" << run.err;
    }
    EXPECT_EQ(run.err.find("显示对话", ended), std::string::npos) << "shown once";
    EXPECT_THAT(run.err, Not(HasSubstr("[error]")));
}

}  // namespace

#endif
