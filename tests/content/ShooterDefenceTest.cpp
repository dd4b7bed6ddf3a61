#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Projectiles/Projectile.h"
#include "game/Spawners/ZombieSpawner.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;

constexpr int kRow = 1;
constexpr int kFramesPerSecond = 60;

// The real level scene, its managers and the real pea.
class ShooterDefenceTest : public testing::LevelSceneWorld {
protected:
    void SetUp() override {
        LevelSceneWorld::SetUp();
        ASSERT_NE(ProjectileManager::Instance(), nullptr);
    }
};

TEST_F(ShooterDefenceTest, AShooterNextToTheHouseKillsAZombieOfItsLaneBeforeItArrives) {
    GameObject* plant = PlantAShooter({0, kRow});
    ASSERT_NE(plant, nullptr);
    BaseZombie* zombie = Spawn("NormalZombie", kRow);
    ASSERT_NE(zombie, nullptr);
    GameObject* spawned = zombie->gameObject();
    ObjectPoolManager* pools = ObjectPoolManager::Instance();
    const int idleZombies = pools->IdleCount("NormalZombie");

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return zombie->IsDead(); }, 40 * kFramesPerSecond));

    const float plantX = plant->transform()->position().x;
    EXPECT_GT(zombie->transform()->position().x, plantX + 2.0f) << "dead well before the plant";
    EXPECT_EQ(plant->GetComponent<BasePlant>()->hitPoints, BasePlant::MAX_HIT_POINTS);
    EXPECT_EQ(ZombieManager::Instance()->GetDefeatedZombiesCount(), 1);

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !spawned->activeSelf(); }, 3 * kFramesPerSecond));
    EXPECT_EQ(pools->IdleCount("NormalZombie"), idleZombies + 1) << "back in its pool";
    // With nothing left to shoot at, the shots in the air run out their lifetime.
    FrameLoop::Run(6 * kFramesPerSecond);
    EXPECT_TRUE(engine::FindObjectsOfType<Projectile>().empty());
    EXPECT_GT(pools->IdleCount("Pea"), 0);
}

// A pea leaves the muzzle along the lane, so it still meets a short zombie at the far end.
TEST_F(ShooterDefenceTest, PeasFlyLevelAlongTheLane) {
    PlantAShooter({0, kRow});
    ASSERT_NE(Spawn("NormalZombie", kRow), nullptr);
    Projectile* pea = nullptr;
    ASSERT_TRUE(FrameLoop::RunUntil(
        [&] {
            const auto flying = engine::FindObjectsOfType<Projectile>();
            pea = flying.empty() ? nullptr : flying.front();
            return pea != nullptr;
        },
        20 * kFramesPerSecond));
    const engine::Vector3 start = pea->transform()->position();
    FrameLoop::Run(kFramesPerSecond / 2);
    const engine::Vector3 later = pea->transform()->position();
    ASSERT_GT(later.x - start.x, 1.0f) << "the pea is still in flight";
    EXPECT_NEAR(later.y, start.y, 0.02f * (later.x - start.x));
}

// No pea may pass a zombie between two steps at the highest speed the game allows: the lane
// then plays as it does at speed 1.
TEST_F(ShooterDefenceTest, AtTheHighestGameSpeedAZombieFallsWhereItFallsAtOne) {
    auto fallingPoint = [this](float speed) {
        engine::Time::SetTimeScale(speed);
        PlantAShooter({0, kRow});
        BaseZombie* zombie = Spawn("NormalZombie", kRow);
        EXPECT_TRUE(FrameLoop::RunUntil([&] { return zombie->IsDead(); }, 40 * kFramesPerSecond));
        return zombie->transform()->position().x;
    };
    const float atOne = fallingPoint(1.0f);
    TearDown();
    SetUp();
    const float atMost = fallingPoint(GameManager::MAX_GAME_SPEED);
    EXPECT_NEAR(atMost, atOne, 0.05f) << "a few steps' walk at most";
}

}  // namespace
}  // namespace lawnkeep
