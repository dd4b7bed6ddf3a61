#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider2D.h"
#include "game/Plants/BasePlant.h"
#include "game/Shared/NotCopied.h"
#include "game/Zombies/BaseZombie.h"

namespace lawnkeep {

// A plant's reaction to being bitten: the biting zombie is slowed, poisoned, frozen or charmed
// (it turns on the other zombies for a while and then dies). A zombie under this plant's
// effect is not affected again until the effect is over.
class PlantSpecialEffect : public engine::ComponentOf<PlantSpecialEffect, engine::Behaviour> {
public:
    enum class EffectType : int32_t { None = 0, Slow = 1, Poison = 2, Freeze = 3, Charm = 4 };

    static constexpr float POISON_TICK = 0.5f;
    static constexpr float CLEANUP_INTERVAL = 5.0f;
    static constexpr float CHASE_SPEED = 0.5f;
    static constexpr float DRIFT_SPEED = 0.25f;
    static constexpr float CHARM_ATTACK_COOLDOWN = 1.0f;
    static constexpr float CHARM_ATTACK_PAUSE = 0.5f;
    static constexpr const char* CHARM_LAYER = "CharmZombie";
    static constexpr const char* FALLBACK_LAYER = "Player";
    static constexpr const char* ZOMBIE_LAYER = "Zombie";
    static constexpr const char* MISSING_PLANT_ERROR =
        "PlantSpecialEffect需要附加到带有BasePlant组件的游戏对象上";
    static constexpr const char* MISSING_CHARM_LAYER_WARNING =
        "CharmZombie层级不存在，临时使用Player层级。请在Korvo编辑器的Layer设置中添加CharmZombie层级"
        "(0-31范围内)。";
    static constexpr const char* MISSING_FALLBACK_LAYER_WARNING =
        "Player层级也不存在，使用默认层级0";
    static constexpr const char* MISSING_ZOMBIE_LAYER_WARNING =
        "找不到Zombie层级，无法正确检测其他僵尸";

    int32_t effectType = 0;  // an EffectType value
    std::string effectKey;
    std::string audioKey;
    float audioVolume = 1.0f;  // 0.1 .. 2
    bool useRandomPitch = false;
    float minPitch = 0.9f;  // 0.5 .. 1
    float maxPitch = 1.1f;  // 1 .. 1.5
    float effectDuration = 3.0f;
    float animationSpeedModifier = 0.5f;             // 0 .. 2, the slow's factor
    engine::Vector3 effectOffset{0.0f, 0.5f, 0.0f};  // authored only
    float effectIntensity = 1.0f;                    // 0.1 .. 10, poison damage per tick
    engine::Color slowEffectColor{0.5f, 0.5f, 1.0f, 1.0f};
    engine::Color charmEffectColor{1.0f, 0.5f, 1.0f, 1.0f};
    float charmDamageMultiplier = 1.0f;  // 0.1 .. 20
    float charmDetectDistance = 1.2f;    // twice this is the search radius for other zombies

    // Called after each bite that lands on the plant.
    void OnBitten(BaseZombie* zombie);

    bool IsAffected(const BaseZombie* zombie) const;
    const std::vector<engine::Handle<BaseZombie>>& CharmedZombies() const {
        return *charmedZombies_;
    }

    static void Reflect();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine CleanupRoutine();
    // The part of an effect that lands with the bite; the routine waits out the rest.
    void BeginEffect(BaseZombie& zombie);
    engine::Routine EffectRoutine(engine::Handle<BaseZombie> zombie);
    engine::Routine CharmRoutine(engine::Handle<BaseZombie> zombie);
    engine::Routine ChaseRoutine(engine::Handle<BaseZombie> zombie, float duration);
    void PlayBiteSound() const;
    void PlayEffectOn(BaseZombie& zombie) const;
    // Seconds the effect stays on the zombie.
    float EffectLength() const;
    int32_t PoisonTicks() const;
    void PoisonTick(const engine::Handle<BaseZombie>& zombie) const;
    void TurnAbout(BaseZombie& zombie) const;
    static int CharmLayer();
    BaseZombie* NearestOtherZombie(BaseZombie& charmed, engine::LayerMask zombies);
    // Still the zombie this plant charmed: not pooled meanwhile (a spawn puts it back on the
    // zombie layer).
    bool StillCharmed(const engine::Handle<BaseZombie>& zombie) const;
    void Release(const engine::Handle<BaseZombie>& zombie);
    void ReleaseAll();
    void Forget(const BaseZombie* zombie);
    bool CanRunRoutines() const;

    engine::Handle<BasePlant> basePlant_;
    NotCopied<std::vector<engine::Handle<BaseZombie>>> affectedZombies_;
    NotCopied<std::vector<engine::Handle<BaseZombie>>> charmedZombies_;
    std::vector<engine::Collider2D*> hits_;
};

}  // namespace lawnkeep
