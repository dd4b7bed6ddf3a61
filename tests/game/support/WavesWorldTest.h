#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "game/GameTypes.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Spawners/ZombieSpawner.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep::testing {

// A content folder with two zombie kinds ("Walker", "Brute") and a template that is no zombie
// ("Scarecrow"), levels written by each test, the pool service and the catalogue running, and
// a spawner with five lanes at x = 10, y = row.
class WavesWorldTest : public PreferenceWorldTest {
protected:
    static constexpr int kLanes = 5;

    void SetUp() override {
        PreferenceWorldTest::SetUp();
        engine::RegisterPhysicsTypes();
        RegisterGameTypes();
        WriteZombie("Walker");
        WriteZombie("Brute");
        content.Write("Prefabs/Zombies/Scarecrow.json",
                      R"({"name": "Scarecrow", "components": [{"type": "CircleCollider2D"}]})");
    }
    void TearDown() override {
        engine::AssetStore::Shutdown();
        PreferenceWorldTest::TearDown();
    }

    void WriteZombie(const std::string& name) {
        content.Write("Prefabs/Zombies/" + name + ".json",
                      R"({"name": ")" + name + R"(", "components": [
                            {"type": "CircleCollider2D", "radius": 0.3},
                            {"type": "BaseZombie"}]})");
    }
    // Fields of a LevelConfigSO after "levelIndex".
    void WriteLevel(int index, const std::string& fields) {
        content.Write("config/Level/Level_" + std::to_string(index) + ".json",
                      R"({"type": "LevelConfigSO", "levelIndex": )" + std::to_string(index) +
                          (fields.empty() ? "" : ", " + fields) + "}");
    }

    // The store, the pools and the catalogue, loaded by the first frame.
    void StartServices() {
        engine::AssetStore::Initialize(content.root());
        pools = engine::GameObject::Create("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
        zombies = engine::GameObject::Create("ZombieManager")->AddComponent<ZombieManager>();
        engine::FrameLoop::Step();
    }
    ZombieSpawner* CreateSpawner(int lanes = kLanes) {
        engine::GameObject* object = engine::GameObject::Create("ZombieSpawner");
        auto* made = object->AddComponent<ZombieSpawner>();
        for (int row = 0; row < lanes; ++row) {
            engine::GameObject* lane =
                engine::GameObject::Create("Lane" + std::to_string(row), object->transform());
            lane->transform()->SetPosition({10.0f, static_cast<float>(row), 0.0f});
            made->spawnPoints.emplace_back(lane->transform());
        }
        return made;
    }
    // Services, a spawner and the director, in the order a level scene wakes them.
    LevelManager* CreateDirector() {
        StartServices();
        spawner = CreateSpawner();
        director = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        engine::FrameLoop::Step();
        return director;
    }

    static void RunSeconds(float seconds) {
        engine::FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
    }
    static std::vector<BaseZombie*> LiveZombies() {
        return engine::FindObjectsOfType<BaseZombie>();
    }
    // Dies as a bullet would kill it: reported to the catalogue, back in its pool 1.5 s later.
    static void KillAll() {
        for (BaseZombie* zombie : LiveZombies()) {
            if (!zombie->IsDead()) {
                zombie->TakeDamage(100000, false);
            }
        }
    }

    ContentFolder content;
    ObjectPoolManager* pools = nullptr;
    ZombieManager* zombies = nullptr;
    ZombieSpawner* spawner = nullptr;
    LevelManager* director = nullptr;
};

}  // namespace lawnkeep::testing
