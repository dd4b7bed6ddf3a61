/*
 * Records the sounds that the real level scene asks for and checks them against the battle that
 * caused them. A null audio backend logs the plays; RunSeconds steps the game and copies new
 * entries into heard, stamped with game time. The tests drive the managers, plants and zombies
 * through a scripted fight, then read heard by source name. The first test also uses the stamps
 * and clip lengths to verify the spacing and the number of overlapping plays of one clip.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/GridManager.h"
#include "tests/content/LevelSceneWorld.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using ::testing::IsSupersetOf;

constexpr int kFramesPerSecond = 60;

// One recorded play. The player is the audio source's name, and time plus length gives the moment
// the clip would end, both in seconds.
struct Heard {
    std::string player;
    std::string clip;
    float time;
    float length;
};

// The real level scene on the null backend, with every play stamped with the game time.
class LevelAudioTest : public testing::LevelSceneWorld {
protected:
    // The backend goes in before the scene loads, so that sounds played while loading are recorded
    // too. Audio takes ownership; backend_ is only a view of it and is valid until TearDown
    // replaces the backend.
    void SetUp() override {
        auto backend = std::make_unique<engine::NullAudioBackend>();
        backend_ = backend.get();
        engine::Audio::SetBackend(std::move(backend));
        LevelSceneWorld::SetUp();
    }
    // The scene goes first, while its audio sources still have a backend to talk to.
    void TearDown() override {
        LevelSceneWorld::TearDown();
        engine::Audio::SetBackend(nullptr);
    }

    // Works for any plant template; null means that the template did not load or the grid refused
    // the cell.
    GameObject* Place(const char* prefabPath, GridPosition cell) {
        GameObject* prefab = store->Load<GameObject>(prefabPath);
        if (prefab == nullptr) {
            return nullptr;
        }
        GameObject* plant = engine::Object::Instantiate(*prefab);
        return GridManager::Instance()->PlacePlant(cell, plant) ? plant : nullptr;
    }

    void RunSeconds(float seconds) {
        // Seconds are cut down to whole frames: 0.2 gives 12 steps and 4.0 gives 240.
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond); ++i) {
            FrameLoop::Step();
            // Draining after every step gives each play the time of its own frame. Draining once
            // at the end would stamp them all alike and make the spacing check meaningless.
            const auto& plays = backend_->plays();
            for (; seen_ < plays.size(); ++seen_) {
                heard.push_back({plays[seen_].sourceName, plays[seen_].clip->name(),
                                 engine::Time::time(), plays[seen_].clip->length()});
            }
        }
    }

    // Repeats collapse in the set, so this tells which clips a source played, not how often.
    std::set<std::string> Clips(const std::string& player) const {
        std::set<std::string> names;
        for (const Heard& h : heard) {
            if (h.player == player) {
                names.insert(h.clip);
            }
        }
        return names;
    }

    // Kept in play order, which the interval check relies on when it compares neighbours.
    std::vector<Heard> heard;

private:
    engine::NullAudioBackend* backend_ = nullptr;
    // Index of the first backend play not yet copied; it lives across RunSeconds calls so that no
    // play is taken twice.
    size_t seen_ = 0;
};

TEST_F(LevelAudioTest, EverySoundOfABattleHasItsClipAndTheThrottleHolds) {
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    engine::LogCapture log;
    RunSeconds(0.2f);  // the service finds the game manager; the scene opens on the level menu
    GameManager::Instance()->ChangeGameState(GameState::MainMenu);  // the title music
    GameManager::Instance()->ChangeGameState(GameState::Playing);
    // Shooters on four rows, the bucket rows packed so that clangs pile up; the fifth row has
    // only a sun plant, which is eaten.
    for (int row = 0; row < 4; ++row) {
        // Rows 0 and 3 get seven shooters each, rows 1 and 2 get two each: 18 in all.
        const int columns = row == 0 || row == 3 ? 7 : 2;
        for (int column = 0; column < columns; ++column) {
            ASSERT_NE(Place("Prefabs/Plants/Shooter", {column, row}), nullptr);
        }
    }
    ASSERT_NE(Place("Prefabs/Plants/Sunflower", {4, 4}), nullptr);
    // Stands beyond the two shooters of row 2, in the way of that row's zombies, to bring about
    // the explosion sound.
    ASSERT_NE(Place("Prefabs/Plants/PotatoMine", {6, 2}), nullptr);
    // Three waves of six zombies, four seconds apart. Each wave sends two buckets down row 0 and
    // two down row 3, where the fire is densest.
    for (int wave = 0; wave < 3; ++wave) {
        Spawn("bucketZombie", 0);
        Spawn("bucketZombie", 0);
        Spawn("bucketZombie", 3);
        Spawn("ConeZombie", 1);
        Spawn("NormalZombie", 2);
        Spawn("bucketZombie", 3);
        RunSeconds(4.0f);
    }
    GameManager::Instance()->TogglePause();
    RunSeconds(0.5f);
    GameManager::Instance()->TogglePause();
    // With no shooter in row 4, this zombie reaches the sun plant and supplies the chomp.
    Spawn("NormalZombie", 4);
    RunSeconds(40.0f);
    GameManager::Instance()->EndGame(false);
    RunSeconds(1.0f);

    // The searched words mean "not found"; a warning with them fails the test and is printed.
    for (const std::string& line : log.Messages(engine::LogLevel::Warning)) {
        EXPECT_EQ(line.find("未找到"), std::string::npos) << line;
    }
    EXPECT_THAT(Clips("SFXSource"), IsSupersetOf({"plant", "shoot", "splat", "metal_hit",
                                                  "metal_break", "explosion", "chomp", "pause"}));
    EXPECT_THAT(Clips("MusicSource"), IsSupersetOf({"MenuTheme", "losemusic"}));

    int atTheLimit = 0;  // plays that found the most sounding that are allowed
    // The pointers refer into heard, so heard must not grow while this map is in use.
    std::map<std::string, std::vector<const Heard*>> byClip;
    for (const Heard& h : heard) {
        if (h.player == "SFXSource") {
            byClip[h.clip].push_back(&h);
        }
    }
    for (const auto& [clip, plays] : byClip) {
        for (size_t i = 1; i < plays.size(); ++i) {
            // The small allowance absorbs float rounding in the time stamps.
            EXPECT_GE(plays[i]->time - plays[i - 1]->time, audio->minSoundInterval - 1e-4f)
                << clip << " at " << plays[i]->time;
            int sounding = 0;
            for (size_t j = 0; j < i; ++j) {
                // Counts earlier plays that have not ended when play i starts. With half-second
                // clips started at 1.0 and 1.2, a play at 1.6 finds one: the first ended at 1.5,
                // the second lasts until 1.7.
                sounding += plays[j]->time + plays[j]->length > plays[i]->time ? 1 : 0;
            }
            EXPECT_LT(sounding, audio->maxSameSoundInstances) << clip << " at " << plays[i]->time;
            // A limit of 3 is reached when two earlier plays still sound and the new one takes the
            // last place. At least one such play is required, or the check above would pass
            // without being put to the test.
            atTheLimit += sounding == audio->maxSameSoundInstances - 1 ? 1 : 0;
        }
    }
    EXPECT_GT(atTheLimit, 0) << "the battle never pressed the same-sound limit";
}

// The boss drives in over a shooter in its lane, crushing it, and is hurt into its rage.
TEST_F(LevelAudioTest, TheBossIsHeardDrivingDashingCrashingAndRaging) {
    RunSeconds(0.2f);
    GameManager::Instance()->ChangeGameState(GameState::Playing);
    ASSERT_NE(Place("Prefabs/Plants/Shooter", {8, 2}), nullptr);
    BaseZombie* boss = Spawn("VeskIceCarBoss", 2);
    ASSERT_NE(boss, nullptr);
    RunSeconds(3.0f);
    // Just over half of the hit points it has now: at 1000 the blow is 501, which leaves 499.
    boss->TakeDamage(boss->hitPoints / 2 + 1, false);
    RunSeconds(0.5f);
    EXPECT_THAT(Clips("SFXSource"),
                IsSupersetOf({"car_engine", "car_dash", "car_crash", "boss_rage"}));
}

}  // namespace
}  // namespace lawnkeep
