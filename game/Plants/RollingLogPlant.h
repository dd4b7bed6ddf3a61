#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/LayerMask.h"
#include "game/Plants/BasePlant.h"

namespace engine {
class Collider2D;
}

namespace lawnkeep {

// A plant that leaves its cell as soon as it is planted and rolls along its row towards the
// zombies, crushing every zombie it touches each frame, until its lifetime is over or zombies
// have eaten it. Its cell is free again the moment it starts to roll.
class RollingLogPlant : public engine::ComponentOf<RollingLogPlant, BasePlant> {
public:
    static constexpr float CRUSH_RADIUS = 0.5f;
    static constexpr const char* ROLL_SOUND = "thud";

    // Rolling log attributes.
    float moveSpeed = 2.5f;
    int32_t damage = 100;
    float lifetime = 5.0f;

    bool IsRolling() const { return isRolling_; }
    float timer() const { return timer_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void Die() override;

private:
    void StartRolling();
    void Crush();

    float timer_ = 0.0f;
    bool isRolling_ = false;
    bool isDestroyed_ = false;
    engine::LayerMask zombieLayer_;
    std::vector<engine::Collider2D*> hits_;
};

}  // namespace lawnkeep
