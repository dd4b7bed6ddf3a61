/*
 * Plays lane combat in the loaded level scene and checks the outcome on the live objects. Each
 * test puts plants on the grid and zombies in a lane through the fixture's helpers, then moves
 * time with FrameLoop, either for a fixed number of frames or until a condition holds. What it
 * compares is mostly taken before and after such a run: positions, hit points, animator states.
 * The death test repeats its steps for a normal and a charred zombie.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/PlantShooter.h"
#include "game/Spawners/ZombieSpawner.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::Animator;
using engine::FrameLoop;
using engine::GameObject;

// The lane that the one-argument Spawn uses; kRow + 1 puts a plant in the lane beside it.
constexpr int kRow = 2;
constexpr int kFramesPerSecond = 60;

// Zombies walk down one lane towards shooters planted at its far end.
class LawnPlayTest : public testing::LevelSceneWorld {
protected:
    // This overload hides the two-argument Spawn of the base class, so the base call has to be
    // qualified. The result is null when the spawner gives no object or the object has no
    // BaseZombie.
    BaseZombie* Spawn(const char* kind) { return LevelSceneWorld::Spawn(kind, kRow); }
};

TEST_F(LawnPlayTest, AZombieWalksUpToTheShooterWhichAttacksUntilItIsEaten) {
    GameObject* plant = PlantAShooter({8, kRow});
    ASSERT_NE(nullptr, plant);
    // The handle turns false once the plant is destroyed, which a raw pointer cannot show. After
    // the wait on it below, plant must not be read again.
    engine::Handle<GameObject> planted(plant);
    plant->GetComponent<PlantShooter>()->projectileType.clear();  // unarmed: it must be eaten
    auto* plantAnimator = plant->GetComponent<Animator>();
    BaseZombie* zombie = Spawn("NormalZombie");
    ASSERT_NE(nullptr, zombie);
    const float startX = zombie->transform()->position().x;

    // The limit is in frames: 10 * 60 gives the zombie 600 frames to come into view.
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return plantAnimator->IsInState("Attack"); },
                                    10 * kFramesPerSecond));
    // Seen as soon as it walks into view, well before it reaches the plant.
    EXPECT_FALSE(zombie->isAttacking);
    // Zombies walk towards smaller x, so any progress leaves the position below startX.
    EXPECT_LT(zombie->transform()->position().x, startX);

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return zombie->isAttacking; }, 20 * kFramesPerSecond));
    EXPECT_TRUE(zombie->animator()->IsInState("Eat"));
    // The stopping place is kept, then compared after one more second: the zombie must not have
    // moved while the plant lost hit points.
    const float eatingAt = zombie->transform()->position().x;
    EXPECT_GT(eatingAt, plant->transform()->position().x);
    // It stands to eat.
    FrameLoop::Run(kFramesPerSecond);
    EXPECT_FLOAT_EQ(eatingAt, zombie->transform()->position().x);
    EXPECT_LT(plant->GetComponent<BasePlant>()->hitPoints, BasePlant::MAX_HIT_POINTS);

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !planted; }, 30 * kFramesPerSecond));
    EXPECT_FALSE(GridManager::Instance()->IsCellOccupied({8, kRow}));
    // Two frames are left for the zombie to notice that its meal is gone and for the animator to
    // change state.
    FrameLoop::Run(2);
    EXPECT_TRUE(zombie->animator()->IsInState("Walk"));
}

TEST_F(LawnPlayTest, TheShooterIgnoresZombiesOfOtherLanes) {
    GameObject* plant = PlantAShooter({8, kRow + 1});
    ASSERT_NE(nullptr, plant);
    BaseZombie* zombie = Spawn("NormalZombie");
    ASSERT_NE(nullptr, zombie);

    // 14 * 60 = 840 frames take the zombie past the plant's x, which the first check confirms.
    // Without that, an idle shooter might only mean that the zombie was still out of view.
    FrameLoop::Run(14 * kFramesPerSecond);

    EXPECT_LT(zombie->transform()->position().x, plant->transform()->position().x);
    EXPECT_TRUE(plant->GetComponent<Animator>()->IsInState("Idle"));
}

TEST_F(LawnPlayTest, ArmouredZombiesWearTheirPieceOnTheHead) {
    for (const char* kind : {"ConeZombie", "bucketZombie"}) {
        BaseZombie* zombie = Spawn(kind);
        ASSERT_NE(nullptr, zombie) << kind;
        FrameLoop::Step();
        GameObject* piece = zombie->CurrentArmorObject();
        ASSERT_NE(nullptr, piece) << kind;
        EXPECT_TRUE(piece->activeInHierarchy());
        // Being a child of the mount is what makes the piece follow the zombie.
        EXPECT_EQ(zombie->armorMount.Get(), piece->transform()->parent());
        // Above the head, wherever the walk has swung it.
        EXPECT_GT(piece->transform()->position().y, zombie->transform()->position().y + 1.4f)
            << kind;
    }
}

// One way to die: what becomes the test's name suffix, charred decides whether the zombie is
// marked before the blow, and state is the animator state that must follow.
struct DeathCase {
    const char* what;
    bool charred;
    const char* state;
};

// TEST_P needs both bases: the first brings the scene, the second brings GetParam.
class ZombieDeathTest : public LawnPlayTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(ZombieDeathTest, PlaysItsDeathAndGoesBackToItsPool) {
    const DeathCase& c = GetParam();
    BaseZombie* zombie = Spawn("NormalZombie");
    ASSERT_NE(nullptr, zombie);
    FrameLoop::Step();
    // The mark has to come before the damage, because it selects which death state the blow leads
    // to.
    if (c.charred) {
        zombie->SetCharred();
    }
    EXPECT_TRUE(zombie->TakeDamage(1000, false));
    FrameLoop::Run(2);
    EXPECT_TRUE(zombie->animator()->IsInState(c.state));
    // Taken two frames after the blow. The position is checked 60 frames later and the return to
    // the pool after 60 more, so 122 frames after the blow the object must be inactive and counted
    // once.
    const float fallenAt = zombie->transform()->position().x;
    FrameLoop::Run(kFramesPerSecond);
    EXPECT_FLOAT_EQ(fallenAt, zombie->transform()->position().x);  // the dead do not walk

    FrameLoop::Run(kFramesPerSecond);
    EXPECT_FALSE(zombie->gameObject()->activeInHierarchy());
    EXPECT_EQ(ZombieManager::Instance()->GetDefeatedZombiesCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Deaths, ZombieDeathTest,
                         ::testing::Values(DeathCase{"Normal", false, "Die"},
                                           DeathCase{"Charred", true, "CharredDie"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace lawnkeep
