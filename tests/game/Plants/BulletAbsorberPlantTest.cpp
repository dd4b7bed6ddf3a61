/*
 * Follows BulletAbsorberPlant through its cycle of absorbing, releasing and pausing, and follows
 * the bullets it catches. The fixture builds a pooled bullet template, Absorber puts a plant at
 * the origin and steps once so its cycle runs, and Fire launches a bullet from the pool. Tests
 * then step frames and read velocity, marker and held list. A caught bullet flies at the plant at
 * 10 units/s and leaves to the right at 15 when the phase ends. Because bullets are reused,
 * several tests check that one flight leaves nothing behind for the next.
 */
#include "game/Plants/BulletAbsorberPlant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Projectiles/BulletAbsorbed.h"
#include "game/Projectiles/Projectile.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::Color;
using engine::FrameLoop;
using engine::GameObject;
using engine::LayerMask;
using engine::Rigidbody2D;
using engine::Vector2;

constexpr float kTolerance = 1e-3f;
// Unlike the absorbing colour, so a check against it shows that the plant's own colour came back
// after the phase.
const Color kPlantColor{0.9f, 1.0f, 0.8f, 1.0f};

// An absorber with the defaults at the origin (3 s absorbing, 1 s pause, radius 5), and an
// absorbable bullet kind (4 units/s, a long life) in a pool that grows.
class BulletAbsorberPlantTest : public testing::ZombieWorldTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the pool made at the end of this method needs its
        // pools service.
        ZombieWorldTest::SetUp();
        bulletTemplates_ = std::make_unique<engine::Scene>("Bullets", false);
        bulletTemplate = GameObject::Create(*bulletTemplates_, "Pea");
        auto* body = bulletTemplate->AddComponent<Rigidbody2D>();
        // Kinematic and without gravity, so a bullet keeps its velocity until code changes it, and
        // the velocity checks can be exact.
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        body->SetGravityScale(0.0f);
        auto* trigger = bulletTemplate->AddComponent<engine::CircleCollider2D>();
        trigger->SetRadius(0.1f);
        trigger->SetIsTrigger(true);
        bullet = bulletTemplate->AddComponent<Projectile>();
        bullet->speed = 4.0f;
        bullet->lifeTime = 30.0f;
        bullet->canBeAbsorbed = true;
        bullet->targetLayers = LayerMask::GetMask({"Zombie"});
        pools->CreatePool(bulletTemplate, 1, 0, 1, true);  // a bullet back in it comes out next
    }

    void TearDown() override {
        // The template scene goes before the base world, the reverse of the set-up order.
        bulletTemplates_.reset();
        ZombieWorldTest::TearDown();
    }

    BulletAbsorberPlant* Absorber(bool withSprite = true) {
        GameObject* object = GameObject::Create("Absorber");
        if (withSprite) {
            object->AddComponent<engine::SpriteRenderer>()->SetColor(kPlantColor);
        }
        auto* plant = object->AddComponent<BulletAbsorberPlant>();
        // Tests that fire before calling this have their bullet in place for the plant's very
        // first search.
        FrameLoop::Step();  // its first tick starts the cycle
        return plant;
    }

    Projectile* Fire(Vector2 from, float degrees = 0.0f) {
        GameObject* object = pools->GetObjectFromPool(bulletTemplate);
        object->transform()->SetPosition(from);
        object->transform()->SetRotation(degrees);
        auto* projectile = object->GetComponent<Projectile>();
        // Comes after position and rotation because the flight takes its direction from the
        // rotation: 0 degrees flies right, 90 up and 270 down, at the template's 4 units/s.
        projectile->StartFlight();
        return projectile;
    }

    static Vector2 Velocity(const Projectile& p) {
        return p.GetComponent<Rigidbody2D>()->velocity();
    }

    // A marker that is present but disabled counts as unmarked, so a bullet passes whether its
    // marker was removed or switched off.
    static bool Marked(const Projectile& p) {
        const auto* marker = p.GetComponent<BulletAbsorbed>();
        return marker != nullptr && marker->enabled();
    }

    static Color Tint(const BulletAbsorberPlant& plant) {
        return plant.GetComponent<engine::SpriteRenderer>()->color();
    }

    GameObject* bulletTemplate = nullptr;
    Projectile* bullet = nullptr;  // the template's, for authoring

private:
    std::unique_ptr<engine::Scene> bulletTemplates_;
};

TEST_F(BulletAbsorberPlantTest, AbsorbsTinted_ReleasesAfterThreeSeconds_PausesOneAndAbsorbsAgain) {
    BulletAbsorberPlant* plant = Absorber();
    EXPECT_TRUE(plant->IsAbsorbing());
    EXPECT_EQ(Tint(*plant), plant->absorbingColor);

    // The first phase ends at 3 s. The pause then runs to 4 s, where the next check finds the
    // plant absorbing and tinted again.
    RunSeconds(3.0f);
    EXPECT_FALSE(plant->IsAbsorbing());
    EXPECT_TRUE(plant->IsOnCooldown());
    EXPECT_EQ(Tint(*plant), kPlantColor);

    RunSeconds(1.0f);
    EXPECT_TRUE(plant->IsAbsorbing());
    EXPECT_FALSE(plant->IsOnCooldown());
    EXPECT_EQ(Tint(*plant), plant->absorbingColor);
}

TEST_F(BulletAbsorberPlantTest, ABulletPassingWithinReachTurnsTowardsThePlantOnce) {
    BulletAbsorberPlant* plant = Absorber();
    Projectile* passing = Fire({-3.0f, 3.0f});  // 4.2 units off, flying right

    FrameLoop::Step();

    // The bullet sits up and to the left at equal distances, so the direction is about (0.71,
    // -0.71) and the expected velocity about (7.1, -7.1). Its old 4 units/s to the right is
    // replaced, not added to.
    const Vector2 toPlant = (Vector2() - Vector2(passing->transform()->position())).normalized();
    EXPECT_NEAR(Velocity(*passing).x, toPlant.x * 10.0f, kTolerance);
    EXPECT_NEAR(Velocity(*passing).y, toPlant.y * 10.0f, kTolerance);
    EXPECT_TRUE(Marked(*passing));
    const Vector2 aimed = Velocity(*passing);
    FrameLoop::Run(10);
    EXPECT_NEAR(Velocity(*passing).x, aimed.x, kTolerance) << "aimed once, not steered";
    EXPECT_EQ(plant->AbsorbedBullets().size(), 1u);
}

TEST_F(BulletAbsorberPlantTest, ABulletPassingDuringThePauseOrOutOfReachKeepsFlying) {
    Absorber();
    // Flying up from 6 units to the left only takes it further away, so it never comes within the
    // radius of 5.
    Projectile* far = Fire({-6.0f, 0.0f}, 90.0f);  // 6 units off, flying up
    FrameLoop::Step();
    EXPECT_NEAR(Velocity(*far).y, 4.0f, kTolerance);

    // The pause lasts from 3 to 4 s, so the next bullet, one unit from the plant, and the five
    // frames after it fall wholly inside it.
    RunSeconds(3.2f);  // in the pause
    Projectile* late = Fire({-1.0f, 0.0f}, 90.0f);
    FrameLoop::Run(5);

    EXPECT_NEAR(Velocity(*late).x, 0.0f, kTolerance);
    EXPECT_NEAR(Velocity(*late).y, 4.0f, kTolerance);
    EXPECT_FALSE(Marked(*late));
}

enum class Unfit { NotAbsorbable, NoBody };

class UnfitBulletTest : public BulletAbsorberPlantTest,
                        public ::testing::WithParamInterface<Unfit> {};

TEST_P(UnfitBulletTest, IsIgnored) {
    // Fired before the plant exists, so it can be made unfit before the first search sees it. At
    // 2.2 units it is well within reach, which leaves its unfitness as the reason it is ignored.
    Projectile* shot = Fire({-2.0f, 1.0f}, 90.0f);
    if (GetParam() == Unfit::NotAbsorbable) {
        shot->canBeAbsorbed = false;
    }
    if (GetParam() == Unfit::NoBody) {
        shot->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 4.0f});
        engine::Object::Destroy(shot->GetComponent<Rigidbody2D>());
        // A destroyed component goes at the end of the frame, so this step makes sure the body is
        // gone before the plant starts looking.
        FrameLoop::Step();
    }
    BulletAbsorberPlant* plant = Absorber();
    FrameLoop::Run(5);

    EXPECT_TRUE(plant->AbsorbedBullets().empty());
    EXPECT_FALSE(Marked(*shot));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnfitBulletTest,
                         ::testing::Values(Unfit::NotAbsorbable, Unfit::NoBody));

TEST_F(BulletAbsorberPlantTest, TheReleaseSendsEveryHeldBulletRightAtFifteenFacingRight) {
    BulletAbsorberPlant* plant = Absorber();
    // Both start about 4.1 units away on different sides and are caught with different headings,
    // so an equal velocity and rotation after the release must come from the release itself.
    Projectile* fromAbove = Fire({1.0f, 4.0f}, 180.0f);
    Projectile* fromBehind = Fire({-4.0f, -1.0f}, 45.0f);
    FrameLoop::Step();
    ASSERT_EQ(plant->AbsorbedBullets().size(), 2u);

    RunSeconds(3.0f);

    for (Projectile* held : {fromAbove, fromBehind}) {
        EXPECT_NEAR(Velocity(*held).x, 15.0f, kTolerance);
        EXPECT_NEAR(Velocity(*held).y, 0.0f, kTolerance);
        EXPECT_FLOAT_EQ(held->transform()->rotation(), 0.0f);
        FrameLoop::Step();  // the marker goes at the end of the frame
        EXPECT_FALSE(Marked(*held));
    }
    EXPECT_TRUE(plant->AbsorbedBullets().empty());
}

TEST_F(BulletAbsorberPlantTest, AHeldBulletHitsAZombieOnItsWayInAndItsNextFlightIsItsOwn) {
    Absorber();
    BaseZombie* inTheWay = Spawn({-1.5f, 0.0f});
    inTheWay->animator()->SetSpeed(0.0f);           // stands still
    Projectile* shot = Fire({-3.0f, 0.0f}, 90.0f);  // caught at once, pulled through the zombie

    // The shot flew upwards when fired, so it can reach the zombie at its own height only by being
    // turned towards the plant. Going inactive means it hit and went back to the pool.
    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !shot->gameObject()->activeSelf(); }, 60));
    EXPECT_EQ(inTheWay->hitPoints, zombie->hitPoints - 20);
    RunSeconds(1.0f);
    // Starts 8 units below the plant and flies down, so it cannot be caught again during what is
    // left of the phase.
    Projectile* again = Fire({0.0f, -8.0f}, 270.0f);  // the same pooled bullet, never in reach
    // Without the same object coming back out, the test would not show whether the old hold
    // affects a new flight.
    ASSERT_EQ(again, shot);
    RunSeconds(2.5f);  // past the release

    EXPECT_NEAR(Velocity(*again).x, 0.0f, kTolerance) << "the release leaves a new flight alone";
    EXPECT_NEAR(Velocity(*again).y, -4.0f, kTolerance);
    EXPECT_FALSE(Marked(*again));
}

TEST_F(BulletAbsorberPlantTest, ABulletIsCaughtOncePerPhaseAndAgainInTheNext) {
    BulletAbsorberPlant* plant = Absorber();
    Projectile* shot = Fire({-2.0f, 0.0f}, 90.0f);
    FrameLoop::Step();
    ASSERT_EQ(plant->AbsorbedBullets().size(), 1u);
    // At 10 units/s the bullet has crossed the plant and is about 8 units past it, yet it stays on
    // the list: a hold lasts for the phase, not for the time in reach.
    RunSeconds(1.0f);
    EXPECT_EQ(plant->AbsorbedBullets().size(), 1u);

    RunSeconds(3.0f);                               // released, and the pause is over
    shot->transform()->SetPosition({-2.0f, 0.0f});  // back in reach in the next phase
    FrameLoop::Run(2);

    EXPECT_EQ(plant->AbsorbedBullets().size(), 1u);
    EXPECT_TRUE(Marked(*shot));
    // About 10 means it was caught afresh; a bullet still on its release flight would show 15.
    EXPECT_NEAR(Velocity(*shot).x, 10.0f, 0.5f);
}

TEST_F(BulletAbsorberPlantTest, ABulletWithTwoCollidersIsHeldOnce) {
    BulletAbsorberPlant* plant = Absorber();
    Projectile* shot = Fire({-2.0f, 0.0f}, 90.0f);
    // A second collider on the same object makes each search find the bullet twice, so the plant
    // has to tell bullets apart rather than colliders.
    shot->gameObject()->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
    FrameLoop::Step();
    ASSERT_EQ(plant->AbsorbedBullets().size(), 1u);

    FrameLoop::Run(5);  // found through either collider every frame
    EXPECT_EQ(plant->AbsorbedBullets().size(), 1u);
    RunSeconds(3.0f);
    EXPECT_NEAR(Velocity(*shot).x, 15.0f, kTolerance);
}

// The absorbers remember what in reach carries no bullet; a bullet given to it later counts.
TEST_F(BulletAbsorberPlantTest, AnObjectInReachThatLaterCarriesABulletIsCaught) {
    BulletAbsorberPlant* plant = Absorber();
    GameObject* drifter = GameObject::Create("Drifter");
    drifter->transform()->SetPosition({-2.0f, 1.0f});
    auto* body = drifter->AddComponent<Rigidbody2D>();
    body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    drifter->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
    // Gives the plant several searches in which the drifter is in reach without a Projectile, so
    // that it has been remembered as carrying none.
    FrameLoop::Run(3);
    ASSERT_TRUE(plant->AbsorbedBullets().empty());

    // StartFlight is not called and the body was given no velocity, so the movement to the right
    // checked below comes from the plant.
    drifter->AddComponent<Projectile>()->canBeAbsorbed = true;
    FrameLoop::Step();

    ASSERT_EQ(plant->AbsorbedBullets().size(), 1u);
    EXPECT_GT(body->velocity().x, 0.0f) << "turned towards the plant";
}

TEST_F(BulletAbsorberPlantTest, ShownAgainAfterAMoveItStartsWithAFreshAbsorbingPhase) {
    BulletAbsorberPlant* plant = Absorber();
    RunSeconds(3.2f);
    ASSERT_TRUE(plant->IsOnCooldown());

    plant->gameObject()->SetActive(false);
    plant->gameObject()->SetActive(true);

    // Checked without a step: showing the object again starts absorbing at once instead of
    // finishing the pause. The new phase lasts its full 3 s, so it still runs at 2.9 s and is over
    // at 3.1 s.
    EXPECT_TRUE(plant->IsAbsorbing());
    RunSeconds(2.9f);
    EXPECT_TRUE(plant->IsAbsorbing());
    RunSeconds(0.2f);
    EXPECT_FALSE(plant->IsAbsorbing());
}

TEST_F(BulletAbsorberPlantTest, SwitchingThePlantOffAndOnRestartsItsOneCycle) {
    BulletAbsorberPlant* plant = Absorber();
    RunSeconds(1.0f);

    plant->SetEnabled(false);
    plant->SetEnabled(true);
    // Now 3.5 s after the first start and 2.5 s after the restart. Had the old cycle survived the
    // switch, it would have ended the phase by now.
    RunSeconds(2.5f);  // the first cycle's phase would have ended by now

    EXPECT_TRUE(plant->IsAbsorbing());
    RunSeconds(0.6f);
    EXPECT_FALSE(plant->IsAbsorbing());
}

TEST_F(BulletAbsorberPlantTest, WithoutASpriteItStillAbsorbs) {
    // Tint must not be called on this plant, since it reads the renderer without checking that
    // there is one.
    BulletAbsorberPlant* plant = Absorber(false);
    Fire({-2.0f, 0.0f}, 90.0f);
    FrameLoop::Step();

    EXPECT_TRUE(plant->IsAbsorbing());
    EXPECT_EQ(plant->AbsorbedBullets().size(), 1u);
}

}  // namespace
}  // namespace lawnkeep
