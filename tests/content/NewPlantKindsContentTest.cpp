/*
 * Checks six further plant kinds, first as data and then in play. The catalogue test loads no
 * level: it follows each record to its template, icon and drag picture and looks for the
 * components that the game needs. The play tests use the level scene, plant a template through the
 * grid, send a zombie down the same lane and wait for a bite or a projectile to set off the
 * plant's effect. They then compare the zombie's or projectile's state with what the effect should
 * leave behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/BulletAbsorberPlant.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PlantSpecialEffect.h"
#include "game/Projectiles/BulletAbsorbed.h"
#include "game/Projectiles/Projectile.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;

constexpr int kFramesPerSecond = 60;

// The id finds the plant's record; the path must lead to the same template that the record names.
struct NewKindCase {
    const char* id;
    const char* prefab;
};

// Built on ContentWorld, as records and templates can be inspected without a running level.
class NewPlantKindContentTest : public testing::ContentWorld,
                                public ::testing::WithParamInterface<NewKindCase> {};

TEST_P(NewPlantKindContentTest, HasALockedRecordATemplateADragPictureAndAnAnimation) {
    const NewKindCase& c = GetParam();
    const PlantDataSO* record = PlantRecord(c.id);
    ASSERT_NE(nullptr, record) << c.id;
    EXPECT_FALSE(record->unlocked) << "a reward of the campaign, not a starting plant";
    EXPECT_FALSE(record->plantName.empty());
    EXPECT_FALSE(record->description.empty());
    EXPECT_GT(record->sunCost, 0);
    EXPECT_NE(nullptr, record->icon);
    // Compares pointers: the record has to refer to the very template that the store returns for
    // the path, not to a lookalike. A mismatch stops the test before the template is examined.
    ASSERT_EQ(store->Load<GameObject>(c.prefab), record->prefab);
    const GameObject& plant = *record->prefab;
    EXPECT_NE(nullptr, plant.GetComponent<BasePlant>());
    EXPECT_NE(nullptr, plant.GetComponent<engine::Collider2D>()) << "zombies must see it";
    EXPECT_NE(nullptr, plant.GetComponent<engine::Animator>());
    for (const auto* renderer : plant.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        EXPECT_NE(nullptr, renderer->sprite());
    }
    ASSERT_NE(nullptr, record->dragPrefab);
    const auto drag = record->dragPrefab->GetComponentsInChildren<engine::SpriteRenderer>(true);
    ASSERT_FALSE(drag.empty());
    // The first renderer in the drag picture is the cell frame, so the order of the renderers
    // matters here.
    EXPECT_EQ(0.0f, drag.front()->color().a) << "the cell frame shows only as the preview";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, NewPlantKindContentTest,
                         ::testing::Values(NewKindCase{"absorber", "Prefabs/Plants/Absorber"},
                                           NewKindCase{"slowbite", "Prefabs/Plants/SlowBite"},
                                           NewKindCase{"poisonbite", "Prefabs/Plants/PoisonBite"},
                                           NewKindCase{"freezebite", "Prefabs/Plants/FreezeBite"},
                                           NewKindCase{"charmbite", "Prefabs/Plants/CharmBite"},
                                           NewKindCase{"splitter", "Prefabs/Plants/Splitter"}),
                         [](const auto& info) { return std::string(info.param.id); });

// The real level scene: plants from their templates, zombies from the spawner.
class NewPlantKindsInPlayTest : public testing::LevelSceneWorld {
protected:
    // The path must exist, because the load result is dereferenced at once. A refused cell is
    // reported as a failure, yet the object is still returned and the test continues.
    GameObject* PlantFrom(const char* prefab, GridPosition cell) {
        GameObject* made = engine::Object::Instantiate(*store->Load<GameObject>(prefab));
        EXPECT_TRUE(GridManager::Instance()->PlacePlant(cell, made));
        return made;
    }

    // Runs until the zombie has bitten the plant once.
    bool UntilBitten(const BasePlant& plant, BaseZombie& zombie) {
        // The hit points at the time of the call are the baseline, so call this before the zombie
        // arrives. The zombie's death ends the wait too, which saves running out all 2400 frames
        // when no bite can come any more.
        const int32_t full = plant.hitPoints;
        return FrameLoop::RunUntil([&] { return plant.hitPoints < full || zombie.IsDead(); },
                                   40 * kFramesPerSecond);
    }
};

TEST_F(NewPlantKindsInPlayTest, TheSlowAndFreezePlantsHoldBackTheZombieThatBitesThem) {
    // The expected value is the animator's speed after the bite: 0.4 for a slowed zombie, 0 for a
    // frozen one. Both count as slowed.
    for (const auto& [prefab, speed] : {std::pair{"Prefabs/Plants/SlowBite", 0.4f},
                                        std::pair{"Prefabs/Plants/FreezeBite", 0.0f}}) {
        GameObject* plant = PlantFrom(prefab, {4, 2});
        BaseZombie* zombie = Spawn("NormalZombie", 2);
        ASSERT_NE(nullptr, zombie);

        ASSERT_TRUE(UntilBitten(*plant->GetComponent<BasePlant>(), *zombie)) << prefab;
        EXPECT_TRUE(zombie->IsSlowed()) << prefab;
        EXPECT_FLOAT_EQ(speed, zombie->animator()->speed()) << prefab;
        // Both passes share one scene, cell and lane. The zombie is recycled, the cell freed and
        // the plant destroyed, and one frame runs, so that the second plant finds its place empty.
        zombie->RecycleZombie();
        GridManager::Instance()->RemovePlant({4, 2});
        engine::Object::Destroy(plant);
        FrameLoop::Step();
    }
}

TEST_F(NewPlantKindsInPlayTest, ThePoisonPlantHurtsTheZombieBetweenItsBites) {
    BasePlant* plant = PlantFrom("Prefabs/Plants/PoisonBite", {4, 1})->GetComponent<BasePlant>();
    BaseZombie* zombie = Spawn("NormalZombie", 1);
    ASSERT_NE(nullptr, zombie);
    // Read before the bite, so that the loss measured below includes every tick of the poison.
    const int32_t full = zombie->hitPoints;

    ASSERT_TRUE(UntilBitten(*plant, *zombie));
    FrameLoop::Run(3 * kFramesPerSecond);

    // The intensity is the damage of one tick, cut to a whole number. At 5, six ticks in three
    // seconds would take 30 hit points.
    const auto intensity =
        static_cast<int32_t>(plant->GetComponent<PlantSpecialEffect>()->effectIntensity);
    EXPECT_EQ(full - 6 * intensity, zombie->hitPoints) << "six ticks over three seconds";
}

TEST_F(NewPlantKindsInPlayTest, TheCharmPlantTurnsItsBiterAroundAndTheBiterDiesAfterwards) {
    GameObject* plant = PlantFrom("Prefabs/Plants/CharmBite", {4, 3});
    BaseZombie* biter = Spawn("NormalZombie", 3);
    ASSERT_NE(nullptr, biter);

    ASSERT_TRUE(UntilBitten(*plant->GetComponent<BasePlant>(), *biter));
    // One more frame lets the charm take hold after the bite.
    FrameLoop::Step();
    EXPECT_TRUE(biter->isCharmed);
    // A charmed zombie moves to a layer of its own, apart from the ordinary zombies.
    EXPECT_EQ(engine::LayerMask::NameToLayer("CharmZombie"), biter->gameObject()->layer());
    const float x = biter->transform()->position().x;
    FrameLoop::Run(kFramesPerSecond);
    EXPECT_GT(biter->transform()->position().x, x) << "it walks away from the house";

    const float duration = plant->GetComponent<PlantSpecialEffect>()->effectDuration;
    // The biter has already been charmed for about a second, so running the full duration again
    // goes past the end of the effect, when it must be dead.
    FrameLoop::Run(static_cast<int>(duration * kFramesPerSecond));
    EXPECT_TRUE(biter->IsDead());
}

TEST_F(NewPlantKindsInPlayTest, TheAbsorberGathersAShootersPeasAndSendsThemOnToTheRight) {
    GameObject* absorber = PlantFrom("Prefabs/Plants/Absorber", {3, 2});
    FrameLoop::Step();
    // The pea starts two units to the left of the absorber and half a unit above its origin, so it
    // comes from the side where a shooter would stand.
    GameObject* pea = ProjectileManager::Instance()->FireProjectile(
        "pea", absorber->transform()->position() + engine::Vector3(-2.0f, 0.5f, 0.0f), 0.0f);
    ASSERT_NE(nullptr, pea);

    FrameLoop::Step();
    // The component on the pea is the sign that it has been caught. Checking it first matters,
    // since the wait below only looks for the end of absorbing.
    EXPECT_NE(nullptr, pea->GetComponent<BulletAbsorbed>());
    auto* plant = absorber->GetComponent<BulletAbsorberPlant>();
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !plant->IsAbsorbing(); }, 5 * kFramesPerSecond));
    // A positive x velocity means that the released pea flies on to the right, towards the
    // zombies.
    EXPECT_GT(pea->GetComponent<engine::Rigidbody2D>()->velocity().x, 0.0f);
}

TEST_F(NewPlantKindsInPlayTest, TheSplitterShootsPeasThatBurstIntoShardsOnAZombie) {
    PlantFrom("Prefabs/Plants/Splitter", {1, 0});
    BaseZombie* zombie = Spawn("NormalZombie", 0);
    ASSERT_NE(nullptr, zombie);

    auto shardsFlying = [] {
        for (Projectile* bullet : engine::FindObjectsOfType<Projectile>()) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test: "SplitShard 2" would count, "OldSplitShard" would not.
            if (bullet->gameObject()->name().rfind("SplitShard", 0) == 0) {
                return true;
            }
        }
        return false;
    };
    // Shards may be short-lived, so they are looked for after each frame and not once at the end.
    ASSERT_TRUE(FrameLoop::RunUntil(shardsFlying, 40 * kFramesPerSecond));
    EXPECT_LT(zombie->hitPoints, 200);
}

}  // namespace
}  // namespace lawnkeep
