#pragma once

#include <cstdint>
#include <string>

#include "engine/data/DataAsset.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

namespace lawnkeep {

// One plant kind as authored in content/config/plantconfig: its id, names, the template planted
// on the lawn, its price and cooldown, its card icon and its place in the catalogue.
class PlantDataSO : public engine::DataAsset {
public:
    static constexpr const char* UNLOCK_KEY_PREFIX = "Plant_Unlocked_";

    std::string plantId;
    std::string plantName;
    std::string description;
    engine::GameObject* prefab = nullptr;
    engine::GameObject* dragPrefab = nullptr;
    int32_t sunCost = 50;
    float cooldown = 7.5f;
    bool unlocked = false;
    // Authoring notes only; play reads the plant's own components.
    int32_t hitPoints = 100;
    int32_t damage = 10;
    float attackSpeed = 1.0f;
    float range = 5.0f;
    engine::Sprite* icon = nullptr;
    int32_t sortingOrder = 0;

    // Unlocked when the store says so, when the asset is unlocked from the start, or for a run
    // that unlocks every plant.
    bool GetRealUnlockState() const;
    // Every plant unlocked for this run only: held in memory, never written to the store.
    static void SetEveryPlantUnlockedForRun(bool unlocked) { everyPlantUnlockedForRun_ = unlocked; }
    static bool EveryPlantUnlockedForRun() { return everyPlantUnlockedForRun_; }
    bool ShouldShowInCardSelection() const { return GetRealUnlockState(); }

    static void Reflect();

private:
    static inline bool everyPlantUnlockedForRun_ = false;
};

}  // namespace lawnkeep
