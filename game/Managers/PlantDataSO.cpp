/*
 * Answers whether a plant kind may be used, from a run-wide switch, a stored preference and the
 * authored flag, and registers the authored fields with the engine's reflection under their own
 * names. The run-wide switch is static and is not among the reflected fields.
 */
#include "game/Managers/PlantDataSO.h"

#include "engine/core/GameObject.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "engine/render/Sprite.h"

namespace lawnkeep {

bool PlantDataSO::GetRealUnlockState() const {
    // A stored 0 or a missing key does not lock a plant whose asset is unlocked.
    return everyPlantUnlockedForRun_ ||
           engine::PreferenceStore::Main().GetInt(UNLOCK_KEY_PREFIX + plantId, 0) == 1 || unlocked;
}

void PlantDataSO::Reflect() {
    engine::Reflect<PlantDataSO>("PlantDataSO")
        .Field("plantId", &PlantDataSO::plantId)
        .Field("plantName", &PlantDataSO::plantName)
        .Field("description", &PlantDataSO::description)
        .Field("prefab", &PlantDataSO::prefab)
        .Field("dragPrefab", &PlantDataSO::dragPrefab)
        .Field("sunCost", &PlantDataSO::sunCost)
        .Field("cooldown", &PlantDataSO::cooldown)
        .Field("unlocked", &PlantDataSO::unlocked)
        .Field("hitPoints", &PlantDataSO::hitPoints)
        .Field("damage", &PlantDataSO::damage)
        .Field("attackSpeed", &PlantDataSO::attackSpeed)
        .Field("range", &PlantDataSO::range)
        .Field("icon", &PlantDataSO::icon)
        .Field("sortingOrder", &PlantDataSO::sortingOrder);
}

}  // namespace lawnkeep
