#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/Vector3.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Shared/GridPosition.h"
#include "game/Shared/Singleton.h"

namespace engine {
class Sprite;
}

namespace lawnkeep {

class LevelConfigSO;
class PlantDataSO;

// The plant catalogue (every data asset of "config/plantconfig", in sorting order), each plant's
// unlock state in the preference store, and the planting flow: a seed card starts it, the drag
// picture follows the pointer while a tinted copy previews the cell under it, and the next press
// on a free cell pays and plants. Lives for the whole run.
class PlantManager : public engine::ComponentOf<PlantManager, engine::Behaviour>,
                     public Singleton<PlantManager> {
public:
    // The catalogue record of one plant kind; unlocked is the stored state, which a run that
    // unlocks every plant leaves as it is.
    struct PlantData {
        std::string plantId;
        std::string plantName;
        std::string description;
        engine::GameObject* prefab = nullptr;
        engine::GameObject* dragPrefab = nullptr;
        int32_t sunCost = 0;
        float cooldown = 0.0f;
        bool unlocked = false;
        const engine::Sprite* icon = nullptr;
    };

    using PlantUnlockedHandler = void(const std::string& plantId);
    using PlantPlacedHandler = void(const std::string& plantId, const engine::Vector3& position);
    using PlantDuplicatedHandler = void(const std::string& plantId,
                                        const engine::Vector3& position);

    static constexpr const char* plantConfigFolder = "config/plantconfig";
    static constexpr const char* PERMANENT_UNLOCK_KEY_PREFIX = "PermanentUnlock_";

    // Authored settings.
    engine::Color validPlacementColor{0.5f, 1.0f, 0.5f, 0.5f};
    engine::Color invalidPlacementColor{1.0f, 0.5f, 0.5f, 0.5f};

    engine::Event<PlantUnlockedHandler> OnPlantUnlocked;
    engine::Event<PlantPlacedHandler> OnPlantPlaced;
    engine::Event<PlantDuplicatedHandler> OnPlantDuplicated;

    // Catalogue and unlocks. Records live until the catalogue is reloaded.
    const std::vector<PlantData>& GetAllPlants() const { return plantDatabase_; }
    std::vector<const PlantData*> GetUnlockedPlants() const;
    const PlantData* GetPlantById(const std::string& plantId) const;
    bool IsPlantUnlocked(const std::string& plantId) const;
    // True only when a locked plant became unlocked.
    bool UnlockPlant(const std::string& plantId);
    bool UnlockPlantPermanently(const std::string& plantId);
    // Searches the asset store afresh on every call.
    PlantDataSO* GetPlantAsset(const std::string& plantId) const;
    void SavePlantUnlockStatus();
    // Keeps the unlock states held in memory.
    void ReloadPlantConfigurations();

    // Planting.
    bool CanAffordPlant(const std::string& plantId) const;
    bool StartPlantingProcess(const std::string& plantId);
    // Safe at any time; logs even when nothing was being planted.
    void CancelPlanting();
    void NotifyPlantDuplicated(const std::string& plantId, const engine::Vector3& position);

    // Copies of the plant made ahead for the loaded level, so that planting and the fertilizer
    // take one instead of cloning in the middle of play: one for each time its cooldown can
    // run out in the level's estimated length, at most one per cell; a plant that produces sun
    // also sets aside the tokens its copies can make. Unused copies are kept for later levels;
    // a later call only tops the stock up.
    void PreparePlantCopies(const std::string& plantId, const LevelConfigSO& level);
    int PreparedCopyCount(const std::string& plantId) const;
    // A new plant of the record standing at the position, as a clone of its template: a
    // prepared copy while any is left. Null without a template.
    engine::GameObject* NewPlant(const PlantData& record, const engine::Vector3& position);
    // Generous: the waves' spawning at their slowest pace, every pause, and a minute to clear.
    static float EstimatedLevelSeconds(const LevelConfigSO& level);
    bool IsDragging() const { return isDragging_; }
    // The plant on the pointer; null when idle.
    const PlantData* CurrentSelectedPlant() const {
        return currentSelectedPlant_ ? &*currentSelectedPlant_ : nullptr;
    }
    engine::GameObject* CurrentDragObject() const { return currentDragObject_.Get(); }
    engine::GameObject* GridPreviewObject() const { return gridPreviewObject_.Get(); }

    static void Reflect();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void InitializePlants();
    // The unlock states go to disk when the app pauses or quits and are read again on resume.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
    void LoadPlantConfigurations();
    void LoadPlantUnlockStatus();
    void RebuildDictionary();
    void MakeRoomToPlace();
    static PlantData BuildRecord(const PlantDataSO& asset);

    void FollowPointer();
    void UpdatePreview(GridPosition cell, bool canPlace);
    bool AttemptPlacePlantOnGrid(GridPosition cell);
    void DestroyClones();
    void ReserveProducedSun(const engine::GameObject& prefab, int32_t copies, float seconds);

    // Prepared copies wait inactive in a scene that does not run, so they cost no frame time.
    // They belong to the manager that made them: a copy of the manager starts without any.
    struct PreparedCopies {
        std::map<std::string, std::vector<engine::Handle<engine::GameObject>>> byPlant;
        std::unique_ptr<engine::Scene> staging;
        engine::GameObject* stagingRoot = nullptr;

        PreparedCopies() = default;
        PreparedCopies(const PreparedCopies&) {}
        PreparedCopies& operator=(const PreparedCopies&) { return *this; }
    };
    PreparedCopies prepared_;

    std::vector<PlantData> plantDatabase_;
    std::map<std::string, PlantData*> plantDictionary_;

    // A copy, so a reload of the catalogue during a drag cannot leave it dangling.
    std::optional<PlantData> currentSelectedPlant_;
    PlantData placingPlant_;
    engine::Handle<engine::GameObject> currentDragObject_;
    engine::Handle<engine::GameObject> gridPreviewObject_;
    engine::Handle<engine::SpriteRenderer> gridPreviewRenderer_;
    bool isDragging_ = false;
    GridPosition lastGridPosition_{-1, -1};
};

}  // namespace lawnkeep
