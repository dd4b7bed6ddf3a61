#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/PlantManager.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/Managers/UIManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Projectiles/BulletSplitter.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// Runs first in the first scene and makes sure every long-lived manager exists: one already in
// the scene is reused, a missing one is created as a child of this object (so it is kept across
// scenes with it). Its work is done on creation.
class GameManagersInitializer
    : public engine::ComponentOf<GameManagersInitializer, engine::Behaviour>,
      public Singleton<GameManagersInitializer> {
public:
    // Authored or filled by the bootstrap, in bootstrap order.
    engine::Handle<GameManager> gameManager;
    engine::Handle<ObjectPoolManager> objectPoolManager;
    engine::Handle<BulletSplitter> bulletSplitter;
    engine::Handle<EffectManager> effectManager;
    engine::Handle<AudioManager> audioManager;
    engine::Handle<UIManager> uiManager;
    engine::Handle<ResourceManager> resourceManager;
    engine::Handle<PlantManager> plantManager;
    engine::Handle<CardManager> cardManager;
    engine::Handle<ProjectileManager> projectileManager;
    engine::Handle<ZombieManager> zombieManager;
    // The level scene's lawn, found if there is one; never created here.
    engine::Handle<GridManager> gridManager;

    static void Reflect();

protected:
    void Awake() override;

private:
    void InitializeManagers();

    template <class T>
    void EnsureManagerExists(engine::Handle<T>& manager, const std::string& typeName);
};

}  // namespace lawnkeep
