/*
 * Installs the built game into a temporary prefix with CMake, then checks the installed files and
 * runs the installed binary from an unrelated working directory. The fixture repeats the install
 * before each test and deletes it afterwards, so tests share nothing on disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/app/support/Run.h"

namespace fs = std::filesystem;
using lawnkeep::testing::RunCaptured;

// An installed game must find its content next to itself, from any working directory,
// without flags and without falling back on the build tree.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. An id can come
        // round again, so what an earlier process left under that name is removed first.
        dir_ = fs::temp_directory_path() / ("lawnkeep-install-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "elsewhere");
        const auto installed =
            RunCaptured(std::string("'") + LAWNKEEP_CMAKE + "' --install '" + LAWNKEEP_BUILD_DIR +
                            "' --prefix '" + (dir_ / "prefix").string() + "'",
                        dir_);
        // A fatal failure in SetUp skips the test body, so no test runs against a failed install;
        // TearDown still cleans up.
        ASSERT_EQ(installed.exitCode, 0) << installed.err;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Prefix() const { return dir_ / "prefix"; }
    std::string InElsewhere(const std::string& arguments) const {
        return "cd '" + (dir_ / "elsewhere").string() + "' && '" +
               (Prefix() / "bin" / "lawnkeep").string() + "' " + arguments;
    }

    fs::path dir_;
};

TEST_F(InstallTest, PutsTheGameItsContentAMenuEntryAndAnIconInTheStandardPlaces) {
    for (const char* file :
         {"bin/lawnkeep", "lib/lawnkeep/liblawnkeep_platform.so",
          "share/lawnkeep/content/Scenes/GameScene.json",
          "share/lawnkeep/content/config/Level/Level_1.json", "share/applications/lawnkeep.desktop",
          "share/icons/hicolor/256x256/apps/lawnkeep.png",
          "share/icons/hicolor/scalable/apps/lawnkeep.svg"}) {
        EXPECT_TRUE(fs::exists(Prefix() / file)) << file;
    }
}

TEST_F(InstallTest, InstalledGameValidatesItsOwnContentFromAnotherFolder) {
    const auto run = RunCaptured(InElsewhere("--validate"), dir_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The game's output is searched for this exact text, so the path keeps its bin/.. step; a
    // normalized path would not match.
    const std::string ownContent =
        (Prefix() / "bin" / ".." / "share" / "lawnkeep" / "content").string();
    EXPECT_NE(run.out.find("validate: " + ownContent + " is sound"), std::string::npos) << run.out;
}

TEST_F(InstallTest, InstalledGameOpensAWindowFromAnotherFolder) {
    const fs::path shot = dir_ / "shot.png";
    // The variables are exported because the command goes on with cd and &&. A plain prefix
    // assignment would apply to cd alone and not reach the game.
    const auto run =
        RunCaptured("export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy && " +
                        InElsewhere("--level 1 --screenshot '" + shot.string() +
                                    "' --after 0.2 --data-dir '" + (dir_ / "data").string() + "'"),
                    dir_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(InstallTest, InstalledGamePlaysLevelOneHeadlessFromAnotherFolder) {
    const auto run = RunCaptured(InElsewhere("--headless --level 1 --until 20 --data-dir '" +
                                             (dir_ / "data").string() + "'"),
                                 dir_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("level=1"), std::string::npos) << run.out;
}
