/*
 * Tests the built executable as its users meet it: a command line goes in, and the exit code,
 * output and files left behind are checked. The fixture's Run starts it through a shell and
 * returns an Outcome, while small helpers prepare content, scripts and data folders under one
 * temporary folder. The exit codes tell results apart: 0 for a run that ended as asked, 1 for a
 * game lost or an awaited outcome that never came, 2 for bad arguments, bad content or a file that
 * cannot be used. Many checks look for the "result:" line, whose absence shows that no game was
 * played.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/InputScript.h"

namespace {

namespace fs = std::filesystem;

// The exit code stays -1 for a process that did not exit by itself, which matches none of the
// codes expected in the tests.
struct Outcome {
    int exitCode = -1;
    std::string out;  // stdout only
    std::string all;  // stdout and stderr
};

// A final newline yields no empty extra line, so back() is the last line printed, where the
// summary is expected.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs the real lawnkeep on SDL's dummy drivers: no display, no sound device.
class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // reuse the name, so TearDown has to remove the folder between them.
        dir_ = fs::temp_directory_path() / ("lawnkeep_app_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `environment` adds variables: "NAME=value ...".
    Outcome Run(const std::string& arguments, const std::string& environment = "") {
        // Each run overwrites these two files; the Outcome holds their text, so an earlier result
        // remains usable after a later run.
        fs::path out = dir_ / "stdout.txt";
        fs::path err = dir_ / "stderr.txt";
        std::string command = environment + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                              std::string(LAWNKEEP_EXECUTABLE) + "' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(command.c_str());
        Outcome result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = Read(out);
        // Stdout comes first, then stderr, not in the order of writing. Positions in this text can
        // be compared only within one of the two.
        result.all = result.out + Read(err);
        return result;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Makes missing parent folders and returns the full path without quotes. The stream closes
    // within the statement, so the file is complete before a run starts.
    std::string Write(const std::string& name, const std::string& text) {
        fs::path file = dir_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file.string();
    }
    // Writes a small picture that really decodes, as validation needs a sound asset beside the
    // broken one.
    void WritePng(const std::string& name) {
        fs::path file = dir_ / name;
        fs::create_directories(file.parent_path());
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 200, 40, 40, 255));
        IMG_SavePNG(image, file.string().c_str());
        SDL_FreeSurface(image);
    }
    // Only builds the quoted path; whether the file or folder exists is up to the test, and some
    // need it to be missing.
    std::string Quoted(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
    // The game's own content, to break a piece of it.
    void CopyGameContent(const std::string& name) const {
        fs::copy(LAWNKEEP_TEST_CONTENT_DIR, dir_ / name, fs::copy_options::recursive);
    }
    // Every file under the folder, by relative name, with its bytes.
    std::map<std::string, std::string> FilesUnder(const std::string& name) const {
        // Relative names let two snapshots be compared directly, and a file added, removed or
        // changed makes them differ. The folder must exist, or the iterator throws.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / name)) {
            if (entry.is_regular_file()) {
                files[fs::relative(entry.path(), dir_ / name).string()] = Read(entry.path());
            }
        }
        return files;
    }
    // Takes the balance from the last line of stdout: with "sun=75 defeated=26", the text after
    // the 4 characters of "sun=" starts with 75, and stoi stops at the space. Without a summary
    // the result is -1.
    static int SunOf(const Outcome& run) {
        const std::vector<std::string> lines = Lines(run.out);
        const size_t at = lines.empty() ? std::string::npos : lines.back().find("sun=");
        return at == std::string::npos ? -1 : std::stoi(lines.back().substr(at + 4));
    }

    // Level 1 is played from its seed selection: the first card, then start.
    static std::string ChooseFirstCard() {
        // The leading space lets callers append this straight after their other arguments.
        return std::string(" --script '") + LAWNKEEP_CHOOSE_FIRST_CARD + "'";
    }

    fs::path dir_;
};

TEST_F(ExecutableTest, AnEmptyHeadlessRunEndsAtItsTimeLimitWithTheSummary) {
    // An empty content folder is accepted and gives a run in which nothing spawns. A folder that
    // does not exist is refused, as the bad launches further down show.
    fs::create_directories(dir_ / "content");
    Outcome run = Run("--headless --until 2 --level 3 --seed 7 --content " + Quoted("content"));
    EXPECT_EQ(0, run.exitCode) << run.all;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("result: timeout level=3 time=2.00 sun=0 defeated=0 seed=7 wave=0 spawned=0",
              lines.back());
}

TEST_F(ExecutableTest, AwaitingAnOutcomeThatNeverComesIsAFailure) {
    fs::create_directories(dir_ / "content");
    Outcome run = Run("--headless --until victory --content " + Quoted("content"));
    // Reaching a limit is a failure here, unlike above, where the time limit itself was the goal.
    // The wait is cut off at 600 seconds of game time.
    EXPECT_EQ(1, run.exitCode) << run.all;
    EXPECT_NE(std::string::npos, run.out.find("result: timeout level=1 time=600.00"));
}

// Each run has a fresh data folder: the sun balance is kept between runs of one player.
TEST_F(ExecutableTest, AnUndefendedFirstLevelIsLostAtTheHouseAlikeForTheSameSeed) {
    const std::string arguments =
        "--headless --level 1 --until defeat --seed 11" + ChooseFirstCard() + " --data-dir ";
    Outcome first = Run(arguments + Quoted("data-first"));
    Outcome again = Run(arguments + Quoted("data-again"));

    // The code reports the loss, even though the run was told to wait for defeat.
    EXPECT_EQ(1, first.exitCode) << first.all;
    EXPECT_NE(std::string::npos, first.all.find("僵尸已入侵，游戏结束！")) << first.all;
    std::vector<std::string> lines = Lines(first.out);
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests for a prefix; the time is left open, since only its being equal
    // in both runs matters.
    EXPECT_EQ(0u, lines.back().rfind("result: defeat level=1 time=", 0)) << lines.back();
    // Compares the log as well as the summary, so a difference in the course of the game shows
    // even if the result is the same.
    EXPECT_EQ(first.all, again.all);
}

TEST_F(ExecutableTest, TheSunBalanceCarriesOverToTheNextRun) {
    const std::string arguments = "--headless --level 1 --until 15 --seed 14" + ChooseFirstCard() +
                                  " --data-dir " + Quoted("data");
    // Both runs use the same data folder, so the second starts from the sun the first one saved.
    const int first = SunOf(Run(arguments));
    const int second = SunOf(Run(arguments));
    // Also catches a run without a summary, for which SunOf gives -1.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
}

// A designer's simulation must not spend the player's sun nor repair the player's file.
TEST_F(ExecutableTest, AHeadlessRunWithoutADataFolderLeavesThePlayersFilesAlone) {
    const std::pair<const char*, const char*> players[] = {
        {"progress", R"({"int": {"Resource_Sunlight": 300, "Level_Unlocked_2": 1}})"},
        {"unreadable", "this is not a preference file"},
    };
    for (const auto& [what, prefs] : players) {
        SCOPED_TRACE(what);
        const std::string home = std::string("xdg-") + what;
        Write(home + "/lawnkeep/prefs.json", prefs);
        // The snapshot covers the whole home folder, so a file newly created beside prefs.json
        // would be noticed too.
        const std::map<std::string, std::string> before = FilesUnder(home);

        // XDG_DATA_HOME leads to the prepared player files, and --data-dir is left out on purpose:
        // this is the case where the game has to avoid the player's folder by itself.
        Outcome run = Run("--headless --level 1 --until 15 --seed 14" + ChooseFirstCard(),
                          "XDG_DATA_HOME=" + Quoted(home));

        EXPECT_EQ(0, run.exitCode) << run.all;
        EXPECT_EQ(before, FilesUnder(home));
        EXPECT_GT(SunOf(run), 50) << "sun was collected";
        EXPECT_LT(SunOf(run), 300) << "from the first start's 50, not the player's balance";
    }
}

// One faulty start: a label for the trace, the arguments, and a piece of text the combined output
// must contain.
struct BadStart {
    const char* what;
    std::string arguments;
    const char* message;
};

// Each ends at once, windowed as headless: a run that went on would reach its time-out.
TEST_F(ExecutableTest, AContentErrorAtStartEndsTheRunWithTwo) {
    // Each fault gets its own content folder, so one error cannot hide another.
    CopyGameContent("no-level-2");
    fs::remove(dir_ / "no-level-2/config/Level/Level_2.json");
    CopyGameContent("unsound-level");
    // This file is present and readable as a level but fails the check of its values, so its
    // message differs from that of a missing file.
    Write("unsound-level/config/Level/Level_1.json",
          R"({"type": "LevelConfigSO", "levelIndex": 1, "totalZombies": 0,
              "zombies": [{"zombieKey": "NormalZombie", "spawnWeight": 1}]})");
    Write("broken-scene/Scenes/GameScene.json",
          R"({"type": "Scene", "objects": [{"components": [{"type": "NoSuchThing"}]}]})");
    const BadStart cases[] = {
        {"unknown level", "--level 999", "无法加载关卡配置: config/Level/Level_999"},
        {"missing level file", "--level 2 --content " + Quoted("no-level-2"),
         "无法加载关卡配置: config/Level/Level_2"},
        {"unsound level", "--level 1 --content " + Quoted("unsound-level"),
         "关卡配置验证失败: Level_1"},
        {"broken scene", "--content " + Quoted("broken-scene"), "NoSuchThing"},
    };
    for (const BadStart& c : cases) {
        // The empty string stands for a windowed run, which still needs no display because Run
        // sets the dummy video driver.
        for (const char* mode : {"--headless", ""}) {
            SCOPED_TRACE(std::string(c.what) + " " + mode);
            Outcome run = Run(std::string(mode) + " --until 5 --data-dir " + Quoted("data") + " " +
                              c.arguments);
            EXPECT_EQ(2, run.exitCode) << run.all;
            EXPECT_NE(std::string::npos, run.all.find(c.message)) << run.all;
            EXPECT_EQ(std::string::npos, run.out.find("result:")) << "nothing ran";
        }
    }
}

struct BadLaunch {
    const char* what;
    std::string arguments;
    const char* message;
};

TEST_F(ExecutableTest, BadArgumentsAndUnreadableFilesExitWithTwoAndSayWhy) {
    // "middle" is not a button the script format accepts. The expected "/0/press" is the path to
    // the fault: first entry, member press.
    Write("broken.json", "[{\"t\": 1, \"press\": \"middle\"}]");
    Write("a-file", "not a folder");
    // The messages are fragments naming the option or file at fault, so the test holds the output
    // to saying what was wrong and not just that something was.
    const BadLaunch cases[] = {
        {"unknown option", "--frobnicate", "unknown option --frobnicate"},
        {"missing value", "--headless --seed", "--seed needs a value"},
        {"missing script", "--headless --script " + Quoted("none.json"), "none.json"},
        {"bad script", "--headless --script " + Quoted("broken.json"), "/0/press"},
        {"missing content", "--headless --content " + Quoted("nowhere"), "nowhere"},
        {"unwritable recording", "--headless --record " + Quoted("no/such/dir/rec.json"),
         "rec.json"},
        {"speed too high", "--headless --speed 300", "--speed 300: expects a game speed from 1"},
        {"data folder is a file", "--headless --data-dir " + Quoted("a-file"),
         "a-file cannot be used"},
        {"data folder under a file", "--headless --data-dir " + Quoted("a-file/data"),
         "a-file/data cannot be used"},
        {"windowed, data folder is a file", "--until 5 --data-dir " + Quoted("a-file"),
         "a-file cannot be used"},
    };
    // The last case has no --headless, so the data folder is shown to be checked in windowed runs
    // too.
    for (const BadLaunch& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome run = Run(c.arguments);
        EXPECT_EQ(2, run.exitCode) << run.all;
        EXPECT_NE(std::string::npos, run.all.find(c.message)) << run.all;
        EXPECT_EQ(std::string::npos, run.out.find("result:")) << "nothing ran";
    }
}

TEST_F(ExecutableTest, ValidateNamesTheBrokenAssetOfAContentCopy) {
    WritePng("content/art/Pea.png");
    Write("content/config/SortingLayers.json",
          R"({"type": "SortingLayers", "sortingLayers": ["Default", "UIButton"]})");
    // The content passes before the broken file is added, which ties the later failure to
    // Hedge.png.
    Outcome sound = Run("--validate --content " + Quoted("content"));
    EXPECT_EQ(0, sound.exitCode) << sound.all;

    // The name says PNG but the bytes do not, so the validator has to decode the file to notice.
    Write("content/art/Hedge.png", "this is not a picture");
    Outcome broken = Run("--validate --content " + Quoted("content"));
    EXPECT_EQ(2, broken.exitCode) << broken.all;
    EXPECT_NE(std::string::npos, broken.all.find("Hedge.png")) << broken.all;
    // The sound picture must not be named, or the report would not lead to the broken one.
    EXPECT_EQ(std::string::npos, broken.all.find("Pea.png")) << broken.all;
}

TEST_F(ExecutableTest, AMalformedSortingLayerListIsBadContent) {
    // Valid JSON with a number where a layer name belongs; the message points at element 0 of the
    // list.
    Write("content/config/SortingLayers.json",
          R"({"type": "SortingLayers", "sortingLayers": [1]})");
    Outcome run = Run("--headless --until 1 --content " + Quoted("content"));
    EXPECT_EQ(2, run.exitCode) << run.all;
    EXPECT_NE(std::string::npos, run.all.find("/sortingLayers/0")) << run.all;
}

TEST_F(ExecutableTest, ABadLayerPairListIsBadContent) {
    struct BadList {
        const char* what;
        const char* json;
        const char* message;
    };
    // The first list has the wrong shape and is reported by its place in the file. The second is
    // well formed but names an unknown layer, which is reported by that name.
    const BadList cases[] = {
        {"a pair that is not a record", R"({"type": "LayerCollisions", "ignore": [1]})",
         "/ignore/0"},
        {"a name that is no layer",
         R"({"type": "LayerCollisions", "ignore": [{"layerA": "Projectile", "layerB": "Ghost"}]})",
         "Physics2D: Ghost names no layer"},
    };
    for (const BadList& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is overwritten for each case, so the run sees one bad list at a time.
        Write("content/config/LayerCollisions.json", c.json);
        Outcome run = Run("--headless --until 1 --content " + Quoted("content"));
        EXPECT_EQ(2, run.exitCode) << run.all;
        EXPECT_NE(std::string::npos, run.all.find(c.message)) << run.all;
    }
}

TEST_F(ExecutableTest, AScriptedRunCanBeRecordedAndReplayed) {
    // Two entries: a tap at the given point of the view after half a second, and a key press after
    // one second.
    std::string script = Write("play.json", R"([
        {"t": 0.5, "pointer": [0.25, 0.5], "space": "viewport", "press": "primary"},
        {"t": 1, "key": "Escape"}
    ])");
    Outcome run =
        Run("--headless --until 2 --script '" + script + "' --record " + Quoted("again.json"));
    EXPECT_EQ(0, run.exitCode) << run.all;
    // Reading the recording with the game's own script loader shows that it can be replayed, not
    // merely that a file was written.
    auto recorded = engine::InputScript::Load((dir_ / "again.json").string());
    ASSERT_TRUE(recorded);
    ASSERT_EQ(4u, recorded->events().size()) << "down and up of the tap and of the key";
    // At 60 frames a second, 0.5 s is frame 30; the release follows one frame later, at 31.
    EXPECT_EQ(30, engine::InputScript::FrameOf(recorded->events()[0].t));
    EXPECT_EQ(31, engine::InputScript::FrameOf(recorded->events()[1].t));
}

// /dev/full opens at set-up but refuses the write at the end.
TEST_F(ExecutableTest, ARecordingLostAtTheEndFailsTheRun) {
    fs::create_directories(dir_ / "content");
    Outcome run =
        Run("--headless --until 1 --content " + Quoted("content") + " --record /dev/full");
    // The game itself went to its limit, which would give 0, but the lost recording turns the exit
    // code into 2.
    EXPECT_EQ(2, run.exitCode) << run.all;
    EXPECT_NE(std::string::npos, run.all.find("cannot write the file")) << run.all;
    EXPECT_NE(std::string::npos, run.out.find("result: timeout")) << "the summary still comes";
}

TEST_F(ExecutableTest, AScreenshotIsAPngOfTheWindow) {
    fs::path shot = dir_ / "shot.png";
    Outcome run = Run("--screenshot '" + shot.string() + "' --after 0.5");
    ASSERT_EQ(0, run.exitCode) << run.all;
    SDL_Surface* picture = IMG_Load(shot.string().c_str());
    // A file that is not a readable picture loads as null, so this has to stop the test before the
    // size is read.
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(1280, picture->w);
    EXPECT_EQ(720, picture->h);
    SDL_FreeSurface(picture);
}

TEST_F(ExecutableTest, HelpListsTheOptions) {
    // The options are looked for on stdout alone, so help printed to stderr would fail.
    Outcome run = Run("--help");
    EXPECT_EQ(0, run.exitCode);
    for (const char* option : {"--headless", "--script", "--until", "--seed", "--speed", "--level",
                               "--data-dir", "--content", "--fullscreen", "--record", "--validate",
                               "--screenshot", "--after", "--autoplay", "--unlock-all"}) {
        EXPECT_NE(std::string::npos, run.out.find(option)) << option;
    }
}

// Without --level the run opens on the title; the player's taps lead through the level menu
// into level 1.
TEST_F(ExecutableTest, ARunWithoutALevelStartsAtTheTitleAndItsMenusChooseTheLevel) {
    const std::string script = std::string(LAWNKEEP_MENUS_FIXTURES) + "/title-to-level-1.json";
    Outcome run = Run("--headless --until 3 --seed 1 --data-dir " + Quoted("data") + " --script '" +
                      script + "'");
    EXPECT_EQ(0, run.exitCode) << run.all;
    // Each search starts at the previous hit, which fixes the order: level menu, play, loading,
    // loaded. All of these are log lines, so their positions can be compared.
    const size_t chosen = run.all.find("游戏状态变更为: LevelSelect");
    ASSERT_NE(std::string::npos, chosen) << run.all;
    const size_t playing = run.all.find("游戏状态变更为: Playing", chosen);
    ASSERT_NE(std::string::npos, playing) << "the choice switches to play" << run.all;
    const size_t loading = run.all.find("正在加载关卡...", playing);
    ASSERT_NE(std::string::npos, loading) << "then loads the level" << run.all;
    EXPECT_NE(std::string::npos, run.all.find("关卡加载完成", loading));
    EXPECT_NE(std::string::npos, run.out.find("result: timeout level=1 time=3.00 sun=50"))
        << "the level scene's managers are followed once it opens";
}

// The unlocks are on disk when the run ends, however it ends.
TEST_F(ExecutableTest, TheTitlesQuitButtonEndsTheRunAndTheUnlocksAreSaved) {
    const std::string script = std::string(LAWNKEEP_MENUS_FIXTURES) + "/title-quit.json";
    const std::string start = "--headless --until 30 --seed 1 --data-dir " + Quoted("data");
    // The script presses the quit button, so the run should end well before its 30 seconds.
    Outcome quit = Run(start + " --script '" + script + "'");
    EXPECT_EQ(0, quit.exitCode) << quit.all;
    EXPECT_NE(std::string::npos, quit.all.find("退出游戏")) << quit.all;
    // As a piece of text this matches times from 0.50 to 0.59.
    EXPECT_NE(std::string::npos, quit.out.find("time=0.5")) << "long before the limit";

    // This run ends at its time limit instead of by the button, so both ways out are covered.
    Outcome played = Run("--headless --level 1 --until 2 --seed 1 --data-dir " + Quoted("data"));
    EXPECT_NE(std::string::npos, played.all.find("应用退出，已保存植物解锁状态")) << played.all;
    // Reads the file itself, since the log line only claims that the unlocks were saved.
    EXPECT_NE(std::string::npos, Read(dir_ / "data" / "prefs.json").find("Plant_Unlocked_"));
}

}  // namespace
