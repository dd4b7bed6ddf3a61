#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Shared/NotCopied.h"
#include "game/Shared/Singleton.h"
#include "game/Spawners/ZombieSpawner.h"

namespace lawnkeep {

class ZombieEndGameDetector;

// The wave director: loads and checks a level, divides its zombies over its waves along the
// level's growth curve, and drives the waves in timed routines, bosses first where a wave has
// one. It counts the zombies it spawned that are still alive; once the last wave is out and
// the lawn is clear the level is complete, which ends it as a victory. Lives for the whole run.
class LevelManager : public engine::ComponentOf<LevelManager, engine::Behaviour>,
                     public Singleton<LevelManager> {
public:
    static constexpr const char* LEVEL_UNLOCKED_KEY_PREFIX = "Level_Unlocked_";

    // Authored settings.
    std::string levelResourcePath = LevelConfigSO::RESOURCE_FOLDER;
    int32_t currentLevelIndex = 1;  // then the number of the level last asked for
    bool debugMode = false;
    bool autoStartFirstWave = false;     // start before the first frame when a level is loaded
    bool waitForZombiesClear = true;     // between waves, wait for an empty lawn before the pause
    bool resetAllLevelProgress = false;  // one-shot switches, run before the first frame
    bool unlockAllLevels = false;
    // Authored, else looked up in the scene (again whenever a new scene has replaced it).
    engine::Handle<ZombieSpawner> zombieSpawner;

    engine::Event<void(int32_t waveNumber, int32_t totalWaves)> OnWaveStart;
    engine::Event<void(int32_t waveNumber, int32_t totalWaves)> OnWaveComplete;
    engine::Event<void()> OnLevelComplete;
    engine::Event<void()> OnLevelLoaded;

    // Loads, checks and prepares level N; false (with an error) keeps the level loaded before.
    [[nodiscard]] bool LoadLevel(int32_t levelIndex);
    // Always from wave 1.
    void StartGame();
    void StartNextWave();
    // Stops the waves and clears the lawn of zombies, plants and bullets.
    void StopGame();
    void PauseGame() { isGameActive_ = false; }
    void ResumeGame() { isGameActive_ = true; }
    // Only for a zombie this run spawned: one left over from a stopped run (the first run of a
    // level is stopped by loading it again) must not bring the level's end nearer.
    void DecreaseLiveZombiesCount(const engine::GameObject* zombie);

    bool IsLevelComplete() const;
    int32_t GetCurrentWave() const { return currentWave_ + 1; }
    int32_t GetTotalWaves() const;
    int32_t GetTotalZombies() const;
    int32_t GetTotalZombiesSpawned() const { return totalZombiesSpawned_; }
    int32_t GetCurrentLevelIndex() const { return currentLevelIndex; }
    bool IsGameActive() const { return isGameActive_; }
    bool IsSpawningWave() const { return isSpawningWave_; }
    int32_t GetLiveZombiesCount() const { return liveZombiesCount_; }
    const std::vector<int32_t>& ZombiesPerWave() const { return zombiesPerWave_; }
    const LevelConfigSO* CurrentLevelConfig() const { return currentLevelConfig_; }

    // Waves that get the huge-wave warning: every second one (2, 4, ...) and the last.
    bool IsHugeWave(int32_t waveNumber) const;
    int32_t HugeWaveCount() const;

    void SetShouldPlayDialogue(bool shouldPlay);
    bool GetShouldPlayDialogue() const { return shouldPlayDialogue_; }

    void ResetAllLevelProgress();
    void UnlockAllLevels();

    // The loaded level's kinds by weight, for a roll in [0, total weight]: the first kind whose
    // running weight reaches the roll, the first kind when none does, null without kinds. The
    // key is the level asset's own, which the store keeps for the run.
    const std::string* SelectZombieByWeight(float roll) const;
    const std::string* SelectRandomZombieByWeight() const;

    // Wave sizes of T zombies over W waves along the curve; the last wave takes the rest.
    static std::vector<int32_t> CalculateZombiesPerWave(int32_t totalZombies, int32_t totalWaves,
                                                        const engine::AnimationCurve& curve);

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InitializeManager();
    void ResetLevelState();
    void HandleLevelComplete();
    bool CheckForBossWave(int32_t waveNumber) const;
    const LevelConfigSO::BossWaveInfo* FindBossWave(int32_t waveNumber) const;
    // Interval between two spawns of wave index k, moving from the first wave's to the last's.
    float SpawnIntervalOfWave(int32_t waveIndex) const;
    // The scene's spawner, looked up again when the one known is gone.
    ZombieSpawner* Spawner();
    std::vector<LevelConfigSO*> AllLevels() const;
    void CleanupAllGameObjects();

    engine::Routine SpawnWave(int32_t waveIndex);
    engine::Routine SpawnBoss(int32_t waveNumber);
    void PlayLevelMusic(std::string LevelConfigSO::*musicKey) const;
    engine::Routine WaitForLawnToClear();

    LevelConfigSO* currentLevelConfig_ = nullptr;
    int32_t totalZombiesSpawned_ = 0;  // every successful spawn since creation
    int32_t currentWave_ = 0;          // waves finished spawning; the index of the next one
    std::vector<int32_t> zombiesPerWave_;
    bool isSpawningWave_ = false;
    bool isGameActive_ = false;
    int32_t liveZombiesCount_ = 0;
    std::vector<engine::Handle<engine::GameObject>> runZombies_;  // spawned by this run, alive
    // The house detectors, looked up into kept room each time the level starts.
    NotCopied<std::vector<ZombieEndGameDetector*>> detectorScratch_;
    bool shouldPlayDialogue_ = true;  // kept for callers; nothing in the game reads it
};

}  // namespace lawnkeep
