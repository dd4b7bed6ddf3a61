/*
 * Plays visual effects by name from object pools and hands them back when their time is up. Awake
 * loads the prefabs, and Start waits for the pool service before prewarming a pool for each.
 * PlayEffect takes an object, places it, starts its particles and usually queues a timed return,
 * which Update carries out. The reserve methods enlarge the pools and the return queue ahead of
 * play. keyScratch_ and particleScratch_ are reused between calls, so their contents mean nothing
 * once a method has finished with them.
 */
#include "game/Managers/EffectManager.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Projectiles/Projectile.h"
#include "game/Shared/TemplateCatalogue.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::ParticleSystem;

namespace {

// Ten waits of 0.1 seconds give the pool service about one second to appear.
constexpr int kPoolServiceRetries = 10;
constexpr float kPoolServiceRetryDelay = 0.1f;
// Room for the effects of a busy fight before the list has to grow.
constexpr size_t kPendingReturnsReserve = 256;

}  // namespace

void EffectManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    effectPrefabs_.clear();
    pendingReturns_.reserve(kPendingReturnsReserve);
    LoadEffectPrefabs();
}

void EffectManager::Start() {
    StartCoroutine(WaitForObjectPoolManager());
}

void EffectManager::OnDestroy() {
    effectPrefabs_.clear();
    pendingReturns_.clear();
}

void EffectManager::LoadEffectPrefabs() {
    LoadTemplateCatalogue(EFFECTS_PATH, "特效", debugMode, effectPrefabs_);
}

// Does not wait at all if the service already exists. Giving up only skips the prewarming:
// PlayEffect looks the service up on each call, so effects can still play if it turns up later.
engine::Routine EffectManager::WaitForObjectPoolManager() {
    for (int tries = 0; tries < kPoolServiceRetries && ObjectPoolManager::Instance() == nullptr;
         ++tries) {
        co_await engine::WaitForSeconds{kPoolServiceRetryDelay};
    }
    if (ObjectPoolManager::Instance() == nullptr) {
        Log::Warning("EffectManager无法找到ObjectPoolManager实例");
        co_return;
    }
    PrewarmPools();
    if (debugMode) {
        Log::Info("EffectManager成功连接到ObjectPoolManager");
    }
}

void EffectManager::PrewarmPools() {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        Log::Warning("无法预热特效对象池: ObjectPoolManager不可用");
        return;
    }
    // An entry whose prefab is gone is skipped, though the log line below still counts it.
    for (const auto& entry : effectPrefabs_) {
        if (GameObject* prefab = entry.second.Get()) {
            // The pool service's default maximum and growth step.
            pools->CreatePool(prefab, PREWARM_SIZE, 0, 0, true);
        }
    }
    if (debugMode) {
        Log::Info("已为 {0} 种特效预热对象池", effectPrefabs_.size());
    }
}

void EffectManager::ReserveLevelPools(const LevelConfigSO& level) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        return;
    }
    std::map<std::string, int32_t, std::less<>> counts;
    // Starts from the prewarm size plus one copy per zombie in the level; the clamp turns a
    // negative total into 0 and caps a huge one.
    const int32_t each = PREWARM_SIZE + std::clamp(level.totalZombies, 0, kMostPerLevel);
    for (const auto& [key, prefab] : effectPrefabs_) {
        counts[key] = each;
    }
    if (const ProjectileManager* projectiles = ProjectileManager::Instance()) {
        for (const auto& [kind, prefab] : projectiles->projectilePrefabs()) {
            const auto* bullet = prefab ? prefab->GetComponent<Projectile>() : nullptr;
            std::string key;
            AssignLowerCase(key, bullet != nullptr ? bullet->hitEffectName : std::string());
            if (auto found = counts.find(key); found != counts.end()) {
                // A hit effect needs at least twice the projectile's initial pool. With a base of
                // 50, a pool of 40 raises the count to 80, while a pool of 20 asks for 40 and
                // leaves 50. Projectiles sharing an effect take the largest demand, not the sum.
                found->second = std::max(found->second, 2 * bullet->poolInitSize);
            }
        }
    }
    size_t returns = 0;
    for (const auto& [key, count] : counts) {
        returns += ReserveEffect(*pools, key, count);
    }
    // Enough room for every reserved copy to await its return at once. Reserving less than the
    // list already has changes nothing.
    pendingReturns_.reserve(returns);
}

void EffectManager::ReserveEveryEffect(int32_t count) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        return;
    }
    size_t returns = 0;
    for (const auto& [key, prefab] : effectPrefabs_) {
        returns += ReserveEffect(*pools, key, count);
    }
    // The returns already queued are added, so the new copies fit on top of them.
    pendingReturns_.reserve(pendingReturns_.size() + returns);
}

size_t EffectManager::ReserveEffect(ObjectPoolManager& pools, const std::string& key,
                                    int32_t count) {
    // The key must be in effectPrefabs_, as the result of the search is used unchecked. Both
    // callers take their keys from that map.
    GameObject* prefab = effectPrefabs_.find(key)->second.Get();
    if (prefab == nullptr) {
        return 0;
    }
    pools.Reserve(prefab, count);
    KeepRoomToPlay(key, *prefab);
    // A negative count adds nothing; cast directly to size_t it would become an enormous number.
    return static_cast<size_t>(std::max(count, 0));
}

// The look-up key and the particle list of a play take the room of the largest effect.
void EffectManager::KeepRoomToPlay(const std::string& key, const GameObject& prefab) {
    keyScratch_.reserve(key.size());
    particleScratch_.clear();
    // The prefab's particle systems are collected only to make the list grow; clearing it
    // afterwards leaves the room for later plays.
    prefab.GetComponentsInChildren(particleScratch_, true);
    particleScratch_.clear();
}

// Tells only whether the name is registered, ignoring case. PlayEffect can still return null if
// the prefab is gone or the pool gives no object.
bool EffectManager::HasEffect(std::string_view effectName) const {
    std::string key;
    AssignLowerCase(key, effectName);
    return effectPrefabs_.count(key) != 0;
}

// Returns null, after a log line, for an unknown name, a missing pool service or a pool that
// yields nothing, so callers have to check. Without autoDestroy no return is queued, and the
// effect stays out until something else hands it back.
GameObject* EffectManager::PlayEffect(std::string_view effectName, const engine::Vector3& position,
                                      float rotation, engine::Transform* parent, bool autoDestroy,
                                      float destroyTime) {
    AssignLowerCase(keyScratch_, effectName);
    const auto entry = effectPrefabs_.find(keyScratch_);
    if (entry == effectPrefabs_.end() || !entry->second) {
        Log::Warning("特效 " + keyScratch_ + " 不存在");
        return nullptr;
    }
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        Log::Warning("无法播放特效 " + keyScratch_ + ": ObjectPoolManager不可用");
        return nullptr;
    }
    GameObject* effect = pools->GetObjectFromPool(entry->second.Get());
    if (effect == nullptr) {
        Log::Error("无法从对象池获取特效 " + keyScratch_);
        return nullptr;
    }
    effect->transform()->SetPosition(position);
    effect->transform()->SetRotation(rotation);
    if (parent != nullptr) {
        effect->transform()->SetParent(parent, true);
    }
    // Switched on after it has been placed and parented, so it does not become active where it was
    // last used.
    effect->SetActive(true);
    PlayParticles(effect);
    if (autoDestroy) {
        // The due time is absolute: played at 10.0 with a destroyTime of 2, the effect goes back
        // in the first Update at 12.0 or later.
        pendingReturns_.push_back({effect, engine::Time::timeAsDouble() + destroyTime});
    }
    return effect;
}

GameObject* EffectManager::PlayExplosion(const engine::Vector3& position) {
    return PlayEffect("explosion", position);
}

GameObject* EffectManager::PlayGlowEffect(const engine::Vector3& position) {
    return PlayEffect("glow", position);
}

GameObject* EffectManager::PlaySmokeEffect(const engine::Vector3& position) {
    return PlayEffect("smoke", position);
}

void EffectManager::PlayParticles(GameObject* effect) {
    particleScratch_.clear();
    effect->GetComponentsInChildren(particleScratch_);
    for (ParticleSystem* system : particleScratch_) {
        system->Play();
    }
}

void EffectManager::Update() {
    ReturnDueEffects();
}

// Like a timed routine per effect: an effect still active when its time is up goes back, even
// if it went back and was handed out again in between.
void EffectManager::ReturnDueEffects() {
    const double now = engine::Time::timeAsDouble();
    for (size_t i = 0; i < pendingReturns_.size();) {
        if (pendingReturns_[i].dueTime > now) {
            ++i;
            continue;
        }
        GameObject* effect = pendingReturns_[i].effect.Get();
        // The last entry fills the gap and the index stays put, so the moved entry is checked
        // next. With A and C due and B not, [A, B, C] becomes [C, B] and then [B]. The effect is
        // read beforehand because its entry is overwritten here.
        pendingReturns_[i] = std::move(pendingReturns_.back());
        pendingReturns_.pop_back();
        if (effect != nullptr && effect->activeSelf()) {
            ReturnEffectToPool(effect);
        }
    }
}

void EffectManager::ReturnEffectToPool(GameObject* effect) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (effect == nullptr || effect->IsDestroyed() || pools == nullptr) {
        return;
    }
    // Inactive means already back: queued twice, one object would be handed out twice.
    if (!effect->activeSelf()) {
        return;
    }
    particleScratch_.clear();
    effect->GetComponentsInChildren(particleScratch_, true);
    // Particles are stopped before the object goes back, so it does not enter the pool still
    // emitting.
    for (ParticleSystem* system : particleScratch_) {
        system->Stop();
    }
    pools->ReturnObjectToPool(effect);
}

void EffectManager::ClearAllActiveEffects() {
    std::vector<GameObject*> roots;
    for (ParticleSystem* system : engine::FindObjectsOfType<ParticleSystem>()) {
        engine::Transform* at = system->transform();
        // Climbs to the topmost particle system in an unbroken chain, so an effect with two
        // particle children is found three times but listed once. The climb stops at a parent
        // without particles, which keeps an object carrying an effect from being returned with it.
        while (at->parent() != nullptr &&
               at->parent()->gameObject()->GetComponent<ParticleSystem>() != nullptr) {
            at = at->parent();
        }
        GameObject* root = at->gameObject();
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) {
            roots.push_back(root);
        }
    }
    // Returned only after the search is finished, since returning changes the objects being
    // walked. Queued returns stay in the list, and those whose effect is inactive when due are
    // simply dropped.
    for (GameObject* root : roots) {
        ReturnEffectToPool(root);
    }
    if (debugMode) {
        Log::Info("已清除 {0} 个活跃特效", roots.size());
    }
}

void EffectManager::Reflect() {
    engine::Reflect<EffectManager>("EffectManager").Field("debugMode", &EffectManager::debugMode);
}

}  // namespace lawnkeep
