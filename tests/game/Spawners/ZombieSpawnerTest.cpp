/*
 * Covers where ZombieSpawner puts zombies and what it does when it can't. Points are addressed by
 * index, in turn or at random, and a spawned zombie's y coordinate tells which lane it got. Failed
 * spawns must return null or an empty list and log an error, while failed point lookups fall back
 * to the spawner's own transform. The tests compare exact log texts, so a changed message breaks
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "game/Spawners/ZombieSpawner.h"
#include "tests/game/support/WavesWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::ElementsAre;

class ZombieSpawnerTest : public testing::WavesWorldTest {
protected:
    // Works because the test points stand at y equal to their index: point 3 is at (10, 3, 0), so
    // its zombie gives row 3.
    static int RowOf(const GameObject* zombie) {
        return static_cast<int>(zombie->transform()->position().y);
    }
};

TEST_F(ZombieSpawnerTest, SpawnsAtThePointOfTheRow) {
    StartServices();
    spawner = CreateSpawner();
    // A rotation other than zero shows that the zombie takes the point's rotation as well as its
    // position.
    spawner->spawnPoints[3]->SetRotation(30.0f);
    spawner->debugMode = true;
    LogCapture log;

    GameObject* zombie = spawner->SpawnZombieAtPoint("Walker", 3);

    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ(zombie->transform()->position(), engine::Vector3(10.0f, 3.0f, 0.0f));
    EXPECT_FLOAT_EQ(zombie->transform()->rotation(), 30.0f);
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("在生成点 3 生成了僵尸: Walker"));
}

TEST_F(ZombieSpawnerTest, BadPointIndicesNameTheValidRange) {
    struct Case {
        int lanes;
        int index;
        const char* error;
    };
    // The upper bound in the message is the number of points minus one, so a spawner with no lanes
    // reports 0--1, which is 0 to -1.
    const Case cases[] = {
        {5, 5, "无效的生成点索引: 5, 有效范围: 0-4"},
        {5, -1, "无效的生成点索引: -1, 有效范围: 0-4"},
        {0, 0, "无效的生成点索引: 0, 有效范围: 0--1"},
    };
    StartServices();
    for (const Case& c : cases) {
        ZombieSpawner* points = CreateSpawner(c.lanes);
        LogCapture log;
        EXPECT_EQ(points->SpawnZombieAtPoint("Walker", c.index), nullptr);
        EXPECT_EQ(points->GetSpawnPoint(c.index), points->transform()) << "its own transform";
        // The same text is expected twice, once from SpawnZombieAtPoint and once from
        // GetSpawnPoint.
        EXPECT_THAT(log.Messages(LogLevel::Error), ElementsAre(c.error, c.error))
            << c.lanes << " lanes, index " << c.index;
    }
}

TEST_F(ZombieSpawnerTest, WithoutPointsOrCatalogueNothingSpawns) {
    // StartServices is left out on purpose here: the asset store is ready but there is no
    // ZombieManager instance, which the second half of the test relies on.
    engine::AssetStore::Initialize(content.root());
    ZombieSpawner* none = CreateSpawner(0);
    ZombieSpawner* five = CreateSpawner(5);
    LogCapture log;

    EXPECT_EQ(none->SpawnZombieAtRandomPoint("Walker"), nullptr);
    EXPECT_EQ(none->SpawnRandomZombieAtRandomPoint(), nullptr);
    EXPECT_TRUE(none->SpawnMultipleZombies("Walker", 3, true).empty());
    EXPECT_EQ(none->GetRandomSpawnPoint(), none->transform());
    // Three spawn calls and one lookup give four errors. The batch of three zombies logs just one,
    // so the missing points are noticed before its loop rather than once per zombie.
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("无法生成僵尸: 没有设置生成点", "无法生成僵尸: 没有设置生成点",
                            "无法生成僵尸: 没有设置生成点", "无法获取随机生成点: 没有设置生成点"));

    log.Clear();
    EXPECT_EQ(five->SpawnZombieAtPoint("Walker", 1), nullptr);
    EXPECT_EQ(five->SpawnRandomZombieAtRandomPoint(), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("无法生成僵尸: ZombieManager实例不可用",
                            "无法生成僵尸: ZombieManager实例不可用"));
}

TEST_F(ZombieSpawnerTest, ADestroyedPointFailsItsSpawnWithoutACrash) {
    StartServices();
    spawner = CreateSpawner();
    // The spawner's list still has five entries, so index 2 passes the range check and the dead
    // point has to be caught separately, with its own message.
    engine::Object::Destroy(spawner->spawnPoints[2]->gameObject());
    LogCapture log;
    EXPECT_EQ(spawner->SpawnZombieAtPoint("Walker", 2), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Error), ElementsAre("无法生成僵尸: 生成点 2 已不存在"));
    EXPECT_EQ(spawner->GetSpawnPoint(2), spawner->transform());
}

TEST_F(ZombieSpawnerTest, MultipleZombiesGoToThePointsInTurn) {
    StartServices();
    spawner = CreateSpawner();
    spawner->debugMode = true;
    LogCapture log;

    std::vector<int> rows;
    for (GameObject* zombie : spawner->SpawnMultipleZombies("Walker", 7, false)) {
        rows.push_back(RowOf(zombie));
    }

    // Zombie i goes to point i modulo 5, so the sixth and seventh wrap round to rows 0 and 1.
    EXPECT_THAT(rows, ElementsAre(0, 1, 2, 3, 4, 0, 1));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "批量生成了 7/7 个僵尸: Walker"));
}

TEST_F(ZombieSpawnerTest, RandomPointsCoverEveryLaneAndNoOther) {
    StartServices();
    spawner = CreateSpawner();
    // A fixed seed makes the 100 draws over five lanes repeatable, so the check that no lane stays
    // empty can't fail by chance.
    engine::Random::InitState(7);
    std::vector<int> perRow(kLanes, 0);
    for (GameObject* zombie : spawner->SpawnMultipleZombies("Walker", 100, true)) {
        const int row = RowOf(zombie);
        ASSERT_GE(row, 0);
        ASSERT_LT(row, kLanes);
        ++perRow[static_cast<size_t>(row)];
    }
    for (int count : perRow) {
        EXPECT_GT(count, 0);
    }
}

TEST_F(ZombieSpawnerTest, ARandomZombieComesFromTheCatalogue) {
    StartServices();
    spawner = CreateSpawner();
    spawner->debugMode = true;
    LogCapture log;
    GameObject* zombie = spawner->SpawnRandomZombieAtRandomPoint();
    ASSERT_NE(zombie, nullptr);
    EXPECT_THAT(zombie->name(), ::testing::AnyOf("Walker", "Brute"));
    // The index in the message is compared with the lane the zombie really stands in, so the log
    // and the placement must agree.
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "在随机生成点 " + std::to_string(RowOf(zombie)) + " 生成了随机僵尸"));
}

}  // namespace
}  // namespace lawnkeep
