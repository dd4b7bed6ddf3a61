/*
 * Spawns zombies by turning a point index into a live transform and handing its position and
 * rotation to ZombieManager. Spawns by name, single or in batches, go through SpawnZombieAtPoint,
 * while the random-zombie spawn asks the manager directly. Spawning treats a destroyed point as a
 * failure and returns null, whereas the public point getters fall back to the spawner's own
 * transform. LivePoint and RandomPointIndex check no bounds, so their callers first rule out an
 * empty list or a bad index.
 */
#include "game/Spawners/ZombieSpawner.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Reflect.h"
#include "game/Managers/ZombieManager.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::Transform;

GameObject* ZombieSpawner::SpawnZombieAtPoint(const std::string& zombieName,
                                              int32_t spawnPointIndex) {
    // Has to come before LivePoint, which indexes the list unchecked. With 5 points, 0 to 4 pass
    // and 5 is refused; with no points every index is refused.
    if (spawnPointIndex < 0 || spawnPointIndex >= GetSpawnPointCount()) {
        Log::Error("无效的生成点索引: {0}, 有效范围: 0-{1}", spawnPointIndex,
                   GetSpawnPointCount() - 1);
        return nullptr;
    }
    ZombieManager* zombies = ZombieManager::Instance();
    if (zombies == nullptr) {
        Log::Error("无法生成僵尸: ZombieManager实例不可用");
        return nullptr;
    }
    const Transform* point = LivePoint(spawnPointIndex);
    if (point == nullptr) {
        return nullptr;
    }
    GameObject* zombie = zombies->SpawnZombie(zombieName, point->position(), point->rotation());
    if (zombie != nullptr && debugMode) {
        Log::Info("在生成点 {0} 生成了僵尸: {1}", spawnPointIndex, zombieName);
    }
    return zombie;
}

GameObject* ZombieSpawner::SpawnZombieAtRandomPoint(const std::string& zombieName) {
    // Tested before the draw, since an empty list has no index to draw.
    if (spawnPoints.empty()) {
        Log::Error("无法生成僵尸: 没有设置生成点");
        return nullptr;
    }
    return SpawnZombieAtPoint(zombieName, RandomPointIndex());
}

GameObject* ZombieSpawner::SpawnRandomZombieAtRandomPoint() {
    if (spawnPoints.empty()) {
        Log::Error("无法生成僵尸: 没有设置生成点");
        return nullptr;
    }
    ZombieManager* zombies = ZombieManager::Instance();
    if (zombies == nullptr) {
        Log::Error("无法生成僵尸: ZombieManager实例不可用");
        return nullptr;
    }
    // The index is kept rather than only the transform, because both LivePoint's error and the
    // debug line name it.
    const int32_t index = RandomPointIndex();
    const Transform* point = LivePoint(index);
    if (point == nullptr) {
        return nullptr;
    }
    GameObject* zombie = zombies->SpawnRandomZombie(point->position(), point->rotation());
    if (zombie != nullptr && debugMode) {
        Log::Info("在随机生成点 {0} 生成了随机僵尸", index);
    }
    return zombie;
}

std::vector<GameObject*> ZombieSpawner::SpawnMultipleZombies(const std::string& zombieName,
                                                             int32_t count, bool useRandomPoints) {
    std::vector<GameObject*> spawned;
    if (spawnPoints.empty()) {
        Log::Error("无法生成僵尸: 没有设置生成点");
        return spawned;
    }
    // A count of zero or less skips the loop and gives an empty list. Failed spawns are left out,
    // so the result can be shorter than count and its positions need not match i.
    for (int32_t i = 0; i < count; ++i) {
        // In turn, 3 points serve i = 0 to 4 as 0, 1, 2, 0, 1. The empty check above keeps the
        // divisor from being zero.
        GameObject* zombie = useRandomPoints
                                 ? SpawnZombieAtRandomPoint(zombieName)
                                 : SpawnZombieAtPoint(zombieName, i % GetSpawnPointCount());
        if (zombie != nullptr) {
            spawned.push_back(zombie);
        }
    }
    if (debugMode) {
        Log::Info("批量生成了 {0}/{1} 个僵尸: {2}", spawned.size(), count, zombieName);
    }
    return spawned;
}

Transform* ZombieSpawner::GetRandomSpawnPoint() {
    if (spawnPoints.empty()) {
        Log::Error("无法获取随机生成点: 没有设置生成点");
        return transform();
    }
    return GetSpawnPoint(RandomPointIndex());
}

Transform* ZombieSpawner::GetSpawnPoint(int32_t index) {
    if (index < 0 || index >= GetSpawnPointCount()) {
        Log::Error("无效的生成点索引: {0}, 有效范围: 0-{1}", index, GetSpawnPointCount() - 1);
        return transform();
    }
    Transform* point = spawnPoints[static_cast<size_t>(index)].Get();
    // A point destroyed since authoring spawns at the spawner rather than nowhere.
    return point != nullptr ? point : transform();
}

const Transform* ZombieSpawner::LivePoint(int32_t index) const {
    const Transform* point = spawnPoints[static_cast<size_t>(index)].Get();
    if (point == nullptr) {
        Log::Error("无法生成僵尸: 生成点 {0} 已不存在", index);
    }
    return point;
}

int32_t ZombieSpawner::RandomPointIndex() const {
    // The result is used directly as an index, so the upper bound has to be exclusive: 5 points
    // must give 0 to 4.
    return engine::Random::Range(0, GetSpawnPointCount());
}

void ZombieSpawner::Reflect() {
    engine::Reflect<ZombieSpawner>("ZombieSpawner")
        .Field("debugMode", &ZombieSpawner::debugMode)
        .Field("spawnPoints", &ZombieSpawner::spawnPoints)
        .Field("showGizmos", &ZombieSpawner::showGizmos)
        .Field("gizmosColor", &ZombieSpawner::gizmosColor)
        .Field("gizmosSize", &ZombieSpawner::gizmosSize);
}

}  // namespace lawnkeep
