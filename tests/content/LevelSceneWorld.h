#pragma once

#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "game/Managers/GridManager.h"
#include "game/Shared/GridPosition.h"
#include "game/Spawners/ZombieSpawner.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/content/ContentWorld.h"

namespace lawnkeep::testing {

// The real level scene with its managers up, ready to plant shooters and send zombies in.
class LevelSceneWorld : public ContentWorld {
protected:
    void SetUp() override {
        ContentWorld::SetUp();
        engine::SceneManager::LoadScene("GameScene");
        engine::FrameLoop::Step();  // the catalogues load their templates in the first frame
        ASSERT_NE(nullptr, GridManager::Instance());
        spawner = engine::FindObjectOfType<ZombieSpawner>();
        ASSERT_NE(nullptr, spawner);
    }

    // A shooter from its template, placed through the grid; null when the cell refuses it.
    engine::GameObject* PlantAShooter(GridPosition cell) {
        engine::GameObject* prefab = store->Load<engine::GameObject>("Prefabs/Plants/Shooter");
        if (prefab == nullptr) {
            return nullptr;
        }
        engine::GameObject* plant = engine::Object::Instantiate(*prefab);
        return GridManager::Instance()->PlacePlant(cell, plant) ? plant : nullptr;
    }

    BaseZombie* Spawn(const char* kind, int row) {
        engine::GameObject* zombie = spawner->SpawnZombieAtPoint(kind, row);
        return zombie != nullptr ? zombie->GetComponent<BaseZombie>() : nullptr;
    }

    ZombieSpawner* spawner = nullptr;
};

}  // namespace lawnkeep::testing
