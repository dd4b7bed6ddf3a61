/*
 * Exercises the detector that ends the game when a zombie reaches the house line. The fixture sets
 * up a game in play and a detector at the line; each test then places zombies or colliders, runs
 * game time and reads the trigger flag, time scale, game state, log and recorded endings. Both
 * ways of detection are covered: the timed box check, which most tests use, and the contact mode
 * chosen by useTrigger.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/Detectors/ZombieEndGameDetector.h"
#include "game/Managers/GameManager.h"
#include "tests/game/support/WavesWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using ::testing::ElementsAre;

constexpr const char* kBreach = "僵尸已入侵，游戏结束！";

// The house line at x = -1, a game being played, and zombies placed by hand.
class ZombieEndGameDetectorTest : public testing::WavesWorldTest {
protected:
    // The game is put into Playing before the detector exists, and the listener is attached after
    // that change, so endings holds just what a test itself causes.
    void SetUp() override {
        WavesWorldTest::SetUp();
        StartServices();
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        game->ChangeGameState(GameState::Playing);
        game->OnLevelEnd.Add([this](bool victory) { endings.push_back(victory); });
        GameObject* line = GameObject::Create("HouseLine");
        line->transform()->SetPosition({-1.0f, 2.0f, 0.0f});
        detector = line->AddComponent<ZombieEndGameDetector>();
    }

    BaseZombie* ZombieAt(float x, float y) {
        GameObject* zombie = zombies->SpawnZombie("Walker", {x, y, 0.0f}, 0.0f);
        return zombie->GetComponent<BaseZombie>();
    }

    GameManager* game = nullptr;
    ZombieEndGameDetector* detector = nullptr;
    // One entry per OnLevelEnd call, false for a defeat; ElementsAre(false) therefore checks both
    // the outcome and that it was announced once.
    std::vector<bool> endings;
};

TEST_F(ZombieEndGameDetectorTest, AZombieInTheBoxIsNoticedWithinOneInterval) {
    RunSeconds(0.5f);
    // Placed 0.1 left of the line and 1.5 above its centre, so a box that merely covers the centre
    // point would not do.
    ZombieAt(-1.1f, 3.5f);
    LogCapture log;
    // Bounds the check interval: a breach that starts midway between checks must be seen within
    // 0.22 s.
    RunSeconds(0.22f);

    EXPECT_TRUE(detector->IsGameEndTriggered());
    EXPECT_THAT(log.Messages(LogLevel::Info), ::testing::Contains(kBreach));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(game->CurrentGameState(), GameState::GameOver);
    EXPECT_THAT(endings, ElementsAre(false));
}

TEST_F(ZombieEndGameDetectorTest, ZombiesOutsideTheBoxOrDyingAreIgnored) {
    ZombieAt(0.0f, 2.0f);                              // right of the box
    ZombieAt(-1.0f, 5.0f);                             // above it
    ZombieAt(-1.0f, 2.0f)->TakeDamage(100000, false);  // dying: collider off
    RunSeconds(1.0f);
    EXPECT_FALSE(detector->IsGameEndTriggered());
    EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
}

TEST_F(ZombieEndGameDetectorTest, TwoZombiesTogetherEndTheGameOnce) {
    ZombieAt(-1.0f, 1.0f);
    ZombieAt(-1.0f, 3.0f);
    LogCapture log;
    RunSeconds(0.5f);
    detector->ResetTrigger();  // still inside, but time stands still: no check runs
    RunSeconds(0.5f);

    // Both zombies stand in the box at the same check, yet one message and one ending may result.
    const std::vector<std::string> infos = log.Messages(LogLevel::Info);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), std::string(kBreach)), 1);
    EXPECT_THAT(endings, ElementsAre(false));
}

TEST_F(ZombieEndGameDetectorTest, NoCheckRunsWhilePaused) {
    game->TogglePause();
    ZombieAt(-1.0f, 2.0f);
    RunSeconds(1.0f);
    EXPECT_FALSE(detector->IsGameEndTriggered());
    game->TogglePause();
    // The zombie stayed inside during the pause, so the first check after resuming must find it.
    RunSeconds(0.25f);
    EXPECT_TRUE(detector->IsGameEndTriggered());
}

TEST_F(ZombieEndGameDetectorTest, AfterAResetTheNextBreachEndsTheGameAgain) {
    ZombieAt(-1.0f, 2.0f)->RecycleZombie();
    BaseZombie* zombie = ZombieAt(-1.0f, 2.0f);
    RunSeconds(0.3f);
    ASSERT_TRUE(detector->IsGameEndTriggered());
    // The old zombie leaves before the flag is cleared and time restarts; otherwise the second
    // ending could come from it and not from the new breach.
    zombie->RecycleZombie();
    detector->ResetTrigger();
    game->StopGame();  // time runs again
    game->ChangeGameState(GameState::Playing);
    ZombieAt(-1.0f, 2.0f);
    RunSeconds(0.3f);
    EXPECT_THAT(endings, ElementsAre(false, false));
}

TEST_F(ZombieEndGameDetectorTest, TriggerModeCountsOnlyContactsOfZombies) {
    detector->useTrigger = true;
    // Centred on the line at (-1, 2), this spans x from -1.25 to -0.75 and y from -0.5 to 4.5; the
    // walker at x = 3 starts well outside.
    detector->gameObject()->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 5.0f});
    detector->gameObject()->GetComponent<engine::BoxCollider2D>()->SetIsTrigger(true);
    GameObject* stranger = GameObject::Create("Ball");
    stranger->transform()->SetPosition({-1.0f, 2.0f, 0.0f});
    stranger->AddComponent<engine::BoxCollider2D>();
    RunSeconds(0.5f);
    EXPECT_FALSE(detector->IsGameEndTriggered()) << "not on the zombie layer";

    GameObject* walker = zombies->SpawnZombie("Walker", {3.0f, 2.0f, 0.0f}, 0.0f);
    RunSeconds(0.5f);
    EXPECT_FALSE(detector->IsGameEndTriggered());
    walker->transform()->SetPosition({-1.0f, 2.0f, 0.0f});
    // A contact is reported in the very next frame, with no check interval to wait for.
    engine::FrameLoop::Step();
    EXPECT_TRUE(detector->IsGameEndTriggered());
}

TEST_F(ZombieEndGameDetectorTest, TriggerModeStopsTheBoxChecks) {
    detector->useTrigger = true;
    ZombieAt(-1.0f, 2.0f);
    RunSeconds(1.0f);
    EXPECT_FALSE(detector->IsGameEndTriggered()) << "no trigger collider, no contact";
}

TEST_F(ZombieEndGameDetectorTest, WithoutAGameManagerTheBreachIsStillStoppedAndReported) {
    engine::Object::Destroy(game->gameObject());
    ZombieAt(-1.0f, 2.0f);
    LogCapture log;
    // Time must stop even with nobody to receive the defeat, and the missing manager must be the
    // single error logged.
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("GameManager实例不可用，无法触发游戏结束逻辑"));
}

}  // namespace
}  // namespace lawnkeep
