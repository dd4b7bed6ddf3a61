/*
 * Turns a HUD button into a digging tool that is switched on and off. A click flips the active
 * flag and shows or hides a cursor object; while the tool is on, Update moves the cursor to the
 * pointer and reads presses as a dig at that point or as a cancel. Digging out one plant also
 * switches the tool off. Awake has to find the button first, because Start copies its picture and
 * then locks it until EnableButton is called.
 */
#include "game/UI/ShovelButton.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantManager.h"
#include "game/UI/ToolCursor.h"

namespace lawnkeep {

using engine::Log;

void ShovelButton::Awake() {
    // A refused instance leaves button_ empty, so Start, EnableButton and OnDestroy find nothing
    // to act on.
    if (!ClaimInstance()) {
        return;
    }
    button_ = GetComponent<engine::Button>();
    if (!button_) {
        Log::Error("铲子按钮上没有Button组件");
        return;
    }
    button_->onClick.Add(this, &ShovelButton::ToggleShovelMode);
}

void ShovelButton::OnDestroy() {
    if (button_) {
        button_->onClick.Remove(this, &ShovelButton::ToggleShovelMode);
    }
    // The cursor is created without a parent, so it has to be taken down explicitly.
    if (shovelCursor_) {
        engine::Object::Destroy(shovelCursor_.Get());
    }
}

void ShovelButton::Start() {
    if (!button_) {
        return;
    }
    CreateShovelCursor();
    button_->SetInteractable(false);
}

void ShovelButton::CreateShovelCursor() {
    cursorRenderer_ = ToolCursor::Create("ShovelCursor", *button_, "无法获取铲子按钮图像");
    shovelCursor_ = cursorRenderer_->gameObject();
}

void ShovelButton::ToggleShovelMode() {
    isShovelActive_ = !isShovelActive_;
    if (isShovelActive_) {
        ActivateShovel();
    } else {
        DeactivateShovel();
    }
}

void ShovelButton::ActivateShovel() {
    if (PlantManager* plants = PlantManager::Instance()) {
        // Planting also waits for a press on the lawn; cancelling it keeps one press from serving
        // both.
        plants->CancelPlanting();
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayUISFX("shovel");
    } else {
        Log::Warning("无法播放铲子拾起音效，AudioManager未找到");
    }
    if (cursorRenderer_) {
        ToolCursor::Show(*cursorRenderer_);
    }
    Log::Info("铲子已激活");
}

void ShovelButton::DeactivateShovel() {
    if (cursorRenderer_) {
        ToolCursor::Hide(*cursorRenderer_);
    }
    Log::Info("铲子已停用");
}

void ShovelButton::CancelShovelMode() {
    if (!isShovelActive_) {
        return;
    }
    isShovelActive_ = false;
    DeactivateShovel();
}

void ShovelButton::EnableButton() {
    if (isButtonEnabled_ || !button_) {
        return;
    }
    button_->SetInteractable(true);
    isButtonEnabled_ = true;
    Log::Info("铲子按钮已启用");
}

void ShovelButton::Update() {
    if (!isShovelActive_ || !shovelCursor_ || !shovelCursor_->activeSelf()) {
        return;
    }
    const engine::Vector3 point = ToolCursor::Follow(*cursorRenderer_);
    switch (ToolCursor::ReadPrimaryPress(*gameObject())) {
        case ToolCursor::Press::Lawn:
            TryRemovePlant(point);
            break;
        case ToolCursor::Press::OtherUi:
            CancelShovelMode();
            return;
        // The button's own click toggles the tool off. Cancelling here as well would clear the
        // flag first, and the click would then switch the shovel on again.
        case ToolCursor::Press::OwnButton:
        case ToolCursor::Press::None:
            break;
    }
    if (ToolCursor::SecondaryPressed()) {
        CancelShovelMode();
    }
}

// The plant leaves without dying: no death effects, no refund.
void ShovelButton::TryRemovePlant(const engine::Vector3& worldPoint) {
    GridManager* grid = GridManager::Instance();
    if (!isShovelActive_ || grid == nullptr) {
        return;
    }
    const GridPosition cell = grid->WorldToGridPosition({worldPoint.x, worldPoint.y});
    engine::GameObject* plant = grid->GetPlantAt(cell);
    // A press on an empty cell leaves the shovel on for another try.
    if (plant == nullptr) {
        return;
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayRandomPitchSFX("plant2", 0.95f, 1.05f);
    } else {
        Log::Warning("无法播放铲子使用音效，AudioManager未找到");
    }
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect("rock", plant->transform()->position(), 0.0f, nullptr, true, 2.0f);
    }
    // The cell is released while the plant object still exists, and the effect above has already
    // read its position.
    grid->RemovePlant(cell);
    engine::Object::Destroy(plant);
    Log::Info("已移除位于 {0} 的植物", cell);
    CancelShovelMode();
}

void ShovelButton::Reflect() {
    engine::Reflect<ShovelButton>("ShovelButton");
}

}  // namespace lawnkeep
