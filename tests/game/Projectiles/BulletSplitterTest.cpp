/*
 * Checks how a splitter turns one impact into rings of bullets from a named pool: their number,
 * direction and speed, the delay between rings, and what happens when the pool runs dry. Tests
 * build bullet templates in a scene of their own, register a pool for them, and either call the
 * splitter directly or let a flying bullet hit a zombie and trigger it. The resulting bullets are
 * then found by name and compared by their angle around the centre. The splitter is a single
 * shared instance, created before each test.
 */
#include "game/Projectiles/BulletSplitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Projectiles/Projectile.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LayerMask;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;

constexpr const char* kShardKey = "Shard";
constexpr float kTolerance = 1e-4f;

// A splitter, the zombie fixture's pools, and a shard template (3 units/s, itself allowed to
// split, so a test sees the splitter clear that) in a pool that may grow.
class BulletSplitterTest : public testing::ZombieWorldTest {
protected:
    void SetUp() override {
        ZombieWorldTest::SetUp();
        splitter = GameObject::Create("Splitter")->AddComponent<BulletSplitter>();
        // The template carries the same name as the bullets made from it. The exact counts taken
        // by Flying rely on the search leaving this scene out.
        templates_ = std::make_unique<engine::Scene>("Shards", false);
        shardTemplate = MakeBullet(kShardKey, 3.0f);
        shardTemplate->GetComponent<Projectile>()->canSplit = true;
    }

    void TearDown() override {
        // Releases the templates while the base fixture's world still exists, instead of leaving
        // them to the fixture's destructor.
        templates_.reset();
        ZombieWorldTest::TearDown();
    }

    GameObject* MakeBullet(const char* name, float speed) {
        GameObject* object = GameObject::Create(*templates_, name);
        auto* body = object->AddComponent<engine::Rigidbody2D>();
        // A kinematic body without gravity keeps the velocity it is given, so the tests can
        // compare velocities directly.
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        body->SetGravityScale(0.0f);
        auto* trigger = object->AddComponent<engine::CircleCollider2D>();
        trigger->SetRadius(0.05f);
        trigger->SetIsTrigger(true);
        auto* projectile = object->AddComponent<Projectile>();
        projectile->speed = speed;
        projectile->targetLayers = LayerMask::GetMask({"Zombie"});
        return object;
    }

    static std::vector<Projectile*> Flying(const char* name) {
        std::vector<Projectile*> flying;
        for (Projectile* p : engine::FindObjectsOfType<Projectile>()) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test and anything after the key is accepted.
            if (p->gameObject()->name().rfind(name, 0) == 0) {
                flying.push_back(p);
            }
        }
        return flying;
    }

    // Degrees of each bullet's offset from the centre, sorted.
    static std::vector<int> Angles(const std::vector<Projectile*>& bullets, Vector3 center) {
        std::vector<int> angles;
        for (Projectile* p : bullets) {
            const Vector3 d = p->transform()->position() - center;
            double degrees = std::atan2(d.y, d.x) * 180.0 / 3.14159265358979;
            // atan2 returns negative angles for the lower half, so -90 becomes 270. The margin of
            // half a degree keeps a bullet at 0 that comes out as -0.0001 from turning into 360.
            if (degrees < -0.5) {
                degrees += 360.0;
            }
            angles.push_back(static_cast<int>(std::lround(degrees)));
        }
        // The search promises no useful order, so both sides are compared in rising order.
        std::sort(angles.begin(), angles.end());
        return angles;
    }

    BulletSplitter* splitter = nullptr;
    GameObject* shardTemplate = nullptr;

private:
    std::unique_ptr<engine::Scene> templates_;
};

struct RingCase {
    const char* name;
    float splitAngle;
    int32_t splitCircles;
    std::vector<int> angles;
};

class RingTest : public BulletSplitterTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(RingTest, SpreadsWholeAnglesOfAFullTurnAroundTheImpact) {
    const RingCase& c = GetParam();
    // The largest case takes twelve shards from a pool created with four, so it relies on the pool
    // growing.
    pools->CreatePool(shardTemplate, 4, 0, 4, true);
    // Away from the origin, so a ring placed around the wrong point would show up in the angles.
    const Vector3 center{2.0f, 1.0f, 0.0f};

    splitter->SplitBullets(center, c.splitAngle, c.splitCircles, 0.1f, kShardKey, 0.5f, 8.0f);

    // No frame has run yet: the first ring is made within the call, and the shards are still
    // exactly at the spawn radius.
    const std::vector<Projectile*> shards = Flying(kShardKey);
    EXPECT_THAT(Angles(shards, center), ::testing::ElementsAreArray(c.angles));
    for (Projectile* shard : shards) {
        const Vector3 offset = shard->transform()->position() - center;
        EXPECT_NEAR(offset.magnitude(), 0.5f, kTolerance);
        const float radians = shard->transform()->rotation() * 3.14159265f / 180.0f;
        EXPECT_NEAR(offset.x, 0.5f * std::cos(radians), kTolerance) << "faces its way out";
        const Vector2 velocity = shard->GetComponent<engine::Rigidbody2D>()->velocity();
        EXPECT_NEAR(velocity.x, 8.0f * std::cos(radians), kTolerance);
        EXPECT_NEAR(velocity.y, 8.0f * std::sin(radians), kTolerance);
        EXPECT_FALSE(shard->canSplit) << "a split bullet never splits again";
    }
}

// The number of bullets is the whole part of 360 divided by the angle. For 50 degrees that is 7,
// the last at 300, leaving a gap of 60 before the first. 361 gives 0, and an angle of 0 must yield
// nothing instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Angles, RingTest,
    ::testing::Values(RingCase{"ThirtyDegreesMakeTwelve",
                               30.0f,
                               1,
                               {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}},
                      RingCase{
                          "FortyFiveMakeEight", 45.0f, 1, {0, 45, 90, 135, 180, 225, 270, 315}},
                      RingCase{"FiftyLeavesAGap", 50.0f, 1, {0, 50, 100, 150, 200, 250, 300}},
                      RingCase{"AboveAFullTurnMakesNone", 361.0f, 1, {}},
                      RingCase{"ZeroDegreesMakeNone", 0.0f, 1, {}},
                      RingCase{"NoRingsMakeNone", 30.0f, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletSplitterTest, LaterRingsRepeatTheFirstAtTheSamePlaceAfterTheDelay) {
    pools->CreatePool(shardTemplate, 8, 0, 4, true);
    const Vector3 center{0.0f, 0.0f, 0.0f};

    splitter->SplitBullets(center, 90.0f, 2, 0.1f, kShardKey, 0.5f, 0.0f);  // they stay put
    FrameLoop::Run(5);                                                      // 0.083 s
    EXPECT_EQ(Flying(kShardKey).size(), 4u);
    FrameLoop::Run(1);  // 0.1 s

    // Each angle appears twice because the first ring has not moved and the second is laid on top
    // of it.
    EXPECT_THAT(Angles(Flying(kShardKey), center),
                ::testing::ElementsAre(0, 0, 90, 90, 180, 180, 270, 270));
}

TEST_F(BulletSplitterTest, EachMissingBulletIsWarnedAndTheOthersStillCome) {
    // Holds three bullets and may not grow, so a ring of four is one short.
    pools->CreatePool(shardTemplate, 3, 3, 1, false);
    LogCapture log;

    splitter->SplitBullets({0.0f, 0.0f, 0.0f}, 90.0f, 1, 0.1f, kShardKey, 0.5f, 1.0f);
    splitter->SplitBullets({0.0f, 0.0f, 0.0f}, 90.0f, 1, 0.1f, "NoSuchPool", 0.5f, 1.0f);

    EXPECT_EQ(Flying(kShardKey).size(), 3u);
    const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
    EXPECT_EQ(
        std::count(warnings.begin(), warnings.end(), "无法从对象池获取键名为 Shard 的分裂子弹"), 1);
    // One warning per missing bullet and not per ring: a 90 degree ring asks the unknown pool four
    // times.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "无法从对象池获取键名为 NoSuchPool 的分裂子弹"),
              4);
}

TEST_F(BulletSplitterTest, ASplittingBulletsRingsOutliveItAndFlyAtItsSpeed) {
    shardTemplate->GetComponent<Projectile>()->targetLayers = LayerMask();  // all keep flying
    pools->CreatePool(shardTemplate, 8, 0, 4, true);
    GameObject* splitting = MakeBullet("Splitting", 10.0f);
    auto* projectile = splitting->GetComponent<Projectile>();
    // The bullet carries the settings of its own split: 90 degrees make four shards per ring, with
    // the second ring 0.5 s after the first.
    projectile->canSplit = true;
    projectile->splitBulletPoolKey = kShardKey;
    projectile->splitAngle = 90.0f;
    projectile->splitCircles = 2;
    projectile->circleDelay = 0.5f;
    pools->CreatePool(splitting, 1, 0, 1, true);
    BaseZombie* target = Spawn({1.0f, 0.0f});
    GameObject* shot = pools->GetObjectFromPool(splitting);
    shot->GetComponent<Projectile>()->StartFlight();

    ASSERT_TRUE(FrameLoop::RunUntil([&] { return !shot->activeSelf(); }, 60));
    EXPECT_LT(target->hitPoints, zombie->hitPoints);
    // Counted in the frame in which the bullet goes back to its pool, before the second ring is
    // due.
    const size_t firstRing = Flying(kShardKey).size();
    // The wait for the second ring must run on the splitter, because the bullet that caused it is
    // already inactive.
    RunSeconds(0.5f);

    EXPECT_EQ(firstRing, 4u);
    EXPECT_FALSE(shot->activeSelf()) << "back in its pool all along";
    EXPECT_EQ(Flying(kShardKey).size(), 8u) << "the second ring came without it";
    for (Projectile* shard : Flying(kShardKey)) {
        // The shard template is set to 3 units/s, so 10 can only have come from the bullet that
        // split.
        EXPECT_NEAR(shard->GetComponent<engine::Rigidbody2D>()->velocity().magnitude(), 10.0f,
                    kTolerance);
    }
}

TEST_F(BulletSplitterTest, ALaterSplitterDestroysItselfAndTheFirstStays) {
    GameObject* second = GameObject::Create("Second");
    // The duplicate is turned away while the component is being added; both checks hold without
    // running a frame.
    second->AddComponent<BulletSplitter>();

    EXPECT_EQ(BulletSplitter::Instance(), splitter);
    EXPECT_TRUE(second->IsDestroyed());
}

}  // namespace
}  // namespace lawnkeep
