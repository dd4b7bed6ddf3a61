/*
 * Tracks a plant's hit points, its death and its moves. Each frame the position is compared with
 * the last one reported, and a real move is passed to the shooter, electric and mine components on
 * the same object. Damage that brings the hit points to zero or below runs Die, which frees the
 * grid cell and destroys the object. Awake must run before the first Update, since it records the
 * position that moves are measured from.
 */
#include "game/Plants/BasePlant.h"

#include <algorithm>
#include <limits>

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"
#include "game/Managers/GridManager.h"
#include "game/Plants/ElectricRangePlant.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PotatoMine.h"

namespace lawnkeep {

namespace {

// Hit points stay within int32 whatever the damage: extreme values saturate.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void BasePlant::Awake() {
    animator_ = GetComponent<engine::Animator>();
    gameObject()->SetLayer(engine::LayerMask::NameToLayer(PLANT_LAYER));
    lastPosition_ = transform()->position();
}

void BasePlant::Start() {
    InitializePlant();
}

void BasePlant::Update() {
    CheckPositionChange();
}

// Tiny moves add up: lastPosition_ only follows a move that was reported.
void BasePlant::CheckPositionChange() {
    const engine::Vector3 current = transform()->position();
    // At 0.006 units a frame in one direction, the first frame is ignored and the second, at
    // 0.012, is reported.
    if (engine::Vector3::Distance(current, lastPosition_) > MOVE_THRESHOLD) {
        OnPositionChanged();
        lastPosition_ = current;
    }
}

void BasePlant::OnPositionChanged() {
    if (PlantShooter* shooter = GetComponent<PlantShooter>()) {
        shooter->ForceDetectZombies();
    }
    if (ElectricRangePlant* electric = GetComponent<ElectricRangePlant>()) {
        electric->HandlePositionChange();
    }
    if (PotatoMine* mine = GetComponent<PotatoMine>()) {
        mine->HandlePositionChange();
    }
}

bool BasePlant::TakeDamage(int32_t damageAmount) {
    if (isDead_) {
        return true;
    }
    // The subtraction is done in 64 bits, because negative damage on a plant near the int32
    // maximum would overflow.
    hitPoints = Saturate(static_cast<int64_t>(hitPoints) - damageAmount);
    if (hitPoints > 0) {
        return false;
    }
    Die();
    return true;
}

void BasePlant::Die() {
    // Set before anything else, so a further hit returns early in TakeDamage instead of running
    // Die again. The flag is private, so an override has to call this method to set it.
    isDead_ = true;
    const engine::Vector3 position = transform()->position();
    if (GridManager* grid = GridManager::Instance()) {
        // The cell comes from the current position, so a plant that was moved frees the one it
        // stands on now.
        const GridPosition cell = grid->WorldToGridPosition(position);
        grid->RemovePlant(cell);
        engine::Log::Info("植物死亡，已清除格子 {0} 的占用状态", cell);
    }
    engine::Object::Destroy(gameObject());
}

void BasePlant::Reflect() {
    engine::Reflect<BasePlant>("BasePlant").Field("hitPoints", &BasePlant::hitPoints);
}

}  // namespace lawnkeep
