#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
class Collider2D;
}

namespace lawnkeep {

class BaseZombie;

// Every bullet: a pooled object with a rigid body and a trigger collider. A flight begins when
// the bullet is activated (or fired), goes straight at `speed` along the bullet's right
// direction, and ends on a zombie (unless it penetrates), at `lifeTime`, or when recycled; the
// bullet then waits in its pool.
class Projectile : public engine::ComponentOf<Projectile, engine::Behaviour> {
public:
    // Basic attributes.
    float speed = 10.0f;
    int32_t damage = 20;
    float lifeTime = 5.0f;  // seconds of game time
    std::string hitEffectName;
    std::string hitSoundName = "splat";
    int32_t poolInitSize = 5;  // read by the projectile catalogue
    int32_t poolExpandSize = 3;
    bool canBeAbsorbed = false;
    // Slow settings.
    bool causeSlow = false;
    float slowDuration = 2.0f;
    float slowFactor = 0.5f;
    engine::Color slowEffectColor{0.0f, 0.5f, 1.0f, 1.0f};
    float slowGlowIntensity = 1.5f;  // authored only
    bool useSlowEffect = false;
    std::string slowEffectKey;
    engine::Vector3 effectOffset{0.0f, 0.5f, 0.0f};  // authored only
    // Collision settings: an empty mask reacts to nothing.
    engine::LayerMask targetLayers;
    // Penetration settings.
    bool enablePenetration = false;
    int32_t penetrationCount = 3;
    // Damage lost per zombie already passed; the damage never falls below 10 %.
    float damageDecayRatio = 0.2f;
    // Split settings.
    bool canSplit = false;
    float splitAngle = 30.0f;
    int32_t splitCircles = 1;
    float circleDelay = 0.1f;
    std::string splitBulletPoolKey;
    float splitOffset = 0.5f;
    // Armour sound settings.
    bool triggerArmorHitSound = true;
    // Area damage settings.
    bool enableAreaDamage = false;
    float damageRadius = 1.5f;
    float areaDamageRatio = 0.5f;
    std::string areaSoundName;
    engine::Color areaGlowColor{1.0f, 0.5f, 0.0f, 1.0f};  // authored only

    // Resets the flight state and sets off from the current position and facing. Activation
    // calls it; the catalogue calls it again once it has placed the bullet.
    void StartFlight();
    // Stops the bullet and gives it back to its pool at once (level clean-up).
    void RecycleProjectile();

    bool HasHit() const { return hasHit_; }
    int32_t CurrentPenetrationCount() const { return currentPenetrationCount_; }

    void OnTriggerEnter2D(engine::Collider2D* other) override;

    static void Reflect();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // The direct hit's damage after the zombies already passed.
    int32_t CurrentDamage() const;
    virtual void ApplyAreaDamage(const engine::Vector3& hitPosition);
    virtual void ReturnToPool();
    virtual void ApplySlowEffect(BaseZombie* zombie);
    void PlayHitSound() const;
    void PlayAreaSound() const;
    void PlayHitEffect(const engine::Vector3& at);

    engine::Handle<engine::Rigidbody2D> rb_;
    float spawnTime_ = 0.0f;
    bool hasHit_ = false;

private:
    int32_t currentPenetrationCount_ = 0;
    // Instance ids of the zombies hit this flight; a few at most, and cleared without freeing.
    std::vector<int64_t> hitTargets_;
    // Reused by every area query, so hits allocate nothing once it has grown.
    std::vector<engine::Collider2D*> areaHits_;
};

}  // namespace lawnkeep
