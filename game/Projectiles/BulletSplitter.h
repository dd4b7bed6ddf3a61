#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// Turns one bullet hit into rings of bullets from a pool around the impact. The rings run on
// this long-lived service, so they keep coming after the splitting bullet is back in its pool.
class BulletSplitter : public engine::ComponentOf<BulletSplitter, engine::Behaviour>,
                       public Singleton<BulletSplitter> {
public:
    static constexpr const char* MISSING_BULLET_WARNING = "无法从对象池获取键名为 {0} 的分裂子弹";

    // Starts the rings and returns at once; several splits may run together. Every ring repeats
    // the first at the same place, circleDelay seconds after the one before.
    void SplitBullets(const engine::Vector3& hitPosition, float splitAngle, int32_t splitCircles,
                      float circleDelay, const std::string& splitBulletPoolKey, float splitOffset,
                      float bulletSpeed);

    static void Reflect();

protected:
    void Awake() override;

private:
    struct Split {
        engine::Vector3 hitPosition;
        float splitAngle = 0.0f;
        int32_t splitCircles = 0;
        float circleDelay = 0.0f;
        std::string poolKey;
        float splitOffset = 0.0f;
        float bulletSpeed = 0.0f;
    };

    engine::Routine SplitRoutine(Split split);
    static void SpawnRing(const Split& split, int32_t bulletsPerRing);
};

}  // namespace lawnkeep
