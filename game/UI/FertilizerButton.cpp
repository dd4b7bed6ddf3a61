/*
 * Runs a HUD tool that copies a plant into a neighbouring cell and then waits out a cooldown. A
 * click on the button flips isFertilizerActive_ and shows or hides a cursor object; while it
 * shows, Update moves it with the pointer and sends lawn presses to TryDuplicatePlant. That method
 * settles the cell, the plant id and a free neighbour in turn, and a failure at one of these
 * leaves the tool armed. Once a copy is attempted the tool disarms, and StartCooldown locks the
 * button until RunCooldown has counted down.
 */
#include "game/UI/FertilizerButton.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantDuplicator.h"
#include "game/Managers/PlantManager.h"
#include "game/UI/GloveButton.h"
#include "game/UI/ShovelButton.h"
#include "game/UI/ToolCursor.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

namespace {

// Above, right, below, left: the first free one takes the copy.
constexpr GridPosition kNeighbours[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

}  // namespace

void FertilizerButton::Awake() {
    // When the claim fails, button_ stays empty, so Start builds no cursor and OnDestroy has no
    // listener to remove.
    if (!ClaimInstance()) {
        return;
    }
    button_ = GetComponent<engine::Button>();
    if (!button_) {
        Log::Error("肥料按钮上没有Button组件");
        return;
    }
    button_->onClick.Add(this, &FertilizerButton::ToggleFertilizerMode);
}

void FertilizerButton::OnDestroy() {
    if (button_) {
        button_->onClick.Remove(this, &FertilizerButton::ToggleFertilizerMode);
    }
    if (fertilizerCursor_) {
        engine::Object::Destroy(fertilizerCursor_.Get());
    }
}

void FertilizerButton::Start() {
    if (!button_) {
        return;
    }
    CreateFertilizerCursor();
    button_->SetInteractable(true);
    // The mask starts empty and hidden, whatever state the scene gave it.
    if (cooldownMask) {
        cooldownMask->SetFillAmount(0.0f);
        cooldownMask->gameObject()->SetActive(false);
    }
}

void FertilizerButton::CreateFertilizerCursor() {
    // Needs button_, which Start has checked. The renderer is dereferenced on the next line, so
    // Create has to return a live one.
    cursorRenderer_ = ToolCursor::Create("FertilizerCursor", *button_, "无法获取肥料按钮图像");
    fertilizerCursor_ = cursorRenderer_->gameObject();
}

void FertilizerButton::ToggleFertilizerMode() {
    // The locked button alone is not enough: a first EnableButton call during a cooldown makes it
    // interactable again, and this check still refuses the click.
    if (isOnCooldown_) {
        return;
    }
    isFertilizerActive_ = !isFertilizerActive_;
    if (isFertilizerActive_) {
        ActivateFertilizer();
    } else {
        DeactivateFertilizer();
    }
}

// No sound: the fertilizer is heard when it is used.
void FertilizerButton::ActivateFertilizer() {
    // Planting, shovel and glove are let go first, so a lawn press meant for the fertilizer does
    // not drive them as well.
    if (PlantManager* plants = PlantManager::Instance()) {
        plants->CancelPlanting();
    }
    if (ShovelButton* shovel = ShovelButton::Instance()) {
        shovel->CancelShovelMode();
    }
    if (GloveButton* glove = GloveButton::Instance(); glove != nullptr && glove->IsGloveActive()) {
        glove->CancelGloveMode();
    }
    if (cursorRenderer_) {
        ToolCursor::Show(*cursorRenderer_);
    }
    Log::Info("肥料已激活");
}

void FertilizerButton::DeactivateFertilizer() {
    if (cursorRenderer_) {
        ToolCursor::Hide(*cursorRenderer_);
    }
    Log::Info("肥料已停用");
}

void FertilizerButton::CancelFertilizerMode() {
    // Repeated cancelling ends here; otherwise each call would hide the cursor and log again.
    if (!isFertilizerActive_) {
        return;
    }
    isFertilizerActive_ = false;
    DeactivateFertilizer();
}

void FertilizerButton::EnableButton() {
    // Start unlocks the button without setting isButtonEnabled_, so the first call after it still
    // goes through and logs.
    if (isButtonEnabled_ || !button_) {
        return;
    }
    button_->SetInteractable(true);
    isButtonEnabled_ = true;
    Log::Info("肥料按钮已启用");
}

void FertilizerButton::Update() {
    // Runs before the early return, because the tool is already disarmed when its cooldown starts
    // and the countdown must go on regardless.
    RunCooldown();
    if (!isFertilizerActive_ || !fertilizerCursor_ || !fertilizerCursor_->activeSelf()) {
        return;
    }
    const engine::Vector3 point = ToolCursor::Follow(*cursorRenderer_);
    switch (ToolCursor::ReadPrimaryPress(*gameObject())) {
        case ToolCursor::Press::Lawn:
            TryDuplicatePlant(point);
            break;
        case ToolCursor::Press::OtherUi:
            CancelFertilizerMode();
            return;
        // The click handler deals with the tool's own button. Cancelling here too would clear the
        // flag, and the toggle would then arm the tool again.
        case ToolCursor::Press::OwnButton:
        case ToolCursor::Press::None:
            break;
    }
    // This may follow a lawn press that has just spent the tool; CancelFertilizerMode then returns
    // at its guard.
    if (ToolCursor::SecondaryPressed()) {
        CancelFertilizerMode();
    }
}

void FertilizerButton::RunCooldown() {
    if (!isOnCooldown_) {
        return;
    }
    // With a cooldownTime of 25, 10 seconds in leaves 15 and a fill of 0.6. The last step may go
    // slightly below zero, and the value stays there until the next use.
    currentCooldown_ -= engine::Time::deltaTime();
    if (cooldownMask) {
        // An authored zero cooldown ends at once rather than filling with a division by zero.
        cooldownMask->SetFillAmount(cooldownTime > 0.0f ? currentCooldown_ / cooldownTime : 0.0f);
    }
    if (currentCooldown_ > 0.0f) {
        return;
    }
    isOnCooldown_ = false;
    if (cooldownMask) {
        cooldownMask->gameObject()->SetActive(false);
    }
    if (button_) {
        button_->SetInteractable(true);
    }
    Log::Info("肥料冷却完成，可以再次使用");
}

void FertilizerButton::TryDuplicatePlant(const engine::Vector3& worldPoint) {
    const GridManager* grid = GridManager::Instance();
    if (!isFertilizerActive_ || grid == nullptr) {
        return;
    }
    const GridPosition cell = grid->WorldToGridPosition({worldPoint.x, worldPoint.y});
    const GameObject* plant = grid->GetPlantAt(cell);
    if (plant == nullptr) {
        return;
    }
    const std::optional<std::string> plantId = FindPlantId(plant);
    if (!plantId) {
        Log::Warning("无法确定植物类型，不能复制");
        return;
    }
    // Settled before any sound, effect or cooldown, so a plant with no free neighbour costs
    // nothing and the player can press another one.
    const std::optional<GridPosition> target = FindAdjacentEmptyCell(cell);
    if (!target) {
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->PlayDisabledSound();
        }
        Log::Info("无法复制植物：周围没有可用的空位置");
        return;
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayRandomPitchSFX("fertilizer", 0.95f, 1.05f);
    }
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect("FertilizerToolSfx", plant->transform()->position(), 0.0f, nullptr,
                            true, 2.0f);
    }
    DuplicatePlantToPosition(*plantId, *target);
    // Spent even when the lawn refused the copy: the error above says so.
    CancelFertilizerMode();
    StartCooldown();
    Log::Info("已复制位于 {0} 的植物到位置 {1}，肥料进入冷却状态", cell, *target);
}

std::optional<std::string> FertilizerButton::FindPlantId(const GameObject* plant) {
    if (plant == nullptr || PlantManager::Instance() == nullptr) {
        return std::nullopt;
    }
    if (const PlantManager::PlantData* record = PlantDuplicator::FindRecord(*plant)) {
        return record->plantId;
    }
    // The glove can clone a plant it has no record for, but a copy here is made from the id, so
    // without a record the attempt ends.
    Log::Warning("无法确定植物ID: " + PlantDuplicator::KindName(*plant));
    return std::nullopt;
}

std::optional<GridPosition> FertilizerButton::FindAdjacentEmptyCell(GridPosition cell) {
    const GridManager* grid = GridManager::Instance();
    if (grid == nullptr) {
        return std::nullopt;
    }
    // For cell (2, 3) the tries are (2, 4), (3, 3), (2, 2) and (1, 3). Validity is tested first,
    // so occupancy is asked only of cells on the lawn.
    for (const GridPosition offset : kNeighbours) {
        const GridPosition next{cell.x + offset.x, cell.y + offset.y};
        if (grid->IsValidGridPosition(next) && !grid->IsCellOccupied(next)) {
            return next;
        }
    }
    return std::nullopt;
}

void FertilizerButton::DuplicatePlantToPosition(const std::string& plantId, GridPosition cell) {
    // The result is dropped on purpose, because the caller disarms and starts the cooldown either
    // way.
    static_cast<void>(PlantDuplicator::DuplicateToCell(
        plantId, cell, "无法在网格上放置植物，可能是位置无效或已被占用"));
}

void FertilizerButton::StartCooldown() {
    // Even a cooldownTime of zero locks the button until the next RunCooldown, which finds nothing
    // left to wait for and unlocks it.
    isOnCooldown_ = true;
    currentCooldown_ = cooldownTime;
    if (cooldownMask) {
        cooldownMask->SetFillAmount(1.0f);
        cooldownMask->gameObject()->SetActive(true);
    } else {
        Log::Warning("肥料按钮上未设置冷却遮罩Image组件，无法显示冷却效果");
    }
    if (button_) {
        button_->SetInteractable(false);
    }
}

void FertilizerButton::Reflect() {
    // Only the authored settings are registered; the armed flag and the running countdown are not.
    engine::Reflect<FertilizerButton>("FertilizerButton")
        .Field("cooldownTime", &FertilizerButton::cooldownTime)
        .Field("cooldownMask", &FertilizerButton::cooldownMask);
}

}  // namespace lawnkeep
