#include "game/Managers/GameManagersInitializer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/data/Reflect.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;

void GameManagersInitializer::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    InitializeManagers();
    if (!gridManager) {
        gridManager = engine::FindObjectOfType<GridManager>();
    }
}

// The order matters: a manager's Awake may rely on the ones before it.
void GameManagersInitializer::InitializeManagers() {
    EnsureManagerExists(gameManager, "GameManager");
    EnsureManagerExists(objectPoolManager, "ObjectPoolManager");
    EnsureManagerExists(bulletSplitter, "BulletSplitter");
    EnsureManagerExists(effectManager, "EffectManager");
    EnsureManagerExists(audioManager, "AudioManager");
    EnsureManagerExists(uiManager, "UIManager");
    EnsureManagerExists(resourceManager, "ResourceManager");
    EnsureManagerExists(plantManager, "PlantManager");
    EnsureManagerExists(cardManager, "CardManager");
    EnsureManagerExists(projectileManager, "ProjectileManager");
    EnsureManagerExists(zombieManager, "ZombieManager");
}

template <class T>
void GameManagersInitializer::EnsureManagerExists(engine::Handle<T>& manager,
                                                  const std::string& typeName) {
    if (manager) {
        return;
    }
    // A scene's objects wake in file order, so one further down is still inactive here; made
    // anew, it would later find itself a duplicate and destroy its whole object (the UI canvas).
    if (T* found = engine::FindObjectOfType<T>(true)) {
        manager = found;
        Log::Info("已找到现有的 " + typeName + " 管理器实例");
        return;
    }
    // Made under this object from the start; its Awake runs at AddComponent.
    GameObject* object = GameObject::Create(typeName, transform());
    manager = object->AddComponent<T>();
    Log::Info("已创建 " + typeName + " 管理器实例");
}

void GameManagersInitializer::Reflect() {
    engine::Reflect<GameManagersInitializer>("GameManagersInitializer")
        .Field("gameManager", &GameManagersInitializer::gameManager)
        .Field("objectPoolManager", &GameManagersInitializer::objectPoolManager)
        .Field("bulletSplitter", &GameManagersInitializer::bulletSplitter)
        .Field("effectManager", &GameManagersInitializer::effectManager)
        .Field("audioManager", &GameManagersInitializer::audioManager)
        .Field("uiManager", &GameManagersInitializer::uiManager)
        .Field("resourceManager", &GameManagersInitializer::resourceManager)
        .Field("plantManager", &GameManagersInitializer::plantManager)
        .Field("cardManager", &GameManagersInitializer::cardManager)
        .Field("projectileManager", &GameManagersInitializer::projectileManager)
        .Field("zombieManager", &GameManagersInitializer::zombieManager)
        .Field("gridManager", &GameManagersInitializer::gridManager);
}

}  // namespace lawnkeep
