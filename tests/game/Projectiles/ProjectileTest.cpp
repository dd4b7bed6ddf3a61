/*
 * Fires pooled bullets at zombies and checks direct, penetrating and area damage, slowing, hit
 * effects, lifetime and the return to the pool. A test first authors the template, then places its
 * targets and fires; the first shot creates the pool from that template, so later changes have to
 * go on the bullet itself. Damage is read as the difference from an undamaged reference zombie. A
 * bullet is in flight as long as its object is active, since pooling deactivates it.
 */
#include "game/Projectiles/Projectile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LayerMask;
using engine::ParticleSystem;
using engine::Rigidbody2D;
using engine::Vector2;

constexpr const char* kBulletKey = "Pea";

// Zombies of the zombie fixture (200 hit points, walking left at 0.5 units/s), and a bullet
// template on the "Projectile" layer that reacts to zombies: 10 units/s, 20 damage, a trigger
// of radius 0.1.
class ProjectileTest : public testing::ZombieWorldTest {
protected:
    void SetUp() override {
        ZombieWorldTest::SetUp();
        bulletTemplates_ = std::make_unique<engine::Scene>("Bullets", false);
        bulletTemplate = MakeBulletTemplate(kBulletKey, true);
        // Set these fields before the first Fire, because the pooled bullet is a copy made at that
        // point.
        bullet = bulletTemplate->GetComponent<Projectile>();
    }

    void TearDown() override {
        // The templates go first, while the base fixture's world still exists.
        bulletTemplates_.reset();
        ZombieWorldTest::TearDown();
    }

    // Without a body the bullet has nothing to move it, which one test uses to get a bullet that
    // stays where it is put.
    GameObject* MakeBulletTemplate(const char* name, bool withBody) {
        GameObject* object = GameObject::Create(*bulletTemplates_, name);
        object->SetLayer(LayerMask::NameToLayer("Projectile"));
        if (withBody) {
            auto* body = object->AddComponent<Rigidbody2D>();
            body->SetBodyType(engine::RigidbodyType2D::Kinematic);
            body->SetGravityScale(0.0f);
        }
        auto* trigger = object->AddComponent<engine::CircleCollider2D>();
        trigger->SetRadius(0.1f);
        trigger->SetIsTrigger(true);
        auto* projectile = object->AddComponent<Projectile>();
        projectile->targetLayers = LayerMask::GetMask({"Zombie"});
        return object;
    }

    // A bullet of the template taken from its one-bullet pool and set off as the catalogue
    // does: placed and turned first, then started.
    Projectile* Fire(Vector2 from, float degrees = 0.0f, GameObject* prefab = nullptr) {
        prefab = prefab != nullptr ? prefab : bulletTemplate;
        // The pool is created once per template name. A later shot gets the same bullet back if it
        // has returned, or a new one if it is still flying.
        if (!pools->HasPool(prefab->name())) {
            pools->CreatePool(prefab, 1, 0, 1, true);
        }
        GameObject* object = pools->GetObjectFromPool(prefab);
        object->transform()->SetPosition(from);
        object->transform()->SetRotation(degrees);
        auto* projectile = object->GetComponent<Projectile>();
        projectile->StartFlight();
        return projectile;
    }

    // zombie is the fixture's undamaged reference, so its hit points serve as the starting value
    // of each target.
    int DamageTaken(const BaseZombie& target) const { return zombie->hitPoints - target.hitPoints; }

    static bool InFlight(const Projectile& projectile) {
        return projectile.gameObject()->activeSelf();
    }

    GameObject* bulletTemplate = nullptr;
    Projectile* bullet = nullptr;  // the template's, for authoring

private:
    std::unique_ptr<engine::Scene> bulletTemplates_;
};

struct PenetrationCase {
    const char* name;
    int32_t damage;
    bool enablePenetration;
    float damageDecayRatio;
    int32_t penetrationCount;
    // Each list ends with at least one zombie expected to take 0, which shows that the bullet
    // really stopped at its last permitted hit.
    std::vector<int> damageTaken;  // by the zombies in a row, nearest first
};

class PenetrationTest : public ProjectileTest,
                        public ::testing::WithParamInterface<PenetrationCase> {};

TEST_P(PenetrationTest, DealsDecayingDamageAlongTheRowAndEndsOnTheLastItMayHit) {
    const PenetrationCase& c = GetParam();
    bullet->damage = c.damage;
    bullet->enablePenetration = c.enablePenetration;
    bullet->damageDecayRatio = c.damageDecayRatio;
    bullet->penetrationCount = c.penetrationCount;
    std::vector<BaseZombie*> row;
    for (size_t i = 0; i < c.damageTaken.size(); ++i) {
        // Zombies stand one unit apart from x = 1, so at 10 units/s a bullet could pass even the
        // longest row of five within the second that follows.
        row.push_back(Spawn({1.0f + static_cast<float>(i), 0.0f}));
    }
    Projectile* shot = Fire({0.0f, 0.0f});

    RunSeconds(1.0f);

    for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(DamageTaken(*row[i]), c.damageTaken[i]) << "zombie " << i;
    }
    EXPECT_FALSE(InFlight(*shot));
    EXPECT_TRUE(shot->HasHit());
    EXPECT_EQ(pools->IdleCount(kBulletKey), 1);
}

// Each earlier hit takes the decay ratio off the base damage, but at least a tenth remains: 20 at
// 0.5 gives 20, 10, then 2 instead of 0. Halves round to the even number, so 12.5 becomes 12 and
// 13.5 becomes 14. With 5 at 0.3 the product must come out as exactly 3.5 to give 4; a hair less
// would round to 3. The count limits the total number of zombies hit and has no effect without
// penetration.
INSTANTIATE_TEST_SUITE_P(
    Rows, PenetrationTest,
    ::testing::Values(
        PenetrationCase{"WithoutPenetrationTheFirstEndsIt", 20, false, 0.2f, 3, {20, 0, 0}},
        PenetrationCase{"LinearDecay", 20, true, 0.2f, 3, {20, 16, 12, 0}},
        PenetrationCase{"NeverBelowATenth", 20, true, 0.5f, 3, {20, 10, 2, 0}},
        PenetrationCase{"HalfRoundsDownToEven", 25, true, 0.5f, 2, {25, 12, 0}},
        PenetrationCase{"HalfRoundsUpToEven", 27, true, 0.5f, 2, {27, 14, 0}},
        PenetrationCase{"DecimalRatioLandsOnItsHalf", 5, true, 0.3f, 2, {5, 4, 0}},
        PenetrationCase{"NoDecay", 20, true, 0.0f, 4, {20, 20, 20, 20, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, APenetratingBulletHitsAZombieOnceThoughTwoOfItsCollidersTouchIt) {
    bullet->enablePenetration = true;
    BaseZombie* target = Spawn({1.0f, 0.0f});
    // A second collider on the same zombie produces a second contact. The bullet has to remember
    // zombies and not colliders, or it would deal damage twice and use up two penetrations.
    target->gameObject()->AddComponent<engine::BoxCollider2D>()->SetSize({0.8f, 0.8f});
    Projectile* shot = Fire({0.0f, 0.0f});

    RunSeconds(0.5f);

    EXPECT_EQ(DamageTaken(*target), 20);
    EXPECT_EQ(shot->CurrentPenetrationCount(), 1);
    EXPECT_TRUE(InFlight(*shot));
}

enum class Obstacle { Plant, ZombieLayerWithoutZombie, ZombieOffTheMask, ZombieWithEmptyMask };

struct IgnoredCase {
    const char* name;
    Obstacle obstacle;
};

class IgnoredContactTest : public ProjectileTest,
                           public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredContactTest, FliesOnThroughWhatItDoesNotTarget) {
    const Vector2 at{1.0f, 0.0f};
    BaseZombie* target = nullptr;
    switch (GetParam().obstacle) {
        case Obstacle::Plant:
            PlantAt(at, 100)->gameObject()->SetLayer(LayerMask::NameToLayer("Plant"));
            // Plants are put on the mask on purpose, so that only the lack of a zombie component
            // can let the bullet through.
            bullet->targetLayers = LayerMask::GetMask({"Zombie", "Plant"});
            break;
        case Obstacle::ZombieLayerWithoutZombie: {
            GameObject* decoy = GameObject::Create("Decoy");
            decoy->transform()->SetPosition(at);
            // The reverse of a zombie off the mask: the layer matches, but there is no BaseZombie
            // to damage.
            decoy->SetLayer(LayerMask::NameToLayer("Zombie"));
            decoy->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
            break;
        }
        case Obstacle::ZombieOffTheMask:
            target = Spawn(at);
            bullet->targetLayers = LayerMask::GetMask({"Plant"});
            break;
        case Obstacle::ZombieWithEmptyMask:
            target = Spawn(at);
            // An empty mask means that nothing is targeted, not that everything is.
            bullet->targetLayers = LayerMask();
            break;
    }
    Projectile* shot = Fire({0.0f, 0.0f});

    RunSeconds(0.5f);

    EXPECT_TRUE(InFlight(*shot));
    EXPECT_FALSE(shot->HasHit());
    // Half a second at 10 units/s covers about 5 units, so passing 4 shows that the obstacle
    // neither stopped nor slowed the bullet.
    EXPECT_GT(shot->transform()->position().x, 4.0f);
    if (target != nullptr) {
        EXPECT_EQ(DamageTaken(*target), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, IgnoredContactTest,
    ::testing::Values(IgnoredCase{"APlant", Obstacle::Plant},
                      IgnoredCase{"ZombieLayerWithoutZombie", Obstacle::ZombieLayerWithoutZombie},
                      IgnoredCase{"ZombieOffTheMask", Obstacle::ZombieOffTheMask},
                      IgnoredCase{"EmptyMask", Obstacle::ZombieWithEmptyMask}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, ASlowingBulletSlowsTheZombieForItsDuration) {
    for (const bool causeSlow : {true, false}) {
        BaseZombie* target = Spawn({1.0f, 0.0f});
        Projectile* shot = Fire({0.0f, 0.0f});
        // Set on the shot and not on the template: the second pass gets the same pooled bullet,
        // which was copied from the template before.
        shot->causeSlow = causeSlow;
        shot->slowFactor = 0.25f;
        shot->slowDuration = 1.0f;

        RunSeconds(0.2f);
        EXPECT_EQ(DamageTaken(*target), 20);
        EXPECT_EQ(target->IsSlowed(), causeSlow) << causeSlow;
        // The slow factor acts as the animator's speed, so 0.25 means a quarter of normal speed.
        EXPECT_FLOAT_EQ(target->animator()->speed(), causeSlow ? 0.25f : 1.0f) << causeSlow;

        // The hit came within the first 0.2 s, so after 1.2 s in all the one-second slow has run
        // out.
        RunSeconds(1.0f);
        EXPECT_FALSE(target->IsSlowed()) << "the slow outlives the bullet, then ends";
        EXPECT_FLOAT_EQ(target->animator()->speed(), 1.0f);
        // Takes the first zombie off the lawn so that the next pass hits only its own.
        target->RecycleZombie();
    }
}

// Effects of a hit: the splat where the bullet hit, and the slow's effect on the zombie for as
// long as the slow lasts, though the bullet went back to its pool at the hit.
TEST_F(ProjectileTest, AHitSplatsAndASlowWearsItsEffectUntilTheSlowEnds) {
    testing::ContentFolder content;
    content.Write("Prefabs/Effects/Splat.json",
                  R"({"name": "Splat", "components": [{"type": "ParticleSystem"}]})");
    content.Write("Prefabs/Effects/Frost.json",
                  R"({"name": "Frost", "components": [{"type": "ParticleSystem"}]})");
    // The prefab files name their component type as text, so the render types are registered
    // before the store opens the folder.
    engine::RegisterRenderTypes();
    engine::AssetStore::Initialize(content.root());
    GameObject::Create("Effects")->AddComponent<EffectManager>();
    FrameLoop::Step();  // prewarmed
    // The case differs from the prefab names here and in the slow effect's key below, so the
    // lookup has to ignore case.
    bullet->hitEffectName = "splat";
    bullet->causeSlow = true;
    bullet->slowDuration = 1.0f;
    bullet->useSlowEffect = true;
    bullet->slowEffectKey = "FROST";
    BaseZombie* target = Spawn({1.0f, 0.0f});
    Projectile* shot = Fire({0.0f, 0.0f});

    RunSeconds(0.2f);
    ASSERT_FALSE(InFlight(*shot));
    // The search returns active objects only, so a null result means the effect has ended or gone
    // back to its pool.
    const auto playing = [](const char* name) {
        for (ParticleSystem* system : engine::FindObjectsOfType<ParticleSystem>()) {
            if (system->gameObject()->name() == name) {
                return system->gameObject();
            }
        }
        // The cast is needed because both returns of the lambda must deduce the same pointer type,
        // which a bare nullptr would not.
        return static_cast<GameObject*>(nullptr);
    };
    GameObject* splat = playing("Splat");
    GameObject* frost = playing("Frost");
    ASSERT_NE(splat, nullptr);
    ASSERT_NE(frost, nullptr);
    // The zombie's centre is at 1.0, but the bullet touches its edge earlier, at about 0.7.
    EXPECT_NEAR(splat->transform()->position().x, 0.7f, 0.15f) << "where the bullet hit";
    // Parented to the zombie's mount, the effect moves along with the zombie and does not depend
    // on the bullet.
    EXPECT_EQ(frost->transform()->parent(), target->effectMount.Get());

    // At 1.1 s in all the slow is over while the splat still plays; another second later the splat
    // is gone too.
    RunSeconds(0.9f);
    EXPECT_FALSE(target->IsSlowed());
    EXPECT_EQ(playing("Frost"), nullptr) << "the slow's effect went with the slow";
    EXPECT_NE(playing("Splat"), nullptr);
    RunSeconds(1.0f);
    EXPECT_EQ(playing("Splat"), nullptr);
    // Shut down before content goes out of scope and takes its folder with it.
    engine::AssetStore::Shutdown();
}

struct AreaCase {
    const char* name;
    bool enablePenetration;
    bool causeSlow;
    // Taken by the zombie struck, one further along the row (out of the first splash), one
    // beside the first (inside it) and one well outside it.
    int struck, further, beside, outside;
};

class AreaDamageTest : public ProjectileTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaDamageTest, SplashesEveryZombieAroundTheHitWithUndecayedDamage) {
    const AreaCase& c = GetParam();
    bullet->enableAreaDamage = true;
    bullet->areaDamageRatio = 0.5f;
    // At the first hit, the zombie beside is about 1 unit away and inside the radius; the one
    // further along and the one outside are about 3 away.
    bullet->damageRadius = 1.5f;
    bullet->enablePenetration = c.enablePenetration;
    bullet->causeSlow = c.causeSlow;
    BaseZombie* struck = Spawn({1.0f, 0.0f});
    BaseZombie* further = Spawn({4.0f, 0.0f});
    BaseZombie* beside = Spawn({1.0f, 1.0f});
    BaseZombie* outside = Spawn({1.0f, 3.0f});
    Fire({0.0f, 0.0f});

    RunSeconds(0.6f);

    // The struck zombie takes both parts: 20 directly and 10 from its own splash. In the
    // penetrating case the further one takes 16 directly, decayed once, plus an undecayed 10,
    // which makes 26.
    EXPECT_EQ(DamageTaken(*struck), c.struck);
    EXPECT_EQ(DamageTaken(*further), c.further);
    EXPECT_EQ(DamageTaken(*beside), c.beside);
    EXPECT_EQ(DamageTaken(*outside), c.outside);
    EXPECT_EQ(beside->IsSlowed(), c.causeSlow);
    EXPECT_FALSE(outside->IsSlowed());
}

INSTANTIATE_TEST_SUITE_P(
    Splashes, AreaDamageTest,
    ::testing::Values(AreaCase{"EndsOnTheFirst", false, false, 30, 0, 10, 0},
                      // The second hit deals 16 directly but still splashes 10.
                      AreaCase{"Penetrating", true, false, 30, 26, 10, 0},
                      AreaCase{"SlowsTheSplashedToo", false, true, 30, 0, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, ASplashReachesEveryZombieOfACrowd) {
    bullet->enableAreaDamage = true;
    bullet->areaDamageRatio = 0.5f;
    bullet->damageRadius = 1.5f;
    Spawn({1.0f, 0.0f});
    std::vector<BaseZombie*> crowd;
    // Forty zombies on one spot, so a search that stops after a fixed number of results would
    // leave some unharmed.
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(Spawn({1.0f, 1.0f}));
    }
    Fire({0.0f, 0.0f});

    RunSeconds(0.6f);

    for (const BaseZombie* beside : crowd) {
        EXPECT_EQ(DamageTaken(*beside), 10);
    }
}

struct LifetimeCase {
    const char* name;
    float timeScale;
    float realSeconds;
    bool inFlight;
};

class LifetimeTest : public ProjectileTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(LifetimeTest, AMissGoesBackToItsPoolAfterItsLifetimeOfGameTime) {
    const LifetimeCase& c = GetParam();
    bullet->lifeTime = 1.0f;
    RunSeconds(0.5f);  // the flight starts at a game time other than zero
    Projectile* shot = Fire({0.0f, 0.0f});
    // The scale is changed after the start, so the lifetime has to follow game time throughout the
    // flight.
    engine::Time::SetTimeScale(c.timeScale);

    RunSeconds(c.realSeconds);

    EXPECT_EQ(InFlight(*shot), c.inFlight);
    EXPECT_EQ(pools->IdleCount(kBulletKey), c.inFlight ? 0 : 1);
    EXPECT_FALSE(shot->HasHit());
    if (!c.inFlight) {
        // One second at 10 units/s, with a little room for frame rounding. No zombie was spawned,
        // so nothing could end the flight early.
        EXPECT_GT(shot->transform()->position().x, 9.0f) << "far off the lawn by then";
        EXPECT_EQ(shot->GetComponent<Rigidbody2D>()->velocity(), Vector2()) << "stopped";
    }
}

// At double speed 0.52 real seconds are 1.04 game seconds, just past the lifetime of 1; at scale 0
// no game time passes at all.
INSTANTIATE_TEST_SUITE_P(Times, LifetimeTest,
                         ::testing::Values(LifetimeCase{"StillFlyingJustBefore", 1.0f, 0.95f, true},
                                           LifetimeCase{"BackAtItsLifetime", 1.0f, 1.02f, false},
                                           LifetimeCase{"PausedStaysInFlight", 0.0f, 3.0f, true},
                                           LifetimeCase{"DoubleSpeedHalvesIt", 2.0f, 0.52f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, ASecondFlightStartsWithAnEmptyHitSetAndFullDamage) {
    bullet->enablePenetration = true;
    // Brings the penetrating bullet back by its lifetime, since a single zombie does not use up
    // its penetrations.
    bullet->lifeTime = 0.5f;
    BaseZombie* target = Spawn({1.0f, 0.0f});
    Projectile* first = Fire({0.0f, 0.0f});
    RunSeconds(0.6f);
    ASSERT_FALSE(InFlight(*first));
    ASSERT_EQ(DamageTaken(*target), 20);

    Projectile* second = Fire({0.0f, 0.0f});
    ASSERT_EQ(second, first) << "the one bullet of the pool";
    RunSeconds(0.3f);

    // A hit set left over from the first flight would keep this at 20, and a penetration count
    // left over would decay the second hit to 16 and give 36.
    EXPECT_EQ(DamageTaken(*target), 40);
    EXPECT_EQ(second->CurrentPenetrationCount(), 1);
}

TEST_F(ProjectileTest, ABulletPooledInsideItsTriggerCallbackTouchesNothingElse) {
    // Both zombies overlap the bullet in the same step; the older one is told first.
    BaseZombie* older = Spawn({1.0f, 0.0f});
    BaseZombie* newer = Spawn({1.0f, 0.1f});
    // Placed halfway between the two, so both contacts arrive in one physics step. The first hit
    // already pools the bullet, and the second contact must then be ignored.
    Projectile* shot = Fire({1.0f, 0.05f});

    FrameLoop::Step();

    EXPECT_EQ(DamageTaken(*older), 20);
    EXPECT_EQ(DamageTaken(*newer), 0);
    EXPECT_FALSE(InFlight(*shot));
    RunSeconds(0.5f);
    EXPECT_EQ(DamageTaken(*newer), 0);
    // One idle entry shows that the second contact did not return the bullet a second time.
    EXPECT_EQ(pools->IdleCount(kBulletKey), 1);

    // The older zombie has walked on by now, so the shot is aimed at its present x. The reused
    // bullet must react to contacts again.
    Projectile* again = Fire({older->transform()->position().x, 0.05f});
    FrameLoop::Step();
    EXPECT_EQ(again, shot);
    EXPECT_EQ(DamageTaken(*older), 40);
}

TEST_F(ProjectileTest, RecyclingPoolsAtOnceAndOnlyOnce) {
    Projectile* shot = Fire({0.0f, 0.0f});
    RunSeconds(0.1f);

    shot->RecycleProjectile();
    // A bullet queued twice would later be handed out to two shots at once, which the last two
    // checks rule out: the first shot gets this bullet, the second a new one.
    shot->RecycleProjectile();

    EXPECT_FALSE(InFlight(*shot));
    EXPECT_FALSE(shot->HasHit());
    EXPECT_EQ(shot->GetComponent<Rigidbody2D>()->velocity(), Vector2());
    ASSERT_EQ(pools->IdleCount(kBulletKey), 1) << "queued once";
    EXPECT_EQ(Fire({0.0f, 0.0f}), shot);
    EXPECT_NE(Fire({0.0f, 0.0f}), shot);
}

TEST_F(ProjectileTest, WithoutAPoolServiceTheBulletIsDestroyed) {
    // One pass ends the flight by a hit, the other by the lifetime; without a pool manager both
    // must destroy the bullet.
    for (const bool zombieAhead : {true, false}) {
        bullet->lifeTime = 0.5f;
        // Made outside any pool: the pools' objects go with their manager.
        engine::Handle<GameObject> loose = engine::Object::Instantiate(*bulletTemplate);
        BaseZombie* target = zombieAhead ? Spawn({1.0f, 0.0f}) : nullptr;
        if (target != nullptr) {
            // Detached from its parent, so that the zombie survives the destruction of the pool
            // manager's object.
            target->transform()->SetParent(nullptr);
        }
        engine::Object::Destroy(pools->gameObject());
        // Destruction takes effect with the frame, so the instance is checked only after a step.
        FrameLoop::Step();
        ASSERT_EQ(ObjectPoolManager::Instance(), nullptr);

        RunSeconds(0.6f);

        // The handle turns false once its object is destroyed, so it can be tested where a plain
        // pointer could not.
        EXPECT_FALSE(loose) << zombieAhead;
        if (target != nullptr) {
            EXPECT_EQ(DamageTaken(*target), 20);
            engine::Object::Destroy(target->gameObject());
        }
        // Gives the fixture a live manager again for the next pass and for the teardown.
        pools = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
        FrameLoop::Step();
    }
}

TEST_F(ProjectileTest, WithoutARigidBodyItStaysPutButStillHitsAndTimesOut) {
    GameObject* still = MakeBulletTemplate("StillPea", false);
    still->GetComponent<Projectile>()->lifeTime = 0.5f;
    BaseZombie* target = Spawn({1.0f, 0.0f});
    // Half a unit in front of the zombie, which covers 0.15 units in 0.3 s at its walking speed;
    // that is enough to close the gap between the two colliders.
    Projectile* mine = Fire({0.5f, 0.0f}, 0.0f, still);

    RunSeconds(0.3f);  // the zombie walks into it

    EXPECT_EQ(DamageTaken(*target), 20);
    EXPECT_FALSE(InFlight(*mine));

    // Behind the lawn's only zombie and out of reach, so this bullet can end only by its 0.5 s
    // lifetime: still there at 0.4 s, gone at 0.6 s.
    Projectile* idle = Fire({-5.0f, 0.0f}, 0.0f, still);
    RunSeconds(0.4f);
    EXPECT_TRUE(InFlight(*idle));
    EXPECT_FLOAT_EQ(idle->transform()->position().x, -5.0f);
    RunSeconds(0.2f);
    EXPECT_FALSE(InFlight(*idle));
}

}  // namespace
}  // namespace lawnkeep
