/*
 * Checks the rules for a level's configuration, the messages and field paths they produce, and the
 * reading of levels from JSON. The table-driven suite edits one sound level per case and compares
 * the verdict and the complete message lists, so order counts. A warning lets the level pass,
 * while an error ends the run but keeps the warnings given before it. Check() returns findings
 * with no warning or error logged, whereas Validate() logs them and, when it succeeds, fills in a
 * missing battle music key. The asset tests write JSON files to a temporary folder and load them
 * through the AssetStore once the game types are registered.
 */
#include "game/Managers/LevelConfigSO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "game/GameTypes.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using lawnkeep::LevelConfigSO;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A level that passes every rule without a message.
LevelConfigSO SoundLevel() {
    // Fields not set here keep their defaults, and the cases build on them: 1000 zombies, 4 waves,
    // a battle music key, and no bosses or dialogue. Changing those defaults shifts the expected
    // results. The index 7 reappears in each message, which shows that the level's own number is
    // printed.
    LevelConfigSO level;
    level.levelIndex = 7;
    level.zombies = {{"NormalZombie", 3.0f}, {"ConeZombie", 1.0f}};
    return level;
}

// One row of the table: the edit changes a sound level in place, and the rest is what Validate()
// must return and log. No row lists more than one error, because the first one stops the check.
struct ValidateCase {
    const char* name;
    std::function<void(LevelConfigSO&)> edit;
    bool valid;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

class LevelConfigValidateTest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(LevelConfigValidateTest, LogsFindingsInRuleOrderAndStopsAtTheFirstError) {
    const ValidateCase& c = GetParam();
    LevelConfigSO level = SoundLevel();
    c.edit(level);
    LogCapture log;

    EXPECT_EQ(level.Validate(), c.valid);
    // Errors and warnings are compared separately, so the order within each kind is checked but
    // not the order between the two.
    EXPECT_EQ(log.Messages(LogLevel::Error), c.errors);
    EXPECT_EQ(log.Messages(LogLevel::Warning), c.warnings);
}

// GoogleTest builds the test name from this, so case names must be unique and hold only letters,
// digits and underscores.
std::string PrintCaseName(const ::testing::TestParamInfo<ValidateCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LevelConfigValidateTest,
    ::testing::Values(
        ValidateCase{"Sound", [](LevelConfigSO&) {}, true, {}, {}},
        ValidateCase{"NoZombieTotal",
                     [](LevelConfigSO& l) {
                         l.totalZombies = 0;
                         l.totalWaves = 0;  // only the first rule speaks
                     },
                     false,
                     {"关卡 7 配置错误: 僵尸总数必须大于0"},
                     {}},
        ValidateCase{"NegativeWaves",
                     [](LevelConfigSO& l) { l.totalWaves = -1; },
                     false,
                     {"关卡 7 配置错误: 波次数必须大于0"},
                     {}},
        ValidateCase{"NoZombies",
                     [](LevelConfigSO& l) { l.zombies.clear(); },
                     false,
                     {"关卡 7 配置错误: 没有配置僵尸"},
                     {}},
        ValidateCase{"UnnamedZombieStopsBeforeLaterEntries",
                     [](LevelConfigSO& l) {
                         // The entries are checked one by one. A is warned about first, the
                         // unnamed second entry then stops the run, and C gets no warning although
                         // its weight is 0.
                         l.zombies = {{"A", -1.0f}, {"", 1.0f}, {"C", 0.0f}};
                     },
                     false,
                     {"关卡 7 配置错误: 存在未命名的僵尸"},
                     {"关卡 7 配置警告: 僵尸 A 权重为0或负值，不会被生成"}},
        ValidateCase{"NegativeWeightCountsInTheSum",
                     [](LevelConfigSO& l) {
                         // The weights sum to 2 - 1 = 1, which is above 0, so the level passes
                         // even though B is warned about.
                         l.zombies = {{"A", 2.0f}, {"B", -1.0f}};
                     },
                     true,
                     {},
                     {"关卡 7 配置警告: 僵尸 B 权重为0或负值，不会被生成"}},
        ValidateCase{"OnlyZeroWeight",
                     [](LevelConfigSO& l) {
                         // A zero weight alone is just a warning. The error comes from the sum,
                         // which is judged after the entries have been looked at, so both messages
                         // appear.
                         l.zombies = {{"A", 0.0f}};
                     },
                     false,
                     {"关卡 7 配置错误: 所有僵尸权重之和必须大于0"},
                     {"关卡 7 配置警告: 僵尸 A 权重为0或负值，不会被生成"}},
        ValidateCase{"WeightsCancelOut",
                     [](LevelConfigSO& l) {
                         // The negative weight is not skipped in the sum: 1 - 1 = 0 fails,
                         // although A alone would have passed.
                         l.zombies = {{"A", 1.0f}, {"B", -1.0f}};
                     },
                     false,
                     {"关卡 7 配置错误: 所有僵尸权重之和必须大于0"},
                     {"关卡 7 配置警告: 僵尸 B 权重为0或负值，不会被生成"}},
        ValidateCase{"BossWaveWithoutBosses",
                     [](LevelConfigSO& l) { l.hasBossWave = true; },
                     true,
                     {},
                     {"关卡 7 配置警告: 启用了Boss波次但未配置任何Boss信息"}},
        ValidateCase{"UnnamedBossCheckedEvenWithBossWavesOff",
                     [](LevelConfigSO& l) {
                         // A boss entry lists its key, its wave, whether normal zombies pause, and
                         // its row. hasBossWave stays false here, so the entries are checked
                         // whatever the flag says.
                         l.bossWaves = {{"", 1, true, -1}};
                     },
                     false,
                     {"关卡 7 配置错误: Boss僵尸标识符不能为空"},
                     {}},
        ValidateCase{"BossInLastWave",
                     [](LevelConfigSO& l) {
                         // Both values are the largest accepted without a message: wave 4 equals
                         // the default wave count, and row 5 is the last one before the warning
                         // starts at 6.
                         l.bossWaves = {{"Boss", 4, true, 5}};
                     },
                     true,
                     {},
                     {}},
        ValidateCase{"BossInWaveZero",
                     [](LevelConfigSO& l) {
                         // Waves count from 1, so 0 lies just below the range.
                         l.bossWaves = {{"Boss", 0, true, -1}};
                     },
                     false,
                     {"关卡 7 配置错误: Boss出现波次设置错误，必须在1到4之间"},
                     {}},
        ValidateCase{"BossAfterLastWave",
                     [](LevelConfigSO& l) {
                         // One past the default four waves. The upper bound in the message is the
                         // level's own wave count, so it moves with totalWaves.
                         l.bossWaves = {{"Boss", 5, true, -1}};
                     },
                     false,
                     {"关卡 7 配置错误: Boss出现波次设置错误，必须在1到4之间"},
                     {}},
        ValidateCase{"BossRowOutOfRangeWarnsPerEntry",
                     [](LevelConfigSO& l) {
                         // A warning does not end the loop, so A and C are both reported. B's row
                         // of -7 draws no message: negative rows are accepted, and -1 is the
                         // default.
                         l.bossWaves = {{"A", 1, true, 6}, {"B", 2, false, -7}, {"C", 3, true, 9}};
                     },
                     true,
                     {},
                     {"关卡 7 配置警告: Boss出现行数6超出正常范围",
                      "关卡 7 配置警告: Boss出现行数9超出正常范围"}},
        ValidateCase{"MissingBattleMusic",
                     [](LevelConfigSO& l) { l.battleMusicKey.clear(); },
                     true,
                     {},
                     {"关卡 7 配置警告: 未设置战斗音乐键名，将使用默认音乐"}},
        ValidateCase{"DialogueWithoutLines",
                     [](LevelConfigSO& l) { l.hasDialogue = true; },
                     true,
                     {},
                     {"关卡 7 配置警告: 启用了对话功能但未配置任何对话内容"}},
        ValidateCase{"AsManyWavesAsZombies",
                     [](LevelConfigSO& l) {
                         // Equal counts are the boundary: 3 waves for 3 zombies pass, and only
                         // more waves than zombies is an error.
                         l.totalZombies = 3;
                         l.totalWaves = 3;
                     },
                     true,
                     {},
                     {}},
        ValidateCase{"MoreWavesThanZombiesAfterTheOtherRules",
                     [](LevelConfigSO& l) {
                         // The default 4 waves now exceed 2 zombies. The dialogue warning still
                         // appears, which shows that this comparison runs after the dialogue rule.
                         l.totalZombies = 2;
                         l.hasDialogue = true;
                     },
                     false,
                     {"关卡 7 配置错误: 波次数4不能超过僵尸总数2"},
                     {"关卡 7 配置警告: 启用了对话功能但未配置任何对话内容"}},
        ValidateCase{"WavesAtTheLimit",
                     [](LevelConfigSO& l) { l.totalWaves = LevelConfigSO::MAX_WAVES; },
                     true,
                     {},
                     {}},
        ValidateCase{"WavesBeyondTheLimit",
                     [](LevelConfigSO& l) {
                         // Both counts are the largest int, so the waves do not exceed the zombies
                         // and only the fixed upper limit of 100 can object.
                         l.totalZombies = 2147483647;
                         l.totalWaves = 2147483647;
                     },
                     false,
                     {"关卡 7 配置错误: 波次数2147483647超过上限100"},
                     {}},
        ValidateCase{"WarningsComeInRuleOrder",
                     [](LevelConfigSO& l) {
                         // The new kind is added beside the two sound ones, so the weights still
                         // sum to 3 + 1 + 0 = 4 and the zero stays a warning.
                         l.zombies.push_back({"Zero", 0.0f});
                         l.hasBossWave = true;
                         l.battleMusicKey.clear();
                         l.hasDialogue = true;
                     },
                     true,
                     {},
                     {"关卡 7 配置警告: 僵尸 Zero 权重为0或负值，不会被生成",
                      "关卡 7 配置警告: 启用了Boss波次但未配置任何Boss信息",
                      "关卡 7 配置警告: 未设置战斗音乐键名，将使用默认音乐",
                      "关卡 7 配置警告: 启用了对话功能但未配置任何对话内容"}}),
    PrintCaseName);

// --validate names the field a finding is about, so a designer knows what to edit.
TEST(LevelConfigCheck, EachFindingNamesItsField) {
    // The expected paths are written with slashes and indexes that count from 0, so the second
    // zombie's key is /zombies/1/zombieKey. A finding about a list as a whole names the list
    // without an index.
    const struct {
        const char* name;
        std::function<void(LevelConfigSO&)> edit;
        std::vector<std::string> fields;
    } cases[] = {
        {"zombie total", [](LevelConfigSO& l) { l.totalZombies = -5; }, {"/totalZombies"}},
        {"waves", [](LevelConfigSO& l) { l.totalWaves = 0; }, {"/totalWaves"}},
        {"no kinds", [](LevelConfigSO& l) { l.zombies.clear(); }, {"/zombies"}},
        {"unnamed kind",
         [](LevelConfigSO& l) { l.zombies[1].zombieKey.clear(); },
         {"/zombies/1/zombieKey"}},
        {"weights",
         [](LevelConfigSO& l) {
             // Each zero weight is reported at its own entry, and the failed sum at the list,
             // since no single entry causes it.
             l.zombies = {{"A", 0.0f}, {"B", 0.0f}};
         },
         {"/zombies/0/spawnWeight", "/zombies/1/spawnWeight", "/zombies"}},
        {"boss wave",
         [](LevelConfigSO& l) {
             // The first boss has a valid wave but row 8, which is a warning, so checking goes on
             // to the second, whose wave 9 lies beyond the default 4. Warnings and errors share
             // one list in the order they are found.
             l.bossWaves = {{"Boss", 1, true, 8}, {"Boss", 9, true, -1}};
         },
         {"/bossWaves/0/spawnRow", "/bossWaves/1/appearWave"}},
        {"unnamed boss",
         [](LevelConfigSO& l) {
             l.bossWaves = {{"", 1, true, -1}};
         },
         {"/bossWaves/0/bossZombieKey"}},
        {"music and dialogue",
         [](LevelConfigSO& l) {
             // The edits are made in a different order from the expected paths, so the result
             // shows the order of the rules and not that of the changes.
             l.battleMusicKey.clear();
             l.hasDialogue = true;
             l.hasBossWave = true;
         },
         {"/bossWaves", "/battleMusicKey", "/dialogues"}},
        {"too many waves", [](LevelConfigSO& l) { l.totalWaves = 5000; }, {"/totalWaves"}},
    };
    for (const auto& c : cases) {
        // The edits work in place, so each case needs a fresh level.
        LevelConfigSO level = SoundLevel();
        c.edit(level);
        LogCapture log;
        std::vector<std::string> fields;
        for (const LevelConfigSO::Finding& finding : level.Check()) {
            fields.push_back(finding.field);
        }
        EXPECT_EQ(fields, c.fields) << c.name;
        EXPECT_THAT(log.Messages(LogLevel::Warning), IsEmpty()) << "checking logs nothing";
        EXPECT_THAT(log.Messages(LogLevel::Error), IsEmpty()) << "checking logs nothing";
    }
}

TEST(LevelConfigValidate, EmptyBattleMusicBecomesGameplayForTheRun) {
    LevelConfigSO level = SoundLevel();
    level.battleMusicKey.clear();
    LogCapture log;
    // The warning speaks of falling back to default music, and this call also writes that default
    // into the level object.
    ASSERT_TRUE(level.Validate());
    EXPECT_EQ(level.battleMusicKey, "gameplay");

    log.Clear();
    // The key is now set, so a second run has nothing to report at any log level. The warning
    // therefore comes once per loaded level, not once per validation.
    ASSERT_TRUE(level.Validate());
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST(LevelConfigValidate, AFailedCheckLeavesTheMusicKeyAlone) {
    LevelConfigSO level = SoundLevel();
    level.battleMusicKey.clear();
    // Wave 9 is outside 1 to 4, and bosses are checked before music. The run ends with an error
    // and the key is left as it was.
    level.bossWaves = {{"Boss", 9, true, -1}};
    LogCapture log;
    EXPECT_FALSE(level.Validate());
    EXPECT_EQ(level.battleMusicKey, "");
}

TEST(LevelConfigPaths, LevelNumberIsWrittenAsADecimal) {
    EXPECT_EQ(LevelConfigSO::FileName(3), "Level_3");
    // The path has no file extension: the files on disk end in .json, and the store is asked for
    // them without it.
    EXPECT_EQ(LevelConfigSO::AssetPath(12), "config/Level/Level_12");
}

// Level assets as the content folder holds them.
class LevelConfigAssetTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The JSON names its class in the type field, so the game types must be registered before
        // anything is loaded.
        lawnkeep::RegisterGameTypes();
        // The folder name includes the test's name, so tests of this fixture do not share files
        // even when they run as separate processes.
        root_ = std::filesystem::temp_directory_path() /
                (std::string("lawnkeep-level-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left files behind, and LoadAll would pick up stale
        // levels from them.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "config/Level");
    }
    void TearDown() override {
        // The store was opened on this folder, so it is shut down before the folder is deleted and
        // before the base class takes the world down.
        engine::AssetStore::Shutdown();
        std::filesystem::remove_all(root_);
        WorldTest::TearDown();
    }
    void Write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load. It does not create folders, which is why SetUp makes config/Level.
        std::ofstream(root_ / path) << text;
    }
    // The tests write their files first and then call this once, so the store opens on a finished
    // folder.
    engine::AssetStore& Store() { return engine::AssetStore::Initialize(root_); }

    std::filesystem::path root_;
};

TEST_F(LevelConfigAssetTest, FieldsLeftOutKeepTheirDefaults) {
    Write("config/Level/Level_2.json", R"({"type": "LevelConfigSO", "levelIndex": 2})");
    LevelConfigSO* level = Store().Load<LevelConfigSO>("config/Level/Level_2");
    // Stops the test here if loading failed, since the checks below dereference the pointer.
    ASSERT_NE(level, nullptr);

    EXPECT_EQ(level->levelIndex, 2);
    EXPECT_EQ(level->levelName, "");
    EXPECT_FALSE(level->isNightMode);
    EXPECT_EQ(level->buttonSprite, nullptr);
    EXPECT_EQ(level->buttonTextColor, engine::Color(1, 1, 1, 1));
    EXPECT_EQ(level->battleMusicKey, "gameplay");
    EXPECT_EQ(level->bossBattleMusicKey, "boss_battle");
    EXPECT_EQ(level->totalZombies, 1000);
    EXPECT_EQ(level->totalWaves, 4);
    // With no zombie kinds by default, a level that gives only its index loads but would not pass
    // Validate().
    EXPECT_THAT(level->zombies, IsEmpty());
    EXPECT_FALSE(level->hasBossWave);
    EXPECT_FLOAT_EQ(level->wavePauseTime, 10.0f);
    EXPECT_EQ(level->zombieSpawnInterval, engine::Vector2(1.5f, 0.5f));
    EXPECT_FLOAT_EQ(level->zombieSpawnSpeedMultiplier, 1.0f);
    EXPECT_FALSE(level->hasDialogue);
    EXPECT_EQ(level->unlockedPlantId, "");
    // The growth curve eases from 10 % to 60 % with flat ends.
    EXPECT_THAT(level->zombieIncreaseCurve.keys(),
                ElementsAre(engine::Keyframe{0.0f, 0.1f, 0.0f, 0.0f},
                            engine::Keyframe{1.0f, 0.6f, 0.0f, 0.0f}));
    // With flat ends the curve is symmetric about its middle, so half way it gives (0.1 + 0.6) / 2
    // = 0.35. A straight line would give the same value there, so it is the key comparison above
    // that pins the easing.
    EXPECT_NEAR(level->zombieIncreaseCurve.Evaluate(0.5f), 0.35f, 1e-5f);
}

TEST_F(LevelConfigAssetTest, NestedRecordsReadWithTheirOwnDefaults) {
    Write("config/Level/Level_5.json", R"({
        "type": "LevelConfigSO", "levelIndex": 5, "isNightMode": true,
        "zombies": [{"zombieKey": "ConeZombie", "spawnWeight": 2.5}],
        "hasBossWave": true,
        "bossWaves": [{"bossZombieKey": "VeskIceCarBoss", "appearWave": 3}],
        "hasDialogue": true,
        "dialogues": [{"speakerName": "戴夫", "content": "小心！"}],
        "zombieSpawnInterval": [2.0, 0.75]
    })");
    LevelConfigSO* level = Store().Load<LevelConfigSO>(LevelConfigSO::AssetPath(5));
    ASSERT_NE(level, nullptr);

    EXPECT_TRUE(level->isNightMode);
    ASSERT_EQ(level->zombies.size(), 1u);
    EXPECT_EQ(level->zombies[0].zombieKey, "ConeZombie");
    EXPECT_FLOAT_EQ(level->zombies[0].spawnWeight, 2.5f);
    ASSERT_EQ(level->bossWaves.size(), 1u);
    EXPECT_EQ(level->bossWaves[0].appearWave, 3);
    // Keys left out of a nested record take that record's own defaults, not zeros: the pause flag
    // is true, the row is -1 and, further down, a line of dialogue shows for 3 seconds.
    EXPECT_TRUE(level->bossWaves[0].pauseNormalZombies);
    EXPECT_EQ(level->bossWaves[0].spawnRow, -1);
    ASSERT_EQ(level->dialogues.size(), 1u);
    EXPECT_EQ(level->dialogues[0].speakerName, "戴夫");
    EXPECT_FLOAT_EQ(level->dialogues[0].displayTime, 3.0f);
    EXPECT_EQ(level->dialogues[0].voiceKey, "");
    EXPECT_EQ(level->zombieSpawnInterval, engine::Vector2(2.0f, 0.75f));
    // The loaded level passes as a whole: the weight 2.5 is positive, the boss's wave 3 is within
    // the default 4, and boss and dialogue entries back up their flags.
    EXPECT_TRUE(level->Validate());
}

TEST_F(LevelConfigAssetTest, EveryLevelOfTheFolderLoads) {
    Write("config/Level/Level_1.json", R"({"type": "LevelConfigSO", "levelIndex": 1})");
    Write("config/Level/Level_2.json", R"({"type": "LevelConfigSO", "levelIndex": 2})");
    std::vector<LevelConfigSO*> levels =
        Store().LoadAll<LevelConfigSO>(LevelConfigSO::RESOURCE_FOLDER);
    ASSERT_EQ(levels.size(), 2u);
    // File names and indexes rise together here, so the test fixes the order of the result but not
    // which of the two decides it.
    EXPECT_EQ(levels[0]->levelIndex, 1);
    EXPECT_EQ(levels[1]->levelIndex, 2);
}

}  // namespace
