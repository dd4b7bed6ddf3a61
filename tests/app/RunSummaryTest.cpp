/*
 * Checks the result line that RunSummary writes about a run, against a small level played with
 * real managers. The fixture stores the sun, writes the level, creates director, game and
 * resources, and then lets the summary observe them. Tests start the level, kill zombies or end
 * the game directly, and compare the line's fields. The constructor's level and seed are the
 * starting values; the level reported later is the one that was started.
 */
#include "app/RunSummary.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/ResourceManager.h"
#include "tests/game/support/WavesWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::Time;
using ResourceType = ResourceManager::ResourceType;

// Three zombies over two waves, so a level won by killing everything ends with wave=2, spawned=3
// and defeated=3.
constexpr const char* kTwoWaves = R"("zombies": [{"zombieKey": "Walker", "spawnWeight": 1}],
    "zombieIncreaseCurve": [[0, 0.5], [1, 0.5]], "totalZombies": 3, "totalWaves": 2,
    "wavePauseTime": 1)";

// The managers a level scene has, with the player's sun at 300, and a summary watching them.
class RunSummaryTest : public testing::WavesWorldTest {
protected:
    void SetUp() override {
        WavesWorldTest::SetUp();
        // Stored before the ResourceManager exists, so the balance is there whenever the manager
        // reads it.
        Prefs().SetInt("Resource_Sunlight", 300);
        WriteLevel(2, kTwoWaves);
        CreateDirector();
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        resources = GameObject::Create("ResourceManager")->AddComponent<ResourceManager>();
        summary = std::make_unique<RunSummary>(1, 7);
        summary->Observe();
    }
    void TearDown() override {
        // The fixture's members outlive TearDown, so the summary is released by hand while the
        // managers it watches still exist.
        summary.reset();
        WavesWorldTest::TearDown();
    }
    // What the level launcher does.
    void StartLevel(int level) {
        game->StartGame(level);
        // A failed assertion leaves just this helper: the director is not started, but the calling
        // test goes on.
        ASSERT_TRUE(director->LoadLevel(level));
        director->StartGame();
    }
    // Kills every zombie as it comes until the game ends or the time is up.
    void DefendFor(float seconds) {
        // The number of steps comes from the fixed step and not from scaled time, so a doubled
        // time scale plays more game time in the same number of frames.
        for (int frame = 0; frame < static_cast<int>(seconds / Time::kFixedStep); ++frame) {
            KillAll();
            engine::FrameLoop::Step();
        }
    }

    GameManager* game = nullptr;
    ResourceManager* resources = nullptr;
    std::unique_ptr<RunSummary> summary;
};

TEST_F(RunSummaryTest, AWonLevelIsReportedInGameTimeWithItsCounters) {
    StartLevel(2);
    Time::SetTimeScale(2.0f);
    resources->AddResource(ResourceType::Sunlight, 25);
    // Coins must not leak into the sun field, which is 300 + 25 = 325.
    resources->AddResource(ResourceType::Coins, 1000);
    DefendFor(20.0f);

    ASSERT_EQ(summary->result(), RunSummary::Result::Victory);
    // Guards the comparison below: if both clocks agreed, the line could print the wrong one
    // unnoticed.
    EXPECT_NE(Time::time(), Time::unscaledTime());
    EXPECT_EQ(summary->Line(),
              fmt::format("result: victory level=2 time={0:.2f} sun=325 defeated=3 seed=7 "
                          "wave=2 spawned=3",
                          Time::time()));
}

TEST_F(RunSummaryTest, ALostLevelIsADefeat) {
    StartLevel(2);
    game->EndGame(false);
    EXPECT_EQ(summary->result(), RunSummary::Result::Defeat);
    EXPECT_EQ(0u, summary->Line().find("result: defeat level=2 time="));
    EXPECT_NE(summary->Line().find(" sun=300 defeated=0 "), std::string::npos) << summary->Line();
}

TEST_F(RunSummaryTest, LoadingTheLevelAgainCountsItsDefeatsAndWavesAfresh) {
    StartLevel(2);
    DefendFor(1.0f);
    ASSERT_NE(summary->Line().find("defeated=1 seed=7 wave=1 spawned=1"), std::string::npos)
        << summary->Line();

    ASSERT_TRUE(director->LoadLevel(2));
    // Loading resets the defeats and the wave, but the spawn count runs on: the one zombie from
    // before still shows as spawned=1.
    EXPECT_NE(summary->Line().find("defeated=0 seed=7 wave=0 spawned=1"), std::string::npos)
        << summary->Line();
}

TEST_F(RunSummaryTest, ManagersGoneBeforeTheSummaryAreLeftAlone) {
    StartLevel(2);
    engine::Object::Destroy(game->gameObject());
    engine::Object::Destroy(director->gameObject());
    engine::FrameLoop::Step();
    // The level number survives its manager: 2 is reported although the summary was built with 1.
    // With no ending seen the result is a timeout, and the spawn count falls to 0 without a
    // director.
    EXPECT_EQ(0u, summary->Line().find("result: timeout level=2"));
    EXPECT_NE(summary->Line().find("spawned=0"), std::string::npos);
    // Released here so that its destructor runs inside the test with the managers already gone;
    // the reset in TearDown then finds it empty.
    summary.reset();
}

TEST(RunSummaryWithoutGameTest, AnEmptySceneHasNothingToReport) {
    // There is no fixture to set up a world, so the loop is reset by hand; time left over from an
    // earlier test would spoil time=0.00.
    engine::FrameLoop::Reset();
    RunSummary summary(3, 9);
    summary.Observe();
    EXPECT_EQ(summary.result(), RunSummary::Result::None);
    EXPECT_EQ(summary.Line(),
              "result: timeout level=3 time=0.00 sun=0 defeated=0 seed=9 wave=0 "
              "spawned=0");
}

}  // namespace
}  // namespace lawnkeep
