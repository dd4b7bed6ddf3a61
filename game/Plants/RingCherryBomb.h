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
class GameObject;
}  // namespace engine

namespace lawnkeep {

// A one-shot plant that goes off shortly after planting as a chain of small explosions on
// rings around itself, ring after ring outwards; each small blast hurts the zombies near its own
// point. The bomb ends a fixed time after the chain starts, whether the rings are done or not,
// and frees its cell only then. Until the chain starts it is a plant that zombies can eat.
class RingCherryBomb : public engine::ComponentOf<RingCherryBomb, engine::Behaviour> {
public:
    static constexpr float LAST_COUNTDOWN_PAUSE = 0.3f;
    static constexpr float EXPLOSION_PAUSE = 0.02f;
    static constexpr float SOUND_VOLUME = 0.5f;
    static constexpr float FULL_CIRCLE = 360.0f;
    static constexpr float LIFETIME_MARGIN = 2.0f;
    static constexpr float EFFECTS_AWAY_BEFORE_END = 0.5f;
    // Raised on the bomb's animator, when its controller has it, as the chain starts.
    static constexpr const char* BURST_TRIGGER = "Explode";

    // Explosion settings.
    float explosionDelay = 1.5f;
    int32_t explosionDamage = 1800;
    engine::LayerMask zombieLayer;  // empty: the "Zombie" layer
    // Ring chain settings.
    int32_t ringCount = 10;
    float ringSpacing = 0.3f;
    float angleBetweenExplosions = 20.0f;
    float ringDelay = 0.2f;
    float singleExplosionRadius = 0.5f;
    // Effect settings.
    std::string explosionEffectKey = "cherry_boom";
    engine::Vector3 effectOffset{0.0f, 0.3f, 0.0f};
    float effectAutoDestroyTime = 1.0f;
    // Sound settings.
    std::string explosionSoundName = "cherrybomb";

    bool IsExploded() const { return isExploded_; }
    const std::vector<engine::Handle<engine::GameObject>>& activeEffects() const {
        return activeEffects_;
    }
    // Explosions on one ring: the whole turns of the angle that fit in a circle.
    int32_t ExplosionsPerRing() const;
    // Seconds from the start of the chain to the bomb's end.
    float Lifetime() const { return ringDelay * static_cast<float>(ringCount) + LIFETIME_MARGIN; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine CountDown();
    void BeginChain();
    engine::Routine Rings();
    engine::Routine EndAfter(float lifetime);
    void Explode(const engine::Vector3& point);
    void PutEffectsAway();

    engine::Handle<engine::Animator> animator_;
    bool isExploded_ = false;
    std::vector<engine::Handle<engine::GameObject>> activeEffects_;
    std::vector<engine::Collider2D*> hits_;
};

}  // namespace lawnkeep
