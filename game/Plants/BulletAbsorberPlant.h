#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Plants/BasePlant.h"
#include "game/Projectiles/Projectile.h"
#include "game/Shared/InstanceIdSet.h"
#include "game/Shared/NotCopied.h"

namespace lawnkeep {

// Gathers the player's own bullets and sends them on: for absorbTime seconds (tinted) every
// absorbable bullet that comes within absorptionRadius is turned towards the plant, then all
// of them fly off to the right at releaseSpeed, and after releaseDelay seconds it starts again.
// Held bullets stay ordinary bullets and may still hit zombies on their way in.
class BulletAbsorberPlant : public engine::ComponentOf<BulletAbsorberPlant, BasePlant> {
public:
    // Absorption settings.
    float absorptionRadius = 5.0f;
    float absorptionForce = 10.0f;  // speed of a caught bullet, aimed at the plant
    float absorbTime = 3.0f;
    float releaseDelay = 1.0f;
    float releaseSpeed = 15.0f;
    // Visual settings.
    engine::Color absorbingColor{0.5f, 0.0f, 0.5f, 1.0f};
    float glowIntensity = 1.5f;  // authored only

    bool IsAbsorbing() const { return isAbsorbing_; }
    bool IsOnCooldown() const { return isOnCooldown_; }
    // A held bullet, with what it was caught through.
    struct HeldBullet {
        engine::Handle<Projectile> bullet;
        engine::GameObject* object;  // the bullet's, alive while the bullet is
        int64_t objectId;
        int64_t colliderId;
    };
    const std::vector<HeldBullet>& AbsorbedBullets() const { return *absorbedBullets_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    // A bullet in reach not held yet, with the id of the collider that found it.
    struct Newcomer {
        int64_t colliderId;
        Projectile* bullet;
    };
    engine::Routine AbsorptionCycle();
    void StartAbsorbing();
    void StopAbsorbing();
    void CatchBullets();
    // The lists are shared by every absorber from frame to frame, so they grow only once.
    static InstanceIdSet& CollidersWithoutBullet();
    void FindNewcomers(std::vector<Newcomer>& newcomers) const;
    void Catch(Projectile& bullet, int64_t colliderId);
    // Forgets bullets that are gone or back in their pool: a later flight is not ours.
    void DropFinishedBullets();
    void Forget(size_t index);
    void ForgetAll();
    static void LetGo(Projectile& bullet);

    // Most bullets in reach are held already; the id sets pass over them before anything about
    // them is read.
    NotCopied<std::vector<HeldBullet>> absorbedBullets_;
    NotCopied<InstanceIdSet> heldColliders_;
    NotCopied<InstanceIdSet> heldObjects_;
    bool isAbsorbing_ = false;
    engine::Handle<engine::SpriteRenderer> spriteRenderer_;
    engine::Color originalColor_ = engine::Color::white();
    bool isOnCooldown_ = false;
    bool started_ = false;
    engine::RoutineHandle cycle_;
};

}  // namespace lawnkeep
