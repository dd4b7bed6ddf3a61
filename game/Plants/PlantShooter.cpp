/*
 * Looks for zombies and fires projectiles, with the animator as the link between the two. Update
 * runs the chosen detection and passes its result to the animator as a flag, but only when it
 * changes. Shots do not come from detection itself: Shoot runs when an animation event named
 * SHOOT_EVENT arrives. isAttacking_ is the last state passed on, shared by detection and the
 * manual SetAttackingState. Both detection and shooting pause while the parent plant is disabled.
 */
#include "game/Plants/PlantShooter.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Plants/BasePlant.h"

namespace lawnkeep {

using engine::Collider2D;
using engine::Log;
using engine::Physics2D;
using engine::Transform;
using engine::Vector2;

namespace {

constexpr float kEdgeSlackDegrees = 1e-3f;

}  // namespace

void PlantShooter::Awake() {
    plantReference_ = gameObject()->GetComponentInParent<BasePlant>();
    animator_ = gameObject()->GetComponentInParent<engine::Animator>();
    zombieLayer_ = engine::LayerMask::NameToLayer("Zombie");
    // Bit (layer mod 32), so an unknown layer (-1) still makes a one-bit mask.
    zombieLayerMask_ = engine::LayerMask(1u << (((zombieLayer_ % 32) + 32) % 32));
    mainCamera_ = engine::Camera::main();
    if (mainCamera_ == nullptr && onlyDetectVisibleZombies) {
        Log::Warning("未找到主相机，屏幕内检测功能将无法使用");
        // Without a camera nothing could be judged on screen, so the test is dropped and zombies
        // count as visible wherever they are.
        onlyDetectVisibleZombies = false;
    }
}

void PlantShooter::Start() {
    // The fallbacks are filled in here, so an authored point is kept and Shoot and the detection
    // methods find one set.
    if (!shootPoint) {
        shootPoint = transform();
        Log::Warning("未设置射击点，使用当前物体作为射击点");
    }
    if (!detectionPoint) {
        detectionPoint = transform();
        Log::Warning("未设置射线检测点，使用当前物体作为检测点");
    }
    if (!animator_) {
        Log::Warning("未找到动画控制器，动画切换功能将无法使用");
    }
}

void PlantShooter::Update() {
    // Detection on its own needs an animator, since the flag set on it is the result.
    // ForceDetectZombies does without that and ignores autoDetectZombies.
    if (IsBaseActive() && autoDetectZombies && animator_) {
        DetectZombies();
    }
}

void PlantShooter::OnAnimationEvent(const std::string& name) {
    if (name == SHOOT_EVENT) {
        Shoot();
    }
}

bool PlantShooter::IsBaseActive() const {
    const BasePlant* base = plantReference_.Get();
    // A shooter without a parent plant counts as active, so it can work on its own.
    return base == nullptr || base->enabled();
}

void PlantShooter::ForceDetectZombies() {
    if (IsBaseActive()) {
        DetectZombies();
    }
}

void PlantShooter::DetectZombies() {
    bool found = false;
    switch (detectionMethod) {
        case DetectionMethod::OverlapCircle:
            found = FindByOverlapCircle();
            break;
        case DetectionMethod::Raycast:
            found = FindByRaycast();
            break;
        case DetectionMethod::SectorRaycast:
            found = FindBySector();
            break;
    }
    // Most frames change nothing and end here, so the animator hears only of a start or an end of
    // the attack.
    if (found == isAttacking_) {
        return;
    }
    isAttacking_ = found;
    if (engine::Animator* animator = animator_.Get()) {
        animator->SetBool(ATTACK_PARAMETER, found);
    }
}

// The first zombie of all colliders in range, oldest first; asking for the zombie layer only
// gives the same walk without the plants in it.
bool PlantShooter::FindByOverlapCircle() {
    // Measured from the shooter's own transform; the two other methods start at detectionPoint.
    Physics2D::OverlapCircleAll(transform()->position(), detectionRange, inRange_,
                                zombieLayerMask_);
    for (Collider2D* collider : inRange_) {
        if (collider->gameObject()->layer() == zombieLayer_ && IsVisible(*collider->transform())) {
            return true;
        }
    }
    return false;
}

// Only the first hit counts: a hidden zombie in front hides a visible one behind it.
bool PlantShooter::FindByRaycast() const {
    const Transform* origin = detectionPoint.Get();
    if (origin == nullptr) {
        return false;
    }
    // The ray starts at the detection point but runs along the shooter's own right, so turning the
    // detection point does not turn the ray.
    const engine::RaycastHit2D hit = Physics2D::Raycast(origin->position(), transform()->right(),
                                                        detectionRange, zombieLayerMask_);
    return hit && IsVisible(*hit.collider->transform());
}

bool PlantShooter::FindBySector() {
    const Transform* origin = detectionPoint.Get();
    if (origin == nullptr) {
        return false;
    }
    const Vector2 center = origin->position();
    const Vector2 right = transform()->right();
    // A zombie placed on the sector's edge line lands a float rounding either side of it.
    const float halfAngle = sectorAngle * 0.5f + kEdgeSlackDegrees;
    Physics2D::OverlapCircleAll(center, detectionRange, inRange_, zombieLayerMask_);
    for (Collider2D* collider : inRange_) {
        const Transform& zombie = *collider->transform();
        const Vector2 toZombie = Vector2(zombie.position()) - center;
        // The query finds colliders that touch the circle, while the sector is judged by the
        // zombie's position. With a range of 5, a zombie standing at 5.3 whose collider reaches
        // inside is found by the query and dropped here.
        if (toZombie.magnitude() > detectionRange) {
            continue;
        }
        if (Vector2::Angle(right, toZombie) <= halfAngle && IsVisible(zombie)) {
            return true;
        }
    }
    return false;
}

// Inside the main camera's view, edges included; depth is not tested.
bool PlantShooter::IsVisible(const Transform& zombie) const {
    const engine::Camera* camera = mainCamera_.Get();
    if (!onlyDetectVisibleZombies || camera == nullptr) {
        return true;
    }
    // The viewport runs from 0 to 1 on both axes, and the zombie's position is tested, not its
    // outline: one whose position lies just off screen counts as hidden even if part of it shows.
    const engine::Vector3 viewport = camera->WorldToViewportPoint(zombie.position());
    return viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f;
}

void PlantShooter::SetAttackingState(bool attacking) {
    engine::Animator* animator = animator_.Get();
    // Does nothing without an animator, so isAttacking_ is not changed here unless the animator is
    // told too. With automatic detection on, the next Update may set the state back to what it
    // finds.
    if (animator == nullptr || attacking == isAttacking_) {
        return;
    }
    isAttacking_ = attacking;
    animator->SetBool(ATTACK_PARAMETER, attacking);
}

void PlantShooter::Shoot() {
    if (!IsBaseActive() || projectileType.empty() || !shootPoint) {
        return;
    }
    ProjectileManager* projectiles = ProjectileManager::Instance();
    if (projectiles == nullptr) {
        return;
    }
    // Read once, so every projectile of a volley and the muzzle effect start from the same place.
    const engine::Vector3 muzzle = shootPoint->position();
    if (isShotgun) {
        for (int32_t i = 0; i < ShotgunProjectileCount(); ++i) {
            projectiles->FireProjectile(projectileType, muzzle, ShotgunRotation(i));
        }
    } else {
        projectiles->FireProjectile(projectileType, muzzle, shootPoint->rotation());
    }
    // Sound and effect come once per call, not once per projectile, and the effect takes the shoot
    // point's rotation without the spread.
    if (AudioManager* audio = AudioManager::Instance();
        audio != nullptr && !shootSoundName.empty()) {
        audio->PlaySFX(shootSoundName, 1.0f);
    }
    EffectManager* effects = EffectManager::Instance();
    if (enableShootEffect && !shootEffectName.empty() && effects != nullptr) {
        effects->PlayEffect(shootEffectName, muzzle, shootPoint->rotation(), nullptr, true, 2.0f);
    }
}

int32_t PlantShooter::ShotgunProjectileCount() const {
    // A shotgun fires at least one projectile, even when projectileCount is authored as 0 or less.
    return std::max(projectileCount, 1);
}

float PlantShooter::ShotgunRotation(int32_t index) const {
    // The gap between neighbours: 3 projectiles over 30 degrees lie 15 apart, at -15, 0 and 15.
    // Fewer than two have no gap, and the test keeps the division away from zero.
    const float step =
        projectileCount < 2 ? 0.0f : spreadAngle / static_cast<float>(projectileCount - 1);
    float angle = step * static_cast<float>(index) - spreadAngle * 0.5f;
    if (randomSpread > 0.0f) {
        // The scatter is a share of the gap: with a gap of 15 and randomSpread 0.5 each projectile
        // strays up to 7.5 degrees, so neighbours can meet but not swap places. The outer ones may
        // leave spreadAngle by as much.
        angle += engine::Random::Range(-step * randomSpread, step * randomSpread);
    }
    // Rotations about z compose by adding: the fan turns on the world side of the shoot point.
    const Transform* point = shootPoint.Get();
    return angle + (point != nullptr ? point->rotation() : transform()->rotation());
}

void PlantShooter::Reflect() {
    // The enum goes in ahead of the class, so its names are known by the time the detectionMethod
    // field is registered.
    engine::ReflectEnum<DetectionMethod>("DetectionMethod",
                                         {{"OverlapCircle", DetectionMethod::OverlapCircle},
                                          {"Raycast", DetectionMethod::Raycast},
                                          {"SectorRaycast", DetectionMethod::SectorRaycast}});
    engine::Reflect<PlantShooter>("PlantShooter")
        .Field("shootPoint", &PlantShooter::shootPoint)
        .Field("projectileType", &PlantShooter::projectileType)
        .Field("shootSoundName", &PlantShooter::shootSoundName)
        .Field("shootEffectName", &PlantShooter::shootEffectName)
        .Field("enableShootEffect", &PlantShooter::enableShootEffect)
        .Field("isShotgun", &PlantShooter::isShotgun)
        .Field("projectileCount", &PlantShooter::projectileCount)
        .Field("spreadAngle", &PlantShooter::spreadAngle)
        .Field("randomSpread", &PlantShooter::randomSpread)
        .Field("detectionMethod", &PlantShooter::detectionMethod)
        .Field("detectionRange", &PlantShooter::detectionRange)
        .Field("autoDetectZombies", &PlantShooter::autoDetectZombies)
        .Field("detectionPoint", &PlantShooter::detectionPoint)
        .Field("onlyDetectVisibleZombies", &PlantShooter::onlyDetectVisibleZombies)
        .Field("sectorRayCount", &PlantShooter::sectorRayCount)
        .Field("sectorAngle", &PlantShooter::sectorAngle)
        .Field("sectorColor", &PlantShooter::sectorColor);
}

}  // namespace lawnkeep
