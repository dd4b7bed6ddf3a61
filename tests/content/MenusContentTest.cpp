/*
 * Taps through the real title and level scenes and checks where each button leads. TapObject turns
 * a button's rectangle into pointer events, so a tap passes through the input queue and the frame
 * loop instead of calling a handler directly. Results are read from the active scene's name, the
 * level menu's buttons, the level manager and captured log lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "engine/data/PreferenceStore.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/LevelManager.h"
#include "game/UI/LevelButton.h"
#include "game/UI/LevelSelectionManager.h"
#include "tests/content/ContentWorld.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

// The real title scene and level scene, played with taps on their buttons.
class MenusContentTest : public testing::ContentWorld {
protected:
    // The screen size is fixed before a scene is opened, because taps are aimed from laid-out
    // corners. Stored preferences are cleared so that progress saved elsewhere cannot change which
    // levels are open.
    void SetUp() override {
        ContentWorld::SetUp();
        engine::Screen::SetSize(1920, 1080);
        engine::PreferenceStore::Main().DeleteAll();
    }
    // Clears what the test itself saved and restores the default size, so that later tests start
    // from the usual state.
    void TearDown() override {
        engine::PreferenceStore::Main().DeleteAll();
        engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
        ContentWorld::TearDown();
    }

    static void Open(const char* scene) {
        engine::SceneManager::LoadScene(scene);
        engine::FrameLoop::Run(2);  // started, then laid out
    }
    // The object needs a RectTransform. A null object fails the test but leaves only this helper;
    // the calling test goes on.
    static void TapObject(GameObject* object) {
        ASSERT_NE(object, nullptr);
        auto corners = object->GetComponent<engine::RectTransform>()->GetWorldCorners();
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 200) and
        // (300, 260) give (200, 230).
        const engine::Vector2 at{(corners[0].x + corners[2].x) / 2.0f,
                                 (corners[0].y + corners[2].y) / 2.0f};
        // Press and release are queued in separate frames at the same point, so the interface sees
        // the button held before it is let go.
        engine::Input::Queue({engine::InputEvent::Type::ButtonDown, at});
        engine::FrameLoop::Step();
        engine::Input::Queue({engine::InputEvent::Type::ButtonUp, at});
        engine::FrameLoop::Run(3);  // a scene load happens at the end of the frame
    }
    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }
    // Searched for on each call, since a scene load replaces the objects and a kept pointer would
    // go stale.
    static LevelSelectionManager* Menu() {
        return engine::FindObjectOfType<LevelSelectionManager>();
    }
    // The number of level configurations in the store, which the menu must match with its buttons.
    size_t LevelAssets() const { return store->LoadAll<LevelConfigSO>("config/Level").size(); }
};

TEST_F(MenusContentTest, TheTitlesStartButtonLeadsToTheLevelMenu) {
    Open("MainMenu");
    ASSERT_EQ(ActiveScene(), "MainMenu");
    TapObject(GameObject::Find("StartButton"));
    EXPECT_EQ(ActiveScene(), "GameScene");
    ASSERT_NE(Menu(), nullptr);
    EXPECT_NE(GameObject::Find("LevelSelectionPanel"), nullptr) << "the level menu shows";
    EXPECT_EQ(Menu()->levelButtons().size(), LevelAssets());
}

TEST_F(MenusContentTest, TheTitlesQuitButtonEndsTheApp) {
    Open("MainMenu");
    TapObject(GameObject::Find("QuitButton"));
    // The tap raises a request flag that the test can read while the process keeps running.
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(MenusContentTest, TheLevelMenuHasAButtonPerLevelAndOnlyTheFirstIsOpen) {
    Open("GameScene");
    ASSERT_NE(Menu(), nullptr);
    // With a single level the loop below would have no locked button to check.
    ASSERT_GE(Menu()->levelButtons().size(), 2u);
    // Levels are numbered from 1 and the buttons must come in that order: the first shows "1" and
    // is open, the second shows "2" and is locked.
    int number = 1;
    for (GameObject* object : Menu()->levelButtons()) {
        SCOPED_TRACE(number);
        auto* button = object->GetComponent<LevelButton>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isUnlocked(), number == 1);
        EXPECT_EQ(button->levelIndexText->text(), std::to_string(number));
        EXPECT_FALSE(button->levelNameText->text().empty());
        ++number;
    }
}

TEST_F(MenusContentTest, TappingLevelOneLoadsItAndALockedLevelIsRefused) {
    Open("GameScene");
    LogCapture log;
    // The locked second level is tapped first, while the log holds no loading message. In the
    // other order the message from level one would break the check that nothing was loaded.
    TapObject(Menu()->levelButtons()[1]);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "关卡未解锁，无法选择"));
    EXPECT_FALSE(log.Contains("正在加载关卡..."));

    TapObject(Menu()->levelButtons()[0]);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "正在加载关卡..."));
    ASSERT_NE(LevelManager::Instance()->CurrentLevelConfig(), nullptr);
    // The level index counts from 1, although its button sits at position 0.
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelConfig()->levelIndex, 1);
}

TEST_F(MenusContentTest, TheLevelMenusBackButtonReturnsToTheTitle) {
    Open("GameScene");
    LogCapture log;
    TapObject(GameObject::Find("BackButton"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "正在返回主菜单..."));
    EXPECT_EQ(ActiveScene(), "MainMenu");
    // Finding a title button shows that the scene's objects are there, not just its name.
    EXPECT_NE(GameObject::Find("StartButton"), nullptr);
}

}  // namespace
}  // namespace lawnkeep
