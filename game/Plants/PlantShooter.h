#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {
class Collider2D;
}

namespace lawnkeep {

class BasePlant;

// A plant that fires bullets. Each frame it looks for zombies and holds the attack animation
// on ("IsAttacking") while one is found; the attack animation calls Shoot at its firing frame,
// so the rate of fire is the animation's length.
class PlantShooter : public engine::ComponentOf<PlantShooter, engine::Behaviour> {
public:
    enum class DetectionMethod : int32_t { OverlapCircle = 0, Raycast = 1, SectorRaycast = 2 };

    static constexpr const char* ATTACK_PARAMETER = "IsAttacking";
    static constexpr const char* SHOOT_EVENT = "Shoot";

    // Emitter: where bullets appear and whose rotation they take.
    engine::Handle<engine::Transform> shootPoint;
    std::string projectileType;  // a key of the projectile catalogue
    std::string shootSoundName = "shoot";
    std::string shootEffectName;
    bool enableShootEffect = false;

    // Shotgun: a fan of bullets instead of one.
    bool isShotgun = false;
    int32_t projectileCount = 3;
    float spreadAngle = 30.0f;  // total fan width, degrees
    float randomSpread = 0.2f;  // jitter of each bullet, a fraction of the angle step

    // Detection.
    DetectionMethod detectionMethod = DetectionMethod::OverlapCircle;
    float detectionRange = 10.0f;
    bool autoDetectZombies = true;
    engine::Handle<engine::Transform> detectionPoint;  // origin of the ray and the sector
    bool onlyDetectVisibleZombies = true;
    // Authoring aids for the sector; play reads only sectorAngle.
    int32_t sectorRayCount = 8;
    float sectorAngle = 60.0f;  // full opening, degrees
    engine::Color sectorColor{1.0f, 0.5f, 0.0f, 0.3f};

    // Fires once; the attack animation calls it through its "Shoot" event.
    void Shoot();
    void ForceShoot() { Shoot(); }
    void SetAttackingState(bool attacking);
    // One detection pass now, whatever autoDetectZombies says; nothing while the base is off.
    void ForceDetectZombies();

    bool IsAttacking() const { return isAttacking_; }
    // The shotgun fan: how many bullets, and the world rotation (degrees about z) of each,
    // jitter included.
    int32_t ShotgunProjectileCount() const;
    float ShotgunRotation(int32_t index) const;

    void OnAnimationEvent(const std::string& name) override;

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Off when the plant's base is switched off; a plant without a base is always on.
    bool IsBaseActive() const;
    void DetectZombies();
    bool FindByOverlapCircle();
    bool FindByRaycast() const;
    bool FindBySector();
    bool IsVisible(const engine::Transform& zombie) const;

    engine::Handle<BasePlant> plantReference_;
    engine::Handle<engine::Animator> animator_;
    bool isAttacking_ = false;
    int zombieLayer_ = -1;
    engine::LayerMask zombieLayerMask_;
    engine::Handle<engine::Camera> mainCamera_;
    // Reused by every scan, so a scan allocates nothing once it has held the most colliders.
    std::vector<engine::Collider2D*> inRange_;
};

}  // namespace lawnkeep
