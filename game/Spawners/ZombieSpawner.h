#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace lawnkeep {

// The level scene's lane spawn points, one per lawn row (index = row), and zombies spawned at
// them through the zombie catalogue.
class ZombieSpawner : public engine::ComponentOf<ZombieSpawner, engine::Behaviour> {
public:
    // Authored settings.
    bool debugMode = false;
    std::vector<engine::Handle<engine::Transform>> spawnPoints;
    // The authoring view draws the points; play ignores these.
    bool showGizmos = true;
    engine::Color gizmosColor{1.0f, 0.0f, 0.0f, 0.5f};
    float gizmosSize = 0.5f;

    // Each returns the zombie, or null with an error saying why.
    [[nodiscard]] engine::GameObject* SpawnZombieAtPoint(const std::string& zombieName,
                                                         int32_t spawnPointIndex);
    [[nodiscard]] engine::GameObject* SpawnZombieAtRandomPoint(const std::string& zombieName);
    [[nodiscard]] engine::GameObject* SpawnRandomZombieAtRandomPoint();
    // The zombies that came, at random points or at the points in turn.
    std::vector<engine::GameObject*> SpawnMultipleZombies(const std::string& zombieName,
                                                          int32_t count, bool useRandomPoints);

    // The spawner's own transform, with an error, when there is no such point.
    engine::Transform* GetRandomSpawnPoint();
    engine::Transform* GetSpawnPoint(int32_t index);
    int32_t GetSpawnPointCount() const { return static_cast<int32_t>(spawnPoints.size()); }

    static void Reflect();

private:
    // The point at a valid index, or null with an error when it was destroyed.
    const engine::Transform* LivePoint(int32_t index) const;
    int32_t RandomPointIndex() const;
};

}  // namespace lawnkeep
