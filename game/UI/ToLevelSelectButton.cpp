/*
 * Connects a button's click to a change of game state. Awake subscribes and OnDestroy
 * unsubscribes, both through the button handle found on the same object; without a button the
 * component stays idle.
 */
#include "game/UI/ToLevelSelectButton.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"

namespace lawnkeep {

using engine::Log;

void ToLevelSelectButton::Awake() {
    button_ = GetComponent<engine::Button>();
    if (!button_) {
        Log::Error(gameObject()->name() + " 缺少Button组件");
        return;
    }
    button_->onClick.Add(this, &ToLevelSelectButton::OnClick);
}

void ToLevelSelectButton::OnDestroy() {
    if (button_) {
        button_->onClick.Remove(this, &ToLevelSelectButton::OnClick);
    }
}

void ToLevelSelectButton::OnClick() {
    // The sound is optional: a missing audio service is passed over silently, while a missing game
    // manager below is logged and ends the click.
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayButtonClickSound();
    }
    GameManager* game = GameManager::Instance();
    if (game == nullptr) {
        Log::Error("GameManager不存在，无法切换到选关界面");
        return;
    }
    game->ChangeGameState(GameState::LevelSelect);
    Log::Info("正在切换到选关界面...");
}

// No authored fields; registered so scenes can carry the component.
void ToLevelSelectButton::Reflect() {
    engine::Reflect<ToLevelSelectButton>("ToLevelSelectButton");
}

}  // namespace lawnkeep
