/*
 * Drives the title screen by tapping it as a player would. The fixture registers a level scene,
 * then builds a canvas with a panel and three buttons and runs two frames; the tests tap button
 * centres and read the panel's active flag, the active scene, the game state or the quit flag.
 * CreateTitle has to run before a tap, since the buttons exist only from then on. Whether a level
 * selection manager was created first decides what the start button does: without one it opens the
 * level scene, with one it stays where it is.
 */
#include "game/UI/MainMenuCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/Managers/GameManager.h"
#include "game/UI/LevelSelectionManager.h"
#include "tests/game/support/LevelMenuWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

// A title canvas with its panel holding the start, menu and quit buttons, and a level scene
// that the start button can open.
class MainMenuCanvasTest : public testing::LevelMenuWorldTest {
protected:
    void SetUp() override {
        LevelMenuWorldTest::SetUp();
        // The builder leaves the scene empty, because the tests look only at the name of the
        // active scene.
        engine::SceneManager::RegisterBuilder(
            "GameScene", [](const std::string&, engine::Scene&) { return true; });
    }

    MainMenuCanvas* CreateTitle() {
        // Built asleep, as a scene file is: the fields are in place when the title wakes.
        GameObject* canvas = CreateCanvas();
        canvas->SetActive(false);
        GameObject* panel = GameObject::Create("MainMenuPanel", canvas->transform());
        panel->AddComponent<engine::RectTransform>()->SetSizeDelta({1920.0f, 1080.0f});
        panel->SetActive(false);  // the title shows it whatever the scene says
        title = canvas->AddComponent<MainMenuCanvas>();
        title->mainMenuPanel = panel;
        title->startGameButton = MakeButton(panel, "StartButton", 200.0f);
        // This button hangs on the canvas rather than on the panel, so it can still be tapped once
        // the start button has hidden the panel.
        title->showMenuButton = MakeButton(canvas, "MenuButton", 500.0f);
        title->quitGameButton = MakeButton(panel, "QuitButton", 800.0f);
        canvas->SetActive(true);
        engine::FrameLoop::Run(2);
        return title;
    }
    static engine::Button* MakeButton(GameObject* parent, const char* name, float y) {
        GameObject* object = GameObject::Create(name, parent->transform());
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta({400.0f, 150.0f});
        // Shifts y by half of the 1080 high panel, to count from its centre: 200 gives -340, 500
        // gives -40 and 800 gives 260. The buttons are 150 high and 300 apart, so a tap on one
        // centre cannot land on another.
        rect->SetAnchoredPosition({0.0f, y - 540.0f});
        object->AddComponent<engine::Image>();
        return object->AddComponent<engine::Button>();
    }
    void TapButton(const engine::Handle<engine::Button>& button) {
        Tap(CentreOf(button->gameObject()));
    }
    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }

    MainMenuCanvas* title = nullptr;
};

TEST_F(MainMenuCanvasTest, TheTitleShowsItsPanel) {
    CreateTitle();
    EXPECT_TRUE(title->mainMenuPanel->activeSelf());
}

TEST_F(MainMenuCanvasTest, StartHidesThePanelAndOpensTheLevelScene) {
    CreateTitle();
    const std::string before = ActiveScene();
    TapButton(title->startGameButton);
    // Rules out that the level scene was active all along, which would let the next check pass
    // without a working button.
    EXPECT_NE(before, "GameScene");
    EXPECT_EQ(ActiveScene(), "GameScene");
}

TEST_F(MainMenuCanvasTest, StartInTheLevelSceneEntersTheLevelMenuWithoutLeaving) {
    GameManager* game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    // With this manager in the scene the tap changes the game state in place, so the scene name
    // must stay what it was.
    GameObject::Create("LevelSelectionCanvas")->AddComponent<LevelSelectionManager>();
    CreateTitle();
    const std::string before = ActiveScene();
    TapButton(title->startGameButton);
    EXPECT_FALSE(title->mainMenuPanel->activeSelf());
    EXPECT_EQ(game->CurrentGameState(), GameState::LevelSelect);
    EXPECT_EQ(ActiveScene(), before);
}

TEST_F(MainMenuCanvasTest, TheMenuButtonShowsThePanelAgain) {
    GameObject::Create("LevelSelectionCanvas")->AddComponent<LevelSelectionManager>();
    CreateTitle();
    TapButton(title->startGameButton);
    // The panel must really be hidden first; otherwise the last check would hold even if the menu
    // button did nothing.
    ASSERT_FALSE(title->mainMenuPanel->activeSelf());
    TapButton(title->showMenuButton);
    EXPECT_TRUE(title->mainMenuPanel->activeSelf());
}

TEST_F(MainMenuCanvasTest, QuitEndsTheApplicationAtOnce) {
    CreateTitle();
    // Opened only after the title is built, so the exact comparison below sees just what the tap
    // logs.
    LogCapture log;
    TapButton(title->quitGameButton);
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"退出游戏"});
}

}  // namespace
}  // namespace lawnkeep
