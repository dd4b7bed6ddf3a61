/*
 * Runs a HUD tool that lifts a plant from one cell and sets it down on another. Clicks on the
 * button flip isGloveActive_; while armed, Update moves the cursor and the carried copy, then a
 * lawn press leads to PickUp or PutDown depending on isDragging_. The real plant is hidden, not
 * removed, during a carry, and its grid entry stays until PutDown, so cancelling needs no grid
 * change. PutDown and CancelMovingPlant both end a carry by destroying the copies and resetting
 * the shared carry fields.
 */
#include "game/UI/GloveButton.h"

#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantDuplicator.h"
#include "game/Managers/PlantManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/BulletAbsorberPlant.h"
#include "game/Plants/PlantShooter.h"
#include "game/UI/ShovelButton.h"
#include "game/UI/ToolCursor.h"

namespace lawnkeep {

using engine::Behaviour;
using engine::GameObject;
using engine::Log;

namespace {

// Stands for "no cell previewed", so the next valid cell under the pointer counts as a change and
// refreshes the preview.
constexpr GridPosition kNoCell{-1, -1};

// Copies that only show a picture must never touch zombies, bullets or sun tokens.
void SwitchOffColliders(GameObject& object) {
    for (engine::Collider2D* collider : object.GetComponentsInChildren<engine::Collider2D>(true)) {
        collider->SetEnabled(false);
    }
}

// A copy of a real plant must neither shoot nor take part in play.
void SwitchOffBehaviours(GameObject& object) {
    for (Behaviour* behaviour : object.GetComponentsInChildren<Behaviour>(true)) {
        behaviour->SetEnabled(false);
    }
}

}  // namespace

void GloveButton::Awake() {
    // A failed claim leaves button_ empty, and Start then returns before building a cursor.
    if (!ClaimInstance()) {
        return;
    }
    button_ = GetComponent<engine::Button>();
    if (!button_) {
        Log::Error("手套按钮上没有Button组件");
        return;
    }
    button_->onClick.Add(this, &GloveButton::ToggleGloveMode);
}

void GloveButton::OnDestroy() {
    if (button_) {
        button_->onClick.Remove(this, &GloveButton::ToggleGloveMode);
    }
    // A carry may still be under way, so its copies are destroyed along with the cursor.
    CleanupDragObjects();
    if (gloveCursor_) {
        engine::Object::Destroy(gloveCursor_.Get());
    }
}

void GloveButton::Start() {
    if (!button_) {
        return;
    }
    CreateGloveCursor();
    // EnableButton has to come after this: an earlier call would be undone here, and its flag
    // would turn later calls away.
    button_->SetInteractable(false);
}

void GloveButton::CreateGloveCursor() {
    cursorRenderer_ = ToolCursor::Create("GloveCursor", *button_, "无法获取手套按钮图像");
    gloveCursor_ = cursorRenderer_->gameObject();
}

void GloveButton::ToggleGloveMode() {
    isGloveActive_ = !isGloveActive_;
    if (isGloveActive_) {
        ActivateGlove();
    } else {
        DeactivateGlove();
    }
}

void GloveButton::ActivateGlove() {
    if (PlantManager* plants = PlantManager::Instance()) {
        plants->CancelPlanting();
    }
    if (ShovelButton* shovel = ShovelButton::Instance()) {
        shovel->CancelShovelMode();
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayUISFX("tap");
    } else {
        Log::Warning("无法播放手套音效，AudioManager未找到");
    }
    if (cursorRenderer_) {
        ToolCursor::Show(*cursorRenderer_);
    }
    Log::Info("园艺手套已激活");
}

void GloveButton::DeactivateGlove() {
    // Placed here so that every way of switching the glove off also returns a carried plant. With
    // nothing carried it does nothing.
    CancelMovingPlant();
    if (cursorRenderer_) {
        ToolCursor::Hide(*cursorRenderer_);
    }
    Log::Info("园艺手套已停用");
}

void GloveButton::CancelGloveMode() {
    // An unarmed glove returns here, which spares callers the check.
    if (!isGloveActive_) {
        return;
    }
    isGloveActive_ = false;
    DeactivateGlove();
}

void GloveButton::EnableButton() {
    if (isButtonEnabled_ || !button_) {
        return;
    }
    button_->SetInteractable(true);
    isButtonEnabled_ = true;
    Log::Info("园艺手套按钮已启用");
}

void GloveButton::Update() {
    if (!isGloveActive_ || !gloveCursor_ || !gloveCursor_->activeSelf()) {
        return;
    }
    const engine::Vector3 point = ToolCursor::Follow(*cursorRenderer_);
    // Done before the press is read, so the preview and a put-down in the same frame refer to the
    // same point.
    if (isDragging_ && currentDragObject_) {
        FollowWithCarriedPlant(point);
    }
    switch (ToolCursor::ReadPrimaryPress(*gameObject())) {
        case ToolCursor::Press::Lawn:
            TrySelectOrMovePlant(point);
            break;
        case ToolCursor::Press::OtherUi:
            CancelGloveMode();
            return;
        // A press on the glove's own button is left to ToggleGloveMode, which would re-arm the
        // glove if it were cancelled here first.
        case ToolCursor::Press::OwnButton:
        case ToolCursor::Press::None:
            break;
    }
    // The flag is tested again because the lawn press above may have put the plant down and
    // disarmed the glove. With a plant in hand, a secondary press only returns it and leaves the
    // glove armed; the next one disarms.
    if (isGloveActive_ && ToolCursor::SecondaryPressed()) {
        if (isDragging_) {
            CancelMovingPlant();
        } else {
            CancelGloveMode();
        }
    }
}

bool GloveButton::CanTake(GridPosition cell) const {
    const GridManager* grid = GridManager::Instance();
    // The carried plant's own cell still counts as occupied, so it needs an exception. After
    // lifting from (2, 3), (2, 3) passes although taken, while a taken (4, 3) is refused.
    return grid != nullptr && grid->IsValidGridPosition(cell) &&
           (cell == originalGridPosition_ || !grid->IsCellOccupied(cell));
}

// The tint is set only when the pointer enters another cell.
void GloveButton::FollowWithCarriedPlant(const engine::Vector3& worldPoint) {
    currentDragObject_->transform()->SetPosition(worldPoint);
    const GridManager* grid = GridManager::Instance();
    if (grid == nullptr) {
        return;
    }
    const GridPosition cell = grid->WorldToGridPosition({worldPoint.x, worldPoint.y});
    // While the pointer rests on a cell the tint is not recomputed, so the press itself asks
    // CanTake afresh instead of relying on the colour.
    if (cell == lastGridPosition_) {
        return;
    }
    if (!grid->IsValidGridPosition(cell)) {
        if (gridPreviewObject_ && gridPreviewObject_->activeSelf()) {
            gridPreviewObject_->SetActive(false);
        }
        // Forgetting the cell makes a return to it count as a change. Otherwise leaving the lawn
        // from (4, 2) and coming back to it would keep the preview hidden.
        lastGridPosition_ = kNoCell;
        return;
    }
    // Moved before it is shown, so it does not appear at the previous cell.
    if (gridPreviewObject_) {
        const engine::Vector2 standing = grid->GridToWorldPosition(cell);
        gridPreviewObject_->transform()->SetPosition({standing.x, standing.y, 0.0f});
    }
    if (gridPreviewRenderer_) {
        gridPreviewRenderer_->SetColor(CanTake(cell) ? validPlacementColor : invalidPlacementColor);
        gridPreviewObject_->SetActive(true);
    }
    lastGridPosition_ = cell;
}

void GloveButton::TrySelectOrMovePlant(const engine::Vector3& worldPoint) {
    GridManager* grid = GridManager::Instance();
    if (!isGloveActive_ || grid == nullptr) {
        return;
    }
    const GridPosition cell = grid->WorldToGridPosition({worldPoint.x, worldPoint.y});
    if (isDragging_) {
        // Dug up or cleared away while carried: nothing is left to put down.
        if (!currentSelectedPlant_) {
            CancelMovingPlant();
            return;
        }
        // A refused cell leaves the plant in hand, and the player can try another.
        if (!CanTake(cell)) {
            if (AudioManager* audio = AudioManager::Instance()) {
                audio->PlayDisabledSound();
            }
            return;
        }
        PutDown(cell);
        return;
    }
    if (GameObject* plant = grid->GetPlantAt(cell)) {
        PickUp(*plant, cell);
    }
}

void GloveButton::PickUp(GameObject& plant, GridPosition cell) {
    currentSelectedPlant_ = &plant;
    originalGridPosition_ = cell;
    // lastGridPosition_ holds kNoCell whenever a carry begins, so the next Update places and tints
    // the preview even if the pointer has not left this cell.
    isDragging_ = true;
    // Has to run before CreateDragObjects, which chooses what to copy by currentPlantId_.
    FindPlantId(plant);
    CreateDragObjects();
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayUISFX("seedlift");
    }
    Log::Info("已选中位于 {0} 的植物，准备移动", cell);
}

void GloveButton::PutDown(GridPosition cell) {
    GridManager* grid = GridManager::Instance();
    GameObject* plant = currentSelectedPlant_.Get();
    const GridPosition from = originalGridPosition_;
    // The old cell is freed before the new one is filled. When both are the same cell, PlacePlant
    // would otherwise find the plant itself still there.
    grid->RemovePlant(from);
    const engine::Vector2 standing = grid->GridToWorldPosition(cell);
    plant->transform()->SetPosition({standing.x, standing.y, 0.0f});
    // CanTake has vouched for the cell and the plant is alive, so the lawn takes it.
    static_cast<void>(grid->PlacePlant(cell, plant));
    Log::Info("已将植物从 {0} 移动到 {1}", from, cell);
    CleanupDragObjects();
    plant->SetActive(true);
    currentSelectedPlant_ = nullptr;
    currentPlantId_.clear();
    // Must be false before CancelGloveMode below; otherwise DeactivateGlove would run
    // CancelMovingPlant and log a finished move as cancelled.
    isDragging_ = false;
    lastGridPosition_ = kNoCell;
    // Comes after PlacePlant, because it looks the plant up through the grid at its new cell.
    ResetPlantShooterState(cell);
    CancelGloveMode();
}

void GloveButton::FindPlantId(const GameObject& plant) {
    // Cleared first so that a failed lookup does not leave the id of an earlier plant.
    // CreateDragObjects takes an empty id as the sign to clone the plant itself.
    currentPlantId_.clear();
    if (const PlantManager::PlantData* record = PlantDuplicator::FindRecord(plant)) {
        currentPlantId_ = record->plantId;
        Log::Info("找到植物ID: " + currentPlantId_ + "，名称: " + record->plantName);
        return;
    }
    Log::Warning("无法确定植物ID: " + PlantDuplicator::KindName(plant) + "，将使用克隆方式移动");
}

void GloveButton::CreateDragObjects() {
    const PlantManager* plants = PlantManager::Instance();
    // The drag template is used only with a known id, a live manager and a record that has a
    // dragPrefab. If one of these is lacking, the plant in the cell is cloned.
    const PlantManager::PlantData* record = currentPlantId_.empty() || plants == nullptr
                                                ? nullptr
                                                : plants->GetPlantById(currentPlantId_);
    const bool fromDragTemplate = record != nullptr && record->dragPrefab != nullptr;
    GameObject* preview = nullptr;
    if (fromDragTemplate) {
        Log::Info("使用植物 " + record->plantName + " 的拖动预制体");
        currentDragObject_ = GameObject::Instantiate(*record->dragPrefab);
        SwitchOffColliders(*currentDragObject_);
        preview = GameObject::Instantiate(*record->dragPrefab);
    } else {
        Log::Info("使用克隆原始植物作为拖动和预览对象");
        currentDragObject_ = GameObject::Instantiate(*currentSelectedPlant_);
        SwitchOffColliders(*currentDragObject_);
        // A clone of the real plant brings its behaviours along, so these are switched off as well
        // as the colliders; a template copy only loses its colliders.
        SwitchOffBehaviours(*currentDragObject_);
        preview = GameObject::Instantiate(*currentSelectedPlant_);
    }
    gridPreviewRenderer_ = preview->GetComponentInChildren<engine::SpriteRenderer>(true);
    if (gridPreviewRenderer_) {
        if (!fromDragTemplate) {
            SwitchOffBehaviours(*preview);
        }
        // The preview starts hidden and in the refused tint; the first valid cell under the
        // pointer recolours and shows it.
        gridPreviewRenderer_->SetColor(invalidPlacementColor);
        preview->SetActive(false);
        SwitchOffColliders(*preview);
        gridPreviewObject_ = preview;
    } else {
        // A preview that cannot be tinted is dropped and the carry goes on with the drag copy
        // alone. The empty handles make FollowWithCarriedPlant skip the preview steps.
        const std::string what = fromDragTemplate ? "植物 " + currentPlantId_ + " 的拖动预制体"
                                                  : "植物 " + currentSelectedPlant_->name();
        Log::Warning(what + " 没有 SpriteRenderer，无法显示格子预览");
        GameObject::Destroy(preview);
    }
    // Hidden last, so the clones are taken from a plant that is still showing.
    currentSelectedPlant_->SetActive(false);
}

void GloveButton::CleanupDragObjects() {
    if (currentDragObject_) {
        GameObject::Destroy(currentDragObject_.Get());
    }
    if (gridPreviewObject_) {
        GameObject::Destroy(gridPreviewObject_.Get());
    }
    // Emptied so that a later call, such as the one in OnDestroy, finds nothing to destroy.
    currentDragObject_ = nullptr;
    gridPreviewObject_ = nullptr;
    gridPreviewRenderer_ = nullptr;
}

// Its cell never stopped being taken, so the plant simply shows again where it was.
void GloveButton::CancelMovingPlant() {
    if (!isDragging_) {
        return;
    }
    CleanupDragObjects();
    // The plant may have been destroyed during the carry; then only the fields are reset.
    if (currentSelectedPlant_) {
        currentSelectedPlant_->SetActive(true);
    }
    currentSelectedPlant_ = nullptr;
    currentPlantId_.clear();
    isDragging_ = false;
    lastGridPosition_ = kNoCell;
    Log::Info("已取消移动植物");
}

// A shooter aims along its new row at once instead of finishing an attack on the old one.
void GloveButton::ResetPlantShooterState(GridPosition cell) {
    const GridManager* grid = GridManager::Instance();
    GameObject* plant = grid != nullptr ? grid->GetPlantAt(cell) : nullptr;
    if (plant == nullptr) {
        return;
    }
    for (PlantShooter* shooter : plant->GetComponentsInChildren<PlantShooter>(true)) {
        // The old attack is dropped before the new search, since in the other order the reset
        // could undo what the search has just found.
        shooter->SetAttackingState(false);
        shooter->ForceDetectZombies();
    }
    // An absorber starts a fresh absorbing phase where it now stands.
    if (plant->GetComponent<BulletAbsorberPlant>() != nullptr) {
        plant->SetActive(false);
        plant->SetActive(true);
    }
    if (auto* base = plant->GetComponent<BasePlant>()) {
        // The pair leaves the component enabled, even if it was off before the move.
        base->SetEnabled(false);
        base->SetEnabled(true);
    }
    Log::Info("已重置植物 " + plant->name() + " 的状态");
}

void GloveButton::Reflect() {
    // Only the two tints are registered; the state of a carry is not.
    engine::Reflect<GloveButton>("GloveButton")
        .Field("validPlacementColor", &GloveButton::validPlacementColor)
        .Field("invalidPlacementColor", &GloveButton::invalidPlacementColor);
}

}  // namespace lawnkeep
