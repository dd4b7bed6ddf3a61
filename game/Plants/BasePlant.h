#pragma once

#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector3.h"

namespace lawnkeep {

// What makes an object a plant on the lawn: hit points, death that frees the plant's cell, the
// "Plant" layer, and noticing a move (the glove) so the plant's abilities can re-aim.
class BasePlant : public engine::ComponentOf<BasePlant, engine::Behaviour> {
public:
    static constexpr int32_t MAX_HIT_POINTS = 100;
    static constexpr float MOVE_THRESHOLD = 0.01f;
    static constexpr const char* PLANT_LAYER = "Plant";

    int32_t hitPoints = 100;

    // True when the plant is dead after the call, also when it was dead already, so an
    // attacker lets go of it. Negative damage heals without a cap.
    virtual bool TakeDamage(int32_t damageAmount);
    bool IsDead() const { return isDead_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

    virtual void CheckPositionChange();
    virtual void OnPositionChanged();
    virtual void InitializePlant() {}
    virtual void Die();

    engine::Animator* animator() const { return animator_.Get(); }

private:
    bool isDead_ = false;
    engine::Handle<engine::Animator> animator_;
    engine::Vector3 lastPosition_;
};

}  // namespace lawnkeep
