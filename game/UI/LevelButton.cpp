/*
 * Shows one level's name, number and picture on a button and turns presses into either a selection
 * event or a refusal sound. SetLevelData and SetUnlocked push their state into the widgets, and
 * OnButtonClick judges a press by isUnlocked_. Presses arrive there by two routes: the button's
 * own click list while it is interactable, and OnPointerClick while it is not.
 */
#include "game/UI/LevelButton.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "game/Managers/AudioManager.h"

namespace lawnkeep {

using engine::Log;

void LevelButton::Awake() {
    TakeOwnParts();
    if (button) {
        button->onClick.Add(this, &LevelButton::OnButtonClick);
    }
}

// A button made under a hidden menu is set up before its creation runs.
void LevelButton::TakeOwnParts() {
    // Only empty handles are filled, so authored parts win and repeated calls change nothing. The
    // button comes first because the image is looked up on the button's object.
    if (!button) {
        button = GetComponent<engine::Button>();
    }
    if (!buttonImage && button) {
        buttonImage = button->GetComponent<engine::Image>();
    }
}

void LevelButton::OnDestroy() {
    if (button) {
        button->onClick.Remove(this, &LevelButton::OnButtonClick);
    }
}

void LevelButton::SetLevelData(const LevelConfigSO* config) {
    if (config == nullptr) {
        return;
    }
    levelConfig_ = config;
    TakeOwnParts();
    UpdateVisuals();
}

void LevelButton::UpdateVisuals() {
    if (levelNameText) {
        // buttonText overrides levelName unless it is empty.
        levelNameText->SetText(levelConfig_->buttonText.empty() ? levelConfig_->levelName
                                                                : levelConfig_->buttonText);
        levelNameText->SetColor(levelConfig_->buttonTextColor);
    }
    if (levelIndexText) {
        levelIndexText->SetText(std::to_string(levelConfig_->levelIndex));
        levelIndexText->SetColor(levelConfig_->buttonTextColor);
    }
    if (buttonImage && levelConfig_->buttonSprite != nullptr) {
        buttonImage->SetSprite(levelConfig_->buttonSprite);
    }
}

void LevelButton::SetUnlocked(bool unlocked) {
    isUnlocked_ = unlocked;
    TakeOwnParts();
    if (button) {
        button->SetInteractable(unlocked);
    }
    if (lockIcon) {
        lockIcon->SetActive(!unlocked);
    }
    if (buttonImage) {
        buttonImage->SetColor(unlocked ? unlockedColor : lockedColor);
    }
}

void LevelButton::OnPointerClick(const engine::PointerEventData& /*data*/) {
    // A missing button also takes this route, so a level without one can still be chosen by a tap.
    if (!button || !button->IsInteractable()) {
        OnButtonClick();
    }
}

void LevelButton::OnButtonClick() {
    // levelConfig_ stays null until SetLevelData receives a level; a press before that stops here,
    // so the event below is not raised with null.
    if (levelConfig_ == nullptr) {
        Log::Error("未设置关卡配置！");
        return;
    }
    if (isUnlocked_) {
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->PlayButtonClickSound();
        }
        OnLevelSelected.Invoke(levelConfig_);
        return;
    }
    Log::Info("关卡未解锁，无法选择");
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayUISFX("buzzer");
    }
}

void LevelButton::Reflect() {
    engine::Reflect<LevelButton>("LevelButton")
        .Field("levelNameText", &LevelButton::levelNameText)
        .Field("levelIndexText", &LevelButton::levelIndexText)
        .Field("button", &LevelButton::button)
        .Field("buttonImage", &LevelButton::buttonImage)
        .Field("lockedColor", &LevelButton::lockedColor)
        .Field("unlockedColor", &LevelButton::unlockedColor)
        .Field("lockIcon", &LevelButton::lockIcon);
}

}  // namespace lawnkeep
