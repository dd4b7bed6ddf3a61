#include "game/Projectiles/BulletSplitter.h"

#include <cmath>
#include <numbers>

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

void BulletSplitter::Awake() {
    ClaimInstance();
}

void BulletSplitter::SplitBullets(const Vector3& hitPosition, float splitAngle,
                                  int32_t splitCircles, float circleDelay,
                                  const std::string& splitBulletPoolKey, float splitOffset,
                                  float bulletSpeed) {
    StartCoroutine(SplitRoutine(Split{hitPosition, splitAngle, splitCircles, circleDelay,
                                      splitBulletPoolKey, splitOffset, bulletSpeed}));
}

engine::Routine BulletSplitter::SplitRoutine(Split split) {
    // A ring never closes past a full turn: 50 degrees gives 7 bullets and a wider gap.
    const double perRing = std::floor(360.0 / static_cast<double>(split.splitAngle));
    const auto bulletsPerRing = perRing > 0.0 && perRing < 1e6 ? static_cast<int32_t>(perRing) : 0;
    for (int32_t ring = 0; ring < split.splitCircles; ++ring) {
        SpawnRing(split, bulletsPerRing);
        if (ring + 1 < split.splitCircles) {
            co_await engine::WaitForSeconds{split.circleDelay};
        }
    }
}

void BulletSplitter::SpawnRing(const Split& split, int32_t bulletsPerRing) {
    for (int32_t i = 0; i < bulletsPerRing; ++i) {
        const float degrees = split.splitAngle * static_cast<float>(i);
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        ObjectPoolManager* pools = ObjectPoolManager::Instance();
        GameObject* bullet =
            pools != nullptr ? pools->GetObjectFromPoolByKey(split.poolKey) : nullptr;
        if (bullet == nullptr) {
            engine::Log::Warning(MISSING_BULLET_WARNING, split.poolKey);
            continue;
        }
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
        bullet->SetActive(true);
    }
}

void BulletSplitter::Reflect() {
    engine::Reflect<BulletSplitter>("BulletSplitter");
}

}  // namespace lawnkeep
