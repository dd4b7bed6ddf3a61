/*
 * Tests the shared zombie behaviour in a running world: mounts and armour, walking and biting,
 * damage, hit glow, explosions, death and the guarded animator calls. A test first adjusts the
 * template, for instance with cones, and then spawns a zombie from it, so the order matters.
 * Results are read from the zombie's fields, its animator, the pools and the log, often after
 * stepping frames. Tests that loop over damage cases rebuild the whole world for each one, so that
 * health, pools and materials start fresh.
 */
#include "game/Zombies/BaseZombie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "game/Managers/ShaderSystem/ShaderManager.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using ArmorState = BaseZombie::ArmorDamageState;

class BaseZombieTest : public testing::ZombieWorldTest {};

TEST_F(BaseZombieTest, CreationPutsItOnTheZombieLayerWithAnEffectMount) {
    BaseZombie* z = Spawn({5.0f, 2.0f});
    EXPECT_EQ(z->gameObject()->layer(), engine::LayerMask::NameToLayer("Zombie"));
    EXPECT_NE(z->transform()->Find("EffectMount"), nullptr);
    EXPECT_EQ(z->transform()->Find("ArmorMount"), nullptr) << "no armour, no armour mount";
    // The effect mount sits 0.5 above the zombie, so 2.0 becomes 2.5. Without an armour mount the
    // other position falls back to the zombie's own.
    EXPECT_EQ(z->GetEffectMountPosition(), engine::Vector3(5.0f, 2.5f, 0.0f));
    EXPECT_EQ(z->GetArmorMountPosition(), engine::Vector3(5.0f, 2.0f, 0.0f));
}

TEST_F(BaseZombieTest, ArmouredZombiesWearAPieceOnTheirArmourMount) {
    // Has to come before Spawn, which makes the zombie from the settings in place at that moment.
    WearCones();
    BaseZombie* z = Spawn({5.0f, 2.0f});
    FrameLoop::Step();
    engine::Transform* mount = z->transform()->Find("ArmorMount");
    ASSERT_NE(mount, nullptr);
    GameObject* cone = z->CurrentArmorObject();
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->transform()->parent(), mount);
    EXPECT_TRUE(cone->activeInHierarchy());
    EXPECT_EQ(cone->GetComponent<engine::SpriteRenderer>()->sprite(), &intactCone);
    EXPECT_EQ(z->currentArmorHitPoints, 100);
}

// The armour mount has room for its piece before the zombie first wears one, whether the
// zombie woke as its pool was made or slept reserved until play needed it.
TEST_F(BaseZombieTest, TheArmourMountHasRoomBeforeThePieceIsFirstWorn) {
    WearCones();
    // The mount is put on the template, so the clones made by the pool and the reserve each carry
    // one from the start.
    GameObject* mountObject = GameObject::Create("ArmorMount", zombieTemplate->transform());
    zombie->armorMount = mountObject->transform();
    pools->CreatePool(zombieTemplate, 1, 0, 1, true);
    // Passes the function that prepares a zombie for play, so the reserved ones get their room
    // without having been awake.
    pools->Reserve(zombieTemplate, 2, &BaseZombie::MakeRoomForPlay);
    for (const char* wake : {"made with the pool", "woken from the reserve"}) {
        GameObject* object = pools->GetObjectFromPool(zombieTemplate);
        ASSERT_NE(object, nullptr) << wake;
        auto* z = object->GetComponent<BaseZombie>();
        engine::Transform* mount = z->armorMount.Get();
        ASSERT_NE(mount, nullptr) << wake;
        // A clone that still pointed at the template's mount would hang its armour on the wrong
        // object.
        ASSERT_EQ(mount->parent(), object->transform()) << wake << ": the clone's own mount";
        ASSERT_GT(mount->children().capacity(), mount->children().size()) << wake;
        // The address of the list's storage; a list that has to grow moves to new storage, so the
        // same address later means that nothing was allocated.
        const auto* room = mount->children().data();

        // Resetting puts the armour on, which adds the first child to the mount.
        z->ResetZombie();
        ASSERT_NE(z->CurrentArmorObject(), nullptr) << wake;
        EXPECT_EQ(z->CurrentArmorObject()->transform()->parent(), mount) << wake;
        EXPECT_EQ(mount->children().data(), room) << wake << ": the list did not move";
    }
}

TEST_F(BaseZombieTest, StopsAtAPlantBitesItToDeathAndWalksOn) {
    BasePlant* plant = PlantAt({3.0f, 2.0f}, 30);
    engine::Handle<GameObject> plantObject = plant->gameObject();
    BaseZombie* z = Spawn({4.6f, 2.0f});

    // Starts at 4.6 and has up to 120 frames to walk into range of the plant at 3.
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return z->isAttacking; }, 120));
    EXPECT_EQ(z->TargetPlant(), plant);
    EXPECT_LE(z->transform()->position().x, 4.25f + 0.01f) << "the ray reaches the plant";
    const float stoppedAt = z->transform()->position().x;

    // Bites come from the eating clip: half a second in, then once a second.
    std::vector<int> biteFrames;
    int32_t last = plant->hitPoints;
    ASSERT_TRUE(FrameLoop::RunUntil(
        [&] {
            // The handle is tested first, since the plant pointer dangles once its object is
            // destroyed. The frame in which the plant disappears counts as a bite too.
            if (!plantObject || plant->hitPoints != last) {
                biteFrames.push_back(engine::Time::frameCount());
                // Keeps the last health seen while the plant was alive, so it ends at 10 and not
                // at a value read from a destroyed plant.
                last = plantObject ? plant->hitPoints : last;
            }
            return !plantObject;
        },
        300));
    // With 30 health the plant goes to 20, then to 10, and is gone with the third bite.
    ASSERT_EQ(biteFrames.size(), 3u);
    EXPECT_EQ(last, 10);
    // One second is 60 frames here, give or take one for rounding.
    EXPECT_NEAR(biteFrames[2] - biteFrames[1], 60, 1);
    EXPECT_FLOAT_EQ(z->transform()->position().x, stoppedAt) << "eating does not walk";
    EXPECT_FALSE(z->isAttacking) << "the killing bite lets go";
    EXPECT_EQ(z->TargetPlant(), nullptr);

    RunSeconds(0.5f);
    // Half a second of walking must show clear movement to the left, not just a change of flag.
    EXPECT_LT(z->transform()->position().x, stoppedAt - 0.2f);
    EXPECT_TRUE(z->animator()->IsInState("Walk"));
}

// The only plant leaving the lawn's plant layer, in any way, lets the eater go the next frame;
// coming back, it is bitten again.
TEST_F(BaseZombieTest, TheOnlyPlantGoingAndComingBackIsSeenTheNextFrame) {
    // Each entry takes the plant away or brings it back by a single property, leaving the plant
    // object itself alive.
    struct Way {
        const char* name;
        void (*set)(BasePlant& plant, bool there);
    };
    const Way ways[] = {
        {"layer",
         [](BasePlant& p, bool there) {
             p.gameObject()->SetLayer(engine::LayerMask::NameToLayer(there ? "Plant" : "Default"));
         }},
        {"active", [](BasePlant& p, bool there) { p.gameObject()->SetActive(there); }},
        {"collider",
         [](BasePlant& p, bool there) {
             p.GetComponent<engine::BoxCollider2D>()->SetEnabled(there);
         }},
    };
    float row = 0.0f;  // one row each, away from the others
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Rows 2, 4 and 6 are used, so a plant of one round is out of reach of a zombie from
        // another.
        row += 2.0f;
        BasePlant* plant = PlantAt({3.0f, row}, 1000);
        BaseZombie* z = Spawn({4.6f, row});
        ASSERT_TRUE(FrameLoop::RunUntil([&] { return z->isAttacking; }, 120));

        way.set(*plant, false);
        // A single frame is all the zombie gets to notice; a target kept for longer would fail
        // here.
        FrameLoop::Step();
        EXPECT_FALSE(z->isAttacking);
        EXPECT_EQ(z->TargetPlant(), nullptr);
        // The animator flag has to drop together with the target, or the eating clip would go on
        // without a plant.
        EXPECT_FALSE(z->animator()->GetBool(BaseZombie::ATTACK_PARAMETER));

        way.set(*plant, true);
        FrameLoop::Step();
        EXPECT_TRUE(z->isAttacking);
        EXPECT_EQ(z->TargetPlant(), plant);
        // The plant has 1000 health and would outlast the round, so it is removed by hand.
        engine::Object::Destroy(plant->gameObject());
        FrameLoop::Step();
    }
}

TEST_F(BaseZombieTest, AHitWithoutAPlantGivesNoTarget) {
    GameObject* rock = GameObject::Create("Rock");
    // The rock has the plant layer and a collider but no plant component, so the search hits it
    // and must still come up with nothing.
    rock->SetLayer(engine::LayerMask::NameToLayer("Plant"));
    rock->transform()->SetPosition({4.0f, 2.0f, 0.0f});
    rock->AddComponent<engine::BoxCollider2D>();
    BaseZombie* z = Spawn({4.9f, 2.0f});
    FrameLoop::Step();
    EXPECT_FALSE(z->isAttacking);
    EXPECT_EQ(z->TargetPlant(), nullptr);
}

TEST_F(BaseZombieTest, ArmourTakesHitsUntilItBreaks) {
    struct Case {
        const char* name;
        std::vector<int32_t> hits;
        ArmorState state;
        int32_t armour;
        int32_t body;
        bool worn;
    };
    // Armour starts at 100 and the body at 200. At 50 left the piece counts as damaged and at 25
    // as severely damaged, limits included. Two hits of 60 leave 40 and then -20, and the missing
    // 20 comes off the body: 200 becomes 180. A hit of exactly 100 breaks the piece without
    // touching the body.
    for (const Case& c : std::vector<Case>{
             {"a light hit", {20}, ArmorState::Intact, 80, 200, true},
             {"down to the threshold", {50}, ArmorState::Damaged, 50, 200, true},
             {"the first of two", {60}, ArmorState::Damaged, 40, 200, true},
             {"a quarter left", {75}, ArmorState::SeverelyDamaged, 25, 200, true},
             {"a heavy hit skips a state", {80}, ArmorState::SeverelyDamaged, 20, 200, true},
             {"two hits break it", {60, 60}, ArmorState::SeverelyDamaged, -20, 180, false},
             {"exactly broken", {100}, ArmorState::SeverelyDamaged, 0, 200, false},
             {"the overflow reaches the body",
              {150},
              ArmorState::SeverelyDamaged,
              -50,
              150,
              false}}) {
        // The framework sets the world up only once per test, so each case tears it down and
        // builds it again to get full health and fresh pools.
        TearDown();
        SetUp();
        WearCones();
        BaseZombie* z = Spawn({5.0f, 2.0f});
        // Kept from before the hits, because the zombie lets go of the piece when it breaks and
        // could no longer name it.
        GameObject* cone = z->CurrentArmorObject();
        // Counted while the zombie wears its cone, so a broken piece coming back raises the number
        // by one.
        const int idleCones = pools->IdleCount("Cone");
        for (int32_t hit : c.hits) {
            // The result tells whether the zombie is dead; the body keeps at least 150 in these
            // cases, so it stays false.
            EXPECT_FALSE(z->TakeDamage(hit, false)) << c.name;
        }
        EXPECT_EQ(z->armorState, c.state) << c.name;
        EXPECT_EQ(z->currentArmorHitPoints, c.armour) << c.name;
        EXPECT_EQ(z->hitPoints, c.body) << c.name;
        EXPECT_EQ(z->CurrentArmorObject() != nullptr, c.worn) << c.name;
        if (c.worn) {
            // Listed in the order of the armour states, since the state's number is used as the
            // index.
            const engine::Sprite* shown[] = {&intactCone, &damagedCone, &wreckedCone};
            EXPECT_EQ(cone->GetComponent<engine::SpriteRenderer>()->sprite(),
                      shown[static_cast<int>(c.state)])
                << c.name;
        } else {
            EXPECT_FALSE(cone->activeSelf()) << c.name << ": the broken piece goes to its pool";
            EXPECT_EQ(pools->IdleCount("Cone"), idleCones + 1) << c.name;
        }
    }
}

TEST_F(BaseZombieTest, ArmourWithoutAPieceLetsEveryHitThrough) {
    // Gives the template armour points but no piece to wear. The points are then ignored and stay
    // at 100, while the hit of 50 takes the body from 200 to 150.
    zombie->armorType = BaseZombie::ArmorType::Heavy;
    BaseZombie* z = Spawn({5.0f, 2.0f});
    EXPECT_FALSE(z->TakeDamage(50, true));
    EXPECT_EQ(z->hitPoints, 150);
    EXPECT_EQ(z->currentArmorHitPoints, 100);
}

TEST_F(BaseZombieTest, EveryHitAsksForTheGlow) {
    WearCones();
    BaseZombie* z = Spawn({5.0f, 2.0f});
    LogCapture log;
    z->TakeDamage(10, false);  // on the armour
    // The first hit leaves 90 armour, so this one breaks it and passes 5 on to the body. It still
    // asks for one glow, not one for each part.
    z->TakeDamage(95, false);  // through it
    // Without a shader manager each request ends in a warning, so the warnings can be counted as
    // requests.
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>(2, "ShaderManager不存在，无法应用受击发光效果"));
}

TEST_F(BaseZombieTest, AHitGlowsAndFadesBackToTheOwnMaterials) {
    // With this manager in the world the glow is really applied, in contrast to the test before.
    GameObject::Create("Shaders")->AddComponent<ShaderManager>();
    BaseZombie* z = Spawn({5.0f, 2.0f});
    LogCapture log;
    z->TakeDamage(10, false);
    for (engine::SpriteRenderer* renderer : Renderers(*z)) {
        EXPECT_EQ(renderer->material()->shader()->kind(), engine::ShaderKind::Glow);
    }
    // Waits slightly longer than the glow lasts, so the fade is over when the materials are
    // compared.
    RunSeconds(z->hitGlowDuration + 0.05f);
    for (engine::SpriteRenderer* renderer : Renderers(*z)) {
        EXPECT_EQ(renderer->material(), engine::Material::DefaultSprite());
    }
    EXPECT_TRUE(log.lines().empty());
}

// Dying, recycling and resetting all end a glow that is still fading.
TEST_F(BaseZombieTest, AZombieLeavingMidGlowGetsItsOwnMaterialsBack) {
    struct Case {
        const char* name;
        void (*leave)(BaseZombie&);
    };
    const std::vector<Case> cases{
        {"dies", [](BaseZombie& z) { z.TakeDamage(500, false); }},
        {"is recycled", [](BaseZombie& z) { z.RecycleZombie(); }},
        {"is reset", [](BaseZombie& z) { z.ResetZombie(); }},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        auto* glow = GameObject::Create("Shaders")->AddComponent<ShaderManager>();
        BaseZombie* z = Spawn({5.0f, 2.0f});
        z->TakeDamage(10, false);
        // Long enough for the effect to be under way and short enough that it cannot have ended by
        // itself.
        RunSeconds(0.03f);  // fading in
        c.leave(*z);
        for (engine::SpriteRenderer* renderer :
             z->gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
            EXPECT_EQ(renderer->material(), engine::Material::DefaultSprite()) << c.name;
        }
        // Restored materials are not enough: an effect still listed could write to the renderers
        // in a later frame.
        EXPECT_EQ(glow->activeMaterialEffectCount(), 0u) << c.name;
    }
}

TEST_F(BaseZombieTest, ExplosionsIgnoreArmourAndChar) {
    struct Case {
        int32_t damage;
        bool dead;
        int32_t body;
    };
    // The full damage goes to the body in spite of the cone: 200 less 300 is -100 and dead, 200
    // less 50 is 150 and alive.
    for (const Case& c : std::vector<Case>{{300, true, -100}, {50, false, 150}}) {
        TearDown();
        SetUp();
        WearCones();
        BaseZombie* z = Spawn({5.0f, 2.0f});
        EXPECT_EQ(z->TakeExplosionDamage(c.damage), c.dead) << c.damage;
        EXPECT_EQ(z->CurrentArmorObject(), nullptr) << c.damage;
        // The cone is gone, but its points were never spent; the blast went past the armour
        // instead of through it.
        EXPECT_EQ(z->currentArmorHitPoints, 100) << c.damage;
        EXPECT_EQ(z->hitPoints, c.body) << c.damage;
        EXPECT_TRUE(z->isCharred) << c.damage;
        if (!c.dead) {
            // Finishes the survivor with a plain hit. It must still die the charred way, so the
            // mark left by the blast has to last until then.
            EXPECT_TRUE(z->TakeDamage(200, true));
        }
        FrameLoop::Step();
        EXPECT_TRUE(z->animator()->IsInState("CharredDie")) << c.damage;
    }
}

TEST_F(BaseZombieTest, DeathDropsTheArmourAndHidesFromQueries) {
    WearCones();
    BaseZombie* z = Spawn({5.0f, 2.0f});
    // More than the 100 of the armour and the 200 of the body together, so one hit goes through
    // both.
    ASSERT_TRUE(z->TakeDamage(500, true));
    EXPECT_TRUE(z->IsDead());
    EXPECT_EQ(z->CurrentArmorObject(), nullptr);
    // A disabled collider is skipped by physics queries, so the falling body no longer draws hits.
    EXPECT_FALSE(z->GetComponent<engine::Collider2D>()->enabled());
    FrameLoop::Step();
    EXPECT_TRUE(z->animator()->IsInState("Die"));
}

TEST_F(BaseZombieTest, ADeadZombieTakesNothingMore) {
    BasePlant* plant = PlantAt({4.0f, 2.0f}, 100);
    BaseZombie* z = Spawn({4.6f, 2.0f});
    FrameLoop::Step();
    // The zombie needs a plant in reach, or the bite at the end would have nothing to harm and
    // would prove nothing.
    ASSERT_EQ(z->TargetPlant(), plant);
    // Takes exactly the 200 health of the body, so a zombie left with zero counts as dead.
    z->TakeDamage(200, false);
    const int32_t left = z->hitPoints;
    // Further hits still answer that the zombie is dead, but they must leave its health alone.
    EXPECT_TRUE(z->TakeDamage(50, false));
    EXPECT_TRUE(z->TakeExplosionDamage(50));
    EXPECT_EQ(z->hitPoints, left);
    z->ApplySlowEffect(0.5f, 1.0f, engine::Color::blue());
    EXPECT_FALSE(z->IsSlowed());
    // Calls the bite directly, as the eating clip would if its event arrived after the death.
    z->OnAttackAnimationEvent();
    EXPECT_EQ(plant->hitPoints, 100) << "a dead zombie does not bite";
}

TEST_F(BaseZombieTest, SafeAnimatorHelpersSkipWhatTheControllerLacks) {
    BaseZombie* z = Spawn({5.0f, 2.0f});
    EXPECT_TRUE(z->HasAnimatorParameter("IsAttacking"));
    EXPECT_FALSE(z->HasAnimatorParameter("IsWalking"));
    EXPECT_FALSE(z->HasAnimatorParameter("isattacking")) << "names are exact";

    LogCapture log;
    // Neither this parameter nor the trigger in the next line exists on the controller; both calls
    // must pass without a word in the log.
    z->SetAnimBoolSafe("IsWalking", true);
    z->TriggerAnimSafe("Attack");
    EXPECT_TRUE(log.lines().empty());

    // Names the controller does have must still get through, so that the guard is not simply
    // dropping every call.
    z->SetAnimBoolSafe("IsAttacking", true);
    EXPECT_TRUE(z->animator()->GetBool("IsAttacking"));
    z->TriggerAnimSafe("Die");
    // The trigger is only taken up when the animator next runs, hence the frame before the state
    // is read.
    FrameLoop::Step();
    EXPECT_TRUE(z->animator()->IsInState("Die"));
}

}  // namespace
}  // namespace lawnkeep
