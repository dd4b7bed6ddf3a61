/*
 * Counts down an interval and then places copies of the plant on free grid cells. Start looks up
 * the plant's id, and without one the countdown in Update never runs. A cycle picks a cell for
 * each copy, has PlantDuplicator place it, and plays the effects once at the end if a cell was
 * found. clonesCreated_ carries over from cycle to cycle and, once it reaches maxClones, ends both
 * the cycle and the countdown.
 */
#include "game/Plants/PlantCloner.h"

#include <array>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantDuplicator.h"
#include "game/Managers/PlantManager.h"
#include "game/Plants/BasePlant.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::Random;

namespace {

constexpr GridPosition kNoCell{-1, -1};
constexpr std::array<GridPosition, 8> kNeighbourOffsets{
    {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}}};

std::array<GridPosition, 8> ShuffledOffsets() {
    std::array<GridPosition, 8> offsets = kNeighbourOffsets;
    // Swaps each slot with a random one from itself onwards, so no offset is lost or repeated.
    // Range leaves out its upper bound, which keeps index + Range(0, remaining) inside the array.
    for (size_t index = 0; offsets.size() - index > 1; ++index) {
        const int remaining = static_cast<int>(offsets.size() - index);
        std::swap(offsets[index],
                  offsets[index + static_cast<size_t>(Random::Range(0, remaining))]);
    }
    return offsets;
}

bool IsFree(const GridManager& grid, GridPosition cell) {
    return grid.IsValidGridPosition(cell) && !grid.IsCellOccupied(cell);
}

}  // namespace

void PlantCloner::Awake() {
    basePlant_ = GetComponent<BasePlant>();
}

void PlantCloner::Start() {
    timer_ = cloningInterval;
    FindPlantId();
}

// Without a plant manager the cloner stays idle, silently.
void PlantCloner::FindPlantId() {
    if (PlantManager::Instance() == nullptr) {
        return;
    }
    if (const PlantManager::PlantData* record = PlantDuplicator::FindRecord(*gameObject())) {
        plantId_ = record->plantId;
        return;
    }
    Log::Warning("无法确定植物ID: " + PlantDuplicator::KindName(*gameObject()) +
                 "，分身功能将不可用");
}

void PlantCloner::Update() {
    if (!basePlant_ || plantId_.empty() || ReachedLimit()) {
        return;
    }
    timer_ -= engine::Time::deltaTime();
    if (timer_ <= 0.0f) {
        RunCloningCycle();
        // Set back even when the cycle found no cell, so a crowded lawn is tried again a full
        // interval later, not on the next frame.
        timer_ = cloningInterval;
    }
}

void PlantCloner::ForceCreateClone() {
    RunCloningCycle();
    timer_ = cloningInterval + Random::Range(-2.0f, 2.0f);
}

void PlantCloner::RunCloningCycle() {
    const GridManager* grid = GridManager::Instance();
    if (grid == nullptr || PlantManager::Instance() == nullptr) {
        Log::Warning("无法创建植物分身：缺少必要的管理器");
        return;
    }
    const engine::Vector3 at = transform()->position();
    const GridPosition home = grid->WorldToGridPosition({at.x, at.y});
    bool anyFound = false;
    // The limit is tested before each copy, so a cycle can end early: with maxClones 4 and
    // cloningAmount 3, the first cycle makes three tries that count and the second makes one.
    for (int32_t i = 0; i < cloningAmount && !ReachedLimit(); ++i) {
        const GridPosition target = FindTargetCell(home);
        if (target == kNoCell) {
            continue;
        }
        CopyPlantOnto(target);
        // The cell was found, so the try counts even when the lawn then refuses the copy.
        ++clonesCreated_;
        anyFound = true;
    }
    if (anyFound) {
        PlayCloneEffect();
    }
}

GridPosition PlantCloner::FindTargetCell(GridPosition home) const {
    // Dereferenced without a test: RunCloningCycle has already returned if there is no grid
    // manager, and any new caller must check that too.
    const GridManager& grid = *GridManager::Instance();
    for (const GridPosition offset : ShuffledOffsets()) {
        const GridPosition cell{home.x + offset.x, home.y + offset.y};
        if (IsFree(grid, cell)) {
            return cell;
        }
    }
    for (int32_t attempt = 0; attempt < maxAttempts; ++attempt) {
        const GridPosition offset = kNeighbourOffsets[static_cast<size_t>(
            Random::Range(0, static_cast<int>(kNeighbourOffsets.size())))];
        // The upper bound is left out, so the factor is 2 or 3. From home (3, 2), offset (-1, 1)
        // and factor 3 give cell (0, 5). The tries are independent draws and may repeat a cell, so
        // a free one can be missed.
        const int factor = Random::Range(2, 4);
        const GridPosition cell{home.x + factor * offset.x, home.y + factor * offset.y};
        if (IsFree(grid, cell)) {
            return cell;
        }
    }
    return kNoCell;
}

void PlantCloner::CopyPlantOnto(GridPosition cell) const {
    GameObject* copy = PlantDuplicator::DuplicateToCell(
        plantId_, cell, "无法在网格上放置分身植物，可能是位置无效或已被占用");
    if (copy == nullptr) {
        return;
    }
    if (auto* cloner = copy->GetComponent<PlantCloner>()) {
        // Built on this cloner's own interval, so the delay adds up over generations: 20 seconds
        // here gives a copy 21 to 25, and a copy of that copy 22 to 30.
        cloner->cloningInterval = cloningInterval + Random::Range(1.0f, 5.0f);
        cloner->cloningAmount = cloningAmount;
        cloner->maxClones = maxClones;
    }
}

void PlantCloner::PlayCloneEffect() const {
    const engine::Vector3 at = transform()->position();
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect("fertilizer", at, 0.0f, nullptr, true, 2.0f);
    }
    if (cloneEffectPrefab != nullptr) {
        GameObject::Instantiate(*cloneEffectPrefab, at);
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX("plant", 1.0f);
    }
}

void PlantCloner::Reflect() {
    engine::Reflect<PlantCloner>("PlantCloner")
        .Field("cloningInterval", &PlantCloner::cloningInterval)
        .Field("cloningAmount", &PlantCloner::cloningAmount)
        .Field("maxClones", &PlantCloner::maxClones)
        .Field("cloneEffectPrefab", &PlantCloner::cloneEffectPrefab)
        .Field("maxAttempts", &PlantCloner::maxAttempts);
}

}  // namespace lawnkeep
