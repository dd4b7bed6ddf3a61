/*
 * Checks what happens to a zombie that bites a plant with a reaction: poison, slowing, freezing or
 * charm. Most tests call OnBitten directly and then run time to see damage, animator speed, tint
 * and layer change and return to normal; one lets a zombie walk up and bite. IsAffected tells
 * whether a zombie is still under an effect, during which further bites are ignored. The charm
 * tests add a second zombie and follow how charms end, through time, through loss of the plant or
 * through the zombie's return to its pool.
 */
#include "game/Plants/PlantSpecialEffect.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::Color;
using engine::FrameLoop;
using engine::GameObject;
using engine::LayerMask;
using engine::LogCapture;
using engine::LogLevel;
using Effect = PlantSpecialEffect::EffectType;

// A plant with a bite reaction at the origin (defaults: 3 seconds, intensity 1), and the
// zombie fixture's zombies (200 hit points, bites of 10, walking left at 0.5 units/s).
class PlantSpecialEffectTest : public testing::ZombieWorldTest {
protected:
    PlantSpecialEffect* Reaction(Effect type, int32_t hitPoints = 100) {
        BasePlant* plant = PlantAt({0.0f, 0.0f}, hitPoints);
        auto* reaction = plant->gameObject()->AddComponent<PlantSpecialEffect>();
        // The type is stored as a plain integer, so it can also hold a value outside the enum,
        // which one test uses.
        reaction->effectType = static_cast<int32_t>(type);
        return reaction;
    }

    // A zombie that stands where it is put (its walk frozen by hand, not by a slow).
    BaseZombie* Standing(engine::Vector2 at) {
        BaseZombie* z = Spawn(at);
        z->animator()->SetApplyRootMotion(false);
        return z;
    }

    // Damage is measured from the hit points of the fixture's own zombie, so the expected numbers
    // do not depend on its starting health.
    int DamageTaken(const BaseZombie& z) const { return zombie->hitPoints - z.hitPoints; }

    static Color Tint(const BaseZombie& z) {
        return z.GetComponent<engine::SpriteRenderer>()->color();
    }
};

// The first tick comes with the bite and the others at 0.5 to 2.5 s, six in all. The bites in
// between neither add damage nor extend the effect, which still holds at 2.95 s and is over at
// 3.05 s.
TEST_F(PlantSpecialEffectTest, PoisonDealsSixTicksHalfASecondApartAndBitesMeanwhileAddNothing) {
    PlantSpecialEffect* poison = Reaction(Effect::Poison);
    BaseZombie* biter = Standing({5.0f, 0.0f});

    poison->OnBitten(biter);
    EXPECT_EQ(DamageTaken(*biter), 1);
    for (int tick = 2; tick <= 6; ++tick) {
        RunSeconds(0.5f);
        poison->OnBitten(biter);
        EXPECT_EQ(DamageTaken(*biter), tick) << "at " << 0.5 * (tick - 1) << " s";
    }
    RunSeconds(0.45f);
    EXPECT_EQ(DamageTaken(*biter), 6);
    EXPECT_TRUE(poison->IsAffected(biter));

    RunSeconds(0.1f);  // past 3 s: the effect is over and a bite poisons anew
    EXPECT_FALSE(poison->IsAffected(biter));
    poison->OnBitten(biter);
    EXPECT_EQ(DamageTaken(*biter), 7);
}

// 2.5 lies halfway between 2 and 3 and goes to the even 2. The duration of 0.5 s leaves room for
// one tick, so the damage is that single rounded value.
TEST_F(PlantSpecialEffectTest, PoisonRoundsItsIntensityHalfToEven) {
    PlantSpecialEffect* poison = Reaction(Effect::Poison);
    poison->effectIntensity = 2.5f;
    poison->effectDuration = 0.5f;  // a single tick
    BaseZombie* biter = Standing({5.0f, 0.0f});

    poison->OnBitten(biter);
    RunSeconds(1.0f);

    EXPECT_EQ(DamageTaken(*biter), 2);
}

struct SlowCase {
    const char* name;
    Effect type;
    // The expected animator speed while the effect holds; 1 is the normal walk.
    float speed;
    Color tint;
};

class SlowingReactionTest : public PlantSpecialEffectTest,
                            public ::testing::WithParamInterface<SlowCase> {};

TEST_P(SlowingReactionTest, HoldsForThreeSecondsThenWalksOnAndALaterBiteAppliesAgain) {
    const SlowCase& c = GetParam();
    PlantSpecialEffect* reaction = Reaction(c.type);
    BaseZombie* biter = Spawn({5.0f, 0.0f});

    reaction->OnBitten(biter);
    EXPECT_FLOAT_EQ(biter->animator()->speed(), c.speed);
    EXPECT_EQ(Tint(*biter), c.tint);
    RunSeconds(2.9f);
    // If this bite renewed the effect it would last until 5.9 s, so the normal speed at 3.1 s
    // proves that it did not.
    reaction->OnBitten(biter);  // still under it: no new slow
    RunSeconds(0.2f);
    EXPECT_FLOAT_EQ(biter->animator()->speed(), 1.0f);
    EXPECT_EQ(Tint(*biter), Color::white());

    reaction->OnBitten(biter);
    EXPECT_FLOAT_EQ(biter->animator()->speed(), c.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SlowingReactionTest,
    ::testing::Values(SlowCase{"Slow", Effect::Slow, 0.5f, Color{0.5f, 0.5f, 1.0f, 1.0f}},
                      SlowCase{"Freeze", Effect::Freeze, 0.0f, Color{0.7f, 0.9f, 1.0f, 1.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlantSpecialEffectTest, NoEffectIgnoresBitesAndAnUnknownOneForgetsTheZombieAtOnce) {
    // 7 is outside the known effects. Both values must leave the zombie unharmed, at normal speed
    // and free for later bites.
    for (int32_t type : {0, 7}) {
        PlantSpecialEffect* reaction = Reaction(Effect::None);
        reaction->effectType = type;
        BaseZombie* biter = Standing({5.0f, 0.0f});

        reaction->OnBitten(biter);

        EXPECT_FALSE(reaction->IsAffected(biter)) << type;
        EXPECT_EQ(DamageTaken(*biter), 0) << type;
        EXPECT_FLOAT_EQ(biter->animator()->speed(), 1.0f) << type;
        FrameLoop::Reset();
        SetUp();
    }
}

TEST_F(PlantSpecialEffectTest, ARealBiteTriggersTheReactionEvenWhenItKillsThePlant) {
    // With 5 hit points the plant dies from the first bite of 10.
    Reaction(Effect::Freeze, 5);
    BaseZombie* biter = Spawn({0.6f, 0.0f});

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return biter->IsSlowed(); }, 120));
    EXPECT_FLOAT_EQ(biter->animator()->speed(), 0.0f);
    EXPECT_EQ(engine::FindObjectOfType<BasePlant>(), nullptr);
    // The freeze still ends on time although the plant that caused it is gone, so the recovery
    // cannot depend on the plant staying alive.
    RunSeconds(3.1f);
    EXPECT_FALSE(biter->IsSlowed());
}

TEST_F(PlantSpecialEffectTest, WithoutAPlantBaseItReportsAnErrorAndStillReacts) {
    // Started before the component is added, so an error logged at that moment is caught.
    LogCapture log;
    GameObject* bare = GameObject::Create("Bare");
    auto* reaction = bare->AddComponent<PlantSpecialEffect>();
    reaction->effectType = static_cast<int32_t>(Effect::Poison);
    BaseZombie* biter = Standing({5.0f, 0.0f});

    reaction->OnBitten(biter);

    EXPECT_TRUE(log.Contains(LogLevel::Error, PlantSpecialEffect::MISSING_PLANT_ERROR));
    EXPECT_EQ(DamageTaken(*biter), 1);
}

// Charm: a charmed zombie at x = 2 and another one standing 1.5 units to its right.
class CharmTest : public PlantSpecialEffectTest {
protected:
    // The charmed zombie takes the only one in the pool, so the pool must grow before the victim
    // is spawned.
    void SetUp() override {
        PlantSpecialEffectTest::SetUp();
        charm = Reaction(Effect::Charm);
        charmed = Spawn({2.0f, 0.0f});
        victimTemplate();
        victim = Standing({3.5f, 0.0f});
    }

    // The fixture's pool holds one zombie; the victim needs a second.
    void victimTemplate() { pools->CreatePool(zombieTemplate, 1, 0, 1, true); }

    PlantSpecialEffect* charm = nullptr;
    BaseZombie* charmed = nullptr;
    BaseZombie* victim = nullptr;
};

TEST_F(CharmTest, TheCharmedZombieTurnsOnTheNearestOtherAtMostOnceASecondAndDiesAfterThree) {
    // The charmed zombie walks 0.7 units in 1.4 s and bites from x = 2.7, then again at 2.4 s: 2 *
    // 10 = 20 damage. A third bite would be due at 3.4 s, after the charm has killed it.
    charm->OnBitten(charmed);

    EXPECT_EQ(charmed->gameObject()->layer(), LayerMask::NameToLayer("CharmZombie"));
    EXPECT_TRUE(charmed->isCharmed);
    EXPECT_EQ(Tint(*charmed), charm->charmEffectColor);
    EXPECT_EQ(charmed->rayDirection.x, 1.0f);
    RunSeconds(1.0f);
    EXPECT_GT(charmed->transform()->position().x, 2.4f) << "it walks right, to its victim";
    EXPECT_LT(charmed->transform()->localScale().x, 0.0f) << "facing the way it goes";
    RunSeconds(1.9f);

    // In reach after 1.4 s (0.7 units at 0.5 a second), then again a second later.
    EXPECT_EQ(DamageTaken(*victim), 20);
    EXPECT_FALSE(charmed->IsDead());
    RunSeconds(0.2f);
    EXPECT_TRUE(charmed->IsDead());
    // Death also undoes the charm's marks, because the pool hands out the same object again.
    EXPECT_FALSE(charmed->isCharmed);
    EXPECT_GT(charmed->transform()->localScale().x, 0.0f) << "facing the house for its next spawn";
    EXPECT_TRUE(charm->CharmedZombies().empty());
}

TEST_F(CharmTest, AloneItDriftsRightAndBulletsAimedAtZombiesNoLongerSeeIt) {
    victim->RecycleZombie();
    charm->OnBitten(charmed);
    RunSeconds(2.0f);

    // Alone it covers 0.5 units in 2 s, half the speed at which it walks towards a victim.
    EXPECT_NEAR(charmed->transform()->position().x, 2.5f, 0.02f);
    EXPECT_TRUE(
        engine::Physics2D::OverlapCircleAll({2.5f, 0.0f}, 1.0f, LayerMask::GetMask({"Zombie"}))
            .empty());
}

TEST_F(CharmTest, DestroyingTheCharmerKillsEveryZombieItCharmed) {
    charm->OnBitten(charmed);
    RunSeconds(0.5f);

    engine::Object::Destroy(charm->gameObject());
    FrameLoop::Step();

    EXPECT_TRUE(charmed->IsDead());
    EXPECT_FALSE(charmed->isCharmed);
    // The layer goes back too, so the next spawn can be found by searches for zombies.
    EXPECT_EQ(charmed->gameObject()->layer(), LayerMask::NameToLayer("Zombie"));
    EXPECT_FALSE(victim->IsDead());
}

TEST_F(CharmTest, HidingTheCharmerEndsItsCharmsSinceItsRoutinesStop) {
    charm->OnBitten(charmed);
    RunSeconds(0.5f);

    charm->gameObject()->SetActive(false);  // the glove lifts it

    // Checked without running a frame: the clean-up happens while the plant is being switched off.
    EXPECT_TRUE(charmed->IsDead());
    EXPECT_FALSE(charm->IsAffected(charmed));
}

// The list of charmed zombies belongs to one plant and must not be copied with it. Otherwise
// destroying the copy would kill zombies charmed by the original.
TEST_F(CharmTest, ACopyOfTheCharmerHoldsNoneOfItsCharmedZombies) {
    charm->OnBitten(charmed);
    GameObject* copy = engine::Object::Instantiate(*charm->gameObject());

    EXPECT_TRUE(copy->GetComponent<PlantSpecialEffect>()->CharmedZombies().empty());
    EXPECT_FALSE(copy->GetComponent<PlantSpecialEffect>()->IsAffected(charmed));
    engine::Object::Destroy(copy);
    FrameLoop::Step();
    EXPECT_FALSE(charmed->IsDead());
    EXPECT_TRUE(charmed->isCharmed);
}

TEST_F(CharmTest, AZombiePooledAndSpawnedAgainDuringTheCharmIsLeftAlone) {
    charm->OnBitten(charmed);
    RunSeconds(0.5f);
    charmed->RecycleZombie();  // level clean-up
    BaseZombie* again = Spawn({6.0f, 0.0f});
    // The pool returns the very object that was charmed, so a charm that remembered only the
    // object would hit the newly spawned zombie.
    ASSERT_EQ(again, charmed);

    // This runs to 3.5 s after the bite, past the point where the old charm would have killed it.
    RunSeconds(3.0f);

    EXPECT_FALSE(again->IsDead());
    EXPECT_FALSE(again->isCharmed);
    EXPECT_TRUE(again->animator()->applyRootMotion()) << "it walks by itself again";
}

// Layer names are removed one at a time: without the charm layer the first zombie goes to Player,
// and without Player as well the second goes to layer 0, with a warning for each step.
TEST_F(CharmTest, WithoutTheCharmLayerItFallsBackToPlayerThenToLayerZero) {
    const int charmLayer = LayerMask::NameToLayer("CharmZombie");
    const int playerLayer = LayerMask::NameToLayer("Player");
    LayerMask::SetLayerName(charmLayer, "");
    LogCapture log;

    charm->OnBitten(charmed);
    EXPECT_EQ(charmed->gameObject()->layer(), playerLayer);
    LayerMask::SetLayerName(playerLayer, "");
    BaseZombie* second = victim;
    charm->OnBitten(second);
    EXPECT_EQ(second->gameObject()->layer(), 0);

    // The layer names are shared by the whole program, so they are put back for later tests. The
    // checks above use EXPECT, which lets the test reach this point even when one fails.
    LayerMask::SetLayerName(charmLayer, "CharmZombie");
    LayerMask::SetLayerName(playerLayer, "Player");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, PlantSpecialEffect::MISSING_CHARM_LAYER_WARNING));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, PlantSpecialEffect::MISSING_FALLBACK_LAYER_WARNING));
}

}  // namespace
}  // namespace lawnkeep
