/*
 * Checks how slows, freezes, death and recycling change a zombie, and that nothing of one life
 * leaks into the next. Tests set up the template, spawn a zombie from it and let simulated seconds
 * pass, since effects and death animations end with time. Reuse is tested with a pool that hands
 * the same object back; a last test removes the pool service and expects destruction instead.
 */
#include <gtest/gtest.h>

#include "engine/core/Color.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::Color;
using engine::FrameLoop;
using engine::GameObject;

class ZombieLifecycleTest : public testing::ZombieWorldTest {
protected:
    // The label and the renderer's name go into the message, so a failure tells which phase and
    // which sprite was wrong.
    static void ExpectAllColored(const BaseZombie& z, Color color, const char* when) {
        for (const engine::SpriteRenderer* renderer : Renderers(z)) {
            EXPECT_EQ(renderer->color(), color) << when << ": " << renderer->name();
        }
    }
};

TEST_F(ZombieLifecycleTest, SlowThenFreezeThenRestore) {
    BaseZombie* z = Spawn({8.0f, 2.0f});
    z->ApplySlowEffect(0.5f, 2.0f, Color::blue());
    EXPECT_TRUE(z->IsSlowed());
    EXPECT_FLOAT_EQ(z->animator()->speed(), 0.5f);
    ExpectAllColored(*z, Color::blue(), "slowed");

    const float before = z->transform()->position().x;
    RunSeconds(1.0f);
    EXPECT_NEAR(z->transform()->position().x, before - 0.25f, 0.02f) << "half the walk";

    // Replaces a slow that still has a second to run. The freeze ends at about 1.5 s, the old slow
    // would have ended at 2 s.
    z->ApplySlowEffect(0.0f, 0.5f, Color::cyan());
    EXPECT_FLOAT_EQ(z->animator()->speed(), 0.0f);
    ExpectAllColored(*z, Color::cyan(), "frozen");
    const float frozenAt = z->transform()->position().x;
    RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(z->transform()->position().x, frozenAt);

    RunSeconds(0.2f);  // the freeze ends; the first slow's end never comes
    EXPECT_FALSE(z->IsSlowed());
    EXPECT_FLOAT_EQ(z->animator()->speed(), 1.0f);
    ExpectAllColored(*z, Color::white(), "restored");
    // Runs past the 2 s mark, where a leftover timer of the first slow would fire and disturb the
    // restored speed.
    RunSeconds(1.0f);
    EXPECT_FLOAT_EQ(z->animator()->speed(), 1.0f);
}

TEST_F(ZombieLifecycleTest, ASlowDuringAFreezeKeepsTheFirstSavedSpeed) {
    BaseZombie* z = Spawn({8.0f, 2.0f});
    // A speed other than 1 shows that the saved value is restored and not a fixed default.
    z->animator()->SetSpeed(0.8f);
    z->ApplySlowEffect(0.0f, 1.0f, Color::cyan());
    RunSeconds(0.5f);
    // Half of the saved 0.8 is 0.4. Saving the current speed here would store the frozen 0, and
    // the zombie would stay still even after the slow ended.
    z->ApplySlowEffect(0.5f, 1.0f, Color::blue());
    EXPECT_FLOAT_EQ(z->animator()->speed(), 0.4f) << "half of the speed before the freeze";
    RunSeconds(1.1f);
    EXPECT_FALSE(z->IsSlowed());
    EXPECT_FLOAT_EQ(z->animator()->speed(), 0.8f);
    ExpectAllColored(*z, Color::white(), "after the slow");
}

TEST_F(ZombieLifecycleTest, SlowsTintTheWornArmourToo) {
    WearCones();
    BaseZombie* z = Spawn({8.0f, 2.0f});
    z->ApplySlowEffect(0.5f, 1.0f, Color::blue());
    // The armour is an object with its own renderer, so it has to be tinted separately from the
    // body.
    EXPECT_EQ(z->CurrentArmorObject()->GetComponent<engine::SpriteRenderer>()->color(),
              Color::blue());
}

TEST_F(ZombieLifecycleTest, UnslowableZombiesIgnoreSlows) {
    // Set on the template before spawning, so the zombie has it from the start.
    zombie->canBeslowed = false;
    BaseZombie* z = Spawn({8.0f, 2.0f});
    z->ApplySlowEffect(0.0f, 1.0f, Color::cyan());
    EXPECT_FALSE(z->IsSlowed());
    EXPECT_FLOAT_EQ(z->animator()->speed(), 1.0f);
    ExpectAllColored(*z, Color::white(), "unslowable");
}

TEST_F(ZombieLifecycleTest, DeathReturnsToThePoolAndTheNextTakeIsFresh) {
    WearCones();
    // Differs from the usual 200, so the check after reuse proves that the reset takes the
    // template's value.
    zombie->hitPoints = 300;  // the template's own value
    BaseZombie* z = Spawn({8.0f, 2.0f});
    FrameLoop::Step();
    // A charm and a fight change what the next spawn must not inherit.
    z->gameObject()->SetLayer(engine::LayerMask::NameToLayer("CharmZombie"));
    z->rayDirection = {1.0f, 0.0f};
    z->detectDistance = 2.0f;
    z->attackDamage = 40;
    // Lasts 5 seconds, while the zombie is back in the pool after about 1.6, so the slow is still
    // running at death and must be cancelled.
    z->ApplySlowEffect(0.5f, 5.0f, Color::blue());

    // 1000 covers the 300 hit points and the 100 of the cone together, so the zombie dies at once.
    ASSERT_TRUE(z->TakeExplosionDamage(1000));
    RunSeconds(1.4f);
    EXPECT_TRUE(z->gameObject()->activeSelf()) << "the death animation plays first";
    RunSeconds(0.2f);
    EXPECT_FALSE(z->gameObject()->activeSelf());
    EXPECT_EQ(pools->IdleCount("TestZombie"), 1);

    BaseZombie* again = Spawn({8.0f, 3.0f});
    ASSERT_EQ(again, z) << "one zombie in the pool";
    FrameLoop::Step();
    EXPECT_FALSE(again->IsDead());
    EXPECT_FALSE(again->isCharred);
    EXPECT_FALSE(again->IsSlowed());
    EXPECT_EQ(again->hitPoints, 300);
    EXPECT_EQ(again->attackDamage, 10);
    EXPECT_FLOAT_EQ(again->detectDistance, 0.8f);
    EXPECT_EQ(again->rayDirection, engine::Vector2(-1.0f, 0.0f));
    EXPECT_EQ(again->gameObject()->layer(), engine::LayerMask::NameToLayer("Zombie"));
    EXPECT_TRUE(again->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_FLOAT_EQ(again->animator()->speed(), 1.0f);
    EXPECT_TRUE(again->animator()->IsInState("Walk"));
    ASSERT_NE(again->CurrentArmorObject(), nullptr);
    EXPECT_EQ(again->armorState, BaseZombie::ArmorDamageState::Intact);
    EXPECT_EQ(again->currentArmorHitPoints, 100);
    ExpectAllColored(*again, Color::white(), "reused");

    const float x = again->transform()->position().x;
    RunSeconds(0.5f);
    // Full walking speed is 0.5 units a second, about 0.25 in this half second; 0.2 leaves some
    // slack.
    EXPECT_LT(again->transform()->position().x, x - 0.2f) << "walks again";
}

TEST_F(ZombieLifecycleTest, RecyclingSendsALiveZombieBackAtOnce) {
    WearCones();
    BaseZombie* z = Spawn({8.0f, 2.0f});
    FrameLoop::Step();
    // Kept now, because the recycled zombie lets go of its armour and could no longer lead to it.
    GameObject* cone = z->CurrentArmorObject();
    // Without some damage the full counts checked below would hold even if nothing were reset.
    z->TakeDamage(50, false);

    z->RecycleZombie();
    EXPECT_FALSE(z->gameObject()->activeSelf());
    EXPECT_EQ(pools->IdleCount("TestZombie"), 1);
    EXPECT_FALSE(z->IsDead()) << "reset for the next spawn";
    EXPECT_EQ(z->hitPoints, 200);
    EXPECT_EQ(z->currentArmorHitPoints, 100);
    EXPECT_FALSE(z->animator()->IsInState("Die"));
    EXPECT_NE(cone->transform()->parent(), z->transform()->Find("ArmorMount"))
        << "the worn piece went back to its pool";
}

TEST_F(ZombieLifecycleTest, RecyclingADyingZombieLeavesItToFinish) {
    BaseZombie* z = Spawn({8.0f, 2.0f});
    // Exactly the default 200 hit points, so the zombie is dying but still active when the recycle
    // call comes.
    z->TakeDamage(200, false);
    z->RecycleZombie();
    EXPECT_TRUE(z->gameObject()->activeSelf());
    EXPECT_TRUE(z->IsDead());
    RunSeconds(1.6f);
    EXPECT_FALSE(z->gameObject()->activeSelf());
    // A count of 1 also shows that the ignored recycle call did not put it in the pool a second
    // time.
    EXPECT_EQ(pools->IdleCount("TestZombie"), 1);
}

TEST_F(ZombieLifecycleTest, WithoutPoolsTheDeadAreDestroyedAndNoArmourIsWorn) {
    WearCones();
    BaseZombie* alive = Spawn({8.0f, 2.0f});
    BaseZombie* dying = Spawn({8.0f, 3.0f});
    engine::Handle<GameObject> aliveObject = alive->gameObject();
    engine::Handle<GameObject> dyingObject = dying->gameObject();
    // Both zombies were spawned while the pool existed, so they have to notice its absence at the
    // moment they need it.
    engine::Object::Destroy(pools);  // the service goes; its pooled objects stay
    FrameLoop::Step();

    alive->ResetZombie();
    EXPECT_EQ(alive->CurrentArmorObject(), nullptr);
    alive->RecycleZombie();
    // No frame has run since the recycle, so without a pool the destruction must take effect
    // immediately. The dying zombie below still plays its animation first.
    EXPECT_FALSE(aliveObject);

    dying->TakeDamage(1000, false);
    RunSeconds(1.6f);
    EXPECT_FALSE(dyingObject);
}

}  // namespace
}  // namespace lawnkeep
