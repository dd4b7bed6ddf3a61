#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector3.h"

namespace lawnkeep {

class BasePlant;

// A one-shot plant. Once armed it watches a small circle around itself, and the first zombie
// collider in it sets it off: every zombie within the explosion radius is charred and takes
// the explosion's damage, the cell is freed at once, and the hidden mine goes away 1.5 s later.
// Until it is armed it is only a plant that zombies eat.
class PotatoMine : public engine::ComponentOf<PotatoMine, engine::Behaviour> {
public:
    static constexpr float TRIGGER_RADIUS = 0.5f;
    static constexpr float SELF_DESTRUCT_DELAY = 1.5f;
    static constexpr float EFFECT_TIME = 2.0f;
    // Set on the mine's animator, when its controller has it, once the mine is armed.
    static constexpr const char* ARMED_PARAMETER = "IsArmed";

    // Explosion settings.
    float explosionRadius = 1.5f;
    int32_t explosionDamage = 1800;
    engine::LayerMask zombieLayer;  // empty: the "Zombie" layer
    // Effect settings.
    std::string explosionEffectKey = "explosion";
    engine::Vector3 effectOffset{0.0f, 0.2f, 0.0f};
    // Sound settings.
    std::string explosionSoundName = "explosion";
    // Seconds of game time from planting until the mine reacts; 0 is live at once.
    float armingTime = 0.0f;

    // The plant was moved: watch from its new place.
    void HandlePositionChange();

    bool IsArmed() const { return isArmed_; }
    bool IsExploded() const { return isExploded_; }

    static void Reflect();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void ShowArmed();
    void StartWatch();
    void StopWatch();
    engine::Routine Watch();
    void Explode();
    void DamageZombiesInRange() const;
    engine::Routine SelfDestruct();
    void SwitchOffEverythingElse();

    engine::Handle<BasePlant> plantBase_;
    bool isArmed_ = false;
    float armingTimer_ = 0.0f;
    bool isExploded_ = false;
    engine::RoutineHandle detectionCoroutine_;
};

}  // namespace lawnkeep
