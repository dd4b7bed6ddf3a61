/*
 * Runs the built executable as a child process to check what it does with its platform module
 * present, absent or replaced by a bogus file. The fixture copies the executable alone into a
 * temporary folder, so a test there controls whether a module lies beside it, while runs of the
 * original are expected to find the real one. Run builds one shell command for either, and the
 * tests judge the exit code, the captured output and the screenshot file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/support/Run.h"

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::RunCaptured;

namespace {

constexpr const char* kModule = "liblawnkeep_platform.so";

// The real executable, and a copy of it in a folder of its own where the module can be left
// out or replaced.
class PlatformModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart. Ids come round
        // again, so leftovers under the same name are removed first; copy_file would throw on an
        // existing target.
        dir_ = fs::temp_directory_path() / ("lawnkeep-module-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "alone");
        fs::copy_file(LAWNKEEP_EXECUTABLE, Alone());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Alone() const { return dir_ / "alone" / "lawnkeep"; }
    // The environment text goes in front of the command as NAME=value, so it holds for that child
    // only. Paths stand in single quotes and must not contain one; arguments are pasted in as they
    // are and quote their own paths, as Screenshot does.
    Outcome Run(const fs::path& executable, const std::string& arguments,
                const std::string& environment = "") const {
        return RunCaptured(environment + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                               executable.string() + "' --content '" + LAWNKEEP_TEST_CONTENT_DIR +
                               "' --data-dir '" + (dir_ / "data").string() + "' " + arguments,
                           dir_);
    }
    std::string Screenshot() const {
        return "--level 1 --screenshot '" + (dir_ / "shot.png").string() + "' --after 0.2";
    }

    fs::path dir_;
};

TEST_F(PlatformModuleTest, AHeadlessRunLoadsNoSdlLibraryAndAWindowLoadsTheModule) {
    // The loader's own trace of every file it maps, the executable's needs and dlopen alike.
    const Outcome headless =
        Run(LAWNKEEP_EXECUTABLE, "--headless --level 1 --until 1", "LD_DEBUG=files");
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    // The loader writes its LD_DEBUG trace to standard error, so err holds the names of the mapped
    // files next to the game's own log.
    EXPECT_EQ(headless.err.find("libSDL2"), std::string::npos);
    EXPECT_EQ(headless.err.find(kModule), std::string::npos);

    const Outcome window = Run(LAWNKEEP_EXECUTABLE, Screenshot(), "LD_DEBUG=files");
    ASSERT_EQ(window.exitCode, 0) << window.err;
    // This also proves that the trace was captured at all; without it, the two absence checks
    // above would pass on a text that never names a library.
    EXPECT_NE(window.err.find(kModule), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ / "shot.png"));
}

TEST_F(PlatformModuleTest, WithoutAUsableModuleAWindowFailsClearlyAndHeadlessStillRuns) {
    struct Case {
        const char* name;
        const char* moduleText;  // null: no module at all
        const char* says;
    };
    for (const Case& c : {Case{"missing", nullptr,
                               "the platform module liblawnkeep_platform.so "
                               "is missing (looked in: "},
                          Case{"not a library", "not a library", "cannot be loaded"}}) {
        SCOPED_TRACE(c.name);
        // In the first round there is nothing to remove, which fs::remove reports by returning
        // false rather than by throwing.
        fs::remove(dir_ / "alone" / kModule);
        if (c.moduleText != nullptr) {
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before the executable starts.
            std::ofstream(dir_ / "alone" / kModule) << c.moduleText;
        }
        const Outcome window = Run(Alone(), Screenshot());
        EXPECT_EQ(window.exitCode, 2) << window.err;
        EXPECT_NE(window.err.find("lawnkeep: cannot open a window (try --headless): "),
                  std::string::npos)
            << window.err;
        EXPECT_EQ(window.err.find("cannot be read"), std::string::npos) << "no content was read";
        EXPECT_NE(window.err.find(c.says), std::string::npos) << window.err;
        EXPECT_FALSE(fs::exists(dir_ / "shot.png"));

        const Outcome headless = Run(Alone(), "--headless --level 1 --until 1");
        EXPECT_EQ(headless.exitCode, 0) << headless.err;
        EXPECT_NE(headless.out.find("result: timeout level=1"), std::string::npos);
    }
}

// Pictures are decoded by the module too: a check of the content cannot pass without it.
TEST_F(PlatformModuleTest, ValidationWithoutTheModuleSaysWhyItCannotCheckThePictures) {
    // SetUp copies nothing but the executable, so the folder has no module here.
    const Outcome run = Run(Alone(), "--validate");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("lawnkeep: cannot check the pictures: the platform module "
                           "liblawnkeep_platform.so is missing"),
              std::string::npos)
        << run.err;
}

}  // namespace
