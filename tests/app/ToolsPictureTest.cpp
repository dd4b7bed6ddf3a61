/*
 * Runs the game once under the software renderer with a scripted glove, has it save a screenshot,
 * and counts pixels of known colours inside fixed boxes. SetUp makes a temporary folder that takes
 * the saved progress, an edited copy of the content and the picture. Shoot fills that folder, runs
 * the executable and loads the picture. The checks read it through Count, so they need Shoot to
 * have succeeded first.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/support/Picture.h"
#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;

using lawnkeep::testing::Box;
using lawnkeep::testing::Pixel;

// The HUD's tool tray and the glove at work, as the software renderer draws the real content:
// a cloner stands on (4, 1) and the glove carries the shooter of (2, 2) over (3, 3).
class ToolsPictureTest : public ::testing::Test, protected lawnkeep::testing::Picture {
protected:
    // At 2/3 of the 1920 x 1080 canvas.
    static constexpr Box kShovel{793, 17, 886, 110};
    // Starts at the x where the shovel's box ends. Count leaves out the right edge, so column 886
    // belongs to the glove alone.
    static constexpr Box kGlove{886, 17, 979, 110};
    static constexpr Box kFertilizer{1002, 17, 1095, 110};
    static constexpr Box kShooterHome{410, 400, 490, 480};
    static constexpr Box kPointer{500, 330, 600, 420};
    static constexpr Box kCloner{590, 470, 690, 580};

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-tools-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override {
        Release();
        fs::remove_all(dir_);
    }

    // The game's content with level 1's opening lines left out: their box covers the cloner.
    fs::path ContentWithoutDialogue() const {
        const fs::path content = dir_ / "content";
        // Without an overwrite option the copy throws when the files are already there, so Shoot
        // can run once per test.
        fs::copy(LAWNKEEP_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path level = content / "config/Level/Level_1.json";
        std::string json = lawnkeep::testing::ReadFile(level);
        const std::string withLines = "\"hasDialogue\": true";
        // When the key is spelled or spaced differently, find gives npos and replace throws
        // std::out_of_range, so the test fails instead of drawing the box over the cloner.
        json.replace(json.find(withLines), withLines.size(), "\"hasDialogue\": false");
        std::ofstream(level) << json;
        return content;
    }

    bool Shoot() {
        std::ofstream(dir_ / "prefs.json")
            << R"({"int": {"Resource_Sunlight": 400, "Plant_Unlocked_cloner": 1}})";
        const fs::path file = dir_ / "tools.png";
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
            std::string(LAWNKEEP_EXECUTABLE) + "' --screenshot '" + file.string() +
            "' --after 7.5 --level 1 --seed 17 --script '" + LAWNKEEP_TOOLS_FIXTURES +
            "/glove-carrying-beside-cloner.json' --content '" + ContentWithoutDialogue().string() +
            "' --data-dir '" + dir_.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A signal or a non-zero exit code stops here, before Load looks for a picture.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 && Load(file);
    }

    static bool Steel(Pixel p) {
        return std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 25 && p.r > 150 && p.r < 230;
    }
    // Overlaps with Sack: (230, 170, 100) passes both, so the boxes have to tell glove and sack
    // apart.
    static bool Yellow(Pixel p) { return p.r > 220 && p.g > 160 && p.b < 110; }
    static bool Sack(Pixel p) { return p.r > 190 && p.g > 130 && p.g < 190 && p.b < 130; }
    static bool Violet(Pixel p) { return p.b > 170 && p.r > 90 && p.r < 190 && p.g < 150; }
    // The shooter's own green, apart from the lawn's tufts.
    static bool ShooterGreen(Pixel p) {
        // Each channel may be off by at most 13: red 95 passes, 96 does not.
        return std::abs(p.r - 82) < 14 && std::abs(p.g - 184) < 14 && std::abs(p.b - 74) < 14;
    }

    fs::path dir_;
};

TEST_F(ToolsPictureTest, TheTrayShowsTheThreeToolsAndTheGloveCarriesTheShooterBesideACloner) {
    ASSERT_TRUE(Shoot());
    EXPECT_GT(Count(kShovel, Steel), 300);
    EXPECT_GT(Count(kGlove, Yellow), 500);
    EXPECT_GT(Count(kFertilizer, Sack), 800);

    // The box holds 80 x 80 = 6400 pixels; the limit leaves room for a few stray ones of the same
    // green.
    EXPECT_LT(Count(kShooterHome, ShooterGreen), 30) << "the carried shooter left its cell";
    EXPECT_GT(Count(kPointer, Yellow), 300) << "the glove cursor";
    EXPECT_GT(Count(kPointer, ShooterGreen), 50) << "the shooter's copy on the pointer";
    EXPECT_GT(Count(kCloner, Violet), 600);
}

}  // namespace

#endif
