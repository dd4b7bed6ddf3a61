/*
 * Drives a UIManager together with a real GameManager and resource, plant and audio services, then
 * checks the outcome through panel flags, widget texts, the time scale, mixer levels, stored
 * preferences and captured log lines. The fixture builds the widget tree in code and keeps
 * pointers to the game and UI managers; Start() creates the services first and the UI last, while
 * tests about late or absent services build the scene by hand in another order. Level files are
 * written before the services start, and time advances through single frame steps or RunSeconds().
 * Table-driven suites cover states, victory rewards, volumes and warnings, where one procedure
 * runs over several rows.
 */
#include "game/Managers/UIManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/PlantManager.h"
#include "tests/game/support/PlantingWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The game spine and a UI manager with every panel and widget it knows, built in code; levels
// and plants come from the test's content folder.
class UIManagerTest : public testing::PlantingWorldTest {
protected:
    // Each exposed parameter names a group path added just above it, so the groups come first. A
    // failed ASSERT in SetUp keeps the test body from running, so no volume test goes on with a
    // half-built mixer.
    void SetUp() override {
        PlantingWorldTest::SetUp();
        mixer.AddGroup("Master");
        mixer.AddGroup("Master/Music");
        mixer.AddGroup("Master/SFX");
        ASSERT_TRUE(mixer.ExposeParameter("MasterVolume", "Master"));
        ASSERT_TRUE(mixer.ExposeParameter("MusicVolume", "Master/Music"));
        ASSERT_TRUE(mixer.ExposeParameter("SFXVolume", "Master/SFX"));
    }

    void WriteLevel(int index, const std::string& rewardPlant) {
        // The index goes into both the file name and the levelIndex field, so the two agree. The
        // plant id is pasted into the JSON unescaped and must hold no quotes or backslashes; an
        // empty id writes a level without a reward.
        content.Write("config/Level/Level_" + std::to_string(index) + ".json",
                      R"({"type": "LevelConfigSO", "levelIndex": )" + std::to_string(index) +
                          R"(, "unlockedPlantId": ")" + rewardPlant + "\"}");
    }

    // The catalogue (when asked), the game manager, the audio service (when asked), then the UI
    // manager.
    void Start(bool withCatalogue = true, bool withAudio = false) {
        if (withCatalogue) {
            StartCatalogue();
        } else {
            // Level configs are still loaded from the test's content folder when there is no plant
            // catalogue, so the asset store has to be pointed there by hand on this path.
            engine::AssetStore::Initialize(content.root());
        }
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        if (withAudio) {
            GameObject* audio = GameObject::Create("AudioManager");
            // The object stays inactive until its mixer is assigned, so the service already has
            // audioMixer when it becomes active.
            audio->SetActive(false);
            audio->AddComponent<AudioManager>()->audioMixer = &mixer;
            audio->SetActive(true);
        }
        CreateUI();
        FrameLoop::Step();  // the buttons wired before the first tick
    }

    void CreateUI() {
        GameObject* root = GameObject::Create("UI");
        // Same order as for the audio service: the root is inactive while the fields are filled
        // and is activated last, so the manager starts with its references in place. A widget
        // added here has to be assigned before that final SetActive(true).
        root->SetActive(false);
        ui = root->AddComponent<UIManager>();
        // Panels are created active. When a test later finds one inactive, UIManager has hidden
        // it.
        ui->mainMenuPanel = Panel("MainMenuPanel", root);
        ui->gameOverPanel = Panel("GameOverPanel", root);
        ui->victoryPanel = Panel("VictoryPanel", root);
        ui->levelSelectionPanel = Panel("LevelSelectionPanel", root);
        ui->gamePlayPanel = Panel("GamePlayPanel", root);
        ui->unlockedPlantImage = Widget<engine::Image>("PlantImage", ui->victoryPanel.Get());
        ui->unlockedPlantName = Widget<engine::Text>("PlantName", ui->victoryPanel.Get());
        ui->unlockedPlantDescription = Widget<engine::Text>("PlantText", ui->victoryPanel.Get());
        ui->victoryTitle = Widget<engine::Text>("Title", ui->victoryPanel.Get());
        ui->nextLevelButton = Widget<engine::Button>("Next", ui->victoryPanel.Get());
        // Hidden on purpose, so that the victory tests can tell that winning is what makes the
        // button appear.
        ui->nextLevelButton->gameObject()->SetActive(false);
        ui->menuButton = Widget<engine::Button>("Menu", ui->gamePlayPanel.Get());
        ui->closeMenuButton = Widget<engine::Button>("Close", ui->mainMenuPanel.Get());
        ui->mainMenuRestartButton = Widget<engine::Button>("Restart", ui->mainMenuPanel.Get());
        ui->gameOverRestartButton = Widget<engine::Button>("Restart", ui->gameOverPanel.Get());
        ui->returnToLevelMenuButton = Widget<engine::Button>("Return", ui->victoryPanel.Get());
        ui->gameSpeedSlider = Widget<engine::Slider>("Speed", ui->mainMenuPanel.Get());
        ui->sfxVolumeSlider = Widget<engine::Slider>("Sfx", ui->mainMenuPanel.Get());
        ui->musicVolumeSlider = Widget<engine::Slider>("Music", ui->mainMenuPanel.Get());
        ui->gameSpeedText = Widget<engine::Text>("SpeedText", ui->mainMenuPanel.Get());
        ui->sfxVolumeText = Widget<engine::Text>("SfxText", ui->mainMenuPanel.Get());
        ui->musicVolumeText = Widget<engine::Text>("MusicText", ui->mainMenuPanel.Get());
        // Here the RectTransform itself is the wanted component, the one case where Widget() skips
        // its usual extra step.
        ui->settingsPanel = Widget<engine::RectTransform>("Settings", ui->mainMenuPanel.Get());
        ui->sunCountText = Widget<engine::Text>("Sun", ui->gamePlayPanel.Get());
        ui->coinCountText = Widget<engine::Text>("Coins", ui->gamePlayPanel.Get());
        ui->levelProgressSlider = Widget<engine::Slider>("Progress", ui->gamePlayPanel.Get());
        ui->waveInfoText = Widget<engine::Text>("Wave", ui->gamePlayPanel.Get());
        root->SetActive(true);
    }

    static GameObject* Panel(const std::string& name, GameObject* parent) {
        GameObject* panel = GameObject::Create(name, parent->transform());
        panel->AddComponent<engine::RectTransform>();
        return panel;
    }
    template <class T>
    static T* Widget(const std::string& name, GameObject* parent) {
        GameObject* object = GameObject::Create(name, parent->transform());
        // Other widget types get a RectTransform first and then their own component. When T is
        // RectTransform, that step would add a second one, so the single AddComponent in the
        // return statement does the work.
        if constexpr (!std::is_same_v<T, engine::RectTransform>) {
            object->AddComponent<engine::RectTransform>();
        }
        return object->AddComponent<T>();
    }

    // Which of the five panels are active, in declaration order.
    std::vector<std::string> ActivePanels() const {
        // Reads each panel's own flag, not whether its parents are active, and dereferences all
        // five handles. A test that clears a panel field therefore has to check it some other way,
        // as the test without a level selection panel does.
        std::vector<std::string> names;
        for (const auto& panel : {ui->mainMenuPanel, ui->gameOverPanel, ui->victoryPanel,
                                  ui->levelSelectionPanel, ui->gamePlayPanel}) {
            if (panel->activeSelf()) {
                names.push_back(panel->name());
            }
        }
        return names;
    }
    void Play() { game->ChangeGameState(GameState::Playing); }
    // Invokes the handlers directly, with no pointer event and no look at whether the button is
    // active. That is how a test can click the return button while the victory panel is hidden.
    static void Click(const engine::Handle<engine::Button>& button) { button->onClick.Invoke(); }
    // Key down and key up get a frame each, so a second call counts as a new press and not as a
    // key still held. A call costs two frames of time.
    static void PressEscape() {
        engine::Input::Queue({engine::InputEvent::Type::KeyDown, {}, {}, engine::KeyCode::Escape});
        FrameLoop::Step();
        engine::Input::Queue({engine::InputEvent::Type::KeyUp, {}, {}, engine::KeyCode::Escape});
        FrameLoop::Step();
    }
    // Uses EXPECT because GoogleTest's ASSERT macros work only in functions returning void. With
    // an unknown parameter the test is marked failed and 0 dB comes back.
    float MixerDecibels(const char* parameter) const {
        float decibels = 0.0f;
        EXPECT_TRUE(mixer.GetFloat(parameter, decibels));
        return decibels;
    }

    // Handed to the audio service by address; the fixture remains its owner.
    engine::AudioMixer mixer{"Main"};
    // Null until Start() or the test itself creates the manager. It does not notice the object
    // being destroyed, unlike an engine handle.
    GameManager* game = nullptr;
    UIManager* ui = nullptr;
};

// Panel switching.

struct StateCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It runs after
    // Start(), with the game still in the main menu state.
    void (*reach)(GameManager&);
    // Compared as an exact list, so the names must stand in the order ActivePanels() visits the
    // panels: main menu, game over, victory, level selection, game play.
    std::vector<std::string> panels;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages;
// otherwise it would print the struct as raw bytes. The other case types have one for the same
// reason.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class UIManagerStateTest : public UIManagerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(UIManagerStateTest, PanelsFollowTheGameState) {
    Start();
    GetParam().reach(*game);
    EXPECT_EQ(ActivePanels(), GetParam().panels);
}

// The closing lambda turns a row's name into the suffix of the test's name, so names must be
// unique within the suite and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    States, UIManagerStateTest,
    ::testing::Values(StateCase{"MainMenu", [](GameManager&) {}, {"MainMenuPanel"}},
                      StateCase{"LevelSelect",
                                [](GameManager& g) { g.ChangeGameState(GameState::LevelSelect); },
                                {"LevelSelectionPanel"}},
                      StateCase{"Playing",
                                [](GameManager& g) { g.ChangeGameState(GameState::Playing); },
                                {"GamePlayPanel"}},
                      // The pause menu lies over the level; it does not replace it.
                      StateCase{"Paused",
                                [](GameManager& g) {
                                    // The pause is a toggle taken from a running game, so Playing
                                    // has to come first. The game play panel opened by that step
                                    // is then expected to stay beneath the menu.
                                    g.ChangeGameState(GameState::Playing);
                                    g.TogglePause();
                                },
                                {"MainMenuPanel", "GamePlayPanel"}},
                      StateCase{"PausedThenPlaying",
                                [](GameManager& g) {
                                    g.ChangeGameState(GameState::Playing);
                                    g.TogglePause();
                                    g.TogglePause();
                                },
                                {"GamePlayPanel"}},
                      StateCase{"GameOver",
                                [](GameManager& g) {
                                    // Defeat is likewise reached from Playing: the expected list
                                    // has the game over panel on top of a game play panel that was
                                    // already open.
                                    g.ChangeGameState(GameState::Playing);
                                    g.ChangeGameState(GameState::GameOver);
                                },
                                {"GameOverPanel", "GamePlayPanel"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIManagerTest, RegistersWithTheGameManagerAndShowsItsStateAtOnce) {
    StartCatalogue();
    game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    // Capturing starts after the GameManager exists, so its own start-up messages cannot disturb
    // the exact list below.
    LogCapture log;
    CreateUI();

    // No frame has been stepped since CreateUI(), so registering with the manager and showing the
    // right panel must both happen during activation.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("UIManager成功注册GameManager事件", "场景中已加载游戏管理器"));
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"MainMenuPanel"});
}

TEST_F(UIManagerTest, WithoutAGameManagerItRetriesTenTimesThenGivesUp) {
    StartCatalogue();
    LogCapture log;
    CreateUI();
    // Long enough for the ten tries to run out and the final error to be logged.
    RunSeconds(1.2f);

    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) {
        expected.push_back("等待GameManager实例可用，尝试次数: " + std::to_string(i) + "/10");
    }
    // The first try is made during activation, before the scene message; the rest follow over
    // time. The expected list is therefore try 1, the scene message, then tries 2 to 10, eleven
    // entries in all.
    expected.insert(expected.begin() + 1, "场景中已加载游戏管理器");
    EXPECT_EQ(log.Messages(LogLevel::Info), expected);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("GameManager实例未找到！UI管理器需要GameManager来工作。"));
    // The panels were created active, so an empty list means UIManager hides them even when no
    // game state ever reaches it.
    EXPECT_THAT(ActivePanels(), IsEmpty());
}

TEST_F(UIManagerTest, AGameManagerThatArrivesLateIsFollowed) {
    StartCatalogue();
    CreateUI();
    // Short enough that the manager is still retrying when the GameManager appears; after the
    // tenth try it would have given up.
    RunSeconds(0.25f);
    LogCapture log;
    game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    RunSeconds(0.2f);

    // Uses Contains, because the new GameManager may log lines of its own during the capture.
    EXPECT_THAT(log.Messages(LogLevel::Info), Contains("UIManager成功注册GameManager事件"));
    Play();
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"GamePlayPanel"});
}

TEST_F(UIManagerTest, LevelSelectionAndGamePlayPanelsChangeTheState) {
    Start();
    // Showing a panel also works in reverse: the call is expected to move the game into the
    // matching state, and that state then decides which panels are open.
    ui->ShowLevelSelectionPanel();
    EXPECT_EQ(game->CurrentGameState(), GameState::LevelSelect);
    EXPECT_TRUE(ui->IsLevelSelectionPanelActive());

    ui->ShowGamePlayPanel();
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
    EXPECT_FALSE(ui->IsLevelSelectionPanelActive());
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"GamePlayPanel"});
}

TEST_F(UIManagerTest, WithoutALevelSelectionPanelTheStateStays) {
    Start();
    // With the field empty, the request must leave the state untouched; otherwise the game would
    // enter level selection with no panel to show for it.
    ui->levelSelectionPanel = nullptr;
    ui->ShowLevelSelectionPanel();
    EXPECT_EQ(game->CurrentGameState(), GameState::MainMenu);
    EXPECT_FALSE(ui->IsLevelSelectionPanelActive());
}

// Seed selection hand-over.

TEST_F(UIManagerTest, ALevelStartResetsTheSunCounterAndOpensTheSeedSelection) {
    Start();
    // Sets the balance and the read-out apart from the start value, so the later "50" can only
    // come from the level start. The counter is display only here: it drops to 50 while the
    // balance stays at 325.
    resources->SetResourceAmount(ResourceType::Sunlight, 325);
    ASSERT_EQ(ui->sunCountText->text(), "325");
    int shown = 0;
    ui->OnShowChoosePlantsPanel.Add([&] { ++shown; });

    game->StartGame(1);

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui->sunCountText->text(), "50");
    EXPECT_EQ(Sun(), 325) << "the balance itself is not reset";
}

TEST_F(UIManagerTest, FinishingTheChoiceHidesTheSelectionBeforeTheLevelStarts) {
    Start();
    std::vector<std::string> order;
    ui->OnHideChoosePlantsPanel.Add([&] { order.push_back("hidden"); });
    auto* levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    // Both callbacks append to one list, which records their relative order. Only the first entry
    // is checked, so the test holds whether or not a wave begins in this scene without level
    // files.
    levels->OnWaveStart.Add([&](int32_t, int32_t) { order.push_back("wave"); });

    ui->OnFinishChoosingPlantsButtonClicked();

    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "hidden");
}

// Victory.

struct VictoryCase {
    const char* name;
    const char* rewardPlant;  // written into Level_1; nullptr writes no level at all
    bool catalogue;
    const char* title;
    // The state expected of the reward's name, image and description alike, after the win.
    bool rewardShown;
    // The full list of warnings in order; an empty list means the victory must log none.
    std::vector<std::string> warnings;
};
void PrintTo(const VictoryCase& c, std::ostream* os) {
    *os << c.name;
}

class UIManagerVictoryTest : public UIManagerTest,
                             public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(UIManagerVictoryTest, FillsThePanelAndAlwaysOffersTheNextLevel) {
    const VictoryCase& c = GetParam();
    // The nut is written for each row, also those that do not award it, so a hidden reward comes
    // from the level's id and not from an absent plant.
    WriteStandardPlants();
    WritePlant("nut", "nut", R"("plantName": "坚果", "description": "很硬", "sortingOrder": 1)");
    if (c.rewardPlant != nullptr) {
        WriteLevel(1, c.rewardPlant);
    }
    Start(c.catalogue);
    game->SetCurrentLevelIndex(1);
    Play();
    // Started just before the win, so warnings from setting up the scene do not count.
    LogCapture log;

    game->EndGame(true);

    EXPECT_TRUE(ui->victoryPanel->activeSelf());
    EXPECT_EQ(ui->victoryTitle->text(), c.title);
    EXPECT_EQ(ui->unlockedPlantName->gameObject()->activeSelf(), c.rewardShown);
    EXPECT_EQ(ui->unlockedPlantImage->gameObject()->activeSelf(), c.rewardShown);
    EXPECT_EQ(ui->unlockedPlantDescription->gameObject()->activeSelf(), c.rewardShown);
    EXPECT_TRUE(ui->nextLevelButton->gameObject()->activeSelf());
    EXPECT_EQ(log.Messages(LogLevel::Warning), c.warnings);
}

// With a catalogue, an id it cannot resolve is treated like no reward, plus a warning. With no
// catalogue to ask, the id in the level file alone picks the reward title, which is why the last
// row expects it without a warning.
INSTANTIATE_TEST_SUITE_P(
    Rewards, UIManagerVictoryTest,
    ::testing::Values(
        VictoryCase{"RewardPlant", "nut", true, "胜利！解锁新植物！", true, {}},
        VictoryCase{"NoReward", "", true, "胜利！", false, {}},
        VictoryCase{
            "UnknownPlant", "ghostly", true, "胜利！", false, {"无法找到植物数据: ghostly"}},
        VictoryCase{"NoLevelAsset",
                    nullptr,
                    true,
                    "胜利！",
                    false,
                    {"无法加载关卡配置: config/Level/Level_1"}},
        // Without a catalogue the reward widgets keep whatever they showed.
        VictoryCase{"NoCatalogue", "nut", false, "胜利！解锁新植物！", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIManagerTest, WinningUnlocksTheRewardPlantForGood) {
    WriteStandardPlants();
    WritePlant("nut", "nut", R"("plantName": "坚果", "description": "很硬", "sortingOrder": 1)");
    WriteLevel(1, "nut");
    Start();
    game->SetCurrentLevelIndex(1);
    Play();
    // Makes sure the plant starts out locked; otherwise the check after the win would prove
    // nothing.
    ASSERT_FALSE(plants->IsPlantUnlocked("nut"));

    game->EndGame(true);

    EXPECT_TRUE(plants->IsPlantUnlocked("nut"));
    EXPECT_EQ(ui->unlockedPlantName->text(), "坚果");
    EXPECT_EQ(ui->unlockedPlantDescription->text(), "很硬");
    // Looks at the stored preference as well as the manager, since the unlock has to outlast this
    // session. The fallback of 0 makes an unwritten key fail.
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_nut", 0), 1);
}

TEST_F(UIManagerTest, TheNextLevelButtonUnlocksTheNextLevelAndReturnsToTheMenu) {
    WriteLevel(1, "");
    Start();
    game->SetCurrentLevelIndex(1);
    Play();
    game->EndGame(true);
    LogCapture log;

    // Winning only offers the button; the click does the rest. With level 1 finished it unlocks 1
    // + 1 = 2, records 1 as completed and moves the current index to 2. No file for level 2
    // exists, and none is needed for that.
    Click(ui->nextLevelButton);

    EXPECT_EQ(Reread().GetInt("Level_Unlocked_2", 0), 1);
    EXPECT_EQ(Reread().GetInt("LastCompletedLevel", 0), 1);
    EXPECT_EQ(game->CurrentLevelIndex(), 2);
    EXPECT_EQ(game->CurrentGameState(), GameState::LevelSelect);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"LevelSelectionPanel"});
    // The order is part of the check: the unlock and the saved progress come before the state
    // changes, and the game passes through MainMenu on its way to LevelSelect.
    EXPECT_THAT(
        log.Messages(LogLevel::Info),
        ElementsAre("已解锁关卡: 2", "点击下一关按钮后解锁关卡: 2", "保存游戏进度：最后完成关卡 1",
                    "游戏状态变更为: MainMenu", "游戏状态变更为: LevelSelect"));
    // The scene has no LevelSelectionManager to refresh. That costs one warning and must not stop
    // the unlock.
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("未找到LevelSelectionManager，无法刷新关卡按钮"));
}

TEST_F(UIManagerTest, AVictoryIsNeverUnlockedTwiceByAStaleButton) {
    WriteLevel(1, "");
    WriteLevel(3, "");
    Start();
    game->SetCurrentLevelIndex(1);
    Play();
    game->EndGame(true);
    // A second victory follows without the first one's button having been pressed. The click must
    // act for level 3 alone and unlock 3 + 1 = 4; a handler left over from level 1 would write the
    // key for level 2 as well.
    game->SetCurrentLevelIndex(3);
    Play();
    game->EndGame(true);

    Click(ui->nextLevelButton);

    EXPECT_EQ(Reread().GetInt("Level_Unlocked_4", 0), 1);
    EXPECT_FALSE(Reread().HasKey("Level_Unlocked_2")) << "the first victory's handler was removed";
}

TEST_F(UIManagerTest, TheReturnButtonRecordsTheLevelButLeavesTheNextOneLocked) {
    WriteLevel(1, "");
    Start();
    game->SetCurrentLevelIndex(1);
    Play();
    game->EndGame(true);

    Click(ui->returnToLevelMenuButton);

    EXPECT_EQ(Reread().GetInt("LastCompletedLevel", 0), 1);
    // Asks whether the key exists at all, so even a stored 0 would fail.
    EXPECT_FALSE(Reread().HasKey("Level_Unlocked_2"));
    EXPECT_EQ(game->CurrentGameState(), GameState::LevelSelect);
}

TEST_F(UIManagerTest, LeavingALevelDestroysItsSunTokens) {
    Start();
    Play();
    // Engine handles turn false once their object is destroyed, which raw pointers could not show.
    // No frame is stepped after the click, so the tokens must count as destroyed as soon as the
    // handler returns.
    std::vector<engine::Handle<GameObject>> suns;
    for (int i = 0; i < 2; ++i) {
        suns.emplace_back(GameObject::Create("Sun"));
        suns.back()->SetTag("Sun");
    }
    LogCapture log;

    // No victory came before this, so the return button must already be wired from start-up.
    Click(ui->returnToLevelMenuButton);

    EXPECT_FALSE(suns[0]);
    EXPECT_FALSE(suns[1]);
    EXPECT_THAT(log.Messages(LogLevel::Info), Contains("已销毁 2 个阳光对象，避免对象池警告"));
}

// Defeat and restart.

TEST_F(UIManagerTest, DefeatShowsTheGameOverPanelAndRestartOpensTheSeedSelectionAgain) {
    WriteLevel(1, "");
    Start();
    // Stored after start-up, when the initial speed has already been applied. The zero set further
    // down is then the scale the restart has to replace with this 2.0.
    Prefs().SetFloat("GameSpeed", 2.0f);
    game->StartGame(1);
    Time::SetTimeScale(0.0f);  // the house breach
    game->EndGame(false);
    ASSERT_EQ(ActivePanels(), (std::vector<std::string>{"GameOverPanel", "GamePlayPanel"}));
    // Subscribed after StartGame(1), so the opening caused by the first start is not counted and
    // the single call belongs to the restart.
    int shown = 0;
    ui->OnShowChoosePlantsPanel.Add([&] { ++shown; });

    Click(ui->gameOverRestartButton);

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
    EXPECT_EQ(game->CurrentLevelIndex(), 1);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"GamePlayPanel"});
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f);
    EXPECT_EQ(ui->sunCountText->text(), "50");
}

TEST_F(UIManagerTest, RestartWithoutAGameManagerIsAnError) {
    Start();
    engine::Object::Destroy(game->gameObject());
    // The step lets the destruction finish. From here on the fixture's game pointer must not be
    // used.
    FrameLoop::Step();
    LogCapture log;

    Click(ui->mainMenuRestartButton);

    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("无法重新开始游戏：GameManager实例未找到"));
}

// The in-game menu.

TEST_F(UIManagerTest, TheMenuButtonPausesAndResumes) {
    Start();
    Play();
    Click(ui->menuButton);
    EXPECT_EQ(game->CurrentGameState(), GameState::Paused);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(ui->mainMenuPanel->activeSelf());

    Click(ui->menuButton);
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
    // No speed has been stored in this test, so resuming goes back to 1.0.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(ActivePanels(), std::vector<std::string>{"GamePlayPanel"});
}

TEST_F(UIManagerTest, TheCloseButtonResumes) {
    Start();
    Play();
    Click(ui->menuButton);
    Click(ui->closeMenuButton);
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
    EXPECT_FALSE(ui->mainMenuPanel->activeSelf());
}

TEST_F(UIManagerTest, EscapeOpensAndClosesTheMenu) {
    Start();
    Play();
    PressEscape();
    EXPECT_EQ(game->CurrentGameState(), GameState::Paused);
    EXPECT_TRUE(ui->mainMenuPanel->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);

    PressEscape();
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
    EXPECT_FALSE(ui->mainMenuPanel->activeSelf());
}

TEST_F(UIManagerTest, AConfirmationIsAlwaysAccepted) {
    Start();
    LogCapture log;
    int confirmed = 0;
    int cancelled = 0;
    // No dialog waits for an answer: the confirm callback must have run by the time the call
    // returns, and the cancel callback not at all. The second call passes null for both and must
    // still log its line.
    ui->ShowConfirmationDialog(
        "返回", "确定吗？", [&] { ++confirmed; }, [&] { ++cancelled; });
    ui->ShowConfirmationDialog("退出", "真的？", nullptr, nullptr);

    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("确认对话框: 返回 - 确定吗？", "确认对话框: 退出 - 真的？"));
}

// Settings.

TEST_F(UIManagerTest, AStoredSpeedIsShownAndAppliedAtStartUp) {
    // Stored before Start(), because the slider, its text and the time scale take their first
    // values while the UI starts.
    Prefs().SetFloat("GameSpeed", 2.0f);
    Start();
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f);
    EXPECT_FLOAT_EQ(ui->gameSpeedSlider->value(), 2.0f);
    EXPECT_EQ(ui->gameSpeedText->text(), "游戏速度: 2.0x");
}

TEST_F(UIManagerTest, AStoredSpeedOffTheRangeIsBroughtIntoIt) {
    Prefs().SetFloat("GameSpeed", 40.0f);
    Start();
    // 40 is brought down to the upper limit of 3, and both the time scale and the text must show
    // the limited value.
    EXPECT_FLOAT_EQ(Time::timeScale(), 3.0f);
    EXPECT_EQ(ui->gameSpeedText->text(), "游戏速度: 3.0x");
}

TEST_F(UIManagerTest, TheSpeedSliderSetsTheTimeScaleEvenWhilePausedAndIsKept) {
    Start();
    Play();
    game->TogglePause();
    // Pausing has set the time scale to 0, and the slider is expected to override that at once.
    // Resuming afterwards must keep 1.5 and not fall back to 1.0.
    ui->gameSpeedSlider->SetValue(1.5f);

    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f);
    EXPECT_EQ(ui->gameSpeedText->text(), "游戏速度: 1.5x");
    EXPECT_FLOAT_EQ(Prefs().GetFloat("GameSpeed", 0.0f), 1.5f);
    game->TogglePause();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f) << "the game plays on at the new speed";
}

struct VolumeCase {
    const char* name;
    float value;
    const char* readOut;
    // For values above zero this is 20 * log10(value), rounded to two places; the comparison
    // allows 0.01 for that rounding.
    float decibels;
};
void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << c.name;
}

class UIManagerVolumeTest : public UIManagerTest,
                            public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(UIManagerVolumeTest, BothSlidersMoveTheMixerAndAreStored) {
    const VolumeCase& c = GetParam();
    // Needs the audio service: without it the sliders neither write their texts nor store
    // anything.
    Start(true, true);
    ui->sfxVolumeSlider->SetValue(c.value);
    ui->musicVolumeSlider->SetValue(c.value);

    EXPECT_EQ(ui->sfxVolumeText->text(), std::string("音效音量: ") + c.readOut);
    EXPECT_EQ(ui->musicVolumeText->text(), std::string("音乐音量: ") + c.readOut);
    EXPECT_NEAR(MixerDecibels("SFXVolume"), c.decibels, 0.01f);
    EXPECT_NEAR(MixerDecibels("MusicVolume"), c.decibels, 0.01f);
    // The fallback of -1 lies outside the tested volumes, so an unwritten key cannot pass for a
    // stored 0 in the silent row.
    EXPECT_FLOAT_EQ(Prefs().GetFloat("SFXVolume", -1.0f), c.value);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume", -1.0f), c.value);
}

// Half volume gives 20 * log10(0.5) = -6.02 dB. Zero has no logarithm, so it is pinned to -80 dB.
// 0.555 is 55.5 percent and must read 55%, where rounding would give 56%.
INSTANTIATE_TEST_SUITE_P(Volumes, UIManagerVolumeTest,
                         ::testing::Values(VolumeCase{"Loud", 0.9f, "90%", -0.92f},
                                           VolumeCase{"Truncated", 0.555f, "55%", -5.11f},
                                           VolumeCase{"Half", 0.5f, "50%", -6.02f},
                                           VolumeCase{"Silent", 0.0f, "0%", -80.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIManagerTest, StoredVolumesAreShownAtStartUp) {
    // Only the effects volume is stored, so the same start-up also shows the 0.8 that music takes
    // when it has no stored value.
    Prefs().SetFloat("SFXVolume", 0.3f);
    Start(true, true);
    EXPECT_FLOAT_EQ(ui->sfxVolumeSlider->value(), 0.3f);
    EXPECT_EQ(ui->sfxVolumeText->text(), "音效音量: 30%");
    EXPECT_FLOAT_EQ(ui->musicVolumeSlider->value(), 0.8f);
    EXPECT_EQ(ui->musicVolumeText->text(), "音乐音量: 80%");
}

TEST_F(UIManagerTest, WithoutTheAudioServiceTheVolumeSlidersDoNothing) {
    Start();
    ui->sfxVolumeSlider->SetValue(0.25f);
    ui->musicVolumeSlider->SetValue(0.25f);
    // The texts start empty and must stay so, and the -1 fallbacks below show that no preference
    // was written.
    EXPECT_EQ(ui->sfxVolumeText->text(), "");
    EXPECT_FLOAT_EQ(Prefs().GetFloat("SFXVolume", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("MusicVolume", -1.0f), -1.0f);
}

// Counters and progress.

TEST_F(UIManagerTest, CountersFollowTheBalance) {
    Start();
    resources->SetResourceAmount(ResourceType::Sunlight, 175);
    resources->SetResourceAmount(ResourceType::Coins, 12);
    // Gems have no counter in this UI; setting them last shows that they do not spill into the sun
    // or coin text.
    resources->SetResourceAmount(ResourceType::Gems, 99);
    EXPECT_EQ(ui->sunCountText->text(), "175");
    EXPECT_EQ(ui->coinCountText->text(), "12");
}

TEST_F(UIManagerTest, AResourceServiceThatArrivesLateIsFollowed) {
    // Built by hand and without StartCatalogue(), so that the UI starts before there is a
    // ResourceManager.
    engine::AssetStore::Initialize(content.root());
    game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    CreateUI();
    RunSeconds(0.3f);
    resources = GameObject::Create("ResourceManager")->AddComponent<ResourceManager>();
    // Opened after the service exists, so the subscription message has to be the one info line
    // logged while the UI catches up.
    LogCapture log;
    RunSeconds(0.3f);
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("UI管理器成功订阅资源变化事件"));
    resources->SetResourceAmount(ResourceType::Sunlight, 80);
    EXPECT_EQ(ui->sunCountText->text(), "80");
}

TEST_F(UIManagerTest, WithoutAResourceServiceTheCountersAreLeftAlone) {
    engine::AssetStore::Initialize(content.root());
    game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    CreateUI();
    LogCapture log;
    // Long enough for the search to be given up, which must produce exactly one warning and not
    // one per try.
    RunSeconds(2.2f);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("无法找到ResourceManager实例，UI将不会自动更新资源显示"));
}

TEST_F(UIManagerTest, TheWaveReadOutCountsDownAndNeverBelowZero) {
    Start();
    ui->InitializeLevelProgress(10);
    EXPECT_EQ(ui->waveInfoText->text(), "波次: 0 剩余僵尸: 0");
    // Both the wave number and its zombie count are 2 here. Removing 1 leaves 1; removing 5 more
    // would give -4 and must read 0. The level total of 10 does not appear in this text.
    ui->UpdateCurrentWaveInfo(2, 2);
    ui->DecreaseRemainingZombies(1);
    EXPECT_EQ(ui->waveInfoText->text(), "波次: 2 剩余僵尸: 1");
    ui->DecreaseRemainingZombies(5);
    EXPECT_EQ(ui->waveInfoText->text(), "波次: 2 剩余僵尸: 0");
}

TEST_F(UIManagerTest, TheProgressBarEasesTowardsTheSpawnedCount) {
    Start();
    Play();
    ui->InitializeLevelProgress(10);
    ui->UpdateSpawnedZombies(4);
    // Each frame of 1/60 s at rate 3 moves 5 % of the way, the first one at once.
    EXPECT_NEAR(ui->levelProgressSlider->value(), 0.2f, 0.001f);
    FrameLoop::Step();
    // The target is 4, so the first move is 4 * 0.05 = 0.2. That leaves 3.8, and the next frame
    // adds 0.19 for a value of 0.39.
    EXPECT_NEAR(ui->levelProgressSlider->value(), 0.2f + 3.8f * 0.05f, 0.001f);
    EXPECT_TRUE(ui->IsUpdatingProgress());

    // Easing alone never quite arrives: after these 180 frames it would still be about 0.0004
    // short. The exact 4.0 and the cleared flag therefore require the routine to snap to its
    // target and end.
    RunSeconds(3.0f);
    EXPECT_FLOAT_EQ(ui->levelProgressSlider->value(), 4.0f);
    EXPECT_FALSE(ui->IsUpdatingProgress());
}

TEST_F(UIManagerTest, TheProgressBarStandsStillWhilePaused) {
    Start();
    Play();
    ui->InitializeLevelProgress(10);
    ui->UpdateSpawnedZombies(5);
    RunSeconds(0.1f);
    game->TogglePause();
    // Taken after the pause, part of the way to 5, so the bar still has a distance to cover and
    // would move if its easing ignored the stopped game time.
    const float held = ui->levelProgressSlider->value();
    RunSeconds(1.0f);
    EXPECT_FLOAT_EQ(ui->levelProgressSlider->value(), held);
}

TEST_F(UIManagerTest, SpawnsBeyondTheTotalKeepTheBarAtTheTotal) {
    Start();
    Play();
    ui->InitializeLevelProgress(3);
    for (int i = 0; i < 5; ++i) {
        // The argument is an increment, not a new total: the count runs 1, 2, 3 and then has to
        // stay at the level's total of 3 for the last two calls.
        ui->UpdateSpawnedZombies(1);
    }
    RunSeconds(4.0f);
    EXPECT_EQ(ui->SpawnedZombies(), 3);
    EXPECT_FLOAT_EQ(ui->levelProgressSlider->value(), 3.0f);
}

TEST_F(UIManagerTest, ReturningResetsTheBarAtOnceAndACleanupLetsTheNextSpawnAnimate) {
    Start();
    Play();
    ui->InitializeLevelProgress(10);
    ui->UpdateSpawnedZombies(6);
    RunSeconds(0.2f);

    Click(ui->returnToLevelMenuButton);
    // Checked with no frame in between, so the reset may not be eased. The wait after it would
    // reveal an animation still pulling the bar towards 6.
    EXPECT_FLOAT_EQ(ui->levelProgressSlider->value(), 0.0f);
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(ui->levelProgressSlider->value(), 0.0f) << "no routine carries on";

    Play();
    ui->InitializeLevelProgress(10);
    ui->UpdateSpawnedZombies(2);
    RunSeconds(0.2f);
    // The cleanup cuts the animation short but keeps the count. The updating flag must be cleared
    // too, or the next spawn would take a routine to be running and start none; with it cleared, 2
    // + 2 = 4 is reached.
    ui->ClearTemporaryUI();
    EXPECT_FALSE(ui->IsUpdatingProgress());
    ui->UpdateSpawnedZombies(2);
    RunSeconds(4.0f);
    EXPECT_FLOAT_EQ(ui->levelProgressSlider->value(), 4.0f);
}

// Warnings and cleanup.

struct WarningCase {
    const char* name;
    void (*show)(UIManager&);
    // The object name under which the shown warning is looked up in the scene.
    const char* object;
    const char* text;
    int fontSize;
    float lowAt;  // seconds into a dim phase
    // The text's alpha expected at lowAt; the text starts fully opaque.
    float lowAlpha;
};
void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class UIManagerWarningTest : public UIManagerTest,
                             public ::testing::WithParamInterface<WarningCase> {};

TEST_P(UIManagerWarningTest, BlinksForThreeSecondsOfGameTimeThenGoes) {
    const WarningCase& c = GetParam();
    Start();
    Play();
    c.show(*ui);
    // Held by handle because the object is destroyed during the test. The label pointer taken from
    // it is valid only until then.
    engine::Handle<GameObject> warning = GameObject::Find(c.object);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->transform()->parent(), ui->transform());
    auto* label = warning->GetComponent<engine::Text>();
    EXPECT_EQ(label->text(), c.text);
    EXPECT_EQ(label->fontSize(), c.fontSize);
    EXPECT_FLOAT_EQ(label->color().a, 1.0f);

    RunSeconds(c.lowAt);
    EXPECT_FLOAT_EQ(label->color().a, c.lowAlpha);

    game->TogglePause();
    // Five real seconds exceed the whole lifetime, so a warning timed by the wall clock would be
    // gone by now.
    RunSeconds(5.0f);
    EXPECT_TRUE(warning) << "paused game time holds the warning";
    game->TogglePause();
    // Brings the game time to 2.9 s in either row, for example 0.75 + 2.15 for the huge wave,
    // where the warning must still stand. Another 0.15 s makes 3.05 s, past its three seconds.
    RunSeconds(2.9f - c.lowAt);
    EXPECT_TRUE(warning);
    RunSeconds(0.15f);
    EXPECT_FALSE(warning);
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, UIManagerWarningTest,
    ::testing::Values(WarningCase{"HugeWave", [](UIManager& ui) { ui.ShowHugeWaveWarning(); },
                                  "HugeWaveWarning", "一大波僵尸即将来袭！", 36, 0.75f, 0.5f},
                      WarningCase{"Boss", [](UIManager& ui) { ui.ShowBossWarning(); },
                                  "BossWarning", "警告：Boss来袭！", 48, 0.45f, 0.7f}),
    [](const auto& info) { return std::string(info.param.name); });

// Warnings made with the level wait hidden; each show takes one, and one more is made when
// the level shows more than it was prepared for.
TEST_F(UIManagerTest, PreparedWarningsWaitHiddenAndAreShownOneEach) {
    Start();
    Play();
    ui->PrepareWarnings(1, 1);
    ui->PrepareWarnings(1, 1);  // a second load of the level tops up, it adds none
    // Find() does not return the inactive object, although the walk over the children below counts
    // one. Hidden warnings therefore have to be looked for among the UI's children.
    EXPECT_FALSE(GameObject::Find("HugeWaveWarning"));
    EXPECT_FALSE(GameObject::Find("BossWarning"));
    int hidden = 0;
    for (const engine::Transform* child : ui->transform()->children()) {
        hidden += child->gameObject()->name() == "HugeWaveWarning" ? 1 : 0;
    }
    EXPECT_EQ(hidden, 1);

    // Remembers the prepared object's transform, so that the first show can be recognised as using
    // that very object and not a new one.
    const engine::Transform* prepared = nullptr;
    for (const engine::Transform* child : ui->transform()->children()) {
        if (child->gameObject()->name() == "HugeWaveWarning") {
            prepared = child;
        }
    }
    ui->ShowHugeWaveWarning();
    engine::Handle<GameObject> first = GameObject::Find("HugeWaveWarning");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->transform(), prepared);
    // The one prepared warning is already in use, so this call has to create another, and both
    // must be visible together.
    ui->ShowHugeWaveWarning();
    int shown = 0;
    for (const engine::Transform* child : ui->transform()->children()) {
        const GameObject* object = child->gameObject();
        shown += object->name() == "HugeWaveWarning" && object->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(shown, 2) << "past the prepared ones a warning is made as it is shown";

    ui->ShowBossWarning();
    GameObject* boss = GameObject::Find("BossWarning");
    ASSERT_NE(boss, nullptr);
    // The tag is what lets the cleanup recognise the warning as temporary, so a prepared one must
    // carry it too.
    EXPECT_EQ(boss->tag(), "TempUI");
    EXPECT_EQ(boss->GetComponent<engine::Text>()->text(), "警告：Boss来袭！");
    RunSeconds(3.1f);
    // A warning that has run out is destroyed, even a prepared one; it does not go back into
    // hiding for another show.
    EXPECT_FALSE(first);
    EXPECT_FALSE(GameObject::Find("BossWarning"));
}

TEST_F(UIManagerTest, TheBossWarningPulsesInScale) {
    Start();
    Play();
    ui->ShowBossWarning();
    GameObject* warning = GameObject::Find("BossWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->tag(), "TempUI");
    // The pulse begins at its enlarged size in the very call that shows the warning, before a
    // frame has passed, and is back at normal size 0.35 s later.
    EXPECT_FLOAT_EQ(warning->transform()->localScale().x, 1.2f);
    RunSeconds(0.35f);
    EXPECT_FLOAT_EQ(warning->transform()->localScale().x, 1.0f);
}

TEST_F(UIManagerTest, TheCleanupRemovesTemporaryUIAndResetsTheSettingsPanel) {
    Start();
    Play();
    ui->ShowHugeWaveWarning();
    ui->ShowBossWarning();
    // Has no tag, so it can be recognised by its name alone. The next object is the opposite case,
    // with a neutral name and only the tag to mark it.
    engine::Handle<GameObject> popup = GameObject::Create("ScorePopup");
    engine::Handle<GameObject> tagged = GameObject::Create("Anything");
    tagged->SetTag("TempUI");
    engine::Handle<GameObject> kept = GameObject::Create("warningLowercase");
    // Moves the panel away from its normal size and place, so the checks for scale 1 and position
    // 0 show a reset and not untouched defaults.
    ui->settingsPanel->transform()->SetLocalScale({0.2f, 0.2f, 1.0f});
    ui->settingsPanel->transform()->SetLocalPosition({30.0f, 40.0f, 0.0f});

    ui->ClearTemporaryUI();
    // Gives the removals a frame to complete before the scene is searched.
    FrameLoop::Step();

    EXPECT_FALSE(GameObject::Find("HugeWaveWarning"));
    EXPECT_FALSE(GameObject::Find("BossWarning"));
    EXPECT_FALSE(popup);
    EXPECT_FALSE(tagged);
    EXPECT_TRUE(kept) << "the name test is case-sensitive";
    EXPECT_FLOAT_EQ(ui->settingsPanel->transform()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(ui->settingsPanel->transform()->localPosition().x, 0.0f);
    EXPECT_TRUE(ui->mainMenuPanel) << "panels are not temporary UI";
}

}  // namespace
}  // namespace lawnkeep
