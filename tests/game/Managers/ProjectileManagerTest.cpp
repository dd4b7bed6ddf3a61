/*
 * Tests the path of a bullet from its template file to its flight and back to the pool. The
 * manager catalogues the templates under lower-case names when it is created, connects to the pool
 * service once frames run and warms one pool per kind; a shot then looks up the kind, takes a
 * pooled object and sets its place and facing. The tests create the pool service before, after or
 * not at all, since the order decides between warm pools, late ones and a warning. Shooter plants
 * and the level's clean-up are run against the same set-up.
 */
#include "game/Managers/ProjectileManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameTypes.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Plants/PlantShooter.h"
#include "game/Projectiles/Projectile.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Rigidbody2D;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The pool starts with 1 bullet and grows by 1, so reuse and growth both show after a few shots.
constexpr const char* kPea = R"({"name": "Pea", "components": [
    {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0},
    {"type": "CircleCollider2D", "radius": 0.1, "isTrigger": true},
    {"type": "Projectile", "speed": 10, "damage": 20, "poolInitSize": 1, "poolExpandSize": 1,
     "targetLayers": ["Zombie"]}]})";
// Sorts after Pea, so it is the duplicate.
constexpr const char* kPeaCopy = R"({"name": "pea", "components": [
    {"type": "Projectile", "damage": 99}]})";
// With no Projectile component there is no pool size to read, so the pool service's defaults
// apply.
constexpr const char* kSpark = R"({"name": "Spark", "components": []})";

void RunSeconds(float seconds) {
    // The cast cuts off decimals; adding 0.5 first rounds to the nearest step, so a quotient just
    // under a whole number does not lose one.
    FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
}

// A bullet folder with a pea, a second pea under the same name in another case, and a template
// that is no bullet.
class ProjectileManagerTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The templates name their components by type, so the types are registered before the
        // store that serves those templates is opened.
        engine::RegisterPhysicsTypes();
        RegisterGameTypes();
        content.Write("Prefabs/Projectiles/Pea.json", kPea);
        content.Write("Prefabs/Projectiles/PeaCopy.json", kPeaCopy);
        content.Write("Prefabs/Projectiles/Spark.json", kSpark);
        engine::AssetStore::Initialize(content.root());
    }
    void TearDown() override {
        FrameLoop::Reset();
        engine::AssetStore::Shutdown();
        WorldTest::TearDown();
    }

    static ObjectPoolManager* StartPools() {
        return GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
    }
    static ProjectileManager* CreateManager(bool debugMode = false) {
        GameObject* object = GameObject::Create("ProjectileManager");
        // The object is inactive while the component is added, so debugMode is already set when
        // the manager wakes and logs its loading.
        object->SetActive(false);
        auto* manager = object->AddComponent<ProjectileManager>();
        manager->debugMode = debugMode;
        object->SetActive(true);
        return manager;
    }
    // Inactive objects are left out, so bullets waiting in a pool do not count as in flight.
    static std::vector<Projectile*> InFlight() { return engine::FindObjectsOfType<Projectile>(); }

    testing::ContentFolder content;
};

TEST_F(ProjectileManagerTest, CataloguesEveryTemplateInLowerCaseAndKeepsTheFirstOfADuplicate) {
    LogCapture log;
    ProjectileManager* manager = CreateManager();

    std::vector<std::string> keys;
    for (const auto& entry : manager->projectilePrefabs()) {
        keys.push_back(entry.first);
    }
    EXPECT_THAT(keys, ElementsAre("pea", "spark"));
    GameObject* pea = manager->projectilePrefabs().at("pea").Get();
    ASSERT_NE(pea, nullptr);
    // The key is lower-case but the template keeps its own name. "Pea" here, and not "pea", proves
    // that the first of the two files was kept.
    EXPECT_EQ(pea->name(), "Pea");
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("子弹 pea 已存在，跳过重复项"));
    EXPECT_THAT(log.Messages(LogLevel::Info), IsEmpty()) << "info lines are debug only";
}

TEST_F(ProjectileManagerTest, WarmsOnePoolPerKindUnderTheTemplatesOwnName) {
    ObjectPoolManager* pools = StartPools();
    LogCapture log;
    CreateManager(true);
    // The pools are warmed in a frame after creation, not while the manager is being created.
    FrameLoop::Step();

    EXPECT_EQ(pools->IdleCount("Pea"), 1) << "the bullet's own pool size";
    EXPECT_EQ(pools->IdleCount("Spark"), pools->defaultPoolSize) << "no bullet: the defaults";
    // Pools go by the template's name and the catalogue by the lower-case key, so asking the pool
    // service for the key finds nothing.
    EXPECT_FALSE(pools->HasPool("pea"));
    // Three templates are loaded but two kinds are announced, because the duplicate was skipped.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("开始加载子弹资源...", "从 Prefabs/Projectiles 加载子弹预制体: 3 个",
                            "加载子弹: pea", "加载子弹: spark",
                            "为子弹 pea 创建对象池 - 初始大小: 1, 最大大小: 0, 扩展大小: 1",
                            "为子弹 spark 创建对象池 - 使用默认参数", "已为 2 种子弹预热对象池",
                            "ProjectileManager成功连接到ObjectPoolManager"));
}

TEST_F(ProjectileManagerTest, KindsMatchWhateverTheirCase) {
    StartPools();
    ProjectileManager* manager = CreateManager();
    FrameLoop::Step();
    for (const char* kind : {"PEA", "pea", "Pea"}) {
        GameObject* shot = manager->FireProjectile(kind, {0.0f, 0.0f, 0.0f}, 0.0f);
        ASSERT_NE(shot, nullptr) << kind;
        EXPECT_EQ(shot->name(), "Pea") << kind;
        // The skipped template has a damage of 99, so 20 shows which one the bullet was made from.
        EXPECT_EQ(shot->GetComponent<Projectile>()->damage, 20) << kind << ": the first template";
        shot->GetComponent<Projectile>()->RecycleProjectile();
    }
}

struct FailedShotCase {
    const char* name;
    const char* kind;
    bool withPools;
    const char* warning;
};

class FailedShotTest : public ProjectileManagerTest,
                       public ::testing::WithParamInterface<FailedShotCase> {};

TEST_P(FailedShotTest, WarnsAndFiresNothing) {
    const FailedShotCase& c = GetParam();
    if (c.withPools) {
        StartPools();
    }
    ProjectileManager* manager = CreateManager();
    FrameLoop::Step();
    // Opened after the start, so the warning about the duplicate pea is not among the messages
    // compared.
    LogCapture log;

    EXPECT_EQ(manager->FireProjectile(c.kind, {0.0f, 0.0f, 0.0f}, 0.0f), nullptr);

    // The unknown kind is reported as xyz although Xyz was asked for: the name is lowered before
    // the lookup.
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre(c.warning));
    EXPECT_THAT(InFlight(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedShotTest,
                         ::testing::Values(FailedShotCase{"UnknownKind", "Xyz", true,
                                                          "子弹类型 xyz 不存在"},
                                           FailedShotCase{"NoPoolService", "pea", false,
                                                          "无法发射子弹: ObjectPoolManager不可用"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileManagerTest, ABulletFliesAlongItsNewFacingWhateverItsLastFlight) {
    StartPools();
    ProjectileManager* manager = CreateManager();
    FrameLoop::Step();
    // The first flight goes the opposite way, so a velocity or rotation left over from it would
    // spoil the second shot.
    GameObject* first = manager->FireProjectile("pea", {0.0f, 0.0f, 0.0f}, 180.0f);
    ASSERT_NE(first, nullptr);
    RunSeconds(0.2f);
    first->GetComponent<Projectile>()->RecycleProjectile();

    GameObject* second = manager->FireProjectile("pea", {1.0f, 2.0f, 0.0f}, 45.0f);
    ASSERT_EQ(second, first) << "the pool's one bullet";
    const engine::Vector2 velocity = second->GetComponent<Rigidbody2D>()->velocity();
    // A speed of 10 at 45 degrees gives about 7.07 along each axis; after 0.5 s the bullet has
    // moved about 3.54 from (1, 2) in both directions.
    const float component = 10.0f * std::sqrt(0.5f);
    EXPECT_NEAR(velocity.x, component, 1e-4f);
    EXPECT_NEAR(velocity.y, component, 1e-4f);
    RunSeconds(0.5f);
    const engine::Vector3 at = second->transform()->position();
    EXPECT_NEAR(at.x, 1.0f + 0.5f * component, 1e-3f);
    EXPECT_NEAR(at.y, 2.0f + 0.5f * component, 1e-3f);
}

TEST_F(ProjectileManagerTest, APoolServiceThatComesLateStillGetsWarmPools) {
    LogCapture log;
    CreateManager();
    RunSeconds(0.5f);
    // The service appears half a second after the manager, which must still be looking for it; a
    // single attempt at the start would leave the pool cold.
    ObjectPoolManager* pools = StartPools();
    RunSeconds(0.2f);

    EXPECT_EQ(pools->IdleCount("Pea"), 1);
    // The duplicate is the sole warning, so a wait that ends in time is not reported.
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("子弹 pea 已存在，跳过重复项"));
}

TEST_F(ProjectileManagerTest, WithoutAPoolServiceItWarnsOnceAndFiresOnceOneExists) {
    ProjectileManager* manager = CreateManager();
    LogCapture log;
    RunSeconds(0.9f);
    EXPECT_THAT(log.Messages(LogLevel::Warning), IsEmpty()) << "still waiting";
    // By now 2.9 s have passed in total, and the warning must have come once and not been
    // repeated.
    RunSeconds(2.0f);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("ProjectileManager无法找到ObjectPoolManager实例"));

    ObjectPoolManager* pools = StartPools();
    FrameLoop::Step();
    // Giving up on the wait does not disable firing: the service is found at the time of the shot.
    EXPECT_NE(manager->FireProjectile("pea", {0.0f, 0.0f, 0.0f}, 0.0f), nullptr);
    // A pool made by a shot takes the service's default size and not the bullet's own size of 1;
    // one of its objects is in flight.
    EXPECT_EQ(pools->IdleCount("Pea"), pools->defaultPoolSize - 1) << "made on first use";
}

TEST_F(ProjectileManagerTest, ASecondManagerDestroysItsOwnObject) {
    ProjectileManager* first = CreateManager();
    ProjectileManager* second = CreateManager();

    // The earlier manager stays the instance, and the later one takes its whole object with it.
    EXPECT_EQ(ProjectileManager::Instance(), first);
    EXPECT_TRUE(second->gameObject()->IsDestroyed());
}

struct ShotCase {
    const char* name;
    bool isShotgun;
    std::vector<float> rotations;  // of the bullets fired, in order
};

class ShooterFiringTest : public ProjectileManagerTest,
                          public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShooterFiringTest, TheShooterFiresFromItsShootPointThroughTheCatalogue) {
    const ShotCase& c = GetParam();
    StartPools();
    CreateManager();
    GameObject* plant = GameObject::Create("Shooter");
    GameObject* muzzle = GameObject::Create("Muzzle", plant->transform());
    muzzle->transform()->SetLocalPosition({0.5f, 0.6f, 0.0f});
    // The muzzle is turned by 10 degrees, so a shot that ignored its rotation would be noticed.
    muzzle->transform()->SetRotation(10.0f);
    auto* shooter = plant->AddComponent<PlantShooter>();
    shooter->shootPoint = muzzle->transform();
    shooter->projectileType = "PEA";
    shooter->isShotgun = c.isShotgun;
    shooter->projectileCount = 3;
    shooter->spreadAngle = 30.0f;
    // Without random spread the angles are exact: three bullets over 30 degrees around 10 give 10
    // - 15 = -5, then 10, then 25. The single shot ignores the count of 3.
    shooter->randomSpread = 0.0f;
    FrameLoop::Step();

    shooter->Shoot();

    std::vector<float> rotations;
    for (Projectile* shot : InFlight()) {
        EXPECT_EQ(engine::Vector2(shot->transform()->position()), engine::Vector2(0.5f, 0.6f));
        rotations.push_back(shot->transform()->rotation());
    }
    // The test does not rely on the order in which the search returns bullets, so the angles are
    // sorted before comparing.
    std::sort(rotations.begin(), rotations.end());
    // Stops here on a wrong count, since the loop below indexes both lists together.
    ASSERT_EQ(rotations.size(), c.rotations.size());
    for (size_t i = 0; i < rotations.size(); ++i) {
        EXPECT_NEAR(rotations[i], c.rotations[i], 1e-4f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, ShooterFiringTest,
                         ::testing::Values(ShotCase{"One", false, {10.0f}},
                                           ShotCase{"Fan", true, {-5.0f, 10.0f, 25.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectileManagerTest, AShooterWithoutTheCatalogueFiresNothingSilently) {
    StartPools();
    auto* shooter = GameObject::Create("Shooter")->AddComponent<PlantShooter>();
    shooter->projectileType = "pea";
    FrameLoop::Step();
    LogCapture log;

    shooter->Shoot();

    EXPECT_THAT(InFlight(), IsEmpty());
    // Lines of any level would fail this, not just warnings.
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(ProjectileManagerTest, TheLevelCleanUpRecyclesEveryBulletInFlight) {
    ObjectPoolManager* pools = StartPools();
    ProjectileManager* manager = CreateManager();
    auto* director = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    FrameLoop::Step();
    // The pool begins with 1 bullet, so it has to grow twice to serve three shots.
    for (float y : {0.0f, 1.0f, 2.0f}) {
        ASSERT_NE(manager->FireProjectile("pea", {0.0f, y, 0.0f}, 0.0f), nullptr);
    }
    FrameLoop::Step();
    ASSERT_EQ(InFlight().size(), 3u);

    director->StopGame();

    EXPECT_THAT(InFlight(), IsEmpty());
    // The bullets are back in the pool as soon as the call returns, with no frame in between; 3
    // idle ones show that they were recycled and not destroyed.
    EXPECT_EQ(pools->IdleCount("Pea"), 3);
}

}  // namespace
}  // namespace lawnkeep
