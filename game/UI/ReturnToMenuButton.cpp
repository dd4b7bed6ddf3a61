/*
 * Leaves the running level for the menu scene when its button is clicked. Awake finds the button
 * and subscribes OnClick, which goes through the confirmation dialog or straight to ReturnToMenu.
 */
#include "game/UI/ReturnToMenuButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/data/Reflect.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/UIManager.h"

namespace lawnkeep {

using engine::Log;

void ReturnToMenuButton::Awake() {
    if (!button) {
        button = GetComponent<engine::Button>();
    }
    if (button) {
        button->onClick.Add(this, &ReturnToMenuButton::OnClick);
    }
}

// Pairs with the subscription in Awake, so the button keeps no handler to a destroyed object.
void ReturnToMenuButton::OnDestroy() {
    if (button) {
        button->onClick.Remove(this, &ReturnToMenuButton::OnClick);
    }
}

// The confirmation dialog accepts at once, so the return never waits for an answer.
void ReturnToMenuButton::OnClick() {
    UIManager* ui = UIManager::Instance();
    // Without a UIManager the confirmation is skipped rather than blocking the way out.
    if (showConfirmation && ui != nullptr) {
        ui->ShowConfirmationDialog("确认返回主菜单？", "当前游戏进度将不会保存",
                                   [this] { ReturnToMenu(); }, {});
        return;
    }
    ReturnToMenu();
}

void ReturnToMenuButton::ReturnToMenu() {
    // The level is stopped before the scene change, while its scene is still loaded.
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->StopGame();
    }
    Log::Info("正在返回主菜单...");
    engine::SceneManager::LoadScene(menuSceneName);
}

void ReturnToMenuButton::Reflect() {
    engine::Reflect<ReturnToMenuButton>("ReturnToMenuButton")
        .Field("button", &ReturnToMenuButton::button)
        .Field("menuSceneName", &ReturnToMenuButton::menuSceneName)
        .Field("showConfirmation", &ReturnToMenuButton::showConfirmation);
}

}  // namespace lawnkeep
