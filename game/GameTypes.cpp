
/*
 * Gathers the reflection set-up of the game's types in one function that calls their static
 * Reflect methods in turn. Each type describes its own fields beside its own code, and this list
 * decides which types are registered at all. That is why the file includes the header of every
 * type it names.
 */
#include "game/GameTypes.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Collectibles/SunlightGenerator.h"
#include "game/Detectors/ZombieEndGameDetector.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/DialogueManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/GameManagersInitializer.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/MapManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/PlantManager.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/Managers/ShaderSystem/ShaderManager.h"
#include "game/Managers/UIManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/BulletAbsorberPlant.h"
#include "game/Plants/ElectricRangePlant.h"
#include "game/Plants/PlantCloner.h"
#include "game/Plants/PlantHealer.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PlantSpecialEffect.h"
#include "game/Plants/PotatoMine.h"
#include "game/Plants/RingCherryBomb.h"
#include "game/Plants/RollingLogPlant.h"
#include "game/Plants/SunlightProducer.h"
#include "game/Plants/WhirlwindPlant.h"
#include "game/Projectiles/BulletAbsorbed.h"
#include "game/Projectiles/BulletSplitter.h"
#include "game/Projectiles/Projectile.h"
#include "game/Spawners/ZombieSpawner.h"
#include "game/UI/FertilizerButton.h"
#include "game/UI/GloveButton.h"
#include "game/UI/LevelButton.h"
#include "game/UI/LevelSelectionManager.h"
#include "game/UI/MainMenuCanvas.h"
#include "game/UI/ReturnToMenuButton.h"
#include "game/UI/SeedCard.h"
#include "game/UI/ShovelButton.h"
#include "game/UI/ToLevelSelectButton.h"
#include "game/Zombies/BaseZombie.h"
#include "game/Zombies/VeskIceCarBoss.h"

namespace lawnkeep {

// A new component or data asset needs its header above and a line here; otherwise this function
// leaves it unregistered and data cannot set its fields through it. The calls return nothing, so a
// forgotten type gives no error at this point.
void RegisterGameTypes() {
    LevelConfigSO::Reflect();
    PlantDataSO::Reflect();
    GameManager::Reflect();
    ObjectPoolManager::Reflect();
    EffectManager::Reflect();
    ShaderManager::Reflect();
    // Registers the three volumes, the mixer, the three sources and the two repeat limits. The
    // clip maps are left out because AudioManager fills them itself when it wakes.
    AudioManager::Reflect();
    UIManager::Reflect();
    ResourceManager::Reflect();
    PlantManager::Reflect();
    CardManager::Reflect();
    Sunlight::Reflect();
    // Registers the template, timing, pool sizes, counter and camera; the running timer and the
    // generating flag stay private to the object.
    SunlightGenerator::Reflect();
    GameManagersInitializer::Reflect();
    GridManager::Reflect();
    BasePlant::Reflect();
    PlantShooter::Reflect();
    SunlightProducer::Reflect();
    PotatoMine::Reflect();
    PlantHealer::Reflect();
    RingCherryBomb::Reflect();
    ElectricRangePlant::Reflect();
    WhirlwindPlant::Reflect();
    RollingLogPlant::Reflect();
    BulletAbsorberPlant::Reflect();
    PlantSpecialEffect::Reflect();
    PlantCloner::Reflect();
    BaseZombie::Reflect();
    VeskIceCarBoss::Reflect();
    Projectile::Reflect();
    BulletAbsorbed::Reflect();
    BulletSplitter::Reflect();
    ProjectileManager::Reflect();
    ZombieManager::Reflect();
    ZombieSpawner::Reflect();
    // The box, layer, interval and trigger choice come from data, while the latch and the time of
    // the last check begin at their initial values.
    ZombieEndGameDetector::Reflect();
    LevelManager::Reflect();
    MapManager::Reflect();
    DialogueManager::Reflect();
    SeedCard::Reflect();
    LevelButton::Reflect();
    LevelSelectionManager::Reflect();
    MainMenuCanvas::Reflect();
    ReturnToMenuButton::Reflect();
    ToLevelSelectButton::Reflect();
    ShovelButton::Reflect();
    GloveButton::Reflect();
    FertilizerButton::Reflect();
}

}  // namespace lawnkeep
