/*
 * Keeps a map from zombie names to template handles and turns a name into a live zombie taken from
 * the object pool. Start launches a routine that waits for the pool service, fills the map, then
 * creates the pools, in that order because prewarming walks the map. A level later sets its totals
 * and reserves objects for its config, which covers only kinds already in the map. Spawning looks
 * the name up, draws from the pool, then poses and resets the object. Deaths come back through
 * ZombieDefeated, which passes them on to listeners and the level manager.
 */
#include "game/Managers/ZombieManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/UIManager.h"
// BaseZombie.h reads a plant handle inline and needs the full plant type.
#include "game/Plants/BasePlant.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

namespace {

// With the delay below, the wait for the pool service lasts about one second at most: 10 tries of
// 0.1 seconds.
constexpr int kPoolServiceRetries = 10;
constexpr float kPoolServiceRetryDelay = 0.1f;

}  // namespace

void ZombieManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    zombiePrefabs_.clear();
}

void ZombieManager::Start() {
    StartCoroutine(WaitForObjectPoolManager());
}

engine::Routine ZombieManager::WaitForObjectPoolManager() {
    int retries = 0;
    // The test comes before the wait, so a pool service that is already there costs no delay.
    while (ObjectPoolManager::Instance() == nullptr && retries < kPoolServiceRetries) {
        ++retries;
        co_await engine::WaitForSeconds{kPoolServiceRetryDelay};
    }
    // The loop ends either on success or on running out of tries, so the instance is looked up
    // again. Giving up leaves the map empty, and spawning then fails for a name until a reload
    // adds it.
    if (ObjectPoolManager::Instance() == nullptr) {
        Log::Warning("ZombieManager无法找到ObjectPoolManager实例");
        co_return;
    }
    LoadZombiePrefabs();
    PrewarmZombiePools();
    if (debugMode) {
        Log::Info("ZombieManager成功连接到ObjectPoolManager");
    }
}

void ZombieManager::LoadZombiePrefabs() {
    engine::AssetStore* store = engine::AssetStore::Main();
    if (store == nullptr) {
        Log::Error(std::string("无法加载僵尸预制体: 资源库不可用 ") + ZOMBIES_PATH);
        return;
    }
    for (GameObject* prefab : store->LoadAll<GameObject>(ZOMBIES_PATH)) {
        if (prefab->GetComponent<BaseZombie>() == nullptr) {
            Log::Warning("预制体 " + prefab->name() + " 没有BaseZombie组件，已跳过");
            continue;
        }
        // Two templates with the same name share one entry, and the later one replaces the
        // earlier.
        zombiePrefabs_[prefab->name()] = prefab;
        if (debugMode) {
            Log::Info("已加载僵尸: " + prefab->name());
        }
    }
    if (debugMode) {
        Log::Info("总共加载了 {0} 种僵尸", zombiePrefabs_.size());
    }
}

void ZombieManager::PrewarmZombiePools() {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        Log::Warning("无法预热僵尸对象池: ObjectPoolManager不可用");
        return;
    }
    for (const auto& [name, prefab] : zombiePrefabs_) {
        // A maximum of 0 leaves the growth cap to the pool service.
        pools->CreatePool(prefab.Get(), defaultPoolSize, 0, defaultExpandSize, true);
        if (debugMode) {
            Log::Info("为僵尸 {0} 创建对象池，初始大小: {1}, 扩展大小: {2}, 无最大数量限制", name,
                      defaultPoolSize, defaultExpandSize);
        }
    }
}

// Clears the defeat count as well, so a new level doesn't inherit the kills of the last one. The
// progress display is optional: without a UIManager the counts are still set.
void ZombieManager::InitializeLevelZombies(int32_t totalZombies) {
    totalZombiesInLevel_ = totalZombies;
    defeatedZombies_ = 0;
    if (UIManager* ui = UIManager::Instance()) {
        ui->InitializeLevelProgress(totalZombies);
    }
    if (debugMode) {
        Log::Info("关卡初始化: 总僵尸数量 {0}", totalZombies);
    }
}

// Works in two passes, since a share needs the sum of the weights first. With 20 zombies and
// weights 3 and 1 the shares are 15 and 5: the first gives ceil(22.5) + 2 = 25, capped at 20, the
// second ceil(7.5) + 2 = 10.
std::map<std::string, int32_t> ZombieManager::EstimateLevelZombies(const LevelConfigSO& level) {
    std::map<std::string, int32_t> counts;
    float weights = 0.0f;
    for (const LevelConfigSO::ZombieSpawnInfo& kind : level.zombies) {
        // A negative weight counts as zero, otherwise it would shrink the sum and inflate the
        // shares of the other kinds.
        weights += std::max(kind.spawnWeight, 0.0f);
    }
    const int32_t total = std::max(level.totalZombies, 0);
    for (const LevelConfigSO::ZombieSpawnInfo& kind : level.zombies) {
        if (weights <= 0.0f || kind.spawnWeight <= 0.0f || kind.zombieKey.empty()) {
            continue;
        }
        const float share = static_cast<float>(total) * kind.spawnWeight / weights;
        const auto generous = static_cast<int32_t>(std::ceil(share * 1.5f)) + 2;
        int32_t& count = counts[kind.zombieKey];
        // A key listed twice adds up in one entry, and the cap applies to the running sum, not to
        // each listing.
        count = std::min(count + generous, total);
    }
    if (level.hasBossWave) {
        for (const LevelConfigSO::BossWaveInfo& boss : level.bossWaves) {
            if (!boss.bossZombieKey.empty()) {
                // Added after the cap, so a kind that is also a boss can pass the level's total:
                // 20 plus two boss waves gives 22.
                ++counts[boss.bossZombieKey];
            }
        }
    }
    return counts;
}

// Zombies are reserved kind by kind, but armour is only tallied in that loop and reserved
// afterwards, because several kinds can share one piece. Kinds with counts 10 and 8 and the same
// piece lead to a single request for 18.
void ZombieManager::ReserveLevelPools(const LevelConfigSO& level) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        return;
    }
    // In the order first met, so that every run makes its objects in the same order.
    std::vector<std::pair<GameObject*, int32_t>> armour;
    for (const auto& [name, count] : EstimateLevelZombies(level)) {
        const auto entry = zombiePrefabs_.find(name);
        // Null covers both a name the map lacks and a handle whose template is gone.
        GameObject* prefab = entry != zombiePrefabs_.end() ? entry->second.Get() : nullptr;
        if (prefab == nullptr) {
            continue;  // spawning reports a kind it cannot find
        }
        pools->Reserve(prefab, count, &BaseZombie::MakeRoomForPlay);
        const auto* zombie = prefab->GetComponent<BaseZombie>();
        if (zombie != nullptr && zombie->armorType != BaseZombie::ArmorType::None &&
            zombie->damagedArmorPrefab != nullptr) {
            auto same = std::find_if(armour.begin(), armour.end(), [&](const auto& entry) {
                return entry.first == zombie->damagedArmorPrefab;
            });
            if (same == armour.end()) {
                armour.emplace_back(zombie->damagedArmorPrefab, count);
            } else {
                same->second += count;
            }
        }
    }
    for (const auto& [piece, count] : armour) {
        pools->Reserve(piece, count);
    }
}

// The count goes up before the event, so a listener that calls GetDefeatedZombiesCount sees the
// same number it was handed. Listeners run before the level manager lowers its live count.
void ZombieManager::ZombieDefeated(const GameObject* zombie) {
    ++defeatedZombies_;
    OnZombieDefeated.Invoke(defeatedZombies_);
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->DecreaseLiveZombiesCount(zombie);
    }
    if (debugMode && defeatedZombies_ % 10 == 0) {
        Log::Info("已击败僵尸: {0}/{1}", defeatedZombies_, totalZombiesInLevel_);
    }
}

GameObject* ZombieManager::SpawnZombie(const std::string& zombieName,
                                       const engine::Vector3& position, float rotation) {
    auto entry = zombiePrefabs_.find(zombieName);
    if (entry == zombiePrefabs_.end()) {
        Log::Error("无法生成僵尸: 没有找到名为 " + zombieName + " 的僵尸预制体");
        return nullptr;
    }
    GameObject* prefab = entry->second.Get();
    if (prefab == nullptr) {
        Log::Error("无法生成僵尸: 名为 " + zombieName + " 的预制体引用已失效");
        // The dead entry goes first, so a failed reload leaves no stale handle behind and the next
        // call reports the name as not found. zombieName is still read after this, so callers must
        // not pass a reference to the map's own key.
        zombiePrefabs_.erase(entry);
        prefab = LoadZombieTemplate(zombieName);
        if (prefab == nullptr) {
            return nullptr;
        }
        zombiePrefabs_[zombieName] = prefab;
        Log::Info("已重新加载僵尸预制体: " + zombieName);
    }
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        Log::Error("从对象池获取僵尸 " + zombieName + " 时发生异常: ObjectPoolManager不可用");
        return nullptr;
    }
    std::string error;
    GameObject* zombie = pools->GetObjectFromPool(prefab, error);
    // The error is tested before the object, so nothing returned alongside an error is ever used.
    if (!error.empty()) {
        Log::Error("从对象池获取僵尸 " + zombieName + " 时发生异常: " + error);
        return nullptr;
    }
    if (zombie == nullptr) {
        return nullptr;  // the pool has said why
    }
    // The pose is set before ResetZombie, so the reset runs with the zombie already in its place.
    zombie->transform()->SetPosition(position);
    zombie->transform()->SetRotation(rotation);
    if (BaseZombie* base = zombie->GetComponent<BaseZombie>()) {
        base->ResetZombie();
    }
    return zombie;
}

GameObject* ZombieManager::SpawnRandomZombie(const engine::Vector3& position, float rotation) {
    if (zombiePrefabs_.empty()) {
        Log::Error("无法生成随机僵尸: 没有可用的僵尸预制体");
        return nullptr;
    }
    const std::vector<std::string> names = GetAllZombieNames();
    // The pick is used directly as an index, which relies on Range leaving out its upper bound.
    // Level spawn weights play no part here.
    const int pick = engine::Random::Range(0, static_cast<int>(names.size()));
    return SpawnZombie(names[static_cast<size_t>(pick)], position, rotation);
}

// Returns copies of the keys, so SpawnRandomZombie can pass one on even when SpawnZombie erases
// that entry.
std::vector<std::string> ZombieManager::GetAllZombieNames() const {
    std::vector<std::string> names;
    names.reserve(zombiePrefabs_.size());
    for (const auto& entry : zombiePrefabs_) {
        names.push_back(entry.first);
    }
    return names;
}

// Unlike SpawnZombie, this doesn't reload a lost template: a known name with an empty handle gives
// null without a warning.
GameObject* ZombieManager::GetZombiePrefab(const std::string& zombieName) const {
    auto entry = zombiePrefabs_.find(zombieName);
    if (entry == zombiePrefabs_.end()) {
        Log::Warning("没有找到名为 " + zombieName + " 的僵尸预制体");
        return nullptr;
    }
    return entry->second.Get();
}

int32_t ZombieManager::ReloadBossPrefabs() {
    int32_t reloaded = 0;
    for (const char* name : BOSS_PREFAB_NAMES) {
        // A name that isn't found is passed over, so one absent kind doesn't keep the rest from
        // reloading.
        if (!ReloadZombiePrefab(name)) {
            continue;
        }
        ++reloaded;
        if (debugMode) {
            Log::Info(std::string("成功重新加载Boss预制体: ") + name);
        }
    }
    return reloaded;
}

// The map changes only after a successful load, so a failure keeps the previous entry. A name not
// yet in the map is added.
bool ZombieManager::ReloadZombiePrefab(const std::string& zombieName) {
    GameObject* prefab = LoadZombieTemplate(zombieName);
    if (prefab == nullptr) {
        return false;
    }
    zombiePrefabs_[zombieName] = prefab;
    return true;
}

// Found among the folder's templates by name, so a kind the folder lacks is no error.
GameObject* ZombieManager::LoadZombieTemplate(const std::string& zombieName) {
    engine::AssetStore* store = engine::AssetStore::Main();
    if (store == nullptr) {
        return nullptr;
    }
    for (GameObject* prefab : store->LoadAll<GameObject>(ZOMBIES_PATH)) {
        if (prefab->name() == zombieName && !prefab->IsDestroyed()) {
            return prefab;
        }
    }
    return nullptr;
}

// Registers only the authored settings; the map and the level counts are built at run time.
void ZombieManager::Reflect() {
    engine::Reflect<ZombieManager>("ZombieManager")
        .Field("debugMode", &ZombieManager::debugMode)
        .Field("defaultPoolSize", &ZombieManager::defaultPoolSize)
        .Field("defaultExpandSize", &ZombieManager::defaultExpandSize);
}

}  // namespace lawnkeep
