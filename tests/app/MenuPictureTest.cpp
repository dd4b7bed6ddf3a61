/*
 * Starts the real game with dummy video and audio and the software renderer, has it save a
 * screenshot, and counts pixels of a given colour inside fixed boxes. Shoot runs the game and
 * loads the picture, so it must succeed before Count has anything to read. The thresholds ask for
 * enough pixels of a colour rather than an exact image. The tests are compiled only when both the
 * executable and the menu fixtures are defined.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/support/Picture.h"

#if defined(LAWNKEEP_EXECUTABLE) && defined(LAWNKEEP_MENUS_FIXTURES)

namespace {

namespace fs = std::filesystem;

using lawnkeep::testing::Box;
using lawnkeep::testing::Pixel;

// The title and the level menu as the software renderer draws them on the real content,
// probed where each part must show.
class MenuPictureTest : public ::testing::Test, protected lawnkeep::testing::Picture {
protected:
    // The title: the sign's cream face, its name in dark ink, the green start button and its
    // white label.
    static constexpr Box kSignFace{380, 140, 480, 230};
    // Boxes are left, top, right, bottom in screenshot pixels, so a change in the menus' layout
    // means measuring them again.
    static constexpr Box kTitleName{490, 150, 790, 225};
    static constexpr Box kStartButton{480, 405, 800, 480};
    // The level menu: the board's empty cream middle, its heading, the first (open) button,
    // the second (locked) one and its padlock.
    static constexpr Box kBoardMiddle{500, 400, 1100, 600};
    static constexpr Box kHeading{540, 145, 740, 195};
    static constexpr Box kOpenLevel{78, 248, 186, 345};
    // This box has the size of kOpenLevel, moved 127 pixels to the right, so counts in the two can
    // be compared directly.
    static constexpr Box kLockedLevel{205, 248, 313, 345};
    // The padlock lies inside kLockedLevel. Its gold never counts as green there, since Gold needs
    // red above 200 and Green needs it below 150.
    static constexpr Box kPadlock{278, 252, 310, 294};

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-menus-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override {
        Release();
        fs::remove_all(dir_);
    }

    // `prefs`: the preference file an earlier run left, if any.
    bool Shoot(float after, const std::string& script, const std::string& prefs = "") {
        const fs::path data = dir_ / "data";
        fs::create_directories(data);
        if (!prefs.empty()) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the game starts.
            std::ofstream(data / "prefs.json") << prefs;
        }
        const fs::path file = dir_ / "menu.png";
        std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
            std::string(LAWNKEEP_EXECUTABLE) + "' --screenshot '" + file.string() + "' --after " +
            std::to_string(after) + " --seed 1 --content '" + LAWNKEEP_TEST_CONTENT_DIR +
            "' --data-dir '" + data.string() + "'";
        if (!script.empty()) {
            command += " --script '" + std::string(LAWNKEEP_MENUS_FIXTURES) + "/" + script + "'";
        }
        const int status = std::system((command + " >/dev/null 2>&1").c_str());
        // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first. A game
        // ended by a signal counts as a failed shot.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return false;
        }
        return Load(file);
    }

    // The last condition keeps white out: 240, 240, 240 passes the first three but has no gap
    // between red and blue.
    static bool Cream(Pixel p) { return p.r > 225 && p.g > 200 && p.b > 150 && p.r - p.b > 20; }
    static bool Ink(Pixel p) { return p.r < 100 && p.g < 80 && p.b < 70; }
    // Grey never passes, because green must be above 150 and red below it. That lets the test of
    // the locked button ask for exactly zero.
    static bool Green(Pixel p) { return p.g > 150 && p.r < 150 && p.b < 120; }
    static bool White(Pixel p) { return p.r > 235 && p.g > 235 && p.b > 235; }
    static bool Gold(Pixel p) { return p.r > 200 && p.g > 140 && p.b < 100; }

    fs::path dir_;
};

TEST_F(MenuPictureTest, TheTitleShowsItsSignAndStartButton) {
    ASSERT_TRUE(Shoot(0.5f, ""));
    EXPECT_GT(Count(kSignFace, Cream), kSignFace.Area() / 2) << "the sign";
    EXPECT_GT(Count(kTitleName, Ink), 1000) << "the game's name on it";
    EXPECT_GT(Count(kStartButton, Green), kStartButton.Area() / 2) << "the start button";
    EXPECT_GT(Count(kStartButton, White), 300) << "its label";
}

TEST_F(MenuPictureTest, TheStartButtonOpensTheLevelMenuWithTheFirstLevelOpen) {
    ASSERT_TRUE(Shoot(1.0f, "start-to-level-menu.json"));
    // The box is 600 by 200 pixels, so more than 108000 of its 120000 must be cream.
    EXPECT_GT(Count(kBoardMiddle, Cream), kBoardMiddle.Area() * 9 / 10) << "the board";
    EXPECT_GT(Count(kHeading, Ink), 500) << "its heading";
    EXPECT_GT(Count(kOpenLevel, Green), 1000) << "level 1 is bright";
    EXPECT_EQ(Count(kLockedLevel, Green), 0) << "level 2 is greyed";
    EXPECT_GT(Count(kPadlock, Gold), 100) << "behind a padlock";
}

TEST_F(MenuPictureTest, ALevelUnlockedInAnEarlierRunShowsOpen) {
    // The raw string is the preference file, written before the game starts; the other two tests
    // leave it out and so begin without one.
    ASSERT_TRUE(Shoot(1.0f, "start-to-level-menu.json", R"({"int": {"Level_Unlocked_2": 1}})"));
    EXPECT_GT(Count(kLockedLevel, Green), 1000) << "level 2 is bright";
    EXPECT_EQ(Count(kPadlock, Gold), 0) << "without its padlock";
}

}  // namespace

#endif
