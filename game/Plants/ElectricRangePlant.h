#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace lawnkeep {

class BasePlant;
class BaseZombie;

// Zaps every living zombie in a circle around itself at a fixed interval, across rows: each
// takes the damage and shows a lightning flash for a second, and a zap that hit anything is
// heard once. Stops for good when its plant has no hit points left.
class ElectricRangePlant : public engine::ComponentOf<ElectricRangePlant, engine::Behaviour> {
public:
    static constexpr float EFFECT_RETURN_DELAY = 1.0f;
    // Raised on the plant's animator, when its controller has it, by a zap that hit.
    static constexpr const char* ZAP_TRIGGER = "Zap";

    // Electric settings.
    float attackRadius = 2.0f;
    int32_t damage = 20;
    float attackInterval = 2.0f;
    engine::LayerMask zombieLayer;  // empty: the "Zombie" layer
    // Effect settings.
    std::string electricEffectKey = "lightning_Hit";
    engine::Vector3 effectOffset{0.0f, 0.5f, 0.0f};  // the zombie's effect mount is used instead
    // Sound settings.
    std::string attackSoundName = "Lightning";

    // The plant was moved: the interval starts again from zero.
    void HandlePositionChange();

    static void Reflect();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void StartAttack();
    void StopAttack();
    engine::Routine Attack();
    void Zap();
    void ShowLightning(const BaseZombie& zombie);

    engine::Handle<engine::Animator> animator_;
    engine::Handle<BasePlant> plantBase_;
    engine::RoutineHandle attackRoutine_;
    std::vector<engine::Collider2D*> hits_;
};

}  // namespace lawnkeep
