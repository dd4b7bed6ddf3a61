/*
 * Tests how a level description becomes timed waves of zombies, and how those waves end, pause,
 * fail or win the level. Pure tests call the wave-size calculation directly. The fixture tests
 * write a level as JSON, build the director in a small game world, load the level, start the game
 * and step frames by hand. Game time moves only with those frames, so spawn times, logged messages
 * and live counts can be compared with exact timelines. Listeners and log captures are set up just
 * before the call they watch, since StartGame already starts the first wave and can spawn its
 * first zombie.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "game/Detectors/ZombieEndGameDetector.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/UIManager.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/support/WavesWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Time;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Length of one stepped frame in game seconds. It turns durations into frame counts and also sets
// the tolerance for time comparisons.
constexpr float kFrame = engine::Time::kFixedStep;
constexpr const char* kWalkers = R"("zombies": [{"zombieKey": "Walker", "spawnWeight": 1}])";
// Every wave the same share, so T zombies over W waves make waves of T / W.
constexpr const char* kFlatCurve = R"("zombieIncreaseCurve": [[0, 0.5], [1, 0.5]])";

// Adds timing helpers to the shared waves world. They work with the spawn counter and the stepped
// clock, so they need a director that has already been created.
class LevelManagerTest : public testing::WavesWorldTest {
protected:
    // Game time of every spawn, until the frame limit.
    std::vector<float> SpawnTimes(float seconds) {
        std::vector<float> times;
        // Counting begins at the current total, so a zombie that spawned inside StartGame is not
        // reported. A test that needs that first spawn has to add its time itself.
        int seen = director->GetTotalZombiesSpawned();
        for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
            FrameLoop::Step();
            // One entry is stored per zombie, not per frame. When a boss and a walker arrive in
            // the same frame, the same time appears twice.
            for (; seen < director->GetTotalZombiesSpawned(); ++seen) {
                times.push_back(Time::time());
            }
        }
        return times;
    }
    // Turns n times into n - 1 gaps. Starting at index 1 means an empty or single-entry list gives
    // no gaps and never reads before the first element.
    static std::vector<float> Gaps(const std::vector<float>& times) {
        std::vector<float> gaps;
        for (size_t i = 1; i < times.size(); ++i) {
            gaps.push_back(times[i] - times[i - 1]);
        }
        return gaps;
    }
    // Builds one matcher per expected time, with a tolerance of one and a half frames. Waits can
    // end only on a frame, so an event may land a frame away from its ideal time, and the extra
    // half absorbs float rounding.
    static std::vector<::testing::Matcher<float>> Near(const std::vector<float>& expected) {
        std::vector<::testing::Matcher<float>> matchers;
        for (float value : expected) {
            matchers.push_back(::testing::FloatNear(value, 1.5f * kFrame));
        }
        return matchers;
    }
    // Counts by object name, so it relies on a spawned zombie carrying its key as its name. Dying
    // zombies are included until they leave the lawn.
    int ActiveCount(const std::string& name) {
        int count = 0;
        for (BaseZombie* zombie : LiveZombies()) {
            count += zombie->gameObject()->name() == name ? 1 : 0;
        }
        return count;
    }
};

// The flat cases show the scale: a curve value of 0.5 asks for the average wave, so 5 zombies over
// 2 waves ask for 2.5 each. Every wave before the last gets at least one while zombies remain, and
// the last wave takes whatever is left, so the sizes always add up to the total.
TEST(WaveSizeTest, TheCurveDividesTheZombiesOverTheWaves) {
    const engine::AnimationCurve defaults = LevelConfigSO().zombieIncreaseCurve;
    const engine::AnimationCurve flat = engine::AnimationCurve::Constant(0.0f, 1.0f, 0.5f);
    struct Case {
        int total;
        int waves;
        // A reference, so both curves are named locals that outlive the table. Binding it to a
        // temporary inside the table would leave it dangling.
        const engine::AnimationCurve& curve;
        std::vector<int32_t> sizes;
    };
    const Case cases[] = {
        {1000, 4, defaults, {50, 115, 235, 600}},
        {10, 4, defaults, {1, 1, 2, 6}},  // 0.5 rounds to 0 and is raised to 1
        {2, 4, defaults, {1, 1, 0, 0}},   // nothing left for the last two
        {7, 1, defaults, {7}},
        {5, 2, flat, {2, 3}},  // 2.5 goes to the even 2
        {7, 2, flat, {4, 3}},  // 3.5 goes to the even 4
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelManager::CalculateZombiesPerWave(c.total, c.waves, c.curve), c.sizes)
            << c.total << " zombies in " << c.waves << " waves";
    }
}

// The sizes must not follow the floating-point rounding mode someone left behind.
TEST(WaveSizeTest, HalvesGoToTheEvenNeighbourInEveryRoundingMode) {
    const engine::AnimationCurve flat = engine::AnimationCurve::Constant(0.0f, 1.0f, 0.5f);
    const int previous = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        // fesetround returns 0 on success. Without this check an unsupported mode would leave the
        // old one active and the loop would prove nothing.
        ASSERT_EQ(std::fesetround(mode), 0);
        // 2.5 and 3.5 exactly: both waves of 5 and 7 round to the even neighbour.
        const std::vector<int32_t> five = LevelManager::CalculateZombiesPerWave(5, 2, flat);
        const std::vector<int32_t> seven = LevelManager::CalculateZombiesPerWave(7, 2, flat);
        // The old mode comes back before the expectations run, so neither a failure report nor a
        // later test works under a changed rounding mode.
        std::fesetround(previous);
        EXPECT_EQ(five, std::vector<int32_t>({2, 3})) << "mode " << mode;
        EXPECT_EQ(seven, std::vector<int32_t>({4, 3})) << "mode " << mode;
    }
}

// With a value of 3, each wave asks for six times the average: 10 / 3 * 6 is 20, which is cut to
// the 10 that are left, and the later waves get 0. The limit must apply before the conversion to
// an integer, because converting a float outside the int range is undefined in C++.
TEST(WaveSizeTest, ACurveAboveOneGivesTheFirstWaveEverythingLeft) {
    const struct {
        float share;
        int total;
        std::vector<int32_t> sizes;
    } cases[] = {
        {3.0f, 10, {10, 0, 0}},
        {1e30f, 2147483647, {2147483647, 0, 0}},  // far beyond the int range
        {-1e30f, 5, {1, 1, 3}},                   // a negative share still gives one
    };
    for (const auto& c : cases) {
        const engine::AnimationCurve steep = engine::AnimationCurve::Constant(0.0f, 1.0f, c.share);
        EXPECT_EQ(LevelManager::CalculateZombiesPerWave(c.total, 3, steep), c.sizes) << c.share;
    }
}

// For 5 waves the huge ones are 2, 4 and 5: the even waves, plus the last one even though it is
// odd. A level with a single wave is therefore huge from the start.
TEST_F(LevelManagerTest, HugeWavesAreEverySecondOneAndTheLast) {
    struct Case {
        int waves;
        std::vector<bool> huge;
    };
    const Case cases[] = {{5, {false, true, false, true, true}}, {1, {true}}};
    for (const Case& c : cases) {
        // The wave count doubles as the level number, so LoadLevel(c.waves) below picks the
        // matching description.
        WriteLevel(c.waves,
                   std::string(kWalkers) + R"(, "totalWaves": )" + std::to_string(c.waves));
    }
    CreateDirector();
    for (const Case& c : cases) {
        ASSERT_TRUE(director->LoadLevel(c.waves));
        std::vector<bool> huge;
        for (int wave = 1; wave <= c.waves; ++wave) {
            huge.push_back(director->IsHugeWave(wave));
        }
        EXPECT_EQ(huge, c.huge) << c.waves << " waves";
    }
}

// The choice walks the kinds in file order and adds up their weights: Idle reaches 0, Walker 2 and
// Brute 3. The first running sum that is at least the roll wins, so 2.0 still gives Walker while
// 2.001 gives Brute.
TEST_F(LevelManagerTest, TheWeightedChoiceTakesTheFirstKindThatReachesTheRoll) {
    WriteLevel(1, R"("zombies": [{"zombieKey": "Idle", "spawnWeight": 0},
                                 {"zombieKey": "Walker", "spawnWeight": 2},
                                 {"zombieKey": "Brute", "spawnWeight": 1}])");
    CreateDirector();
    EXPECT_EQ(director->SelectZombieByWeight(0.0f), nullptr) << "no level loaded";
    ASSERT_TRUE(director->LoadLevel(1));
    struct Case {
        float roll;
        const char* kind;
    };
    const Case cases[] = {
        {0.0f, "Idle"},     // a weight of 0 is reached only by exactly 0
        {1e-6f, "Walker"},  //
        {2.0f, "Walker"},   // a tie goes to the earlier kind
        {2.001f, "Brute"},  //
        {3.0f, "Brute"},    //
        {3.5f, "Idle"},     // past every sum: the first kind
    };
    for (const Case& c : cases) {
        const std::string* kind = director->SelectZombieByWeight(c.roll);
        ASSERT_NE(kind, nullptr) << "roll " << c.roll;
        EXPECT_EQ(*kind, c.kind) << "roll " << c.roll;
    }
}

// Ghost adds nothing to the running sum, so Walker has already taken every roll up to 1 and Ghost
// can't be reached. Brute should then get 3 of 4 draws.
TEST_F(LevelManagerTest, TheSeededChoiceFollowsTheWeights) {
    WriteLevel(1, R"("zombies": [{"zombieKey": "Walker", "spawnWeight": 1},
                                 {"zombieKey": "Ghost", "spawnWeight": 0},
                                 {"zombieKey": "Brute", "spawnWeight": 3}])");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    // A fixed seed makes the draws repeatable. With 4000 draws the standard deviation of the share
    // is about 0.007, so the 0.03 margin is more than four times that.
    engine::Random::InitState(42);
    int brutes = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const std::string* kind = director->SelectRandomZombieByWeight();
        ASSERT_NE(kind, nullptr);
        ASSERT_NE(*kind, "Ghost");
        brutes += *kind == "Brute" ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(brutes) / kDraws, 0.75, 0.03);
}

// A total of 10 is divided into 1, 1, 2 and 6. The log check is exact and ordered: one summary
// line, then one line per wave, with debugMode switched on first.
TEST_F(LevelManagerTest, LoadingPreparesTheLevel) {
    WriteLevel(3, std::string(kWalkers) + R"(, "totalZombies": 10)");
    CreateDirector();
    director->debugMode = true;
    int loaded = 0;
    director->OnLevelLoaded.Add([&] { ++loaded; });
    // Created after the director, so messages from the setup stay out of the exact list below.
    LogCapture log;

    ASSERT_TRUE(director->LoadLevel(3));

    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(director->GetCurrentLevelIndex(), 3);
    EXPECT_EQ(director->GetTotalZombies(), 10);
    EXPECT_EQ(director->GetTotalWaves(), 4);
    EXPECT_EQ(zombies->GetTotalZombiesCount(), 10);
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("成功加载关卡 3，总僵尸数: 10，总波数: 4", "第 1 波: 1 个僵尸",
                            "第 2 波: 1 个僵尸", "第 3 波: 2 个僵尸", "第 4 波: 6 个僵尸"));
}

// A refused load returns false and keeps the zombies of level 1, yet the current index has already
// moved to the level that was asked for. Callers must use the return value, not the index, to tell
// whether a load succeeded.
TEST_F(LevelManagerTest, AMissingOrInvalidLevelIsRefusedAndTheLoadedOneStays) {
    WriteLevel(1, std::string(kWalkers) + R"(, "totalZombies": 10)");
    WriteLevel(2, std::string(kWalkers) + R"(, "totalZombies": 0)");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    LogCapture log;

    EXPECT_FALSE(director->LoadLevel(9));
    EXPECT_FALSE(director->LoadLevel(2));

    const std::vector<std::string> errors = log.Messages(LogLevel::Error);
    // Contains is enough here, since other errors may be logged next to these two.
    EXPECT_THAT(errors, ::testing::Contains("无法加载关卡配置: config/Level/Level_9"));
    EXPECT_THAT(errors, ::testing::Contains("关卡配置验证失败: Level_2"));
    EXPECT_EQ(director->GetTotalZombies(), 10);
    EXPECT_EQ(director->GetCurrentLevelIndex(), 2) << "the level last asked for";
}

// A tiny file must not make the director size billions of waves.
TEST_F(LevelManagerTest, AWaveCountBeyondTheBoundsIsRefusedBeforeAnyWaveIsSized) {
    WriteLevel(1, std::string(kWalkers) + R"(, "totalZombies": 10)");
    WriteLevel(2,
               std::string(kWalkers) + R"(, "totalZombies": 2147483647, "totalWaves": 2147483647)");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    LogCapture log;

    EXPECT_FALSE(director->LoadLevel(2));
    // The exact list shows that the wave bound of 100 is reported and followed only by the general
    // validation error.
    EXPECT_THAT(
        log.Messages(LogLevel::Error),
        ElementsAre("关卡 2 配置错误: 波次数2147483647超过上限100", "关卡配置验证失败: Level_2"));
    EXPECT_EQ(director->ZombiesPerWave().size(), 4u) << "level 1's waves stay";
}

// StartGame without a level is an error, while asking for the next wave before the game runs is
// only a warning. Neither call changes the state: the game stays inactive and the wave count stays
// 0.
TEST_F(LevelManagerTest, NothingStartsWithoutALevelOrBeforeTheGame) {
    CreateDirector();
    LogCapture log;
    director->StartGame();
    director->StartNextWave();
    EXPECT_THAT(log.Messages(LogLevel::Error), ElementsAre("无法开始游戏：关卡配置未加载"));
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("游戏尚未开始，无法生成下一波僵尸"));
    EXPECT_FALSE(director->IsGameActive());
    EXPECT_EQ(director->GetTotalWaves(), 0);
}

// The interval moves from 1.5 to 0.5 over the three waves, giving 1.5, 1 and 0.5, and the speed
// multiplier halves these to 0.75, 0.5 and 0.25. One more interval passes after a wave's last
// spawn, so the gap between waves 1 and 2 is 0.75 + 1 = 1.75 s.
TEST_F(LevelManagerTest, EachWaveSpawnsAtItsOwnIntervalThenPauses) {
    WriteLevel(1, std::string(kWalkers) + ", " + kFlatCurve + R"(,
        "totalZombies": 9, "totalWaves": 3, "wavePauseTime": 1,
        "zombieSpawnInterval": [1.5, 0.5], "zombieSpawnSpeedMultiplier": 2)");
    CreateDirector();
    // Nobody kills the walkers in this test. With the wait for a clear lawn left on, wave 2 would
    // never begin.
    director->waitForZombiesClear = false;
    ASSERT_TRUE(director->LoadLevel(1));
    std::vector<std::string> events;
    director->OnWaveStart.Add([&](int32_t wave, int32_t total) {
        events.push_back("start " + std::to_string(wave) + "/" + std::to_string(total));
    });
    director->OnWaveComplete.Add([&](int32_t wave, int32_t total) {
        events.push_back("complete " + std::to_string(wave) + "/" + std::to_string(total));
    });

    director->StartGame();
    std::vector<float> times = SpawnTimes(10.0f);
    times.insert(times.begin(), Time::time() - 10.0f);  // the first spawn came with StartGame

    EXPECT_THAT(director->ZombiesPerWave(), ElementsAre(3, 3, 3));
    EXPECT_THAT(Gaps(times),
                ElementsAreArray(Near({0.75f, 0.75f, 1.75f, 0.5f, 0.5f, 1.5f, 0.25f, 0.25f})));
    EXPECT_THAT(events, ElementsAre("start 1/3", "complete 1/3", "start 2/3", "complete 2/3",
                                    "start 3/3", "complete 3/3"));
    EXPECT_EQ(director->GetLiveZombiesCount(), 9);
    // The level counts as complete with nine zombies still alive, because the wait for a clear
    // lawn is off.
    EXPECT_TRUE(director->IsLevelComplete());
}

// The lawn is checked once a second, not at the moment of a kill. A lawn cleared at 2.5 s is
// noticed at 3 s, and the pause of 2 s puts the next spawn at 5 s.
TEST_F(LevelManagerTest, TheNextWaveWaitsForALawnCheckedClear) {
    WriteLevel(1, std::string(kWalkers) + R"(,
        "totalZombies": 2, "totalWaves": 2, "wavePauseTime": 2, "zombieSpawnInterval": [1, 1])");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    const float start = Time::time();
    RunSeconds(2.5f);  // the wave ended at 1 s; the lawn was checked at 1 s and 2 s
    KillAll();
    EXPECT_EQ(director->GetLiveZombiesCount(), 0);

    const std::vector<float> times = SpawnTimes(5.0f);

    ASSERT_EQ(times.size(), 1u);
    // Seen clear at the 3 s check, then the 2 s pause.
    EXPECT_NEAR(times[0] - start, 5.0f, 1.5f * kFrame);
}

// A steep curve gives the first waves everything: 2, 2, 0 and 0.
TEST_F(LevelManagerTest, EmptyWavesEndAtOnce) {
    WriteLevel(1, std::string(kWalkers) + R"(,
        "totalZombies": 4, "totalWaves": 4, "wavePauseTime": 0.5, "zombieSpawnInterval": [1, 1],
        "zombieIncreaseCurve": [[0, 1], [1, 1]])");
    CreateDirector();
    director->waitForZombiesClear = false;
    ASSERT_TRUE(director->LoadLevel(1));
    std::vector<float> completed;
    director->OnWaveComplete.Add([&](int32_t, int32_t) { completed.push_back(Time::time()); });
    director->StartGame();
    const float start = Time::time();
    RunSeconds(6.0f);

    // The four entries are indexed next, so a shorter list has to stop the test here.
    ASSERT_EQ(completed.size(), 4u);
    EXPECT_THAT(std::vector<float>({completed[0] - start, completed[1] - start,
                                    completed[2] - start, completed[3] - start}),
                ElementsAreArray(Near({2.0f, 4.5f, 5.0f, 5.5f})));
}

// Timeline: the warning runs to 3 s, the boss stands on the lawn from then on, it is killed at
// about 8.1 s and is gone by about 9.7 s. No walker may come before that, because the wave waits
// for the boss to leave the lawn and not just for its death.
TEST_F(LevelManagerTest, ABossThatPausesTheWaveHoldsItUntilItIsGone) {
    WriteLevel(1, std::string(kWalkers) + R"(,
        "totalZombies": 2, "totalWaves": 1, "zombieSpawnInterval": [1, 1],
        "hasBossWave": true, "bossWaves": [
            {"bossZombieKey": "Brute", "appearWave": 1, "pauseNormalZombies": true,
             "spawnRow": 2}])");
    CreateDirector();
    director->debugMode = true;
    ASSERT_TRUE(director->LoadLevel(1));
    LogCapture log;
    director->StartGame();
    RunSeconds(2.9f);
    EXPECT_EQ(director->GetTotalZombiesSpawned(), 0) << "the warning lasts 3 s";
    RunSeconds(0.2f);
    ASSERT_EQ(ActiveCount("Brute"), 1);
    // The boss is the only zombie on the lawn here, so the front entry is the boss. The pointer is
    // used again after it has gone, when the object is expected to be inactive, not destroyed.
    GameObject* boss = LiveZombies().front()->gameObject();
    EXPECT_FLOAT_EQ(boss->transform()->position().y, 2.0f);
    EXPECT_EQ(director->GetLiveZombiesCount(), 1) << "the boss counts as alive";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "成功在第 2 行生成Boss: Brute"));

    RunSeconds(5.0f);
    EXPECT_EQ(ActiveCount("Walker"), 0) << "held while the boss is on the lawn";
    boss->GetComponent<BaseZombie>()->TakeDamage(100000, false);
    RunSeconds(1.4f);
    EXPECT_EQ(ActiveCount("Walker"), 0) << "held while the boss is dying";
    RunSeconds(0.2f);
    EXPECT_FALSE(boss->activeInHierarchy());
    EXPECT_EQ(ActiveCount("Walker"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Boss被击败，恢复普通僵尸生成"));
}

// The boss comes on top of totalZombies, so three spawns are counted for a total of 2. The boss
// and the first walker both arrive when the warning ends at 3 s, and the second walker follows one
// interval later at 4 s.
TEST_F(LevelManagerTest, ABossThatDoesNotPauseLetsTheWaveGoOnAfterTheWarning) {
    WriteLevel(1, std::string(kWalkers) + R"(,
        "totalZombies": 2, "totalWaves": 1, "zombieSpawnInterval": [1, 1], "hasBossWave": true,
        "bossWaves": [{"bossZombieKey": "Brute", "appearWave": 1, "pauseNormalZombies": false}])");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    const float start = Time::time();
    const std::vector<float> times = SpawnTimes(5.0f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_THAT(std::vector<float>({times[0] - start, times[1] - start, times[2] - start}),
                ElementsAreArray(Near({3.0f, 3.0f, 4.0f})));
    EXPECT_EQ(ActiveCount("Brute"), 1);
}

// The boss brings its own music, and the level's battle music returns once the boss is in.
TEST_F(LevelManagerTest, ABossPlaysTheBossMusicThenTheBattleMusicComesBack) {
    engine::RegisterAudioTypes();
    for (const char* track : {"storm", "calm"}) {
        const std::vector<uint8_t> wav = testing::MakeWav(6.0f);
        content.Write(std::string("Audio/Music/") + track + ".wav",
                      std::string(wav.begin(), wav.end()));
    }
    WriteLevel(1, std::string(kWalkers) + R"(,
        "battleMusicKey": "calm", "bossBattleMusicKey": "storm",
        "totalZombies": 2, "totalWaves": 1, "zombieSpawnInterval": [1, 1], "hasBossWave": true,
        "bossWaves": [{"bossZombieKey": "Brute", "appearWave": 1, "pauseNormalZombies": false}])");
    auto backend = std::make_unique<engine::NullAudioBackend>();
    // Audio takes ownership of the backend on the next line, so this plain pointer is kept for
    // reading the plays. It must not be used once the backend is replaced at the end.
    const engine::NullAudioBackend* heard = backend.get();
    engine::Audio::SetBackend(std::move(backend));
    CreateDirector();
    GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    ASSERT_TRUE(director->LoadLevel(1));

    director->StartGame();
    RunSeconds(1.0f);
    std::vector<std::string> music;
    for (const engine::AudioPlay& play : heard->plays()) {
        music.push_back(play.clip->name());
    }
    EXPECT_EQ(music, std::vector<std::string>{"storm"}) << "with the warning";
    RunSeconds(2.5f);
    // The backend keeps every play since it was set, so the list is rebuilt from the start.
    // Appending to the old list would count the first track twice.
    music.clear();
    for (const engine::AudioPlay& play : heard->plays()) {
        music.push_back(play.clip->name());
    }
    EXPECT_EQ(music, (std::vector<std::string>{"storm", "calm"}));
    // Drops this test's backend so that later tests don't play into it.
    engine::Audio::SetBackend(nullptr);
}

TEST_F(LevelManagerTest, ABossWithoutAValidRowEntersARandomLane) {
    // One row below the valid range and two above it. Rows count from 0, so a row equal to the
    // number of lanes is already out of range.
    for (int row : {-1, 5, 9}) {
        WriteLevel(1, std::string(kWalkers) + R"(, "totalWaves": 1, "hasBossWave": true,
            "bossWaves": [{"bossZombieKey": "Brute", "appearWave": 1, "spawnRow": )" +
                          std::to_string(row) + "}]");
        // A fresh store per row: the store keeps what it read.
        engine::AssetStore::Shutdown();
        // The world of the previous row is cleared before a new director is built. A boss left
        // over from it would break the count of exactly one below.
        FrameLoop::Reset();
        // Each row gets its own fixed seed, 99, 105 and 109, so the random lanes can be repeated.
        engine::Random::InitState(static_cast<uint32_t>(row + 100));
        CreateDirector();
        ASSERT_TRUE(director->LoadLevel(1));
        director->StartGame();
        RunSeconds(3.1f);
        ASSERT_EQ(ActiveCount("Brute"), 1) << "row " << row;
        const float y = LiveZombies().front()->transform()->position().y;
        EXPECT_GE(y, 0.0f);
        EXPECT_LT(y, static_cast<float>(kLanes));
    }
}

// A failed spawn doesn't use up a zombie of the wave: the counter stays at 0 and the wave stays
// open, so it can finish once the prefab exists.
TEST_F(LevelManagerTest, AFailedSpawnIsTriedAgainEveryInterval) {
    WriteLevel(1, R"("zombies": [{"zombieKey": "Ghost", "spawnWeight": 1}],
        "totalZombies": 2, "totalWaves": 1, "zombieSpawnInterval": [0.5, 0.5])");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    LogCapture log;
    director->StartGame();
    // Tries fall at 0, 0.5, 1 and 1.5 s, which makes four errors. Stopping just short of 2 s keeps
    // the fifth try out of the count.
    RunSeconds(1.99f);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAreArray(
                    std::vector<std::string>(4, "无法生成僵尸: 没有找到名为 Ghost 的僵尸预制体")));
    EXPECT_EQ(director->GetTotalZombiesSpawned(), 0);
    EXPECT_TRUE(director->IsSpawningWave());

    WriteZombie("Ghost");
    ASSERT_TRUE(zombies->ReloadZombiePrefab("Ghost"));
    // The two spawns now succeed at 2 and 2.5 s, and the wave closes one interval later at 3 s,
    // inside this run.
    RunSeconds(1.2f);
    EXPECT_EQ(director->GetTotalZombiesSpawned(), 2);
    EXPECT_FALSE(director->IsSpawningWave());
}

// Fifty zombies at 0.2 s apart keep the wave running for the whole test, so the stop happens in
// the middle of a wave with both dying and walking zombies on the lawn.
TEST_F(LevelManagerTest, StopGameLeavesAnEmptyLawnAndFullPools) {
    WriteLevel(1, std::string(kWalkers) + R"(, "totalZombies": 50, "totalWaves": 1,
        "zombieSpawnInterval": [0.2, 0.2])");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    GameObject* plant = GameObject::Create("Hedge");
    plant->AddComponent<BasePlant>();
    director->StartGame();
    RunSeconds(1.0f);
    KillAll();  // some dying, then more walking
    RunSeconds(0.5f);
    const int onLawn = static_cast<int>(LiveZombies().size());
    ASSERT_GE(onLawn, 2);
    // All walkers made so far, whether on the lawn or idle in the pool. The same number must be
    // idle at the end, which would show a zombie that was destroyed or never returned.
    const int made = onLawn + pools->IdleCount("Walker");

    director->StopGame();
    FrameLoop::Step();

    for (BaseZombie* zombie : LiveZombies()) {
        EXPECT_TRUE(zombie->IsDead()) << "only the dying stay, until they go by themselves";
    }
    // Gives the dying zombies time to finish and return to the pool by themselves.
    RunSeconds(1.5f);
    EXPECT_TRUE(LiveZombies().empty());
    EXPECT_EQ(pools->IdleCount("Walker"), made) << "every zombie is back in its pool";
    EXPECT_TRUE(engine::FindObjectsOfType<BasePlant>().empty());
    EXPECT_FALSE(director->IsGameActive());
    EXPECT_EQ(director->GetLiveZombiesCount(), 0);
    // Five more spawn intervals pass after this reading, so a wave that was still running would
    // raise the counter.
    const int spawned = director->GetTotalZombiesSpawned();
    RunSeconds(1.0f);
    EXPECT_EQ(director->GetTotalZombiesSpawned(), spawned) << "the wave is stopped";
}

// Spawning the last zombie is not enough to win: the level ends only after the lawn has been found
// clear. The ending must be reported exactly once, as a victory.
TEST_F(LevelManagerTest, AClearedLastWaveWinsTheLevel) {
    WriteLevel(1, std::string(kWalkers) + R"(, "totalZombies": 1, "totalWaves": 1)");
    CreateDirector();
    auto* game = GameObject::Create("GameManager")->AddComponent<GameManager>();
    std::vector<bool> endings;
    game->OnLevelEnd.Add([&](bool victory) { endings.push_back(victory); });
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    RunSeconds(3.0f);
    EXPECT_TRUE(endings.empty()) << "a zombie is still on the lawn";
    KillAll();
    RunSeconds(1.0f);
    EXPECT_EQ(game->CurrentGameState(), GameState::Victory);
    EXPECT_THAT(endings, ElementsAre(true));
}

// Loading a level again stops the run without clearing the lawn (the seed selection's start
// does it a second after the first run began): the zombie left over must not end the new run
// one zombie early when it dies.
TEST_F(LevelManagerTest, AZombieOfAStoppedRunDoesNotCountAgainstTheNextRun) {
    WriteLevel(1, std::string(kWalkers) + R"(, "totalZombies": 2, "totalWaves": 1)");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    ASSERT_EQ(LiveZombies().size(), 1u);
    // Taken before the second load, while it is the only zombie. Afterwards two are on the lawn
    // and the front entry could be either.
    BaseZombie* leftover = LiveZombies().front();
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    // Two zombies stand on the lawn, but only the one spawned by the new run is counted.
    ASSERT_EQ(director->GetLiveZombiesCount(), 1);

    leftover->TakeDamage(100000, false);
    EXPECT_EQ(director->GetLiveZombiesCount(), 1) << "the new run's own zombie is still alive";
    KillAll();
    // Killing everything brings the count to exactly 0. A leftover that was also subtracted would
    // have pushed it below.
    EXPECT_EQ(director->GetLiveZombiesCount(), 0);
}

// The win is still detected, and the absent receiver is reported as a single error, not repeated
// on later frames.
TEST_F(LevelManagerTest, WithoutAGameManagerTheVictoryIsReported) {
    WriteLevel(1, std::string(kWalkers) + R"(, "totalZombies": 1, "totalWaves": 1)");
    CreateDirector();
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    KillAll();
    LogCapture log;
    RunSeconds(2.0f);
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("GameManager实例不存在，无法通知游戏胜利！"));
}

// Only the line in lane 0 is set off, by a zombie spawned right on it. The reset must reach both
// lines, hence two messages, even though the one in lane 4 never fired.
TEST_F(LevelManagerTest, LoadingResetsTheHouseLines) {
    WriteLevel(1, kWalkers);
    CreateDirector();
    director->debugMode = true;
    std::vector<ZombieEndGameDetector*> lines;
    for (float y : {0.0f, 4.0f}) {
        GameObject* line = GameObject::Create("HouseLine");
        line->transform()->SetPosition({-1.0f, y, 0.0f});
        lines.push_back(line->AddComponent<ZombieEndGameDetector>());
    }
    ASSERT_NE(zombies->SpawnZombie("Walker", {-1.0f, 0.0f, 0.0f}, 0.0f), nullptr);
    RunSeconds(0.3f);
    ASSERT_TRUE(lines[0]->IsGameEndTriggered());
    LogCapture log;

    ASSERT_TRUE(director->LoadLevel(1));

    EXPECT_FALSE(lines[0]->IsGameEndTriggered());
    const std::vector<std::string> infos = log.Messages(LogLevel::Info);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "已重置僵尸入侵检测器状态"), 2);
}

// Progress is changed only for levels that have a description. Unlocking all sets keys 1 to 3 and
// the switch then turns itself off; the reset keeps level 1 unlocked and removes keys 2 and 3. Key
// 7 belongs to no level and survives both.
TEST_F(LevelManagerTest, ProgressSwitchesRunOnceBeforeTheFirstFrame) {
    for (int level : {1, 2, 3}) {
        WriteLevel(level, kWalkers);
    }
    StartServices();
    Prefs().SetInt("Level_Unlocked_7", 1);  // no such level: left alone
    // The director is built by hand here because the switch must be set before its first frame,
    // when it is read.
    director = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    director->unlockAllLevels = true;
    FrameLoop::Step();

    EXPECT_FALSE(director->unlockAllLevels);
    for (int level : {1, 2, 3}) {
        EXPECT_EQ(Reread().GetInt("Level_Unlocked_" + std::to_string(level)), 1) << level;
    }

    director->ResetAllLevelProgress();
    const engine::PreferenceStore stored = Reread();
    EXPECT_EQ(stored.GetInt("Level_Unlocked_1"), 1);
    EXPECT_FALSE(stored.HasKey("Level_Unlocked_2"));
    EXPECT_FALSE(stored.HasKey("Level_Unlocked_3"));
    EXPECT_TRUE(stored.HasKey("Level_Unlocked_7"));
}

// LoadLevel works before the director's first frame. With autoStartFirstWave set, that frame
// starts the game and brings the first zombie without a call to StartGame.
TEST_F(LevelManagerTest, ALevelLoadedBeforeTheFirstFrameCanStartByItself) {
    WriteLevel(1, kWalkers);
    StartServices();
    spawner = CreateSpawner();
    director = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    director->autoStartFirstWave = true;
    ASSERT_TRUE(director->LoadLevel(1));
    FrameLoop::Step();
    EXPECT_TRUE(director->IsGameActive());
    EXPECT_EQ(director->GetTotalZombiesSpawned(), 1);
}

TEST_F(LevelManagerTest, TheDialogueSwitchLogsItsValue) {
    CreateDirector();
    director->debugMode = true;
    LogCapture log;
    director->SetShouldPlayDialogue(false);
    EXPECT_FALSE(director->GetShouldPlayDialogue());
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("设置对话播放状态: False"));
}

// The director and the zombie catalogue report a level's course to the UI manager.
class LevelManagerUITest : public testing::WavesWorldTest {
protected:
    UIManager* CreateUI() {
        GameObject* root = GameObject::Create("UI");
        // The root stays inactive until the text and the slider are assigned, so code that runs on
        // activation finds both in place. The returned pointer belongs to the game world, not to
        // the test.
        root->SetActive(false);
        auto* ui = root->AddComponent<UIManager>();
        GameObject* wave = GameObject::Create("Wave", root->transform());
        wave->AddComponent<engine::RectTransform>();
        ui->waveInfoText = wave->AddComponent<engine::Text>();
        GameObject* bar = GameObject::Create("Bar", root->transform());
        bar->AddComponent<engine::RectTransform>();
        ui->levelProgressSlider = bar->AddComponent<engine::Slider>();
        root->SetActive(true);
        return ui;
    }
};

// Four zombies over two waves make 2 and 2. The second wave's first spawn comes at 3 s, so shortly
// after that the HUD shows wave 2 with one zombie left and three spawned in total.
TEST_F(LevelManagerUITest, WavesSpawnsHugeWavesAndTheCleanupReachTheHud) {
    WriteLevel(1, std::string(kWalkers) + ", " + kFlatCurve + R"(,
        "totalZombies": 4, "totalWaves": 2, "wavePauseTime": 1, "zombieSpawnInterval": [1, 1])");
    CreateDirector();
    director->waitForZombiesClear = false;
    // The UI must exist before LoadLevel, because loading is what sends it the zombie total and
    // the slider's maximum.
    UIManager* ui = CreateUI();
    ASSERT_TRUE(director->LoadLevel(1));
    EXPECT_EQ(ui->TotalZombiesInLevel(), 4);
    EXPECT_EQ(ui->levelProgressSlider->maxValue(), 4.0f);

    director->StartGame();
    EXPECT_EQ(ui->waveInfoText->text(), "波次: 1 剩余僵尸: 1") << "the first spawn comes at once";
    EXPECT_EQ(GameObject::Find("HugeWaveWarning"), nullptr) << "wave 1 of 2 is not huge";
    RunSeconds(3.2f);  // two spawns 1 s apart, 1 s to close the wave, a pause of 1 s
    EXPECT_EQ(ui->waveInfoText->text(), "波次: 2 剩余僵尸: 1");
    EXPECT_NE(GameObject::Find("HugeWaveWarning"), nullptr) << "the last wave is huge";
    EXPECT_EQ(ui->SpawnedZombies(), 3);

    director->StopGame();
    // The warning is looked up only after one more frame, which lets the removal started by
    // StopGame take effect.
    FrameLoop::Step();
    EXPECT_EQ(GameObject::Find("HugeWaveWarning"), nullptr);
}

TEST_F(LevelManagerUITest, ABossWaveWarnsOnScreen) {
    WriteLevel(1, std::string(kWalkers) + R"(,
        "totalZombies": 1, "totalWaves": 1, "zombieSpawnInterval": [1, 1],
        "hasBossWave": true, "bossWaves": [{"bossZombieKey": "Brute", "appearWave": 1}])");
    CreateDirector();
    UIManager* ui = CreateUI();
    ASSERT_TRUE(director->LoadLevel(1));
    director->StartGame();
    // No frame has been stepped yet: StartGame itself puts up the warning when wave 1 has a boss,
    // and hangs it under the UI manager's object.
    GameObject* warning = GameObject::Find("BossWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->transform()->parent(), ui->transform());
}

}  // namespace
}  // namespace lawnkeep
