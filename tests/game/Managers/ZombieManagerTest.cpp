#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectQuery.h"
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
    EXPECT_EQ(zombies->GetZombiePrefab("Scarecrow"), nullptr);
}

TEST_F(ZombieManagerTest, PoolsStartAtThreeAndTheFourthZombieGrowsThemByTwo) {
    StartServices();
    EXPECT_EQ(pools->IdleCount("Walker"), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    }
    EXPECT_EQ(pools->IdleCount("Walker"), 0);
    ASSERT_NE(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_EQ(pools->IdleCount("Walker"), 1);
}

TEST_F(ZombieManagerTest, ASpawnedZombieStandsAtThePoseReadyToWalk) {
    StartServices();
    GameObject* first = zombies->SpawnZombie("Walker", {4.0f, 2.0f, 0.0f}, 0.0f);
    ASSERT_NE(first, nullptr);
    first->GetComponent<BaseZombie>()->TakeDamage(100000, false);
    RunSeconds(2.0f);  // dead and back in its pool
    ASSERT_FALSE(first->activeSelf());

    std::vector<GameObject*> taken;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(zombies->SpawnZombie("Walker", {7.0f, 3.0f, 0.0f}, 15.0f));
    }
    ASSERT_THAT(taken, ::testing::Contains(first)) << "the pool hands the dead one out again";
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_EQ(first->transform()->position(), engine::Vector3(7.0f, 3.0f, 0.0f));
    EXPECT_FLOAT_EQ(first->transform()->rotation(), 15.0f);
    EXPECT_FALSE(first->GetComponent<BaseZombie>()->IsDead());
}

TEST_F(ZombieManagerTest, APoolServiceComingUpLateIsFoundAtTheNextRetry) {
    engine::AssetStore::Initialize(content.root());
    zombies = GameObject::Create("ZombieManager")->AddComponent<ZombieManager>();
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
    RunSeconds(0.95f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    RunSeconds(0.15f);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("ZombieManager无法找到ObjectPoolManager实例"));

    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "无法生成僵尸: 没有找到名为 Walker 的僵尸预制体"));
    EXPECT_EQ(zombies->SpawnRandomZombie({}, 0.0f), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "无法生成随机僵尸: 没有可用的僵尸预制体"));
}

TEST_F(ZombieManagerTest, ALostPoolServiceFailsTheSpawnWithItsReason) {
    StartServices();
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
    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), second);
}

TEST_F(ZombieManagerTest, ADestroyedTemplateIsReportedAndDropped) {
    StartServices();
    engine::Object::Destroy(zombies->GetZombiePrefab("Walker"));
    LogCapture log;
    EXPECT_EQ(zombies->SpawnZombie("Walker", {}, 0.0f), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("无法生成僵尸: 名为 Walker 的预制体引用已失效"));
    EXPECT_THAT(zombies->GetAllZombieNames(), ElementsAre("Brute"));
    engine::FrameLoop::Step();  // the destroy is done while the store still holds the template
}

TEST_F(ZombieManagerTest, DefeatsAreCountedRaisedAndReportedToTheDirector) {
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

    for (int i = 0; i < 20; ++i) {
        zombies->ZombieDefeated(walker);
    }

    EXPECT_EQ(zombies->GetDefeatedZombiesCount(), 20);
    EXPECT_EQ(zombies->GetTotalZombiesCount(), 30);
    EXPECT_EQ(raised.size(), 20u);
    EXPECT_EQ(raised.back(), 20);
    EXPECT_EQ(director->GetLiveZombiesCount(), 0) << "never below 0";
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("已击败僵尸: 10/30", "已击败僵尸: 20/30"));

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

    EXPECT_EQ(zombies->ReloadBossPrefabs(), 2);
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("成功重新加载Boss预制体: bucketZombie",
                                                          "成功重新加载Boss预制体: ConeZombie"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a kind the folder lacks is no error";
    EXPECT_FALSE(zombies->ReloadZombiePrefab("ice"));
    EXPECT_NE(zombies->GetZombiePrefab("ConeZombie"), nullptr);
}

}  // namespace
}  // namespace lawnkeep
