#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

class LevelConfigSO;

// The zombie catalogue: every template of "Prefabs/Zombies" by name, one prewarmed pool per
// template, zombies handed out by name, and the defeat count of the running level. A kind's
// name is its template's name, which is also its pool key and the key levels use. Lives for the
// whole run.
class ZombieManager : public engine::ComponentOf<ZombieManager, engine::Behaviour>,
                      public Singleton<ZombieManager> {
public:
    static constexpr const char* ZOMBIES_PATH = "Prefabs/Zombies";
    // The boss and heavy kinds: a level restart clears their pools and reloads their templates,
    // in this order.
    static constexpr std::array<const char*, 5> BOSS_PREFAB_NAMES = {
        "ice", "VeskIceCarBoss", "lephantZombie", "bucketZombie", "ConeZombie"};

    // Authored settings.
    bool debugMode = false;
    int32_t defaultPoolSize = 3;
    int32_t defaultExpandSize = 2;

    // Raised with the new defeat count.
    engine::Event<void(int32_t)> OnZombieDefeated;

    void InitializeLevelZombies(int32_t totalZombies);
    // How many zombies of each kind the level may have out at once, counted generously: a
    // kind's share of the level's zombies by weight, half as many again and two more, never
    // more than the level's total; a boss once per wave that brings it.
    static std::map<std::string, int32_t> EstimateLevelZombies(const LevelConfigSO& level);
    // Makes the zombies and the armour pieces they wear before the first wave, so that
    // spawning takes them from their pools without making any.
    void ReserveLevelPools(const LevelConfigSO& level);
    // A zombie of the level died.
    // The zombie counts against the live count of the run that spawned it, if that run is on.
    void ZombieDefeated(const engine::GameObject* zombie);
    int32_t GetDefeatedZombiesCount() const { return defeatedZombies_; }
    int32_t GetTotalZombiesCount() const { return totalZombiesInLevel_; }

    // An active, reset zombie at the pose, or null (an error says why). Not counted here.
    [[nodiscard]] engine::GameObject* SpawnZombie(const std::string& zombieName,
                                                  const engine::Vector3& position, float rotation);
    [[nodiscard]] engine::GameObject* SpawnRandomZombie(const engine::Vector3& position,
                                                        float rotation);
    // In the catalogue's order.
    std::vector<std::string> GetAllZombieNames() const;
    engine::GameObject* GetZombiePrefab(const std::string& zombieName) const;
    // Reloads the boss and heavy kinds a restart clears; the number found.
    int32_t ReloadBossPrefabs();
    [[nodiscard]] bool ReloadZombiePrefab(const std::string& zombieName);

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine WaitForObjectPoolManager();
    void LoadZombiePrefabs();
    void PrewarmZombiePools();
    // The folder's template of that name, or null.
    [[nodiscard]] static engine::GameObject* LoadZombieTemplate(const std::string& zombieName);

    std::map<std::string, engine::Handle<engine::GameObject>> zombiePrefabs_;
    int32_t totalZombiesInLevel_ = 0;
    int32_t defeatedZombies_ = 0;
};

}  // namespace lawnkeep
