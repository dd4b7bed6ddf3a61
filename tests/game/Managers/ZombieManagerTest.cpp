/*
 * Exercises ZombieManager from loading its zombie templates, through spawning out of
 * ObjectPoolManager's pools, to counting defeats and stocking pools for a level. World tests use
 * StartServices, or create the two services by hand where their start order is the point. They
 * then spawn and judge the result by pool counts and by the text of captured log lines.
 * EstimateLevelZombies is static, so a table of plain LevelConfigSO values checks it without a
 * world. The last test joins both halves, tracing an estimate into pool stock and then using that
 * stock up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Zombies/BaseZombie.h"
#include "tests/game/support/WavesWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::ElementsAre;

class ZombieManagerTest : public testing::WavesWorldTest {};

TEST_F(ZombieManagerTest, LoadsEveryZombieTemplateAndSkipsTheOthers) {
    engine::AssetStore::Initialize(content.root());
    // The pool service exists before the manager, so a single step is enough to load the
    // catalogue; the retry tests below leave it out or bring it late.
    engine::GameObject::Create("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
    zombies = GameObject::Create("ZombieManager")->AddComponent<ZombieManager>();
    zombies->debugMode = true;
    LogCapture log;
    engine::FrameLoop::Step();

    EXPECT_THAT(zombies->GetAllZombieNames(), ElementsAre("Brute", "Walker"));
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("预制体 Scarecrow 没有BaseZombie组件，已跳过"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "总共加载了 2 种僵尸"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ZombieManager成功连接到ObjectPoolManager"));
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "为僵尸 Walker 创建对象池，初始大小: 3, 扩展大小: 2, 无最大数量限制"));
    // Scarecrow has no BaseZombie component, so it costs one warning and stays out of the
    // catalogue; asking for it by name yields null.
    EXPECT_EQ(zombies->GetZombiePrefab("Scarecrow"), nullptr);
}

TEST_F(ZombieManagerTest, PoolsStartAtThreeAndTheFourthZombieGrowsThemByTwo) {
    StartServices();
    EXPECT_EQ(pools->IdleCount("Walker"), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    }
    EXPECT_EQ(pools->IdleCount("Walker"), 0);
    // The pool is empty here, so it makes 2 more and hands one of them out: 0 + 2 - 1 leaves 1
    // idle.
    ASSERT_NE(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_EQ(pools->IdleCount("Walker"), 1);
}

TEST_F(ZombieManagerTest, ASpawnedZombieStandsAtThePoseReadyToWalk) {
    StartServices();
    GameObject* first = zombies->SpawnZombie("Walker", {4.0f, 2.0f, 0.0f}, 0.0f);
    ASSERT_NE(first, nullptr);
    // Far more damage than the zombie has hit points, so one call kills it and sends it on its way
    // back to the pool.
    first->GetComponent<BaseZombie>()->TakeDamage(100000, false);
    RunSeconds(2.0f);  // dead and back in its pool
    ASSERT_FALSE(first->activeSelf());

    std::vector<GameObject*> taken;
    // Two other Walkers are idle besides the returned one. Taking three empties the pool, so the
    // dead zombie must be among them whatever order the pool hands them out in.
    for (int i = 0; i < 3; ++i) {
        taken.push_back(zombies->SpawnZombie("Walker", {7.0f, 3.0f, 0.0f}, 15.0f));
    }
    ASSERT_THAT(taken, ::testing::Contains(first)) << "the pool hands the dead one out again";
    EXPECT_TRUE(first->activeInHierarchy());
    // The object still carried the pose and death of its first life, so these checks prove that a
    // spawn resets position, rotation and the dead state.
    EXPECT_EQ(first->transform()->position(), engine::Vector3(7.0f, 3.0f, 0.0f));
    EXPECT_FLOAT_EQ(first->transform()->rotation(), 15.0f);
    EXPECT_FALSE(first->GetComponent<BaseZombie>()->IsDead());
}

TEST_F(ZombieManagerTest, APoolServiceComingUpLateIsFoundAtTheNextRetry) {
    engine::AssetStore::Initialize(content.root());
    zombies = GameObject::Create("ZombieManager")->AddComponent<ZombieManager>();
    // Retries come about 0.1 s apart, so three have failed by now. The service created next is not
    // noticed until the fourth, which falls between 0.40 and 0.43 s.
    RunSeconds(0.35f);
    GameObject::Create("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
    RunSeconds(0.05f);
    EXPECT_TRUE(zombies->GetAllZombieNames().empty()) << "the third wait is over, not the fourth";
    RunSeconds(0.03f);
    EXPECT_THAT(zombies->GetAllZombieNames(), ElementsAre("Brute", "Walker"));
}

TEST_F(ZombieManagerTest, WithoutAPoolServiceTheCatalogueGivesUpAfterTenRetries) {
    engine::AssetStore::Initialize(content.root());
    zombies = GameObject::Create("ZombieManager")->AddComponent<ZombieManager>();
    LogCapture log;
    // Ten waits of 0.1 s end at about 1 s: at 0.95 s the manager is still trying and silent, and
    // by 1.10 s it has given up with a single warning.
    RunSeconds(0.95f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    RunSeconds(0.15f);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("ZombieManager无法找到ObjectPoolManager实例"));

    // The catalogue stayed empty, so both ways of spawning return null and log an error; neither
    // throws to the caller.
    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "无法生成僵尸: 没有找到名为 Walker 的僵尸预制体"));
    EXPECT_EQ(zombies->SpawnRandomZombie({}, 0.0f), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "无法生成随机僵尸: 没有可用的僵尸预制体"));
}

TEST_F(ZombieManagerTest, ALostPoolServiceFailsTheSpawnWithItsReason) {
    StartServices();
    // Walker stays in the manager's catalogue, so the spawn gets past the name lookup and fails at
    // the pool. That is why the error differs from the one for an unknown name.
    engine::Object::Destroy(pools->gameObject());
    LogCapture log;
    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("从对象池获取僵尸 Walker 时发生异常: ObjectPoolManager不可用"));
}

// An ice car clone destroys itself on creation when a boss exists; the next spawn of its kind
// must say so rather than fail silently.
TEST_F(ZombieManagerTest, AZombieDestroyedInItsPoolFailsThatSpawnWithTheReason) {
    StartServices();
    // The children of WalkerPool are its waiting zombies, with the next one to be handed out
    // first. The list is a copy, so it stays usable after one of them is destroyed.
    const std::vector<engine::Transform*> idle =
        pools->PoolContainer()->Find("WalkerPool")->children();
    ASSERT_EQ(idle.size(), 3u);
    GameObject* second = idle[1]->gameObject();
    engine::Object::Destroy(idle[0]->gameObject());
    LogCapture log;

    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_THAT(
        log.Messages(LogLevel::Error),
        ElementsAre("从对象池获取僵尸 Walker 时发生异常: 对象池 Walker 中等待的对象已被销毁"));
    // The failed spawn took the destroyed entry out of the queue, so the next call reaches the
    // zombie behind it instead of failing again.
    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), second);
}

TEST_F(ZombieManagerTest, ADestroyedTemplateIsReportedAndDropped) {
    StartServices();
    // Destroys the template itself, not a clone. The stale entry is dropped when a spawn runs into
    // it, so the names are checked after the failed spawn.
    engine::Object::Destroy(zombies->GetZombiePrefab("Walker"));
    LogCapture log;
    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("无法生成僵尸: 名为 Walker 的预制体引用已失效"));
    EXPECT_THAT(zombies->GetAllZombieNames(), ElementsAre("Brute"));
    engine::FrameLoop::Step();  // the destroy is done while the store still holds the template
}

TEST_F(ZombieManagerTest, DefeatsAreCountedRaisedAndReportedToTheDirector) {
    // The total of 30 comes from this level and is what the progress lines below count towards.
    WriteLevel(1, R"("totalZombies": 30, "zombies": [{"zombieKey": "Walker", "spawnWeight": 1}])");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    ASSERT_EQ(director->GetLiveZombiesCount(), 1);
    zombies->debugMode = true;
    std::vector<int> raised;
    zombies->OnZombieDefeated.Add([&](int32_t count) { raised.push_back(count); });
    const engine::GameObject* walker = engine::FindObjectOfType<BaseZombie>()->gameObject();
    LogCapture log;

    // The same zombie is reported 20 times: the counter goes by calls, not by distinct zombies.
    // With one zombie alive, 19 of these calls would push the director's live count below zero if
    // it were not held there.
    for (int i = 0; i < 20; ++i) {
        zombies->ZombieDefeated(walker);
    }

    EXPECT_EQ(zombies->GetDefeatedZombiesCount(), 20);
    EXPECT_EQ(zombies->GetTotalZombiesCount(), 30);
    EXPECT_EQ(raised.size(), 20u);
    EXPECT_EQ(raised.back(), 20);
    EXPECT_EQ(director->GetLiveZombiesCount(), 0) << "never below 0";
    // Progress is logged at every tenth defeat, so 20 calls give two lines, while the event is
    // raised on each call.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("已击败僵尸: 10/30", "已击败僵尸: 20/30"));

    // Starting a level clears the defeats of the last one as well as setting the new total.
    zombies->InitializeLevelZombies(12);
    EXPECT_EQ(zombies->GetDefeatedZombiesCount(), 0);
    EXPECT_EQ(zombies->GetTotalZombiesCount(), 12);
}

TEST_F(ZombieManagerTest, ReloadingBossesCountsOnlyTheKindsTheFolderHas) {
    WriteZombie("ConeZombie");
    WriteZombie("bucketZombie");
    StartServices();
    zombies->debugMode = true;
    LogCapture log;

    // Two of the boss kinds have a file, so the result is 2. ElementsAre also fixes the order of
    // the messages, which is not the order the files were written in.
    EXPECT_EQ(zombies->ReloadBossPrefabs(), 2);
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("成功重新加载Boss预制体: bucketZombie",
                                                          "成功重新加载Boss预制体: ConeZombie"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a kind the folder lacks is no error";
    // Asked for singly, a kind without a file returns false.
    EXPECT_FALSE(zombies->ReloadZombiePrefab("ice"));
    EXPECT_NE(zombies->GetZombiePrefab("ConeZombie"), nullptr);
}

// One row of the estimate table. The name becomes part of the test name, so GoogleTest needs it
// unique and made of letters, digits or underscores. Bosses and hasBossWave are separate so that a
// row can list bosses while their waves are switched off.
struct EstimateCase {
    const char* name;
    int32_t total;
    std::vector<LevelConfigSO::ZombieSpawnInfo> kinds;
    std::vector<LevelConfigSO::BossWaveInfo> bosses;
    bool hasBossWave;
    std::map<std::string, int32_t> expected;
};

class LevelZombieEstimateTest : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(LevelZombieEstimateTest, EachKindGetsAGenerousShareAndEachBossItsWaves) {
    const EstimateCase& c = GetParam();
    LevelConfigSO level;
    level.totalZombies = c.total;
    level.zombies = c.kinds;
    level.hasBossWave = c.hasBossWave;
    level.bossWaves = c.bosses;
    // Whole maps are compared, so a kind that should have been left out fails the row just as a
    // wrong number does.
    EXPECT_EQ(ZombieManager::EstimateLevelZombies(level), c.expected);
}

// Traced for the row with kinds that cannot be chosen: the usable weights are 1 and the nameless
// 2, while zero and negative weights add nothing. Walker gets a third of 10, about 3.3; half as
// many again is 5, and two more make 7.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelZombieEstimateTest,
    ::testing::Values(
        // 30 and 10 by weight, half as many again and two more: 47 (above the total) and 17.
        EstimateCase{"SharesByWeight",
                     40,
                     {{"Walker", 3.0f}, {"Brute", 1.0f}},
                     {},
                     false,
                     {{"Walker", 40}, {"Brute", 17}}},
        EstimateCase{"NeverAboveTheTotal", 3, {{"Walker", 1.0f}}, {}, false, {{"Walker", 3}}},
        EstimateCase{"AKindListedTwiceAddsUp",
                     20,
                     {{"Walker", 1.0f}, {"Walker", 1.0f}},
                     {},
                     false,
                     {{"Walker", 20}}},
        EstimateCase{"KindsThatCannotBeChosenAreLeftOut",
                     10,
                     {{"Walker", 1.0f}, {"Brute", 0.0f}, {"", 2.0f}, {"Ghost", -1.0f}},
                     {},
                     false,
                     {{"Walker", 7}}},  // the nameless kind has its share of the rolls
        EstimateCase{"ABossOncePerWaveThatBringsIt",
                     4,
                     {{"Walker", 1.0f}},
                     {{"Boss", 2}, {"Boss", 4}, {"", 3}},
                     true,
                     {{"Walker", 4}, {"Boss", 2}}},
        EstimateCase{
            "BossWavesOffBringNone", 4, {{"Walker", 1.0f}}, {{"Boss", 2}}, false, {{"Walker", 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZombieManagerTest, ALevelsZombiesAndTheirArmourWaitAsleepAndSpawningClonesNone) {
    // Both files must be there before StartServices loads the templates. Coned names its armour
    // piece by path, which is how the reserve finds out that Cone needs stock too.
    content.Write("Prefabs/Armor/Cone.json", R"({"name": "Cone", "components": []})");
    content.Write("Prefabs/Zombies/Coned.json", R"({"name": "Coned", "components": [
                      {"type": "CircleCollider2D", "radius": 0.3},
                      {"type": "BaseZombie", "armorType": "Light",
                       "damagedArmorPrefab": "Prefabs/Armor/Cone"}]})");
    StartServices();
    LevelConfigSO level;
    level.totalZombies = 30;
    // Nobody has no template. It still takes a third of the weight, leaving 10 each for the
    // others, but gets no pool and causes no log line.
    level.zombies = {{"Walker", 1.0f}, {"Coned", 1.0f}, {"Nobody", 1.0f}};
    LogCapture log;

    zombies->ReserveLevelPools(level);

    // 10 each by weight, 17 generously, of which the pools made 3 and the armour pool 10; the
    // stock covers whole growth steps (2 for zombies, 5 for the pieces).
    EXPECT_EQ(pools->IdleCount("Walker"), 3) << "the queue is as it was";
    // 17 wanted less the 3 already made is 14, exactly seven growth steps of 2.
    EXPECT_EQ(pools->AsleepCount("Walker"), 14);
    EXPECT_EQ(pools->AsleepCount("Coned"), 14);
    // 17 pieces less the pool's 10 leaves 7, rounded up to two steps of 5.
    EXPECT_EQ(pools->AsleepCount("Cone"), 10) << "a piece for every armoured zombie";
    // Uses up the 3 waiting zombies and all 14 asleep. The pieces run short after the tenth, and
    // two growths of 5 wake the whole armour stock, so both counts end at 0.
    for (int i = 0; i < 17; ++i) {
        ASSERT_NE(zombies->SpawnZombie("Coned", {}, 0.0f), nullptr);
    }
    EXPECT_THAT(log.lines(), ::testing::IsEmpty());
    EXPECT_EQ(pools->AsleepCount("Coned"), 0);
    EXPECT_EQ(pools->AsleepCount("Cone"), 0);
}

}  // namespace
}  // namespace lawnkeep
