/*
 * Runs the executable with --validate on content folders and checks its exit code and the problems
 * it prints on stderr. ValidateTest builds a small folder that passes, and its tests overwrite or
 * add single files with Write before calling Validate. The expected codes are 0 for content that
 * passes, warnings included, and 2 for content with problems. AudioKeysTest adds a copy of the
 * built content, from which ValidateWithout removes one clip before validating.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A level that passes every check: it uses the fixture's zombie and the plant written below.
constexpr const char* kSoundLevel = R"({
    "type": "LevelConfigSO", "levelIndex": 2, "totalZombies": 20, "totalWaves": 2,
    "zombies": [{"zombieKey": "Walker", "spawnWeight": 1}, {"zombieKey": "Walker", "spawnWeight": 2}],
    "hasBossWave": true, "bossWaves": [{"bossZombieKey": "Walker", "appearWave": 2}],
    "unlockedPlantId": "pea"
})";

struct Validation {
    // Stays -1 when the process did not exit normally, for example when a signal ended it, so it
    // matches neither 0 nor 2.
    int exitCode = -1;
    std::string errors;  // stderr
};

// `lawnkeep --validate` on a copy of the waves fixture with a second level and a plant.
class ValidateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-validate-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::copy(LAWNKEEP_WAVES_FIXTURES, dir_ / "content", fs::copy_options::recursive);
        // The sound level's reward names this plant; without the file the level would be refused
        // for its unlockedPlantId.
        Write("config/plantconfig/pea.json", R"({"type": "PlantDataSO", "plantId": "pea"})");
        Write("config/Level/Level_2.json", kSoundLevel);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces a file that is already there and creates missing folders. The stream closes at the
    // end of its statement, so the text is on disk before the next run.
    void Write(const std::string& relative, const std::string& text) const {
        const fs::path file = dir_ / "content" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    Validation Validate(const fs::path& content) const {
        // Lies beside the content folder, not in it, so the validator does not meet its own
        // output. The shell truncates it on each run, so a test that validates twice reads the
        // second run's errors alone.
        const fs::path err = dir_ / "stderr.txt";
        const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                    std::string(LAWNKEEP_EXECUTABLE) + "' --validate --content '" +
                                    content.string() + "' --data-dir '" + (dir_ / "data").string() +
                                    "' >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(err);
        std::ostringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }
    Validation Validate() const { return Validate(dir_ / "content"); }

    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        // Moves on by one character, so overlapping matches count too: "aa" is found twice in
        // "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    fs::path dir_;
};

TEST_F(ValidateTest, ASoundCopyPasses) {
    const Validation run = Validate();
    EXPECT_EQ(0, run.exitCode) << run.errors;
}

struct BrokenLevel {
    const char* what;
    // Bare key and value pairs without braces or a leading comma; the loop below adds the comma.
    std::string edit;  // keys that replace the sound level's
    const char* problem;
};

// Each broken level is refused once, by its file and field, and nothing else is reported.
TEST_F(ValidateTest, EachBrokenLevelIsRefusedOnceByFileAndField) {
    // The values are chosen against the sound level's 2 waves and 20 zombies: a boss in wave 3 is
    // one past the end, and 2147483647, the largest 32-bit int, is far more waves than zombies.
    const BrokenLevel cases[] = {
        {"negative zombie total", R"("totalZombies": -5)",
         "/totalZombies: 关卡 2 配置错误: 僵尸总数必须大于0"},
        {"boss after the last wave",
         R"("bossWaves": [{"bossZombieKey": "Walker", "appearWave": 3}])",
         "/bossWaves/0/appearWave: 关卡 2 配置错误: Boss出现波次设置错误，必须在1到2之间"},
        {"all weights 0",
         R"("zombies": [{"zombieKey": "Walker", "spawnWeight": 0},
                         {"zombieKey": "Walker", "spawnWeight": 0}])",
         "/zombies: 关卡 2 配置错误: 所有僵尸权重之和必须大于0"},
        {"zombie key without a template",
         R"("zombies": [{"zombieKey": "Walker", "spawnWeight": 1},
                         {"zombieKey": "Runner", "spawnWeight": 1}])",
         "/zombies/1/zombieKey: no zombie template \"Runner\" in Prefabs/Zombies"},
        {"boss key without a template",
         R"("bossWaves": [{"bossZombieKey": "IceCar", "appearWave": 1}])",
         "/bossWaves/0/bossZombieKey: no zombie template \"IceCar\" in Prefabs/Zombies"},
        {"level number of another file", R"("levelIndex": 3)",
         "/levelIndex: levelIndex 3 differs from the file's number: level 3 is read from "
         "\"Level_3.json\""},
        {"reward plant not in the catalogue", R"("unlockedPlantId": "Pea")",
         "/unlockedPlantId: no plant \"Pea\" in config/plantconfig"},
        {"more waves than zombies", R"("totalWaves": 2147483647)",
         "/totalWaves: 关卡 2 配置错误: 波次数2147483647不能超过僵尸总数20"},
    };
    for (const BrokenLevel& c : cases) {
        SCOPED_TRACE(c.what);
        // Later keys of a JSON object replace earlier ones; the edit goes last.
        std::string level = kSoundLevel;
        // The last brace closes the whole object, as those of the zombies and the boss come before
        // it. The first case thus ends in "unlockedPlantId": "pea", "totalZombies": -5}.
        level.insert(level.rfind('}'), ", " + c.edit);
        // Starts from the sound level each time and overwrites the previous case, so the edits do
        // not add up.
        Write("config/Level/Level_2.json", level);
        const Validation run = Validate();
        EXPECT_EQ(2, run.exitCode) << run.errors;
        const std::string line =
            "[error] config/Level/Level_2.json: " + std::string(c.problem) + "\n";
        // The severity in front and the line break at the end make this match the complete line,
        // not a longer message that merely contains it.
        EXPECT_EQ(1u, Count(run.errors, line)) << run.errors;
        // The word before the number fixes where it starts, so a total of 11 does not pass as 1.
        EXPECT_EQ(1u, Count(run.errors, "validate: 1 problem(s)")) << run.errors;
    }
}

// The broken template is the problem; the level naming it is not a second one.
TEST_F(ValidateTest, ALevelNamingABrokenTemplateLeavesTheReportToTheTemplate) {
    Write("Prefabs/Zombies/Runner.json", R"({"name": "Runner", "colour": 1})");
    std::string level = kSoundLevel;
    // hasBossWave is already true in the sound level, so this list is in use and really names the
    // broken template.
    level.insert(level.rfind('}'),
                 R"(, "bossWaves": [{"bossZombieKey": "Runner", "appearWave": 1}])");
    Write("config/Level/Level_2.json", level);
    const Validation run = Validate();
    EXPECT_EQ(2, run.exitCode) << run.errors;
    EXPECT_EQ(1u, Count(run.errors, "Runner.json: /colour: unknown key \"colour\" of an object\n"))
        << run.errors;
    EXPECT_EQ(1u, Count(run.errors, "validate: 1 problem(s)")) << run.errors;
}

TEST_F(ValidateTest, WarningsAreShownButDoNotFail) {
    std::string level = kSoundLevel;
    // Turns dialogue on without giving a dialogues list, which is worth a warning but keeps the
    // exit code at 0.
    level.insert(level.rfind('}'), R"(, "hasDialogue": true)");
    Write("config/Level/Level_2.json", level);
    const Validation run = Validate();
    EXPECT_EQ(0, run.exitCode) << run.errors;
    EXPECT_EQ(1u, Count(run.errors,
                        "[warning] config/Level/Level_2.json: /dialogues: 关卡 2 配置警告: "
                        "启用了对话功能但未配置任何对话内容\n"))
        << run.errors;
}

TEST_F(ValidateTest, AnEffectNamedWithoutATemplateIsRefusedByTheFieldThatNamesIt) {
    Write("Prefabs/Effects/Splat.json", R"({"name": "Splat", "components": []})");
    Write("Prefabs/Projectiles/Dart.json",
          R"({"name": "Dart", "components": [{"type": "Projectile", "hitEffectName": "SPLAT"}]})");
    EXPECT_EQ(0, Validate().exitCode) << "names match whatever their case";

    // Names two effects without a template. goo has to be reported, while ice belongs to a slow
    // effect that useSlowEffect turns off. Dart.json from the first half stays in place and still
    // has to pass.
    Write("Prefabs/Projectiles/Spit.json",
          R"({"name": "Spit", "components": [{"type": "Projectile", "hitEffectName": "goo",
              "useSlowEffect": false, "slowEffectKey": "ice"}]})");
    const Validation run = Validate();
    EXPECT_EQ(2, run.exitCode) << run.errors;
    EXPECT_EQ(1u, Count(run.errors,
                        "Prefabs/Projectiles/Spit.json: Projectile.hitEffectName: "
                        "no effect template \"goo\" in Prefabs/Effects\n"))
        << run.errors;
    EXPECT_EQ(std::string::npos, run.errors.find("\"ice\"")) << "a slow effect switched off";
}

// A designer checks the source folder before building: its SVG art stands for the PNGs.
TEST_F(ValidateTest, TheSourceFolderPassesWithItsSvgArt) {
    // Goes past the copy made in SetUp and reads the source folder directly.
    const Validation run = Validate(LAWNKEEP_SOURCE_CONTENT_DIR);
    EXPECT_EQ(0, run.exitCode) << run.errors;
}

TEST_F(ValidateTest, ABrokenSvgPictureIsNamed) {
    Write(
        "art/good.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)");
    Write("Prefabs/Sign.json",
          R"({"components": [{"type": "SpriteRenderer", "sprite": "art/good"}]})");
    // Shows that the sprite finds its SVG by a name without extension, so the later failure can
    // come from the bad picture alone.
    EXPECT_EQ(0, Validate().exitCode);

    // No template written here uses this picture; it has to be found all the same.
    Write("art/bad.svg", "this is no picture");
    const Validation run = Validate();
    EXPECT_EQ(2, run.exitCode) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find("art/bad.svg")) << run.errors;
    EXPECT_EQ(std::string::npos, run.errors.find("art/good.svg")) << run.errors;
}

// The built content with one clip taken away: each key that played it is reported where it is
// named, and the build's own content passes.
class AudioKeysTest : public ValidateTest {
protected:
    void SetUp() override {
        // Has to run first, as it creates the folder the copy goes into.
        ValidateTest::SetUp();
        fs::copy(LAWNKEEP_TEST_CONTENT_DIR, dir_ / "built", fs::copy_options::recursive);
    }
    Validation ValidateWithout(const std::string& clip) const {
        // remove returns false when there was no such file, so a renamed clip is noticed here. An
        // ASSERT cannot be used because the function returns a value.
        EXPECT_TRUE(fs::remove(dir_ / "built" / clip)) << clip;
        return Validate(dir_ / "built");
    }
};

TEST_F(AudioKeysTest, TheBuiltContentHasAClipForEveryKeyItPlays) {
    const Validation run = Validate(dir_ / "built");
    EXPECT_EQ(0, run.exitCode) << run.errors;
}

struct MissingClip {
    const char* clip;
    const char* report;
};

class AudioKeyMissingTest : public AudioKeysTest,
                            public ::testing::WithParamInterface<MissingClip> {};

TEST_P(AudioKeyMissingTest, AKeyWithoutItsClipIsReportedWhereItIsNamed) {
    const Validation run = ValidateWithout(GetParam().clip);
    EXPECT_EQ(2, run.exitCode) << run.errors;
    // The total is not checked, because one clip may be named in several places and give several
    // reports.
    EXPECT_EQ(1u, Count(run.errors, GetParam().report)) << run.errors;
}

// One case for each kind of place that names a clip: a projectile, a zombie, the game code, which
// has no content file to point to, and a level's music.
INSTANTIATE_TEST_SUITE_P(
    Clips, AudioKeyMissingTest,
    ::testing::Values(
        MissingClip{"Audio/Sounds/Gameplay/splat.wav",
                    "Prefabs/Projectiles/Pea.json: hitSoundName: no sound clip \"splat\" in "
                    "Audio/Sounds\n"},
        MissingClip{"Audio/Sounds/Gameplay/metal_break.wav",
                    "Prefabs/Zombies/bucketZombie.json: armorBreakSoundName: no sound clip "
                    "\"metal_break\" in Audio/Sounds\n"},
        MissingClip{"Audio/Sounds/UI/tap.wav",
                    "Audio/Sounds: (game code): no sound clip \"tap\" in Audio/Sounds\n"},
        MissingClip{"Audio/Music/gameplay.wav",
                    "config/Level/Level_1.json: /battleMusicKey: no music clip \"gameplay\" in "
                    "Audio/Music\n"}));

// A cone's armour does not clang, so its missing clang is nobody's problem.
TEST_F(AudioKeysTest, ASoundSwitchedOffIsNotRequired) {
    // Both zombies name this sound, but the bucket alone has to be reported. The exit code is left
    // aside, as the two counts tell the cases apart.
    const Validation run = ValidateWithout("Audio/Sounds/Gameplay/metal_hit.wav");
    EXPECT_EQ(1u, Count(run.errors, "bucketZombie.json: armorHitSoundName")) << run.errors;
    EXPECT_EQ(0u, Count(run.errors, "ConeZombie.json: armorHitSoundName")) << run.errors;
}

}  // namespace
