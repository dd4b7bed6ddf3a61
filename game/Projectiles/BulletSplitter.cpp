/*
 * Spawns rings of pooled bullets around an impact point. SplitBullets packs its arguments into a
 * Split and starts SplitRoutine, which works out the bullets per ring once and then calls
 * SpawnRing for one ring after another, waiting in between. The state of a split lives in its
 * routine and not in the component, so overlapping splits do not disturb each other.
 */
#include "game/Projectiles/BulletSplitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Projectiles/Projectile.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

void BulletSplitter::Awake() {
    ClaimInstance();
}

void BulletSplitter::SplitBullets(const Vector3& hitPosition, float splitAngle,
                                  int32_t splitCircles, float circleDelay,
                                  const std::string& splitBulletPoolKey, float splitOffset,
                                  float bulletSpeed) {
    // The Split holds its own position and key, because the routine runs on after the caller's
    // references may have gone.
    StartCoroutine(SplitRoutine(Split{hitPosition, splitAngle, splitCircles, circleDelay,
                                      splitBulletPoolKey, splitOffset, bulletSpeed}));
}

engine::Routine BulletSplitter::SplitRoutine(Split split) {
    // Whole angles of a full turn: 50 degrees gives 7 bullets and a wider gap. A zero or
    // negative angle never closes a ring and spawns nothing.
    const double perRing =
        split.splitAngle > 0.0f ? std::floor(360.0 / static_cast<double>(split.splitAngle)) : 0.0;
    // Capped before the cast: a tiny angle gives a quotient beyond int32_t, and converting that
    // would be undefined.
    const auto bulletsPerRing = static_cast<int32_t>(
        std::min(perRing, static_cast<double>(std::numeric_limits<int32_t>::max())));
    for (int32_t ring = 0; ring < split.splitCircles; ++ring) {
        SpawnRing(split, bulletsPerRing);
        // No wait follows the last ring: three rings with a delay of 0.1 take 0.2 seconds.
        if (ring + 1 < split.splitCircles) {
            co_await engine::WaitForSeconds{split.circleDelay};
        }
    }
}

void BulletSplitter::SpawnRing(const Split& split, int32_t bulletsPerRing) {
    for (int32_t i = 0; i < bulletsPerRing; ++i) {
        const float degrees = split.splitAngle * static_cast<float>(i);
        const float radians = degrees * kDegreesToRadians;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        ObjectPoolManager* pools = ObjectPoolManager::Instance();
        GameObject* bullet =
            pools != nullptr ? pools->GetObjectFromPoolByKey(split.poolKey) : nullptr;
        if (bullet == nullptr) {
            engine::Log::Warning(MISSING_BULLET_WARNING, split.poolKey);
            // A missing bullet leaves a gap; the others keep their angles.
            continue;
        }
        // With an angle of 90 and an offset of 0.5, bullet 1 starts 0.5 above the impact, turned
        // by 90 degrees.
        bullet->transform()->SetPosition(Vector3(split.hitPosition.x + c * split.splitOffset,
                                                 split.hitPosition.y + s * split.splitOffset,
                                                 split.hitPosition.z));
        bullet->transform()->SetRotation(degrees);
        if (auto* projectile = bullet->GetComponent<Projectile>()) {
            // Split bullets never split again, in this flight or any later one.
            projectile->canSplit = false;
            if (auto* body = bullet->GetComponent<engine::Rigidbody2D>()) {
                body->SetVelocity(engine::Vector2(c, s) * split.bulletSpeed);
            }
        }
        // Activated after placing and turning, since the flight begun by Projectile::OnEnable
        // takes its direction from the rotation.
        bullet->SetActive(true);
    }
}

void BulletSplitter::Reflect() {
    engine::Reflect<BulletSplitter>("BulletSplitter");
}

}  // namespace lawnkeep
