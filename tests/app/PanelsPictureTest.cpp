/*
 * Runs the real game on level 1 with the software renderer, takes screenshots at chosen times, and
 * probes fixed boxes for the colours of the panels. Shoot writes the preferences, starts the game
 * and loads the picture; Count, Brightness and Pixels then read the picture loaded last. Scripts,
 * a seed and a simplified copy of the content steer the level to a win or a loss by a known time.
 * Because a second shot replaces the first, tests that compare two shots save what they need in
 * between.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/support/Picture.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;

using lawnkeep::testing::Box;
using lawnkeep::testing::Pixel;

// The level scene's panels as the software renderer draws them on the real content: the HUD
// during play, the menu that Escape opens and the victory panel of a won level. Each is probed
// where its parts must show, so a missing panel fails.
class PanelsPictureTest : public ::testing::Test, protected lawnkeep::testing::Picture {
protected:
    // This box is compared pixel by pixel in the restart test as well as counted, so it must hold
    // nothing but the counter, which shows the same number in both shots.
    static constexpr Box kSunNumber{45, 108, 118, 134};
    static constexpr Box kMenuButton{1175, 30, 1255, 100};
    static constexpr Box kWaveText{880, 600, 1200, 636};
    static constexpr Box kProgressTrack{840, 662, 1240, 684};
    // A patch of lawn that the menu dims but does not cover, measured with the menu closed and
    // then open.
    static constexpr Box kLawnLeftOfBoards{220, 300, 300, 500};
    static constexpr Box kMenuBoard{330, 160, 950, 200};
    static constexpr Box kMenuButtons{360, 530, 920, 585};
    static constexpr Box kVictoryTitle{450, 150, 830, 192};
    static constexpr Box kVictoryBoard{350, 140, 930, 200};
    static constexpr Box kRewardPlant{600, 225, 680, 315};
    static constexpr Box kNextLevelLabel{590, 515, 690, 550};
    static constexpr Box kGameOverTitle{540, 215, 740, 265};
    static constexpr Box kRestartLabel{590, 455, 690, 485};

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-panels-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override {
        Release();
        fs::remove_all(dir_);
    }

    // A screenshot of level 1 after `seconds`, on `content`, with an optional script and sun.
    bool Shoot(const std::string& name, double seconds, const fs::path& content,
               const std::string& script = "", int sun = -1, int seed = 1) {
        // Each name gets its own data directory, so two shots in one test do not share preferences
        // or progress. Use a new name for each shot in a test.
        const fs::path data = dir_ / ("data-" + name);
        fs::create_directories(data);
        // A negative balance writes no preference file at all, while 0 is written as a real
        // balance.
        if (sun >= 0) {
            std::ofstream(data / "prefs.json")
                << R"({"int": {"Resource_Sunlight": )" << sun << "}}";
        }
        const fs::path file = dir_ / (name + ".png");
        std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
            std::string(LAWNKEEP_EXECUTABLE) + "' --screenshot '" + file.string() + "' --after " +
            std::to_string(seconds) + " --level 1 --seed " + std::to_string(seed) + " --content '" +
            content.string() + "' --data-dir '" + data.string() + "'";
        if (!script.empty()) {
            // The script name is joined to the UI fixtures directory, so a name that begins with
            // ../ reaches the scripts beside it.
            command += " --script '" + std::string(LAWNKEEP_UI_FIXTURES) + "/" + script + "'";
        }
        command += " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A signal or a non-zero exit code makes the shot fail, so a picture is loaded only after
        // the game ended normally with 0.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return false;
        }
        return Load(file);
    }

    // The game's content with a level 1 of one zombie, rewarding the sun plant, and a shooter
    // card without cooldown, so a short script wins it.
    fs::path QuickWinContent() const {
        // Works on a copy inside the test's temporary directory, so the shared content stays as it
        // is. Call it once per test: fs::copy without an overwrite option reports an error when
        // the files already exist.
        const fs::path content = dir_ / "content";
        fs::copy(LAWNKEEP_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
        std::ofstream(content / "config/Level/Level_1.json") << R"({"type": "LevelConfigSO",
            "levelIndex": 1, "levelName": "一只僵尸", "totalZombies": 1, "totalWaves": 1,
            "zombies": [{"zombieKey": "NormalZombie", "spawnWeight": 1}],
            "zombieIncreaseCurve": [[0, 1], [1, 1]], "wavePauseTime": 1,
            "zombieSpawnInterval": [1, 1], "unlockedPlantId": "sunflower"})";
        const fs::path shooter = content / "config/plantconfig/shooter.json";
        std::stringstream text;
        // The input stream is a temporary that closes with this statement, which matters because
        // the same file is truncated and rewritten below.
        text << std::ifstream(shooter).rdbuf();
        std::string json = text.str();
        // The search is for this exact text, spacing included. If the shooter's cooldown or its
        // formatting changes, nothing is replaced and the card keeps its cooldown, so this string
        // must follow the content.
        const std::string cooldown = "\"cooldown\": 7.5";
        const size_t at = json.find(cooldown);
        if (at != std::string::npos) {
            json.replace(at, cooldown.size(), "\"cooldown\": 0");
        }
        std::ofstream(shooter) << json;
        return content;
    }

    // Copies a box row by row into a vector that outlives the loaded picture. The right and bottom
    // edges are excluded, so kSunNumber gives 73 * 26 = 1898 values.
    std::vector<uint32_t> Pixels(Box box) const {
        std::vector<uint32_t> pixels;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const Pixel p = At(x, y);
                // Packs the channels as 0xRRGGBB, so red 1, green 2, blue 3 becomes 0x010203, and
                // two pixels are equal only when all three channels are.
                pixels.push_back(static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b));
            }
        }
        return pixels;
    }

    static bool Ink(Pixel p) { return p.r < 80 && p.g < 80 && p.b < 80; }
    static bool Light(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 180; }
    // Compares the channels with each other instead of with fixed levels, so light and dark shades
    // of the button both count: 40, 120, 30 passes, as 120 is above both 90 and 90.
    static bool ButtonGreen(Pixel p) { return p.g > p.r + 50 && p.g > p.b + 60; }
    // The ranges alone would let in a dark grey such as 60, 60, 50; the order red over green over
    // blue keeps it out.
    static bool TrackBrown(Pixel p) {
        return p.r > 55 && p.r < 115 && p.g > 30 && p.g < 80 && p.b > 10 && p.b < 55 && p.r > p.g &&
               p.g > p.b;
    }
    // Blue has an upper limit here, so pure white does not count as parchment although it does
    // count as Light.
    static bool Parchment(Pixel p) { return p.r > 235 && p.g > 220 && p.b > 180 && p.b < 230; }
    static bool TitleGreen(Pixel p) { return p.g > 90 && p.g > p.r + 30 && p.b < 80; }
    static bool Petal(Pixel p) { return p.r > 220 && p.g > 150 && p.b < 100; }
    static bool TitleRed(Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; }

    fs::path dir_;
};

TEST_F(PanelsPictureTest, PlayShowsTheHudAndEscapeLaysTheMenuOverIt) {
    ASSERT_TRUE(Shoot("hud", 30.0, LAWNKEEP_TEST_CONTENT_DIR));
    EXPECT_GT(Count(kSunNumber, Ink), 30) << "the sun counter shows its number";
    EXPECT_GT(Count(kMenuButton, ButtonGreen), 2000) << "the menu button";
    EXPECT_GT(Count(kWaveText, Light), 300) << "the wave read-out";
    EXPECT_GT(Count(kProgressTrack, TrackBrown), 2000) << "the progress bar's track";
    // Taken now because the next Shoot loads another picture.
    const double lawn = Brightness(kLawnLeftOfBoards);

    ASSERT_TRUE(Shoot("menu", 2.0, LAWNKEEP_TEST_CONTENT_DIR, "escape-menu.json"));
    EXPECT_GT(Count(kMenuBoard, Parchment), 10000) << "the menu's board";
    // Escape comes during the seed selection here: the menu lies over its panel too.
    EXPECT_GT(Count(kMenuButtons, ButtonGreen), 12000) << "the menu's buttons";
    // A relative limit: if the open lawn measured 100, the dimmed one must stay below 70.
    EXPECT_LT(Brightness(kLawnLeftOfBoards), lawn * 0.7) << "the lawn is dimmed behind it";
}

TEST_F(PanelsPictureTest, AWonLevelShowsTheVictoryPanelWithItsRewardPlant) {
    // The balance of 1000 is written to the preferences before the run.
    ASSERT_TRUE(Shoot("victory", 25.0, QuickWinContent(), "shooter-in-every-row.json", 1000));
    EXPECT_GT(Count(kVictoryBoard, Parchment), 10000) << "the board";
    EXPECT_GT(Count(kVictoryTitle, TitleGreen), 1500) << "the title";
    EXPECT_GT(Count(kRewardPlant, Petal), 500) << "the reward plant's icon";
    EXPECT_GT(Count(kNextLevelLabel, Light), 150) << "the next-level button's label";
}

// With seed 11 level 1, started with one card and left undefended, is lost at 42.75 s.
TEST_F(PanelsPictureTest, ALostLevelShowsTheGameOverPanelWithItsRestartButton) {
    // The picture is taken 1.25 s after the loss, and the seed must stay 11 for that time to hold.
    ASSERT_TRUE(
        Shoot("defeat", 44.0, LAWNKEEP_TEST_CONTENT_DIR, "../choose-first-card.json", -1, 11));
    EXPECT_GT(Count(kGameOverTitle, TitleRed), 1000) << "the title";
    EXPECT_GT(Count(kRestartLabel, Light), 150) << "the restart button's label";
}

// The restarted level's counter reads 50, as a fresh level's does, whatever the balance.
TEST_F(PanelsPictureTest, ARestartShowsTheSunCounterAtFiftyOverTheSeedSelection) {
    // This shot is the reference: an untouched start on the same seed, so the test need not read
    // the digits itself.
    ASSERT_TRUE(Shoot("fresh", 1.0, LAWNKEEP_TEST_CONTENT_DIR, "", -1, 11));
    const std::vector<uint32_t> fifty = Pixels(kSunNumber);
    // The script has to lose first, so 47 s leaves about four seconds after the loss at 42.75 s
    // for the restart.
    ASSERT_TRUE(Shoot("restart", 47.0, LAWNKEEP_TEST_CONTENT_DIR, "../menus/lose-then-restart.json",
                      -1, 11));
    // Exact equality also fails on a shifted or differently coloured number, not just on a wrong
    // one.
    EXPECT_EQ(Pixels(kSunNumber), fifty);
}

}  // namespace

#endif
