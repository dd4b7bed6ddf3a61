/*
 * Runs the title screen: shows its panel, connects three buttons and answers their clicks. Start
 * subscribes the handlers and OnDestroy removes them again. Starting a game updates whichever
 * managers exist and loads the level scene only if no level selection is present. Quitting goes
 * through the UIManager's dialog when there is one and directly otherwise.
 */
#include "game/UI/MainMenuCanvas.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "engine/data/Reflect.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/UIManager.h"
#include "game/UI/LevelSelectionManager.h"

namespace lawnkeep {

using engine::Log;

void MainMenuCanvas::Awake() {
    if (mainMenuPanel) {
        mainMenuPanel->SetActive(true);
    }
}

void MainMenuCanvas::Start() {
    // Each button is optional; one that was not authored is skipped here and again in OnDestroy.
    if (startGameButton) {
        startGameButton->onClick.Add(this, &MainMenuCanvas::OnStartGameClicked);
    }
    if (showMenuButton) {
        showMenuButton->onClick.Add(this, &MainMenuCanvas::OnShowMenuClicked);
    }
    if (quitGameButton) {
        quitGameButton->onClick.Add(this, &MainMenuCanvas::OnQuitGameClicked);
    }
}

// Mirrors Start, so a button that outlives this canvas does not call into a destroyed object.
void MainMenuCanvas::OnDestroy() {
    if (startGameButton) {
        startGameButton->onClick.Remove(this, &MainMenuCanvas::OnStartGameClicked);
    }
    if (showMenuButton) {
        showMenuButton->onClick.Remove(this, &MainMenuCanvas::OnShowMenuClicked);
    }
    if (quitGameButton) {
        quitGameButton->onClick.Remove(this, &MainMenuCanvas::OnQuitGameClicked);
    }
}

// The title scene runs before any manager exists, so their absence is no fault here.
void MainMenuCanvas::OnStartGameClicked() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
        audio->PlayMusic("LevelSelectTheme", true);
    }
    if (mainMenuPanel) {
        mainMenuPanel->SetActive(false);
    }
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowLevelSelectionPanel();
    }
    if (GameManager* game = GameManager::Instance()) {
        game->ChangeGameState(GameState::LevelSelect);
    }
    // The presence of a LevelSelectionManager tells whether the level scene is already open. When
    // the scene is loaded here instead, that object's own Start shows the selection panel, so the
    // call above need not have reached a UIManager.
    if (engine::FindObjectOfType<LevelSelectionManager>() == nullptr) {
        engine::SceneManager::LoadScene(levelSceneName);
    }
}

void MainMenuCanvas::OnShowMenuClicked() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
        audio->PlayMusic("MenuTheme", true);
    }
    if (mainMenuPanel) {
        mainMenuPanel->SetActive(true);
    }
}

// The confirmation dialog accepts at once, so quitting never waits for an answer.
void MainMenuCanvas::OnQuitGameClicked() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
    }
    // Captures nothing, so the dialog can hold it without depending on this canvas staying alive.
    const auto quit = [] {
        Log::Info("退出游戏");
        engine::Application::Quit();
    };
    if (UIManager* ui = UIManager::Instance()) {
        ui->ShowConfirmationDialog("退出游戏", "确实要退出游戏吗？", quit, {});
        return;
    }
    // Reached only without a UIManager, where there is no dialog to go through.
    quit();
}

void MainMenuCanvas::Reflect() {
    engine::Reflect<MainMenuCanvas>("MainMenuCanvas")
        .Field("mainMenuPanel", &MainMenuCanvas::mainMenuPanel)
        .Field("startGameButton", &MainMenuCanvas::startGameButton)
        .Field("showMenuButton", &MainMenuCanvas::showMenuButton)
        .Field("quitGameButton", &MainMenuCanvas::quitGameButton)
        .Field("levelSceneName", &MainMenuCanvas::levelSceneName);
}

}  // namespace lawnkeep
