/*
 * Drives the game's state machine through menu, play, pause and level end, and checks what follows
 * from each change: the time scale, the events, the stored preferences and the log lines. The base
 * fixture supplies Prefs, the store the manager works with, and Reread, which loads that store
 * again from disk, so a test can tell a value that was saved from one merely set. Tables of cases
 * cover difficulty, time scale, progress and pausing. A further fixture adds level files for the
 * tests that depend on a level's day or night setting.
 */
#include "game/Managers/GameManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "game/GameTypes.h"
#include "game/Managers/MapManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using lawnkeep::GameManager;
using lawnkeep::GameState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Creates managers and brings them to a wanted state. The manager is ready as soon as its
// component is added, so most tests step no frame; those that send key input do.
class GameManagerTest : public lawnkeep::testing::PreferenceWorldTest {
protected:
    GameManager* CreateManager() {
        return GameObject::Create("GameManager")->AddComponent<GameManager>();
    }
    // Walks the state machine to `state` the way play gets there.
    static void Reach(GameManager& manager, GameState state) {
        // Paused, GameOver and Victory are entered from Playing, as in a real game, so Reach also
        // works on a manager that has already moved on. Side effects come with it: passing through
        // Playing sets the time scale, and leaving Victory may save progress.
        switch (state) {
            case GameState::MainMenu:
                manager.StopGame();
                break;
            case GameState::LevelSelect:
                manager.ChangeGameState(GameState::LevelSelect);
                break;
            case GameState::Playing:
                manager.ChangeGameState(GameState::Playing);
                break;
            case GameState::Paused:
                manager.ChangeGameState(GameState::Playing);
                manager.TogglePause();
                break;
            case GameState::GameOver:
                manager.ChangeGameState(GameState::Playing);
                manager.EndGame(false);
                break;
            case GameState::Victory:
                manager.ChangeGameState(GameState::Playing);
                manager.EndGame(true);
                break;
        }
        // A failed ASSERT returns from Reach and not from the calling test, which then goes on in
        // the wrong state. The macro also needs the function to return void.
        ASSERT_EQ(manager.CurrentGameState(), state);
    }
};

TEST_F(GameManagerTest, StartsInMainMenuWithOneLineAndNoEvent) {
    // A marker value: entering MainMenu through a state change sets the scale to 1, so 0.5
    // surviving shows that creation sets the state without running that entry.
    Time::SetTimeScale(0.5f);
    LogCapture log;
    GameManager* manager = CreateManager();

    EXPECT_EQ(GameManager::Instance(), manager);
    EXPECT_EQ(manager->CurrentGameState(), GameState::MainMenu);
    EXPECT_EQ(manager->CurrentLevelIndex(), 0);
    EXPECT_FALSE(manager->IsNightMode());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);  // the MainMenu entry did not run
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("游戏管理器初始化完成"));
}

TEST_F(GameManagerTest, ADuplicateDestroysItsObjectAndLeavesTheFirst) {
    GameManager* first = CreateManager();
    // Opened after the first manager has logged its start-up line, so an empty capture means the
    // duplicate logged nothing before it destroyed its whole object.
    LogCapture log;
    GameObject* second = GameObject::Create("Another");
    second->AddComponent<GameManager>();

    EXPECT_EQ(GameManager::Instance(), first);
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_THAT(log.lines(), IsEmpty());
}

// One stored preference and the difficulty it must give. The store member is a plain function
// pointer, so the lambdas in the table must not capture anything.
struct DifficultyCase {
    const char* name;
    void (*store)(engine::PreferenceStore&);
    GameManager::GameDifficulty expected;
};

class GameManagerDifficultyTest : public GameManagerTest,
                                  public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(GameManagerDifficultyTest, ReadsTheStoredDifficultyOnCreation) {
    // The preference has to be written before the manager exists, because the difficulty is read
    // while it is created.
    GetParam().store(Prefs());
    EXPECT_EQ(CreateManager()->CurrentDifficulty(), GetParam().expected);
}

// Stored 0 gives Easy and 2 gives Hard. A missing key and a string under the same key both fall
// back to Normal. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, GameManagerDifficultyTest,
    ::testing::Values(
        DifficultyCase{"Absent", [](engine::PreferenceStore&) {},
                       GameManager::GameDifficulty::Normal},
        DifficultyCase{"Easy", [](engine::PreferenceStore& p) { p.SetInt("Difficulty", 0); },
                       GameManager::GameDifficulty::Easy},
        DifficultyCase{"Hard", [](engine::PreferenceStore& p) { p.SetInt("Difficulty", 2); },
                       GameManager::GameDifficulty::Hard},
        DifficultyCase{"NotAnInteger",
                       [](engine::PreferenceStore& p) { p.SetString("Difficulty", "hard"); },
                       GameManager::GameDifficulty::Normal}),
    [](const auto& info) { return std::string(info.param.name); });

// One change of state, with the time scale in force just before it and the one expected after it.
struct TimeScaleCase {
    const char* name;
    GameState from;
    float scaleBefore;  // what the time scale was when the change came
    GameState to;
    float expected;
};

class GameManagerTimeScaleTest : public GameManagerTest,
                                 public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(GameManagerTimeScaleTest, EachStateSetsItsTimeScale) {
    const TimeScaleCase& c = GetParam();
    // A stored speed of 2.5 differs from the menus' 1 and from a stopped 0, so the result shows
    // which rule set the scale.
    Prefs().SetFloat("GameSpeed", 2.5f);
    GameManager* manager = CreateManager();
    Reach(*manager, c.from);
    // Set after Reach, because the walk to the starting state changes the time scale itself.
    Time::SetTimeScale(c.scaleBefore);

    manager->ChangeGameState(c.to);

    EXPECT_EQ(manager->CurrentGameState(), c.to);
    EXPECT_FLOAT_EQ(Time::timeScale(), c.expected);
}

// The menus end at 1 and Playing takes the stored speed. GameOver depends on where it came from:
// out of Playing it keeps the scale it finds, so time stopped at 0 stays stopped, while out of
// Paused it brings back 2.5. Victory out of Playing keeps the running speed.
INSTANTIATE_TEST_SUITE_P(
    Transitions, GameManagerTimeScaleTest,
    ::testing::Values(
        TimeScaleCase{"MenuToLevelSelect", GameState::MainMenu, 0.3f, GameState::LevelSelect, 1},
        TimeScaleCase{"LevelSelectToMenu", GameState::LevelSelect, 0.3f, GameState::MainMenu, 1},
        TimeScaleCase{"MenuToPlayingUsesGameSpeed", GameState::MainMenu, 1, GameState::Playing,
                      2.5f},
        TimeScaleCase{"PlayingToPaused", GameState::Playing, 2.5f, GameState::Paused, 0},
        TimeScaleCase{"PausedToPlaying", GameState::Paused, 0, GameState::Playing, 2.5f},
        TimeScaleCase{"PausedToMenuEndsAtOne", GameState::Paused, 0, GameState::MainMenu, 1},
        TimeScaleCase{"PausedToGameOverRestoresGameSpeed", GameState::Paused, 0,
                      GameState::GameOver, 2.5f},
        TimeScaleCase{"BreachKeepsTimeStopped", GameState::Playing, 0, GameState::GameOver, 0},
        TimeScaleCase{"VictoryKeepsTheSpeed", GameState::Playing, 2.5f, GameState::Victory, 2.5f},
        TimeScaleCase{"GameOverToMenu", GameState::GameOver, 0, GameState::MainMenu, 1},
        TimeScaleCase{"VictoryToLevelSelect", GameState::Victory, 2.5f, GameState::LevelSelect, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, PlayingWithoutAStoredSpeedRunsAtOne) {
    GameManager* manager = CreateManager();
    // A marker value that shows Playing sets the scale even when no speed is stored, instead of
    // leaving the old one.
    Time::SetTimeScale(0.25f);
    manager->ChangeGameState(GameState::Playing);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// Outside the slider's range the game freezes (0 or less) or skips its bullets (hundreds).
TEST_F(GameManagerTest, AStoredSpeedOutsideTheSlidersRangeIsBroughtIntoItWithAWarning) {
    // The limits 1 and 3 belong to the range: stored exactly, they are played as they are and
    // cause no warning. Outside it the nearer limit is used, so 300 plays at 3, and -1 and 0.5
    // play at 1.
    struct Case {
        float stored;
        float played;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {300.0f, 3.0f, {"存储的游戏速度 300 超出范围 1 到 3，改用 3"}},
        {-1.0f, 1.0f, {"存储的游戏速度 -1 超出范围 1 到 3，改用 1"}},
        {0.5f, 1.0f, {"存储的游戏速度 0.5 超出范围 1 到 3，改用 1"}},
        {1.0f, 1.0f, {}},
        {3.0f, 3.0f, {}},
    };
    GameManager* manager = CreateManager();
    for (const Case& c : cases) {
        Prefs().SetFloat("GameSpeed", c.stored);
        // Playing reads the stored speed when it is entered, and a change to the current state
        // does nothing. Without this trip through the menu, rows after the first would never read
        // their own value.
        manager->ChangeGameState(GameState::MainMenu);
        LogCapture log;
        manager->ChangeGameState(GameState::Playing);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.played) << c.stored;
        EXPECT_EQ(log.Messages(LogLevel::Warning), c.warnings) << c.stored;
    }
}

TEST_F(GameManagerTest, AChangeRaisesTheEventInOrderThenLogsTheStateName) {
    GameManager* manager = CreateManager();
    std::vector<std::string> seen;
    LogCapture log;
    // Observers run in the order they were added, and the state line is logged after the last one.
    // The first observer checks the capture while it runs; looking after the call could not show
    // that order.
    manager->OnGameStateChanged.Add([&](GameState s) {
        seen.push_back("first " + std::string(lawnkeep::ToString(s)));
        EXPECT_TRUE(log.lines().empty());  // observers run before the line is written
    });
    manager->OnGameStateChanged.Add(
        [&](GameState s) { seen.push_back("second " + std::string(lawnkeep::ToString(s))); });

    manager->ChangeGameState(GameState::LevelSelect);

    EXPECT_THAT(seen, ElementsAre("first LevelSelect", "second LevelSelect"));
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("游戏状态变更为: LevelSelect"));
}

TEST_F(GameManagerTest, ChangingToTheCurrentStateDoesNothing) {
    Prefs().SetFloat("GameSpeed", 2.0f);
    // Progress is stored as 0 while the current level is 4, so leaving Victory by mistake would
    // raise the stored value to 4 and be caught by the last check.
    Prefs().SetInt("LastCompletedLevel", 0);
    GameManager* manager = CreateManager();
    manager->SetCurrentLevelIndex(4);
    Reach(*manager, GameState::Victory);
    // A marker no state would set here: the stored speed is 2 and the menus use 1, so an entry
    // that ran again would show.
    Time::SetTimeScale(0.75f);
    int stateEvents = 0;
    std::vector<bool> levelEnds;
    manager->OnGameStateChanged.Add([&](GameState) { ++stateEvents; });
    manager->OnLevelEnd.Add([&](bool won) { levelEnds.push_back(won); });
    LogCapture log;

    manager->ChangeGameState(GameState::Victory);
    manager->EndGame(true);

    EXPECT_EQ(stateEvents, 0);
    EXPECT_THAT(levelEnds, ElementsAre(true));  // EndGame still reports the end
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.75f);
    EXPECT_EQ(Prefs().GetInt("LastCompletedLevel", -1), 0);  // nothing left Victory
}

// Observers of the level's end can rely on the new state being in force, since GameOver comes
// before lost and Victory before won. StopGame and the direct change to Playing raise a state
// event but no level end.
TEST_F(GameManagerTest, EndGameEntersTheOutcomeBeforeReportingIt) {
    GameManager* manager = CreateManager();
    Reach(*manager, GameState::Playing);
    std::vector<std::string> order;
    manager->OnGameStateChanged.Add(
        [&](GameState s) { order.push_back(std::string(lawnkeep::ToString(s))); });
    manager->OnLevelEnd.Add([&](bool won) { order.push_back(won ? "won" : "lost"); });

    manager->EndGame(false);
    manager->StopGame();
    manager->ChangeGameState(GameState::Playing);
    manager->EndGame(true);

    EXPECT_THAT(order, ElementsAre("GameOver", "lost", "MainMenu", "Playing", "Victory", "won"));
}

// Progress stored before a win, the level won, and what must be on disk afterwards. The value -1
// stands for a missing key on both sides, matching the default passed to GetInt.
struct ProgressCase {
    const char* name;
    int stored;  // -1: no key yet
    int level;
    int expectedStored;
    bool saves;
};

class GameManagerProgressTest : public GameManagerTest,
                                public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(GameManagerProgressTest, LeavingVictoryOnlyEverRaisesTheLastCompletedLevel) {
    const ProgressCase& c = GetParam();
    // A stored value of -1 writes no key at all, so that row starts from a fresh store. The others
    // are saved to disk first, because the result is read back from disk.
    if (c.stored >= 0) {
        Prefs().SetInt("LastCompletedLevel", c.stored);
        ASSERT_TRUE(Prefs().Save());
    }
    GameManager* manager = CreateManager();
    manager->SetCurrentLevelIndex(c.level);
    Reach(*manager, GameState::Victory);
    LogCapture log;

    // Progress is saved on leaving Victory, not on entering it, so this change is the step under
    // test.
    manager->ChangeGameState(GameState::LevelSelect);

    EXPECT_EQ(Reread().GetInt("LastCompletedLevel", -1), c.expectedStored);
    const std::string line = "保存游戏进度：最后完成关卡 " + std::to_string(c.level);
    // The log line must agree with the table: it appears when progress was raised and is absent
    // when the stored level was kept.
    EXPECT_EQ(log.Contains(LogLevel::Info, line), c.saves);
}

// Progress is written when the level is higher than the stored one: 5 over 3 saves, while 3 over 3
// and 2 over 3 do not. Winning level 0 with no key saves nothing, so the key stays absent.
INSTANTIATE_TEST_SUITE_P(Levels, GameManagerProgressTest,
                         ::testing::Values(ProgressCase{"FirstWin", -1, 1, 1, true},
                                           ProgressCase{"HigherLevel", 3, 5, 5, true},
                                           ProgressCase{"SameLevel", 3, 3, 3, false},
                                           ProgressCase{"LowerLevel", 3, 2, 3, false},
                                           ProgressCase{"LevelZeroOnFreshStore", -1, 0, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, WinningLevelThreeThenLevelTwoKeepsThree) {
    GameManager* manager = CreateManager();
    // The second win runs through the same manager and store as the first, so level 2 meets the 3
    // saved a moment earlier and must not lower it.
    for (int level : {3, 2}) {
        manager->StartGame(level);
        manager->EndGame(true);
        manager->ChangeGameState(GameState::LevelSelect);
    }
    EXPECT_EQ(Reread().GetInt("LastCompletedLevel", -1), 3);
}

// Level 6 with nothing stored would be saved by any path that saves at all. The walk enters and
// leaves the other five states, so a missing key afterwards ties saving to Victory.
TEST_F(GameManagerTest, OnlyLeavingVictorySaves) {
    GameManager* manager = CreateManager();
    manager->SetCurrentLevelIndex(6);
    for (GameState state : {GameState::LevelSelect, GameState::Playing, GameState::Paused,
                            GameState::Playing, GameState::GameOver, GameState::MainMenu}) {
        manager->ChangeGameState(state);
    }
    EXPECT_FALSE(Prefs().HasKey("LastCompletedLevel"));
}

TEST_F(GameManagerTest, ResetGameProgressDeletesTheKeyOnDisk) {
    Prefs().SetInt("LastCompletedLevel", 4);
    Prefs().SetInt("Level_Unlocked_2", 1);
    ASSERT_TRUE(Prefs().Save());
    GameManager* manager = CreateManager();
    LogCapture log;

    manager->ResetGameProgress();

    // Reading from disk shows that the reset saves its change itself. The unlock key must survive,
    // as the reset removes the last completed level and not the whole store.
    engine::PreferenceStore onDisk = Reread();
    EXPECT_FALSE(onDisk.HasKey("LastCompletedLevel"));
    EXPECT_EQ(onDisk.GetInt("Level_Unlocked_2"), 1);
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("已重置游戏进度"));
}

// A starting state, with the state expected after a toggle and after a resume.
struct PauseCase {
    GameState from;
    GameState afterToggle;
    GameState afterResume;
};

class GameManagerPauseTest : public GameManagerTest,
                             public ::testing::WithParamInterface<PauseCase> {};

TEST_P(GameManagerPauseTest, ToggleSwapsPlayingAndPausedAndResumeOnlyLeavesPaused) {
    GameManager* manager = CreateManager();
    Reach(*manager, GetParam().from);
    manager->TogglePause();
    EXPECT_EQ(manager->CurrentGameState(), GetParam().afterToggle);

    // The toggle may have moved the manager, so the starting state is reached again before
    // resuming. From Paused, for example, the toggle has left it in Playing.
    Reach(*manager, GetParam().from);
    manager->ResumeGame();
    EXPECT_EQ(manager->CurrentGameState(), GetParam().afterResume);
}

TEST_P(GameManagerPauseTest, EscapeTogglesOnlyWhilePlayingOrPaused) {
    GameManager* manager = CreateManager();
    // The first frame takes the manager through Start, so that the next one handles input. The
    // state is set up after it, and the queued key press is then read by the second step.
    FrameLoop::Step();  // past Start
    Reach(*manager, GetParam().from);

    engine::Input::Queue({engine::InputEvent::Type::KeyDown, {}, {}, engine::KeyCode::Escape});
    FrameLoop::Step();

    EXPECT_EQ(manager->CurrentGameState(), GetParam().afterToggle);
}

// Toggling swaps Playing and Paused, resuming turns Paused into Playing, and the other four states
// ignore both. The test name comes from the starting state, so a state may appear in one row only.
INSTANTIATE_TEST_SUITE_P(
    States, GameManagerPauseTest,
    ::testing::Values(PauseCase{GameState::MainMenu, GameState::MainMenu, GameState::MainMenu},
                      PauseCase{GameState::LevelSelect, GameState::LevelSelect,
                                GameState::LevelSelect},
                      PauseCase{GameState::Playing, GameState::Paused, GameState::Playing},
                      PauseCase{GameState::Paused, GameState::Playing, GameState::Playing},
                      PauseCase{GameState::GameOver, GameState::GameOver, GameState::GameOver},
                      PauseCase{GameState::Victory, GameState::Victory, GameState::Victory}),
    [](const auto& info) { return std::string(lawnkeep::ToString(info.param.from)); });

TEST_F(GameManagerTest, EscapeHeldDownTogglesOnceNotEveryFrame) {
    GameManager* manager = CreateManager();
    Reach(*manager, GameState::Playing);
    engine::Input::Queue({engine::InputEvent::Type::KeyDown, {}, {}, engine::KeyCode::Escape});
    FrameLoop::Run(5);
    EXPECT_EQ(manager->CurrentGameState(), GameState::Paused);
}

TEST_F(GameManagerTest, StopGameReturnsToTheMenuFromAnyStateAndRestartPlaysAgain) {
    Prefs().SetFloat("GameSpeed", 3.0f);
    GameManager* manager = CreateManager();
    manager->StartGame(2);
    // Stands in for the breach. EndGame out of Playing leaves this 0 alone, and it takes
    // StopGame's change to the menu to bring the scale back to 1.
    Time::SetTimeScale(0.0f);  // the house breach stops time
    manager->EndGame(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);

    manager->StopGame();
    EXPECT_EQ(manager->CurrentGameState(), GameState::MainMenu);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    // StopGame keeps the level index, so a restart from the menu plays level 2 again and takes the
    // stored speed of 3.
    manager->RestartCurrentLevel();
    EXPECT_EQ(manager->CurrentGameState(), GameState::Playing);
    EXPECT_EQ(manager->CurrentLevelIndex(), 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 3.0f);
}

// Levels on disk, read through the main asset store.
class GameManagerLevelTest : public GameManagerTest {
protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        // The type name in the level files has to be registered before the store can turn them
        // into level configurations. The files are written before the store opens on their folder.
        lawnkeep::RegisterGameTypes();
        content_ = dataDir() / "content";
        std::filesystem::create_directories(content_ / "config/Level");
        WriteLevel(1, false);
        WriteLevel(2, true);
        engine::AssetStore::Initialize(content_);
    }
    void TearDown() override {
        engine::AssetStore::Shutdown();
        GameManagerTest::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk when this returns. Level 1 is a day level and level 2 a night level; level 3 is left
    // out for the missing-level test.
    void WriteLevel(int index, bool night) {
        std::ofstream(content_ / "config/Level" / ("Level_" + std::to_string(index) + ".json"))
            << R"({"type": "LevelConfigSO", "levelIndex": )" << index << R"(, "isNightMode": )"
            << (night ? "true" : "false") << "}";
    }

    std::filesystem::path content_;
};

TEST_F(GameManagerLevelTest, StartGameAppliesTheMapModeRaisesLevelStartThenPlays) {
    GameManager* manager = CreateManager();
    std::vector<std::string> order;
    // Records the state seen inside the event. StartGame raises it before the change to Playing,
    // so an observer still finds MainMenu here.
    manager->OnLevelStart.Add([&](int level) {
        order.push_back("start " + std::to_string(level) + " in " +
                        std::string(lawnkeep::ToString(manager->CurrentGameState())));
    });
    manager->OnGameStateChanged.Add(
        [&](GameState s) { order.push_back(std::string(lawnkeep::ToString(s))); });
    LogCapture log;

    manager->StartGame(2);

    EXPECT_EQ(manager->CurrentLevelIndex(), 2);
    EXPECT_TRUE(manager->IsNightMode());
    EXPECT_THAT(order, ElementsAre("start 2 in MainMenu", "Playing"));
    // With no MapManager in the world the night setting is still kept in the game manager, and the
    // gap costs one warning but does not stop the start.
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("MapManager实例不存在，无法设置地图日夜模式"));
}

// With a map present, starting a night level also switches the scene: the day object is put away
// and the night object shown, and the warning about a missing map does not appear.
TEST_F(GameManagerLevelTest, TheLevelsMapModeSwitchesTheDayNightMap) {
    GameObject* day = GameObject::Create("Day");
    GameObject* night = GameObject::Create("Night");
    auto* map = GameObject::Create("Map")->AddComponent<lawnkeep::MapManager>();
    map->SetDaySceneObject(day);
    map->SetNightSceneObject(night);
    GameManager* manager = CreateManager();
    LogCapture log;

    manager->StartGame(2);

    EXPECT_TRUE(map->IsNightTime());
    EXPECT_FALSE(day->activeSelf());
    EXPECT_TRUE(night->activeSelf());
    EXPECT_THAT(log.Messages(LogLevel::Info), ::testing::Contains("已设置地图为夜晚模式"));
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
}

TEST_F(GameManagerLevelTest, AMissingLevelIsReportedAndPlayGoesOnWithTheOldMapMode) {
    GameManager* manager = CreateManager();
    // Starts on the night level on purpose: a new manager reports day, so a night mode still set
    // after the failed load shows that the old mode was kept and not reset.
    manager->StartGame(2);
    std::vector<int> started;
    manager->OnLevelStart.Add([&](int level) { started.push_back(level); });
    LogCapture log;

    // Moves to level 3, which has no file. The error is logged, but the index still advances, the
    // start event still carries 3 and play begins.
    manager->NextLevel();

    EXPECT_THAT(log.Messages(LogLevel::Error),
                ::testing::Contains("无法加载关卡配置: config/Level/Level_3"));
    EXPECT_TRUE(manager->IsNightMode());
    EXPECT_THAT(started, ElementsAre(3));
    EXPECT_EQ(manager->CurrentLevelIndex(), 3);
    EXPECT_EQ(manager->CurrentGameState(), GameState::Playing);
}

TEST_F(GameManagerLevelTest, NextLevelPlaysTheFollowingLevelsMap) {
    GameManager* manager = CreateManager();
    manager->StartGame(1);
    EXPECT_FALSE(manager->IsNightMode());
    manager->NextLevel();
    EXPECT_EQ(manager->CurrentLevelIndex(), 2);
    EXPECT_TRUE(manager->IsNightMode());
}

TEST_F(GameManagerTest, WithoutAnAssetStoreTheLevelIsReportedMissing) {
    GameManager* manager = CreateManager();
    LogCapture log;
    // This fixture opens no asset store, so the load fails with the same error as a missing file.
    // The path in the message has no file extension.
    manager->LoadAndApplyLevelConfig(1);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("无法加载关卡配置: config/Level/Level_1"));
}

TEST_F(GameManagerTest, RestartClearsTheBossAndHeavyPoolsOnly) {
    auto* pools = GameObject::Create("Pools")->AddComponent<lawnkeep::ObjectPoolManager>();
    // One frame lets the pool service finish starting before pools are created in it.
    FrameLoop::Step();
    engine::Scene templates("Templates", false);
    const std::vector<std::string> cleared = {"ice", "VeskIceCarBoss", "lephantZombie",
                                              "bucketZombie", "ConeZombie"};
    // A pool is found by its template object's name, so each string serves both as the object's
    // name and as the key HasPool looks up later.
    for (const std::string& key : cleared) {
        pools->CreatePool(GameObject::Create(templates, key), 1, 0, 0, true);
    }
    // The control: an ordinary zombie's pool must outlive the restart that removes the five above.
    pools->CreatePool(GameObject::Create(templates, "NormalZombie"), 1, 0, 0, true);
    GameManager* manager = CreateManager();
    manager->SetCurrentLevelIndex(4);
    std::vector<int> started;
    manager->OnLevelStart.Add([&](int level) { started.push_back(level); });

    manager->RestartCurrentLevel();

    for (const std::string& key : cleared) {
        EXPECT_FALSE(pools->HasPool(key)) << key;
    }
    EXPECT_TRUE(pools->HasPool("NormalZombie"));
    EXPECT_THAT(started, ElementsAre(4));
}

TEST_F(GameManagerTest, RestartWithoutPoolsStillStartsTheLevel) {
    GameManager* manager = CreateManager();
    manager->SetCurrentLevelIndex(1);
    // Neither a pool service nor an asset store exists here, so both the clearing and the level
    // load have nothing to work on, and the restart must still reach Playing.
    manager->RestartCurrentLevel();
    EXPECT_EQ(manager->CurrentGameState(), GameState::Playing);
}

}  // namespace
