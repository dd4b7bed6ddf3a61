#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/Managers/LevelConfigSO.h"

namespace lawnkeep {

// The level selection screen: one button per level asset in the store, nine to a row, locked
// or unlocked by the level unlock keys. Choosing an unlocked level sets up its map, switches to
// play, loads it into the wave director and opens the seed selection. Belongs to the level
// scene; others find it by looking the scene up.
class LevelSelectionManager : public engine::ComponentOf<LevelSelectionManager, engine::Behaviour> {
public:
    static constexpr int32_t COLUMNS = 9;

    // Authored settings.
    engine::Handle<engine::Transform> buttonContainer;
    engine::GameObject* levelButtonPrefab = nullptr;  // must carry a LevelButton
    std::string levelResourcePath = LevelConfigSO::RESOURCE_FOLDER;
    bool debugMode = false;
    float buttonSpacing = 20.0f;  // horizontally and vertically, in UI units

    // Sorted by levelIndex.
    const std::vector<LevelConfigSO*>& levelConfigs() const { return levelConfigs_; }
    std::vector<engine::GameObject*> levelButtons() const;

    void RefreshLevelButtons();
    bool IsLevelUnlocked(int32_t levelIndex) const;
    void UnlockLevel(int32_t levelIndex);
    void ReturnToLevelMenu();
    // Chooses level N as its button would, lock or not (the launcher's --level); false with an
    // error when no asset has that number.
    bool SelectLevel(int32_t levelIndex);

    static std::string UnlockKey(int32_t levelIndex);
    static void Reflect();

protected:
    void Start() override;

private:
    void LoadAllLevelConfigs();
    void GenerateLevelButtons();
    void LayOutContainer(engine::Vector2 cell, int32_t rows);
    void OnLevelSelected(const LevelConfigSO* levelConfig);
    engine::Routine LoadAndStartLevel(int32_t levelIndex);
    static void ShowLoadingHint(bool show);

    std::vector<LevelConfigSO*> levelConfigs_;
    std::vector<engine::Handle<engine::GameObject>> levelButtons_;
};

}  // namespace lawnkeep
