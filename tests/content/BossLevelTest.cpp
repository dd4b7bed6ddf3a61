/*
 * Checks the boss level at three depths: its configuration, the boss alone on an empty lawn, and
 * the whole level against a full lawn. The played tests set the game state to Playing and then
 * step frames with FrameLoop::RunUntil until LevelOver holds or the frame limit is reached.
 * LevelOver accepts a win as well as a loss, so each test checks afterwards which one it was.
 */
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ZombieManager.h"
#include "game/Zombies/VeskIceCarBoss.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;

constexpr int kBossLevel = 4;
constexpr int kBossRow = 2;
constexpr int kFramesPerSecond = 60;

// The boss level on the real level scene, its managers and the real boss template.
class BossLevelTest : public testing::LevelSceneWorld {
protected:
    static bool LevelOver() {
        const GameState state = GameManager::Instance()->CurrentGameState();
        return state == GameState::Victory || state == GameState::GameOver;
    }
};

TEST_F(BossLevelTest, TheBossLevelEndsInABossWaveThatHoldsTheOrdinaryZombiesBack) {
    ASSERT_TRUE(LevelManager::Instance()->LoadLevel(kBossLevel));
    const LevelConfigSO* level = LevelManager::Instance()->CurrentLevelConfig();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->hasBossWave);
    // Has to stop the test on failure, since the lines below index the first boss wave.
    ASSERT_EQ(level->bossWaves.size(), 1u);
    EXPECT_EQ(level->bossWaves[0].bossZombieKey, "VeskIceCarBoss");
    EXPECT_EQ(level->bossWaves[0].appearWave, level->totalWaves) << "the last wave";
    EXPECT_GT(level->totalWaves, 2);
    EXPECT_TRUE(level->bossWaves[0].pauseNormalZombies);
    EXPECT_FALSE(level->bossBattleMusicKey.empty());
}

TEST_F(BossLevelTest, WithNoDefenceTheBossDrivesIntoTheHouse) {
    GameManager::Instance()->ChangeGameState(GameState::Playing);
    BaseZombie* boss = Spawn("VeskIceCarBoss", kBossRow);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(dynamic_cast<VeskIceCarBoss*>(boss), nullptr);
    // Gives up after 120 * 60 = 7200 frames, so a boss that gets stuck fails the test instead of
    // hanging it.
    ASSERT_TRUE(FrameLoop::RunUntil(LevelOver, 120 * kFramesPerSecond));
    EXPECT_EQ(GameManager::Instance()->CurrentGameState(), GameState::GameOver);
    // The boss moves towards smaller x. With its front 1.1 ahead, a position of -3.8 puts the
    // front at -4.9.
    EXPECT_LT(boss->transform()->position().x, -3.8f) << "its front, 1.1 ahead, at the house line";
    EXPECT_FALSE(boss->IsDead());
}

// A shooter on every cell, placed through the grid, against the whole level.
TEST_F(BossLevelTest, AStrongDefenceKillsTheBossAndTheLevelEndsInVictory) {
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 9; ++column) {
            ASSERT_NE(PlantAShooter({column, row}), nullptr) << column << ", " << row;
        }
    }
    GameManager::Instance()->ChangeGameState(GameState::Playing);
    // Covers more game time per frame, which helps the whole level fit into the 400 * 60 = 24000
    // frames allowed below.
    engine::Time::SetTimeScale(GameManager::MAX_GAME_SPEED);
    LevelManager* levels = LevelManager::Instance();
    ASSERT_TRUE(levels->LoadLevel(kBossLevel));
    levels->StartGame();

    engine::Handle<VeskIceCarBoss> boss;
    bool bossDied = false;
    const bool over = FrameLoop::RunUntil(
        [&] {
            VeskIceCarBoss* current = VeskIceCarBoss::Instance();
            // Takes the first boss that is active in the scene and keeps it; an inactive instance
            // is passed over.
            if (!boss && current != nullptr && current->gameObject()->activeInHierarchy()) {
                boss = current;
            }
            // Once true it stays true, whatever becomes of the boss later. It is read before
            // LevelOver, so a death in the very step that ends the level still counts.
            bossDied = bossDied || (boss && boss->IsDead());
            return LevelOver();
        },
        400 * kFramesPerSecond);
    ASSERT_TRUE(over);
    EXPECT_TRUE(boss) << "the boss came";
    EXPECT_TRUE(bossDied);
    EXPECT_EQ(GameManager::Instance()->CurrentGameState(), GameState::Victory);
    // Victory has to mean that all zombies the level spawned were counted as defeated, with none
    // left over or counted twice.
    EXPECT_EQ(ZombieManager::Instance()->GetDefeatedZombiesCount(),
              levels->GetTotalZombiesSpawned());
}

}  // namespace
}  // namespace lawnkeep
