/*
 * Turns the name of a bullet kind into a posed object taken from a pool. Awake fills the template
 * map, and Start launches a coroutine that waits for the pool service and then warms up the pools
 * from that map. FireProjectile looks kinds up in the same map and asks for the pool service anew
 * on every shot, so it does not rely on the warm-up having run.
 */
#include "game/Managers/ProjectileManager.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Projectiles/Projectile.h"
#include "game/Shared/TemplateCatalogue.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

namespace {

constexpr int kPoolServiceRetries = 10;
constexpr float kPoolServiceRetryDelay = 0.1f;

}  // namespace

void ProjectileManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    projectilePrefabs_.clear();
    LoadProjectilePrefabs();
}

void ProjectileManager::Start() {
    StartCoroutine(WaitForObjectPoolManager());
}

void ProjectileManager::OnDestroy() {
    projectilePrefabs_.clear();
}

void ProjectileManager::LoadProjectilePrefabs() {
    LoadTemplateCatalogue(PROJECTILES_PATH, "子弹", debugMode, projectilePrefabs_);
}

engine::Routine ProjectileManager::WaitForObjectPoolManager() {
    // Ten waits of 0.1 s give the service about one second to appear. An instance present at the
    // first check costs no wait at all.
    for (int tries = 0; tries < kPoolServiceRetries && ObjectPoolManager::Instance() == nullptr;
         ++tries) {
        co_await engine::WaitForSeconds{kPoolServiceRetryDelay};
    }
    // The loop ends either way, found or out of tries, so the instance is tested once more.
    if (ObjectPoolManager::Instance() == nullptr) {
        // Pools are then made on first use, with the pool service's defaults.
        Log::Warning("ProjectileManager无法找到ObjectPoolManager实例");
        co_return;
    }
    WarmUpPools();
    if (debugMode) {
        Log::Info("ProjectileManager成功连接到ObjectPoolManager");
    }
}

void ProjectileManager::WarmUpPools() {
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        Log::Warning("无法预热子弹对象池: ObjectPoolManager不可用");
        return;
    }
    for (const auto& [key, prefab] : projectilePrefabs_) {
        GameObject* bullet = prefab.Get();
        // An entry whose handle gives no object is passed over, so the remaining kinds still get
        // their pools.
        if (bullet == nullptr) {
            continue;
        }
        // Sizes of 0 take the pool service's defaults.
        if (const auto* settings = bullet->GetComponent<Projectile>()) {
            // The 0 between the two sizes is the maximum size, as the debug text below spells out.
            pools->CreatePool(bullet, settings->poolInitSize, 0, settings->poolExpandSize, true);
            if (debugMode) {
                Log::Info("为子弹 " + key + " 创建对象池 - " +
                          fmt::format("初始大小: {0}, 最大大小: 0, 扩展大小: {1}",
                                      settings->poolInitSize, settings->poolExpandSize));
            }
        } else {
            pools->CreatePool(bullet, 0, 0, 0, true);
            if (debugMode) {
                Log::Info("为子弹 " + key + " 创建对象池 - 使用默认参数");
            }
        }
    }
    if (debugMode) {
        Log::Info("已为 {0} 种子弹预热对象池", projectilePrefabs_.size());
    }
}

GameObject* ProjectileManager::FireProjectile(std::string_view projectileType,
                                              const engine::Vector3& position, float rotation) {
    // The map's keys are lower case, so the request is lowered first: "Pea" is looked up as "pea".
    AssignLowerCase(keyScratch_, projectileType);
    const auto entry = projectilePrefabs_.find(keyScratch_);
    if (entry == projectilePrefabs_.end()) {
        Log::Warning("子弹类型 " + keyScratch_ + " 不存在");
        return nullptr;
    }
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    if (pools == nullptr) {
        Log::Warning("无法发射子弹: ObjectPoolManager不可用");
        return nullptr;
    }
    GameObject* bullet = pools->GetObjectFromPool(entry->second.Get());
    if (bullet == nullptr) {
        return nullptr;  // the pool service has said why
    }
    // The pose has to be in place before StartFlight runs, or the flight would begin where the
    // pooled object was left.
    bullet->transform()->SetPosition(position);
    bullet->transform()->SetRotation(rotation);
    // Activation set off with the pose of its last flight; this one leaves from here.
    if (auto* projectile = bullet->GetComponent<Projectile>()) {
        projectile->StartFlight();
    }
    return bullet;
}

void ProjectileManager::Reflect() {
    engine::Reflect<ProjectileManager>("ProjectileManager")
        .Field("debugMode", &ProjectileManager::debugMode);
}

}  // namespace lawnkeep
