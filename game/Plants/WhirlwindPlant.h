#pragma once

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

// Every few seconds drags the zombies around it towards itself for a moment, a fraction of the
// remaining way each frame, in x and y: zombies of the neighbouring rows end up nearer its own.
// Deals no damage. Notices a move by itself and starts its cycle again.
class WhirlwindPlant : public engine::ComponentOf<WhirlwindPlant, engine::Behaviour> {
public:
    static constexpr float MOVE_THRESHOLD = 0.5f;
    static constexpr float CLOSING_PAUSE = 0.5f;
    // Set on the plant's animator, when its controller has it, while a pull runs.
    static constexpr const char* ATTACK_PARAMETER = "IsAttacking";

    // Whirlwind settings.
    float attractRadius = 5.0f;
    float attractCooldown = 6.0f;
    float attractDuration = 1.0f;
    float forceMagnitude = 10.0f;
    engine::LayerMask zombieLayer;  // empty: the "Zombie" layer
    // Sound.
    std::string attractSoundName = "whoosh";

    // The next pull comes half a cooldown from now; a pull under way is cancelled.
    void ResetAttractAbility();
    void Disable();
    void Enable();

    bool IsAttracting() const { return isAttracting_; }

    static void Reflect();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine Attract();
    void SetAttracting(bool attracting);
    void PullOnce(float delta) const;

    float lastAttractTime_ = 0.0f;
    bool isAttracting_ = false;
    bool isActive_ = true;
    engine::Vector3 lastPosition_;
    engine::Handle<BasePlant> plantBase_;
    engine::Handle<engine::Animator> animator_;
    std::vector<engine::Collider2D*> hits_;
    std::vector<engine::Handle<engine::Collider2D>> caught_;
};

}  // namespace lawnkeep
