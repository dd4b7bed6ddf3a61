/*
 * Follows the level menu from level files to a grid of buttons, and from a chosen button to a
 * loaded level. Files are written first; CreateMenu then opens the store and assembles the menu
 * without running a frame, so a test can still swap or remove parts before the first frame builds
 * the buttons. Unlocked levels are read from preference keys. Choosing a level also needs the
 * managers from CreateDirector: the load follows a frame later and the seed selection half a
 * second after that. Tests that loop over cases call DropMenu so that no menu or loaded level
 * reaches the next case.
 */
#include "game/UI/LevelSelectionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Time.h"
#include "engine/ui/GridLayoutGroup.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/MapManager.h"
#include "game/Managers/UIManager.h"
#include "tests/game/support/LevelMenuWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;

// The fields of a level that loads successfully. There are no outer braces, so a test can append
// more fields after a comma, as the night level does.
const char* const kSound = R"("zombies": [{"zombieKey": "Walker", "spawnWeight": 1}])";

// A level menu on a canvas: its container, the button template, and whatever levels the test
// wrote.
class LevelSelectionManagerTest : public testing::LevelMenuWorldTest {
protected:
    // No frame runs in here, so the menu has not built anything when this returns. Levels have to
    // be written before the call, because it opens the store.
    LevelSelectionManager* CreateMenu() {
        OpenStore();
        canvas_ = CreateCanvas();
        GameObject* canvas = canvas_;
        menu = canvas->AddComponent<LevelSelectionManager>();
        GameObject* container = GameObject::Create("Buttons", canvas->transform());
        container->AddComponent<engine::RectTransform>();
        menu->buttonContainer = container->transform();
        menu->levelButtonPrefab = buttonTemplate;
        menu->debugMode = true;
        return menu;
    }
    // The menu's first frame builds its buttons; the next one lays them out.
    LevelSelectionManager* StartMenu() {
        CreateMenu();
        engine::FrameLoop::Run(2);
        return menu;
    }
    // Meant for templates that carry a LevelButton. The test whose template has none counts the
    // menu's objects directly.
    std::vector<LevelButton*> Buttons() const {
        std::vector<LevelButton*> buttons;
        for (GameObject* object : menu->levelButtons()) {
            buttons.push_back(object->GetComponent<LevelButton>());
        }
        return buttons;
    }
    // Reads the numbers back from the label texts, so it checks what the player sees. A label that
    // does not start with a number makes std::stoi throw, which fails the test.
    std::vector<int> ShownNumbers() const {
        std::vector<int> numbers;
        for (LevelButton* button : Buttons()) {
            numbers.push_back(std::stoi(button->levelIndexText->text()));
        }
        return numbers;
    }
    engine::RectTransform* ContainerRect() const {
        return menu->buttonContainer->GetComponent<engine::RectTransform>();
    }
    // The wave director and, unless told otherwise, the UI manager with the two panels a choice
    // switches between.
    void CreateDirector(bool withUi = true) {
        // Without the UI manager the function stops after the first two objects, and ui,
        // selectionPanel and playPanel stay null.
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        if (!withUi) {
            return;
        }
        GameObject* holder = GameObject::Create("UIManager");
        selectionPanel = GameObject::Create("LevelSelectionPanel", holder->transform());
        playPanel = GameObject::Create("GamePlayPanel", holder->transform());
        ui = holder->AddComponent<UIManager>();
        ui->levelSelectionPanel = selectionPanel;
        ui->gamePlayPanel = playPanel;
        // Counts how often the seed selection was asked for, so that both a missing and a repeated
        // request can be seen.
        ui->OnShowChoosePlantsPanel.Add([this] { ++choosePlantsShown; });
    }
    // Gone with its buttons, and the store forgets the levels read, for the next case.
    void DropMenu() {
        engine::Object::Destroy(canvas_);
        // The frame lets the destruction finish before the store that supplied the levels is shut
        // down. The menu pointer must not be used again until a new menu is created.
        engine::FrameLoop::Step();
        engine::AssetStore::Shutdown();
    }
    static void RunSeconds(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame. A quotient of 24.9999 from float division
        // gives 25 frames, where a plain cast would give 24.
        engine::FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
    }

    LevelSelectionManager* menu = nullptr;
    GameManager* game = nullptr;
    LevelManager* levels = nullptr;
    UIManager* ui = nullptr;
    GameObject* selectionPanel = nullptr;
    GameObject* playPanel = nullptr;
    int choosePlantsShown = 0;

private:
    // The root of everything the menu owns on screen; destroying it takes the menu, the container
    // and the buttons along.
    GameObject* canvas_ = nullptr;
};

TEST_F(LevelSelectionManagerTest, OneButtonPerLevelAssetInLevelOrder) {
    // Named order would put 10 before 2.
    for (int index : {10, 2, 1}) {
        WriteLevel(index);
    }
    LogCapture log;
    StartMenu();
    // Written as 10, 2, 1 and shown as 1, 2, 10. The gap from 3 to 9 must not end the search for
    // levels.
    EXPECT_EQ(ShownNumbers(), (std::vector<int>{1, 2, 10}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "成功加载 3 个关卡配置"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "成功生成 3 个关卡按钮，共 1 行，每行最多 9 个"));
}

TEST_F(LevelSelectionManagerTest, TheGridHasNineColumnsAndGrowsByRows) {
    struct Case {
        int levels;
        int rows;
    };
    // Nine levels fill one row, the tenth opens a second, and 19 need a third because two rows
    // hold 18. The counts must rise: files of an earlier case stay on disk and are simply written
    // again, so a smaller count would find too many.
    for (const Case c : {Case{9, 1}, Case{10, 2}, Case{19, 3}}) {
        SCOPED_TRACE(c.levels);
        for (int index = 1; index <= c.levels; ++index) {
            WriteLevel(index);
        }
        StartMenu();
        const float spacing = menu->buttonSpacing;
        // Spacing lies between cells and not after the last one, so one is subtracted: nine
        // columns have eight gaps. Two rows are 300 high plus a single spacing.
        EXPECT_EQ(ContainerRect()->sizeDelta(),
                  (Vector2{(170.0f + spacing) * 9 - spacing,
                           (150.0f + spacing) * static_cast<float>(c.rows) - spacing}));
        // Anchor and pivot both sit at the top left, so added rows extend the container downwards
        // and the first button stays in place.
        EXPECT_EQ(ContainerRect()->anchorMin(), (Vector2{0.0f, 1.0f}));
        EXPECT_EQ(ContainerRect()->pivot(), (Vector2{0.0f, 1.0f}));
        auto* grid = menu->buttonContainer->GetComponent<engine::GridLayoutGroup>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->constraint, engine::GridLayoutGroup::Constraint::FixedColumnCount);
        EXPECT_EQ(grid->constraintCount, 9);
        EXPECT_EQ(grid->cellSize, (Vector2{170.0f, 150.0f}));
        EXPECT_EQ(grid->spacing, (Vector2{spacing, spacing}));
        ASSERT_EQ(Buttons().size(), static_cast<size_t>(c.levels));
        // The tenth button opens the second row, under the first.
        if (c.levels >= 10) {
            const Vector2 first = CentreOf(menu->levelButtons()[0]);
            const Vector2 tenth = CentreOf(menu->levelButtons()[9]);
            EXPECT_FLOAT_EQ(tenth.x, first.x);
            // The y axis points up, so the lower row has the smaller value and the difference is
            // one cell height plus one spacing.
            EXPECT_FLOAT_EQ(first.y - tenth.y, 150.0f + spacing);
        }
        DropMenu();
    }
}

TEST_F(LevelSelectionManagerTest, ATemplateWithoutARectangleTakesTheDefaultCell) {
    WriteLevel(1);
    CreateMenu();
    // Swapped in before the first frame, because that frame reads the template. This one has a
    // LevelButton but no rectangle to take a size from.
    menu->levelButtonPrefab = OtherTemplate(false, true);
    engine::FrameLoop::Step();
    // The default cell is 200 by 50 with a spacing of 20: nine cells and eight gaps make 1800 +
    // 160 = 1960, the same as 220 * 9 - 20.
    EXPECT_EQ(ContainerRect()->sizeDelta(), (Vector2{220.0f * 9 - 20.0f, 50.0f}));
}

TEST_F(LevelSelectionManagerTest, LevelOneIsAlwaysUnlockedAndOthersOnlyByAKeyOfOne) {
    struct Case {
        const char* what;
        int level;
        int key;  // -1: no key
        bool unlocked;
    };
    const Case cases[] = {
        {"level 1, no key", 1, -1, true},  {"level 1, key 0", 1, 0, true},
        {"level 2, no key", 2, -1, false}, {"level 2, key 0", 2, 0, false},
        {"level 2, key 1", 2, 1, true},    {"level 2, key 2", 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the key of the previous case; otherwise "level 2, no key" could inherit an
        // unlock.
        Prefs().DeleteAll();
        if (c.key >= 0) {
            Prefs().SetInt("Level_Unlocked_" + std::to_string(c.level), c.key);
        }
        WriteLevel(c.level);
        StartMenu();
        // The value must be exactly 1: a key of 2 leaves level 2 locked, and a key of 0 does not
        // lock level 1.
        EXPECT_EQ(menu->IsLevelUnlocked(c.level), c.unlocked);
        ASSERT_EQ(Buttons().size(), 1u);
        EXPECT_EQ(Buttons()[0]->isUnlocked(), c.unlocked);
        DropMenu();
        // Each case expects a single button, so its level file must not be there for the next one.
        RemoveLevel(c.level);
    }
}

TEST_F(LevelSelectionManagerTest, UnlockingIsOnDiskAndShowsAfterARefresh) {
    WriteLevel(1);
    WriteLevel(2);
    StartMenu();
    GameObject* before = menu->levelButtons()[1];
    LogCapture log;
    menu->UnlockLevel(2);
    // Reads the preferences afresh, so an unlock held only in memory would not pass.
    EXPECT_EQ(Reread().GetInt("Level_Unlocked_2"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "已解锁关卡: 2"));
    EXPECT_FALSE(Buttons()[1]->isUnlocked()) << "the buttons wait for a refresh";

    menu->RefreshLevelButtons();
    ASSERT_EQ(Buttons().size(), 2u);
    EXPECT_TRUE(Buttons()[1]->isUnlocked());
    // The old button counts as destroyed right after the refresh, but the container's children are
    // counted one frame later, when the removal is complete. Until then the count may still
    // include old buttons.
    EXPECT_TRUE(before->IsDestroyed());
    engine::FrameLoop::Step();
    EXPECT_EQ(menu->buttonContainer->childCount(), 2) << "the old buttons are gone";
}

TEST_F(LevelSelectionManagerTest, MissingPartsMakeNoButtons) {
    struct Case {
        const char* what;
        bool container;
        bool prefab;
        bool levels;
        LogLevel level;
        const char* message;
    };
    const Case cases[] = {
        {"no levels", true, true, false, LogLevel::Warning,
         "未找到任何关卡配置，请检查路径: config/Level"},
        {"no container", false, true, true, LogLevel::Error, "缺少必要组件：按钮容器或按钮预制体"},
        {"no template", true, false, true, LogLevel::Error, "缺少必要组件：按钮容器或按钮预制体"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.levels) {
            WriteLevel(1);
        }
        CreateMenu();
        if (!c.container) {
            // Parts are taken away after CreateMenu and before the first frame, which is when the
            // menu checks for them.
            menu->buttonContainer = {};
        }
        if (!c.prefab) {
            menu->levelButtonPrefab = nullptr;
        }
        LogCapture log;
        engine::FrameLoop::Step();
        EXPECT_TRUE(menu->levelButtons().empty());
        EXPECT_TRUE(log.Contains(c.level, c.message));
        if (c.container) {
            // With no rows the usual formula would give minus one spacing, for example 0 * 170 -
            // 20 = -20, so the height has to be kept from going below zero.
            EXPECT_GE(ContainerRect()->sizeDelta().y, 0.0f) << "an empty grid has no height";
        }
        DropMenu();
        RemoveLevel(1);
    }
}

TEST_F(LevelSelectionManagerTest, ATemplateWithoutALevelButtonStillTakesItsCells) {
    WriteLevel(1);
    WriteLevel(2);
    CreateMenu();
    menu->levelButtonPrefab = OtherTemplate(true, false);
    LogCapture log;
    engine::FrameLoop::Step();
    EXPECT_EQ(menu->levelButtons().size(), 2u);
    // One error for each button made, so two levels give the message twice. The objects stay in
    // the list and keep their places in the grid.
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{"按钮预制体上没有LevelButton组件！",
                                        "按钮预制体上没有LevelButton组件！"}));
}

TEST_F(LevelSelectionManagerTest, ChoosingALevelSetsItsMapLoadsItAndThenOpensTheSeedSelection) {
    WriteLevel(1, kSound);
    WriteLevel(2, std::string(kSound) + R"(, "isNightMode": true)");
    // Stored before the menu starts, because the buttons take their lock state when they are
    // built.
    Prefs().SetInt("Level_Unlocked_2", 1);
    GameObject* day = GameObject::Create("Day");
    GameObject* night = GameObject::Create("Night");
    auto* map = GameObject::Create("MapManager")->AddComponent<MapManager>();
    map->SetDaySceneObject(day);
    map->SetNightSceneObject(night);
    CreateDirector();
    StartMenu();

    LogCapture log;
    // Buttons are in level order, so index 1 is level 2, the night level.
    Tap(CentreOf(menu->levelButtons()[1]));
    EXPECT_TRUE(night->activeSelf());
    EXPECT_FALSE(day->activeSelf());
    EXPECT_TRUE(game->IsNightMode());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "已为关卡 2 设置夜晚场景"));
    // The state and the panels change at once, during the tap, although no level is loaded yet.
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
    EXPECT_FALSE(selectionPanel->activeSelf());
    EXPECT_TRUE(playPanel->activeSelf());
    EXPECT_EQ(levels->CurrentLevelConfig(), nullptr) << "the load waits a frame";
    engine::FrameLoop::Step();
    ASSERT_NE(levels->CurrentLevelConfig(), nullptr);
    EXPECT_EQ(levels->CurrentLevelConfig()->levelIndex, 2);
    EXPECT_EQ(game->CurrentLevelIndex(), 2);
    EXPECT_FALSE(log.Contains("关卡加载完成"));
    // Stops at 0.45 seconds, just short of the half second; the further 0.05 below completes it.
    // This pins the delay from both sides.
    RunSeconds(0.45f);
    EXPECT_EQ(choosePlantsShown, 0) << "the seed selection opens half a second after the load";
    RunSeconds(0.05f);
    EXPECT_EQ(choosePlantsShown, 1);
    const std::vector<std::string> info = log.Messages(LogLevel::Info);
    // One choice must start one load, so a second loading message would mean the tap was handled
    // twice.
    EXPECT_EQ(std::count(info.begin(), info.end(), "正在加载关卡..."), 1);
    EXPECT_EQ(info.back(), "关卡加载完成");
    EXPECT_FALSE(levels->IsGameActive()) << "the seed selection's start button starts it";
}

TEST_F(LevelSelectionManagerTest, ALevelThatFailsToLoadReturnsToTheLevelMenu) {
    // With zombies listed but a total of 0 the file can still be read as a level, and it is the
    // later load that fails.
    WriteLevel(1, R"("totalZombies": 0, "zombies": [{"zombieKey": "Walker", "spawnWeight": 1}])");
    CreateDirector();
    StartMenu();
    LogCapture log;
    // True means that the level was found and the choice accepted; the failure appears a frame
    // later, through the log and the state.
    ASSERT_TRUE(menu->SelectLevel(1));
    engine::FrameLoop::Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "关卡 1 加载失败！"));
    // This message is logged after a failed load too, so it marks the end of the attempt and not
    // its success.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "关卡加载完成"));
    EXPECT_EQ(levels->CurrentLevelConfig(), nullptr);
    EXPECT_EQ(game->CurrentLevelIndex(), 0) << "a failed load is not the current level";
    EXPECT_EQ(game->CurrentGameState(), GameState::LevelSelect);
    EXPECT_TRUE(selectionPanel->activeSelf()) << "back on the level menu";
    EXPECT_EQ(choosePlantsShown, 0);
}

TEST_F(LevelSelectionManagerTest, ChoosingNeedsTheWaveDirectorAndAKnownLevel) {
    WriteLevel(1, kSound);
    StartMenu();
    LogCapture log;
    EXPECT_TRUE(menu->SelectLevel(1));
    // The load waits one frame, so three frames are enough for it to have shown itself.
    engine::FrameLoop::Run(3);
    EXPECT_FALSE(log.Contains("正在加载关卡...")) << "without a wave director nothing happens";

    // Adds the game and level managers but no UI manager, so this second attempt isolates the
    // missing UI.
    CreateDirector(false);
    EXPECT_TRUE(menu->SelectLevel(1));
    engine::FrameLoop::Run(3);
    EXPECT_FALSE(log.Contains("正在加载关卡...")) << "nor without a UI manager";

    // No file was written for level 7, so the choice is refused at once with false, and the error
    // names the asset path that was tried.
    EXPECT_FALSE(menu->SelectLevel(7));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "无法加载关卡配置: config/Level/Level_7"));
}

}  // namespace
}  // namespace lawnkeep
