/*
 * Plays pooled particle effects from JSON templates and checks how they are loaded, reserved,
 * placed, timed and given back. The fixture writes the templates before the asset store opens,
 * then creates the pool service, then the effect manager, and steps one frame so that the pools
 * are filled. From there a test plays effects, advances simulated time in fixed steps and reads
 * the pools' idle and asleep counts. The effect manager looks effects up by lower-case name, while
 * the pools are keyed by the template's own name, so both spellings of one effect appear here.
 */
#include "game/Managers/EffectManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "game/GameTypes.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ProjectileManager.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::ParticleSystem;
using ::testing::Contains;
using ::testing::ElementsAre;

// A looping emitter, so an effect shows particles until it is given back.
constexpr const char* kSplat = R"({"name": "Pea_Splat", "components": [
    {"type": "ParticleSystem", "settings": {"rateOverTime": 30, "burstCount": 4}}]})";
// One effect of a parent and two child systems.
constexpr const char* kExplosion = R"({"name": "explosion", "components": [
    {"type": "ParticleSystem", "settings": {"burstCount": 8}}],
    "children": [
      {"name": "Sparks", "components": [{"type": "ParticleSystem", "settings": {"burstCount": 5}}]},
      {"name": "Smoke", "components": [{"type": "ParticleSystem", "settings": {"burstCount": 3}}]}
    ]})";
// Sorts after Pea_Splat and differs only in case: the duplicate.
constexpr const char* kSplatCopy = R"({"name": "pea_splat", "components": []})";

// Adding 0.5 before the cast rounds to the nearest whole step; a bare cast would drop a step
// whenever the division lands just under a whole number. Time advances by frames run, so a time
// scale of 0 does not shorten the loop.
void RunSeconds(float seconds) {
    FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
}

// Sums over the effect's root and its children, so an explosion counts its own system plus Sparks
// and Smoke. The true argument keeps inactive objects in the search: the tests also count on
// effects already given back, where a skipped system would pass for an empty one.
int LiveParticles(const GameObject* effect) {
    int count = 0;
    for (const ParticleSystem* system : effect->GetComponentsInChildren<ParticleSystem>(true)) {
        count += system->particleCount();
    }
    return count;
}

class EffectManagerTest : public testing::WorldTest {
protected:
    // The types are registered and the three files written before the asset store opens on the
    // folder. A test that adds another file, such as the Pea projectile, does so before it starts
    // the managers.
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterRenderTypes();
        RegisterGameTypes();
        content.Write("Prefabs/Effects/Explosion.json", kExplosion);
        content.Write("Prefabs/Effects/PeaSplat.json", kSplat);
        content.Write("Prefabs/Effects/PeaSplatCopy.json", kSplatCopy);
        engine::AssetStore::Initialize(content.root());
    }
    // Undoes the set-up from the top down: the frame loop is reset while the asset store still
    // exists, and the base world goes last.
    void TearDown() override {
        FrameLoop::Reset();
        engine::AssetStore::Shutdown();
        WorldTest::TearDown();
    }

    // Pools first, then the effects, prewarmed after one frame.
    EffectManager* StartEffects(bool debugMode = false) {
        pools = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
        EffectManager* effects = CreateManager(debugMode);
        FrameLoop::Step();
        return effects;
    }
    // The component is added to an inactive object so that debugMode is already set when
    // activation runs the manager's start-up. Adding it to an active object would start it with
    // the default value. No frame is stepped here, so a caller can create the manager before any
    // pool service exists.
    static EffectManager* CreateManager(bool debugMode) {
        GameObject* object = GameObject::Create("EffectManager");
        object->SetActive(false);
        auto* manager = object->AddComponent<EffectManager>();
        manager->debugMode = debugMode;
        object->SetActive(true);
        return manager;
    }

    testing::ContentFolder content;
    // Null until StartEffects runs; tests that call CreateManager directly must not use it.
    ObjectPoolManager* pools = nullptr;
};

// The projectile names its hit effect in capitals, yet the reserve must land in the pool keyed
// Pea_Splat. Splats stay at 60 for both levels because they follow the bullet's pool size of 30,
// while explosions go from 10 to 40 with the zombie count.
TEST_F(EffectManagerTest, ALevelReservesEachEffectByItsZombiesAndAHitEffectByItsBullets) {
    content.Write("Prefabs/Projectiles/Pea.json", R"({"name": "Pea", "components": [
        {"type": "Projectile", "hitEffectName": "PEA_SPLAT", "poolInitSize": 30}]})");
    EffectManager* effects = StartEffects();
    GameObject::Create("ProjectileManager")->AddComponent<ProjectileManager>();
    FrameLoop::Step();
    struct Case {
        int32_t zombies;
        int splats, explosions;  // asleep, in whole growth steps of five past the prewarmed three
    };
    // Both rows reserve on the same pools, so the second row shows the totals after both calls:
    // the 60 splats are not added again.
    for (const Case c : {Case{10, 60, 10}, Case{100, 60, 40}}) {
        SCOPED_TRACE(c.zombies);
        LevelConfigSO level;
        level.totalZombies = c.zombies;
        effects->ReserveLevelPools(level);
        EXPECT_EQ(pools->AsleepCount("Pea_Splat"), c.splats);
        EXPECT_EQ(pools->AsleepCount("explosion"), c.explosions);
        // Reserved objects are counted as asleep and leave the idle count at its prewarmed size.
        EXPECT_EQ(pools->IdleCount("explosion"), EffectManager::PREWARM_SIZE);
    }
}

// What the prewarmed three do not cover is rounded up to a multiple of five: 20 needs 17 more and
// gets 20, 21 needs 18 and still gets 20, 24 needs 21 and gets 25. Counts of 0 and 3 add nothing.
TEST_F(EffectManagerTest, ReservingEveryEffectStagesEachPoolInWholeGrowthSteps) {
    EffectManager* effects = StartEffects();
    struct Case {
        int32_t count;
        int asleep;  // past the prewarmed three, in growth steps of five
    };
    // The rows share one pair of pools and must stay in rising order. Going from 20 to 21 leaves
    // 20 asleep, which shows that a reserve tops the pool up to a target and does not add to it.
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{20, 20}, Case{21, 20}, Case{24, 25}}) {
        SCOPED_TRACE(c.count);
        effects->ReserveEveryEffect(c.count);
        EXPECT_EQ(pools->AsleepCount("Pea_Splat"), c.asleep);
        EXPECT_EQ(pools->AsleepCount("explosion"), c.asleep);
    }
}

TEST_F(EffectManagerTest, LoadsEachTemplateByItsLowerCaseNameAndPrewarmsItsPool) {
    LogCapture log;
    EffectManager* effects = StartEffects(true);

    // Three files give two effects, because the names Pea_Splat and pea_splat fall on the same
    // lower-case key. The later one is skipped with a single warning and the earlier template
    // stays.
    EXPECT_EQ(effects->effectPrefabs().size(), 2u);
    EXPECT_TRUE(effects->HasEffect("explosion"));
    EXPECT_TRUE(effects->HasEffect("pea_splat"));
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("特效 pea_splat 已存在，跳过重复项"));
    EXPECT_THAT(log.Messages(LogLevel::Info), Contains("已为 2 种特效预热对象池"));
    // Pools keep the template's own case.
    EXPECT_EQ(pools->IdleCount("Pea_Splat"), EffectManager::PREWARM_SIZE);
    EXPECT_EQ(pools->IdleCount("explosion"), EffectManager::PREWARM_SIZE);
}

TEST_F(EffectManagerTest, PlaysByNameWhateverItsCaseAndWarnsForAnUnknownName) {
    EffectManager* effects = StartEffects();
    struct Case {
        const char* name;
        bool plays;
    };
    for (const Case& c : std::vector<Case>{{"PEA_SPLAT", true},
                                           {"pea_splat", true},
                                           {"Explosion", true},
                                           {"Fireworks", false},
                                           {"", false}}) {
        // A fresh capture per row keeps an earlier row's warning out of the checks below. With
        // debugMode off, a successful play must log nothing at all.
        LogCapture log;
        GameObject* effect = effects->PlayEffect(c.name, {1.0f, 2.0f, 0.0f}, 30.0f);
        EXPECT_EQ(effect != nullptr, c.plays) << c.name;
        if (c.plays) {
            EXPECT_TRUE(effect->activeSelf()) << c.name;
            EXPECT_EQ(effect->transform()->position(), engine::Vector3(1.0f, 2.0f, 0.0f));
            EXPECT_FLOAT_EQ(effect->transform()->rotation(), 30.0f);
            EXPECT_TRUE(effect->GetComponent<ParticleSystem>()->isPlaying()) << c.name;
            EXPECT_TRUE(log.lines().empty()) << c.name;
        } else {
            // The warning carries the lower-case lookup name, not the caller's spelling: Fireworks
            // is reported as fireworks.
            std::string lower = c.name;
            for (char& ch : lower) {
                // std::tolower is undefined for negative values, which a plain char can hold,
                // hence the cast to unsigned char first.
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("特效 " + lower + " 不存在"))
                << c.name;
        }
    }
}

TEST_F(EffectManagerTest, AnEffectGoesBackAfterItsTimeClearedAndIsReused) {
    EffectManager* effects = StartEffects();
    GameObject* first =
        effects->PlayEffect("pea_splat", {0.0f, 0.0f, 0.0f}, 0.0f, nullptr, true, 2.0f);
    ASSERT_NE(first, nullptr);
    // The effect lasts 2.0 seconds, so the checks sit on either side of its end, at 1.9 and at 2.1
    // seconds.
    RunSeconds(1.9f);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_GT(LiveParticles(first), 0);

    RunSeconds(0.2f);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(LiveParticles(first), 0);
    EXPECT_EQ(pools->IdleCount("Pea_Splat"), EffectManager::PREWARM_SIZE);

    // The queue is first in, first out: after the other idle ones, the same object again.
    std::vector<GameObject*> taken;
    // The returned effect joined the queue behind the idle ones, so it takes PREWARM_SIZE plays to
    // reach it. Auto-return is off so that none of these goes back during the loop.
    for (int i = 0; i < EffectManager::PREWARM_SIZE; ++i) {
        taken.push_back(effects->PlayEffect("pea_splat", {}, 0.0f, nullptr, false, 0.0f));
    }
    EXPECT_EQ(taken.back(), first);
    EXPECT_EQ(LiveParticles(first), 0) << "a reused effect starts without the old particles";
}

// The return is timed in scaled time. Two seconds of frames at scale 0 use up none of the effect's
// 0.5 seconds; once the scale is 1 again, 0.6 seconds are enough to end it.
TEST_F(EffectManagerTest, WhileThePauseHoldsTheEffectStays) {
    EffectManager* effects = StartEffects();
    GameObject* effect = effects->PlayEffect("pea_splat", {}, 0.0f, nullptr, true, 0.5f);
    engine::Time::SetTimeScale(0.0f);
    RunSeconds(2.0f);
    EXPECT_TRUE(effect->activeSelf());
    engine::Time::SetTimeScale(1.0f);
    RunSeconds(0.6f);
    EXPECT_FALSE(effect->activeSelf());
}

TEST_F(EffectManagerTest, WithoutAutoReturnTheEffectStaysOut) {
    EffectManager* effects = StartEffects();
    // The duration of 0.1 has no effect while auto-return is false: the effect is still out after
    // ten times that long.
    GameObject* effect = effects->PlayEffect("explosion", {}, 0.0f, nullptr, false, 0.1f);
    RunSeconds(1.0f);
    EXPECT_TRUE(effect->activeSelf());
}

TEST_F(EffectManagerTest, AnEffectUnderAMovingParentFollowsItUntilItGoesBack) {
    EffectManager* effects = StartEffects();
    GameObject* zombie = GameObject::Create("Zombie");
    zombie->transform()->SetPosition({5.0f, 1.0f, 0.0f});
    // The position passed in is a world position even with a parent. The effect starts 0.5 above
    // the zombie, so moving the zombie from x 5 to x 4 must carry it to (4, 1.5) with that offset
    // kept.
    GameObject* effect =
        effects->PlayEffect("pea_splat", {5.0f, 1.5f, 0.0f}, 0.0f, zombie->transform(), true, 1.0f);
    zombie->transform()->SetPosition({4.0f, 1.0f, 0.0f});
    EXPECT_EQ(effect->transform()->position(), engine::Vector3(4.0f, 1.5f, 0.0f));

    RunSeconds(1.1f);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_NE(effect->transform()->parent(), zombie->transform()) << "back under its pool";
}

// A parented effect whose zombie went back to its pool (inactive) still comes home on time.
TEST_F(EffectManagerTest, AParentedEffectComesBackWhenItsParentWasPutAway) {
    EffectManager* effects = StartEffects();
    GameObject* zombie = GameObject::Create("Zombie");
    GameObject* effect =
        effects->PlayEffect("pea_splat", {}, 0.0f, zombie->transform(), true, 1.0f);
    // Puts away the parent alone. The check below reads the effect's own active flag, so it turns
    // false through the effect's return and not through the zombie's state.
    zombie->SetActive(false);
    RunSeconds(1.1f);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_NE(effect->transform()->parent(), zombie->transform());
    EXPECT_EQ(pools->IdleCount("Pea_Splat"), EffectManager::PREWARM_SIZE);
}

TEST_F(EffectManagerTest, ClearAllDuringPlayGivesEachEffectBackOnce) {
    EffectManager* effects = StartEffects(true);
    GameObject* boom = effects->PlayEffect("explosion", {}, 0.0f, nullptr, false, 0.0f);
    GameObject* splat = effects->PlayEffect("pea_splat", {}, 0.0f, nullptr, true, 2.0f);
    RunSeconds(0.2f);
    ASSERT_GT(LiveParticles(boom), 0);
    // Opened after the plays so that the capture holds the clean-up's own line and nothing from
    // start-up.
    LogCapture log;

    effects->ClearAllActiveEffects();

    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("已清除 2 个活跃特效"));
    EXPECT_FALSE(boom->activeSelf());
    EXPECT_FALSE(splat->activeSelf());
    EXPECT_EQ(LiveParticles(boom), 0);
    // Each root queued once: a parent with two child systems is not given back three times.
    EXPECT_EQ(pools->IdleCount("explosion"), EffectManager::PREWARM_SIZE);
    EXPECT_EQ(pools->IdleCount("Pea_Splat"), EffectManager::PREWARM_SIZE);
    // The pending return of the cleared splat finds it inactive and leaves the pool alone.
    RunSeconds(2.0f);
    EXPECT_EQ(pools->IdleCount("Pea_Splat"), EffectManager::PREWARM_SIZE);
}

// A caller that keeps its effect may give it back after a clean-up already did.
TEST_F(EffectManagerTest, AnEffectGivenBackTwiceIsQueuedOnce) {
    EffectManager* effects = StartEffects();
    GameObject* boom = effects->PlayEffect("explosion", {}, 0.0f, nullptr, false, 0.0f);
    effects->ClearAllActiveEffects();
    // The clean-up has already queued this effect, so the second return must change nothing.
    // Queued twice, it would raise the idle count above PREWARM_SIZE.
    effects->ReturnEffectToPool(boom);
    EXPECT_EQ(pools->IdleCount("explosion"), EffectManager::PREWARM_SIZE);

    std::vector<GameObject*> taken;
    // Taking one more than the prewarmed number empties the queue and makes the pool grow. A
    // doubled entry would show up as the same pointer twice, which sorting places side by side for
    // adjacent_find.
    for (int i = 0; i < EffectManager::PREWARM_SIZE + 1; ++i) {
        taken.push_back(effects->PlayEffect("explosion", {}, 0.0f, nullptr, false, 0.0f));
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end())
        << "no effect handed out twice";
}

TEST_F(EffectManagerTest, WithoutThePoolServiceNothingPlays) {
    LogCapture log;
    EffectManager* effects = CreateManager(false);
    // The manager waits for a pool service before it gives up, so time must pass before the
    // warning appears. It is logged even with debugMode off.
    RunSeconds(1.2f);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                Contains("EffectManager无法找到ObjectPoolManager实例"));

    EXPECT_EQ(effects->PlayEffect("explosion", {}), nullptr);
    EXPECT_EQ(effects->PlayExplosion({}), nullptr);
}

TEST_F(EffectManagerTest, ThePoolServiceArrivingLateIsWaitedFor) {
    LogCapture log;
    EffectManager* effects = CreateManager(true);
    // The pool service appears after 0.35 seconds, while the manager is still looking for it. The
    // next half second lets it connect and load the effects, so PlayExplosion has something to
    // hand out.
    RunSeconds(0.35f);
    GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
    RunSeconds(0.5f);
    EXPECT_THAT(log.Messages(LogLevel::Info), Contains("EffectManager成功连接到ObjectPoolManager"));
    EXPECT_NE(effects->PlayExplosion({}), nullptr);
}

TEST_F(EffectManagerTest, ASecondManagerDestroysItself) {
    EffectManager* first = StartEffects();
    // The second manager gives way during its own activation: no frame is stepped before the
    // checks, and Instance still points to the first.
    EffectManager* second = CreateManager(false);
    EXPECT_EQ(EffectManager::Instance(), first);
    EXPECT_TRUE(second->gameObject()->IsDestroyed());
}

}  // namespace
}  // namespace lawnkeep
