/*
 * Exercises the audio service for loading, throttling, volumes and music. The fixture writes short
 * WAV files into a content folder, opens the asset store on it and installs a backend that records
 * what it is asked to play. Create then builds a mixer and a service on top, and tests call the
 * service, let frames run and compare the recorded plays, mixer decibels, stored preferences and
 * log lines. Where a log is compared as a whole, its capture starts after Create, so that loading
 * messages stay out of it.
 */
#include "game/Managers/AudioManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "game/GameTypes.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelConfigSO.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep {
namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::Contains;
using ::testing::Not;

// Clips by folder and length; the names keep their case so that look-ups must lower it.
struct ClipFile {
    const char* path;
    float seconds;
};
// The tests count on this table: six music files and seven sounds, of which Dup and dup collide in
// lower case and leave six. Splat's two seconds set the times in the throttling test. A clip added
// here changes the totals expected in the loading test.
constexpr ClipFile kClips[] = {
    {"Audio/Music/MenuTheme", 8.0f},
    {"Audio/Music/gameplay", 8.0f},
    {"Audio/Music/winmusic", 4.0f},
    {"Audio/Music/losemusic", 3.0f},
    {"Audio/Music/Chooseyourseeds", 6.0f},
    {"Audio/Music/NightBattle", 8.0f},
    {"Audio/Sounds/UI/tap", 0.1f},
    {"Audio/Sounds/UI/buzzer", 0.2f},
    {"Audio/Sounds/UI/Dup", 0.1f},
    {"Audio/Sounds/Gameplay/dup", 0.1f},
    {"Audio/Sounds/Gameplay/Splat", 2.0f},
    {"Audio/Sounds/Gameplay/pause", 0.3f},
    {"Audio/Sounds/Gameplay/seedlift", 0.1f},
};

class AudioManagerTest : public testing::PreferenceWorldTest {
protected:
    // The files are written before the asset store is initialized on their folder, and both the
    // store and the backend are ready before a test can call Create, which loads the clips.
    void SetUp() override {
        PreferenceWorldTest::SetUp();
        engine::RegisterAudioTypes();
        RegisterGameTypes();
        for (const ClipFile& clip : kClips) {
            const auto file = content_.root() / (std::string(clip.path) + ".wav");
            // Several clips share a folder; create_directories accepts one that already exists.
            std::filesystem::create_directories(file.parent_path());
            testing::WriteBytes(file, testing::MakeWav(clip.seconds));
        }
        engine::AssetStore::Initialize(content_.root());
        auto backend = std::make_unique<engine::NullAudioBackend>();
        // The raw pointer is taken before the move, because backend is empty afterwards.
        backend_ = backend.get();
        engine::Audio::SetBackend(std::move(backend));
    }
    void TearDown() override {
        // From here on backend_ must not be used: the audio system no longer holds the backend it
        // points to.
        engine::Audio::SetBackend(nullptr);
        engine::AssetStore::Shutdown();
        PreferenceWorldTest::TearDown();
    }

    // The service with the game's mixer layout, as the level scene authors it.
    AudioManager* Create() {
        // Groups come before the parameters exposed on them, and the whole mixer is finished
        // before the service is activated, since the service writes its volumes to these
        // parameters as it starts.
        mixer_ = std::make_unique<engine::AudioMixer>("GameMixer");
        mixer_->AddGroup("Master");
        mixer_->AddGroup("Master/Music");
        mixer_->AddGroup("Master/SFX");
        EXPECT_TRUE(mixer_->ExposeParameter("MasterVolume", "Master"));
        EXPECT_TRUE(mixer_->ExposeParameter("MusicVolume", "Master/Music"));
        EXPECT_TRUE(mixer_->ExposeParameter("SFXVolume", "Master/SFX"));
        GameObject* object = GameObject::Create("AudioManager");
        // Switched off while the component is added, so that audioMixer is assigned before the
        // service becomes active.
        object->SetActive(false);
        auto* audio = object->AddComponent<AudioManager>();
        audio->audioMixer = mixer_.get();
        object->SetActive(true);
        return audio;
    }
    // The next run of the game: a new world on the same data dir.
    AudioManager* Restart() {
        // The old world has to go first: Create replaces mixer_, which destroys the mixer the
        // earlier service still points to. Pointers to the earlier service are not to be used
        // after this call.
        FrameLoop::Reset();
        // Opened again on the same folder, so the next service sees the volumes that were really
        // saved there.
        engine::PreferenceStore::Open(dataDir());
        return Create();
    }
    static GameManager* CreateGameManager() {
        return GameObject::Create("GameManager")->AddComponent<GameManager>();
    }

    float Decibels(const char* parameter) const {
        // A value no test expects, so a parameter that cannot be read also fails the comparison in
        // the caller.
        float value = 1000.0f;
        EXPECT_TRUE(mixer_->GetFloat(parameter, value));
        return value;
    }
    // Names of the clips the named player was asked to sound, in order.
    std::vector<std::string> Played(const std::string& player) const {
        // The list covers every play recorded since the backend was installed or last cleared,
        // including sounds that have already ended. Names come from the clip and keep the case of
        // the file, so music asked for as "nightbattle" appears here as "NightBattle".
        std::vector<std::string> names;
        for (const engine::AudioPlay& play : backend_->plays()) {
            if (play.sourceName == player) {
                names.push_back(play.clip->name());
            }
        }
        return names;
    }
    static void RunSeconds(float seconds) {
        // Rounded to the nearest whole step; plain truncation would lose a step whenever the
        // division lands just below a whole number.
        FrameLoop::Run(static_cast<int>(std::lround(seconds / engine::Time::kFixedStep)));
    }

    testing::ContentFolder content_;
    // Not owned: the audio system holds the backend, and this pointer is good until TearDown.
    engine::NullAudioBackend* backend_ = nullptr;
    // Owned here, while the service keeps a plain pointer to it, so it must outlive the service
    // that uses it.
    std::unique_ptr<engine::AudioMixer> mixer_;
};

// --- loading and look-ups ---------------------------------------------------------------------

TEST_F(AudioManagerTest, LoadsMusicAndSoundsWithSubFoldersByLowerCaseName) {
    // Opened before Create, because the messages checked below are logged while the service loads.
    LogCapture log;
    AudioManager* audio = Create();

    EXPECT_EQ(audio->musicClips().size(), 6u);
    EXPECT_EQ(audio->musicClips().count("nightbattle"), 1u);
    EXPECT_EQ(audio->sfxClips().count("splat"), 1u);
    EXPECT_EQ(audio->sfxClips().count("tap"), 1u);
    const auto info = log.Messages(LogLevel::Info);
    EXPECT_THAT(info, Contains("从 Audio/Music 加载音频剪辑: 6 个"));
    // Seven counts the files found under the folder; the closing message says six because the
    // second "dup" was not kept.
    EXPECT_THAT(info, Contains("从 Audio/Sounds 加载音频剪辑: 7 个"));
    EXPECT_THAT(info, Contains("加载音频: nightbattle"));
    EXPECT_THAT(info, Contains("音频资源加载完成! 音乐: 6 个, 音效: 6 个"));
}

TEST_F(AudioManagerTest, ASecondClipOfTheSameLowerCaseNameIsSkippedWithAWarning) {
    LogCapture log;
    AudioManager* audio = Create();

    // "Gameplay/dup" sorts before "UI/Dup", so it is the one kept.
    ASSERT_EQ(audio->sfxClips().count("dup"), 1u);
    // The map key is lower case for either file, so the clip's own name is what tells which of the
    // two was kept.
    EXPECT_EQ(audio->sfxClips().at("dup")->name(), "dup");
    EXPECT_THAT(log.Messages(LogLevel::Warning), Contains("音频 dup 已存在，跳过重复项"));
}

TEST_F(AudioManagerTest, LookUpsIgnoreCaseAndAMissWarns) {
    AudioManager* audio = Create();
    // Opened after Create, so the warning about the duplicate "dup" does not join the two expected
    // here.
    LogCapture log;

    EXPECT_NE(audio->GetSFXClip("SPLAT"), nullptr);
    EXPECT_NE(audio->GetMusicClip("menutheme"), nullptr);
    EXPECT_EQ(audio->GetSFXClip("nothing"), nullptr);
    EXPECT_EQ(audio->GetMusicClip("nothing"), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ::testing::ElementsAre("音效 'nothing' 未找到", "音乐 'nothing' 未找到"));
}

TEST_F(AudioManagerTest, MissingSoundsAreWarnedAndSkipped) {
    AudioManager* audio = Create();
    LogCapture log;

    audio->PlaySFX("nothing", 1.0f);
    audio->PlayUISFX("nothing");
    // An empty name is passed over silently, unlike an unknown one: the exact list below has no
    // entry for these two calls.
    audio->PlaySFX("", 1.0f);
    audio->PlayUISFX("");

    EXPECT_TRUE(backend_->plays().empty());
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ::testing::ElementsAre("音效 'nothing' 未找到", "UI音效 'nothing' 未找到"));
}

// --- throttling -------------------------------------------------------------------------------

TEST_F(AudioManagerTest, AtMostThreePlaysOfOneSoundAtOnceUntilTheFirstHasRunOut) {
    AudioManager* audio = Create();

    // Plays are tried at 0, 0.1, 0.2 and 0.3 s. The first three still sound when the fourth comes,
    // so that one is dropped.
    for (int i = 0; i < 4; ++i) {  // the 2-second sound, 0.1 s apart
        audio->PlaySFX("splat", 1.0f);
        RunSeconds(0.1f);
    }
    EXPECT_EQ(Played("SFXSource").size(), 3u);
    EXPECT_EQ(audio->SoundPool("Splat")->playingInstances, 3);

    // The loop has used 0.4 s, and 0.4 + 1.65 = 2.05. The play from 0 s ended at 2.0, while those
    // from 0.1 and 0.2 s last until 2.1 and 2.2, so exactly one place is free.
    RunSeconds(1.65f);  // 2.05 s after the first play
    audio->PlaySFX("splat", 1.0f);
    EXPECT_EQ(Played("SFXSource").size(), 4u);
}

// Every loaded sound has its throttle entry from the start (so a first play adds none in the
// middle of a level), but it stands unseen until the sound is first played.
TEST_F(AudioManagerTest, ASoundHasNoThrottleRecordUntilItsFirstPlay) {
    AudioManager* audio = Create();
    EXPECT_EQ(audio->SoundPool("Splat"), nullptr);
    audio->PlaySFX("splat", 1.0f);
    ASSERT_NE(audio->SoundPool("Splat"), nullptr);
    EXPECT_EQ(audio->SoundPool("Splat")->playingInstances, 1);
    EXPECT_EQ(Played("SFXSource").size(), 1u);
}

TEST_F(AudioManagerTest, TwoPlaysCloserThanTheIntervalKeepOnlyTheFirst) {
    AudioManager* audio = Create();

    audio->PlaySFX("seedlift", 1.0f);
    RunSeconds(0.03f);
    audio->PlaySFX("seedlift", 1.0f);
    EXPECT_EQ(Played("SFXSource").size(), 1u);

    // Now twice the refused gap has passed since the first play, but just one such gap since the
    // refused attempt. That this play is accepted shows that a refused one does not start the
    // interval again.
    RunSeconds(0.03f);
    audio->PlaySFX("seedlift", 1.0f);
    EXPECT_EQ(Played("SFXSource").size(), 2u);
}

TEST_F(AudioManagerTest, WhilePausedAGameSoundWaitsButInterfaceSoundsPlay) {
    AudioManager* audio = Create();
    audio->PlaySFX("seedlift", 1.0f);
    engine::Time::SetTimeScale(0.0f);

    // At time scale 0 these frames do not advance the clock the interval is measured on, so the
    // next play still counts as too close to the first.
    RunSeconds(1.0f);
    audio->PlaySFX("seedlift", 1.0f);
    audio->PlayUISFX("tap");
    // Two taps in the same frame both sound: interface sounds are not held back by the interval.
    audio->PlayUISFX("tap");

    EXPECT_EQ(Played("SFXSource").size(), 1u);
    EXPECT_EQ(Played("UISFXSource").size(), 2u);
    engine::Time::SetTimeScale(1.0f);
    RunSeconds(0.1f);
    audio->PlaySFX("seedlift", 1.0f);
    EXPECT_EQ(Played("SFXSource").size(), 2u);
}

TEST_F(AudioManagerTest, ARandomPitchHoldsForOneFrameOnly) {
    AudioManager* audio = Create();

    audio->PlayRandomPitchSFX("SEEDLIFT", 0.95f, 1.05f);
    // Has to stop the test on failure, as the lines below index the first play.
    ASSERT_EQ(backend_->plays().size(), 1u);
    EXPECT_GE(backend_->plays()[0].pitch, 0.95f);
    EXPECT_LE(backend_->plays()[0].pitch, 1.05f);
    // The pitch is set on the shared player itself, not on the single play, so it must be put back
    // or later sounds would inherit it.
    EXPECT_EQ(audio->sfxSource->pitch(), backend_->plays()[0].pitch);

    FrameLoop::Step();
    EXPECT_EQ(audio->sfxSource->pitch(), 1.0f);
}

// --- volumes ----------------------------------------------------------------------------------

struct VolumeCase {
    // What is handed to the setters; it may lie outside 0 to 1.
    float volume;
    // The value after limiting to 0 to 1, expected alike in the field, the preference and, for
    // music, the player's volume.
    float stored;
    // 20 * log10(stored), so 0.5 gives -6.02; the quiet end is cut to -80, which already applies
    // at 0.001, where the formula alone would give -60.
    float decibels;
};

class AudioVolumeTest : public AudioManagerTest,
                        public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioVolumeTest, EachVolumeGoesToItsFieldMixerParameterAndPreference) {
    const VolumeCase& c = GetParam();
    AudioManager* audio = Create();

    audio->SetMasterVolume(c.volume);
    audio->SetMusicVolume(c.volume);
    audio->SetSFXVolume(c.volume);

    EXPECT_FLOAT_EQ(audio->masterVolume, c.stored);
    EXPECT_FLOAT_EQ(audio->musicVolume, c.stored);
    EXPECT_FLOAT_EQ(audio->sfxVolume, c.stored);
    EXPECT_FLOAT_EQ(audio->musicSource->volume(), c.stored);
    // Each name serves both as mixer parameter and as preference key, so one loop can check the
    // two.
    for (const char* key : {"MasterVolume", "MusicVolume", "SFXVolume"}) {
        EXPECT_NEAR(Decibels(key), c.decibels, 0.01f) << key;
        // The fallback of -1 can never be a stored volume, so a key that was not written fails
        // here.
        EXPECT_FLOAT_EQ(Reread().GetFloat(key, -1.0f), c.stored) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, AudioVolumeTest,
    ::testing::Values(VolumeCase{1.0f, 1.0f, 0.0f}, VolumeCase{0.8f, 0.8f, -1.94f},
                      VolumeCase{0.5f, 0.5f, -6.02f}, VolumeCase{0.001f, 0.001f, -80.0f},
                      VolumeCase{0.0f, 0.0f, -80.0f},
                      // Above full scale the bus is not boosted either.
                      VolumeCase{1.5f, 1.0f, 0.0f}, VolumeCase{-0.5f, 0.0f, -80.0f}));

// Nothing has been stored yet, so the component's own defaults must reach the player and the
// mixer: 0.8 for music, which is -1.94 dB, and full volume for effects, which is 0 dB.
TEST_F(AudioManagerTest, AFirstRunUsesTheAuthoredVolumes) {
    AudioManager* audio = Create();

    EXPECT_FLOAT_EQ(audio->musicVolume, 0.8f);
    EXPECT_FLOAT_EQ(audio->musicSource->volume(), 0.8f);
    EXPECT_NEAR(Decibels("MusicVolume"), -1.94f, 0.01f);
    EXPECT_NEAR(Decibels("SFXVolume"), 0.0f, 0.01f);
}

TEST_F(AudioManagerTest, TheVolumesSetInOneRunAreTheVolumesOfTheNext) {
    AudioManager* audio = Create();
    audio->SetMasterVolume(0.9f);
    audio->SetMusicVolume(0.3f);
    audio->SetSFXVolume(0.6f);

    // The first service is gone after this; the checks below use the new one.
    AudioManager* next = Restart();

    EXPECT_FLOAT_EQ(next->masterVolume, 0.9f);
    EXPECT_FLOAT_EQ(next->musicVolume, 0.3f);
    EXPECT_FLOAT_EQ(next->sfxVolume, 0.6f);
    EXPECT_FLOAT_EQ(next->musicSource->volume(), 0.3f);
    // About -10.46 dB for 0.3 and, on the next line, -4.44 dB for 0.6: the restored volumes must
    // reach the new mixer too, not just the fields.
    EXPECT_NEAR(Decibels("MusicVolume"), 20.0f * std::log10(0.3f), 0.01f);
    EXPECT_NEAR(Decibels("SFXVolume"), 20.0f * std::log10(0.6f), 0.01f);
}

TEST_F(AudioManagerTest, MutedMusicLeavesSoundEffectsAudible) {
    AudioManager* audio = Create();
    audio->PlayMusic("gameplay", true);
    audio->SetMusicVolume(0.0f);
    FrameLoop::Step();  // gains reach the backend within the frame

    audio->PlaySFX("splat", 1.0f);
    audio->PlayUISFX("tap");

    EXPECT_EQ(backend_->VoiceGain(audio->musicSource->GetInstanceID()), 0.0f);
    EXPECT_EQ(Played("SFXSource").size(), 1u);
    EXPECT_EQ(Played("UISFXSource").size(), 1u);
    for (const engine::AudioPlay& play : backend_->plays()) {
        // The music's own play is in the list as well and is left out, since it is the part that
        // was muted.
        if (play.oneShot) {
            EXPECT_GT(play.gain, 0.5f) << play.clip->name();
        }
    }
}

TEST_F(AudioManagerTest, TheSoundVolumeScalesEveryOneShotThroughSourceAndBus) {
    AudioManager* audio = Create();
    audio->SetSFXVolume(0.5f);

    // The call's 0.5 times the sound volume of 0.5 gives a play volume of 0.25; the effects bus
    // halves it once more, to a gain of 0.125.
    audio->PlaySFX("splat", 0.5f);

    ASSERT_EQ(backend_->plays().size(), 1u);
    EXPECT_FLOAT_EQ(backend_->plays()[0].volume, 0.25f);
    // Applied twice, as the one-shot's volume and as the bus at -6 dB.
    EXPECT_NEAR(backend_->plays()[0].gain, 0.125f, 0.001f);
}

// --- music ------------------------------------------------------------------------------------

TEST_F(AudioManagerTest, PlayingTheMusicThatPlaysGoesOnAndAnotherStartsOver) {
    AudioManager* audio = Create();

    audio->PlayMusic("gameplay", true);
    // The same clip under another spelling counts as already playing, so no second play is
    // recorded.
    audio->PlayMusic("GAMEPLAY", true);
    EXPECT_EQ(Played("MusicSource"), std::vector<std::string>{"gameplay"});

    audio->PlayMusic("NightBattle", true);
    EXPECT_EQ(Played("MusicSource"), (std::vector<std::string>{"gameplay", "NightBattle"}));
    EXPECT_TRUE(backend_->plays().back().loop);
}

struct StateCase {
    GameState state;
    const char* music;  // null: no music starts
    // Read just when music is set; the value in a row without music has no effect.
    bool loop;
};

class AudioStateTest : public AudioManagerTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(AudioStateTest, TheMusicFollowsTheGameState) {
    const StateCase& c = GetParam();
    // The manager exists and is in Playing before the service is created, so the service can find
    // it at its start and the later change of state really is a change.
    GameManager* game = CreateGameManager();
    game->ChangeGameState(GameState::Playing);
    Create();
    // Drops whatever the service started on its own, so that the next plays come from the state
    // change alone.
    backend_->ClearPlays();

    game->ChangeGameState(c.state);

    if (c.music == nullptr) {
        EXPECT_TRUE(Played("MusicSource").empty());
    } else {
        EXPECT_EQ(Played("MusicSource"), std::vector<std::string>{c.music});
        EXPECT_EQ(backend_->plays().front().loop, c.loop);
    }
}

// Level select must start no music at all. The defeat music plays once, while the victory music
// loops.
INSTANTIATE_TEST_SUITE_P(States, AudioStateTest,
                         ::testing::Values(StateCase{GameState::MainMenu, "MenuTheme", true},
                                           StateCase{GameState::LevelSelect, nullptr, false},
                                           StateCase{GameState::GameOver, "losemusic", false},
                                           StateCase{GameState::Victory, "winmusic", true}));

TEST_F(AudioManagerTest, PausingPausesTheMusicAndSoundsThePauseOnTheGamePlayer) {
    GameManager* game = CreateGameManager();
    game->ChangeGameState(GameState::Playing);
    AudioManager* audio = Create();
    audio->PlayMusic("gameplay", true);

    game->ChangeGameState(GameState::Paused);

    // The player is halted, not emptied, which lets UnpauseMusic carry on with the same clip.
    EXPECT_FALSE(audio->musicSource->isPlaying());
    EXPECT_EQ(Played("SFXSource"), std::vector<std::string>{"pause"});
    // Resuming is a call of its own: the game state is still Paused here.
    audio->UnpauseMusic();
    EXPECT_TRUE(audio->musicSource->isPlaying());
}

TEST_F(AudioManagerTest, TheGameManagerIsAwaitedTenTimesThenGivenUp) {
    LogCapture log;
    Create();
    RunSeconds(0.5f);
    CreateGameManager();  // in time: found at a retry
    // The manager appeared half a second late; a retry has to fall within these 0.2 s.
    RunSeconds(0.2f);
    EXPECT_THAT(log.Messages(LogLevel::Info), Contains("AudioManager成功注册GameManager事件"));

    FrameLoop::Reset();
    // A fresh capture for the second run: the first one already holds the success message that
    // must be absent here.
    LogCapture late;
    Create();
    // No manager is ever made in this run, and 1.2 s is long enough for the last try to fail and
    // the warning to appear.
    RunSeconds(1.2f);
    EXPECT_THAT(late.Messages(LogLevel::Warning),
                Contains("AudioManager无法注册GameManager事件，GameManager实例不可用"));
    EXPECT_THAT(late.Messages(LogLevel::Info),
                Not(Contains("AudioManager成功注册GameManager事件")));
}

struct BattleCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* key;  // null: no level at all
    // The expected clip in the case of its file name, since Played returns clip names.
    const char* music;
    const char* warning;  // null: none
};

class BattleMusicTest : public AudioManagerTest,
                        public ::testing::WithParamInterface<BattleCase> {};

TEST_P(BattleMusicTest, EachLevelPlaysItsBattleMusicOrTheDefault) {
    const BattleCase& c = GetParam();
    AudioManager* audio = Create();
    LevelConfigSO level;
    // Shows up in the expected messages as the level number.
    level.levelIndex = 4;
    LogCapture log;

    // The comma expression stores the key in the level and then yields the level's address; a null
    // key passes no level at all.
    audio->SwitchToBattleMusicByLevel(c.key != nullptr ? (level.battleMusicKey = c.key, &level)
                                                       : nullptr);

    EXPECT_EQ(Played("MusicSource"), std::vector<std::string>{c.music});
    EXPECT_TRUE(backend_->plays().back().loop);
    if (c.warning != nullptr) {
        EXPECT_THAT(log.Messages(LogLevel::Warning), ::testing::ElementsAre(c.warning));
    } else {
        // The message carries the key as the level gives it, while the recorded play above carries
        // the clip's name, NightBattle.
        EXPECT_THAT(log.Messages(LogLevel::Info),
                    ::testing::ElementsAre("切换到关卡 4 的战斗音乐: nightbattle"));
    }
}

// An empty key, an unknown key and a missing level each fall back to "gameplay", but with a
// warning of their own, so a level author can tell the causes apart.
INSTANTIATE_TEST_SUITE_P(
    Levels, BattleMusicTest,
    ::testing::Values(
        BattleCase{"OwnKey", "nightbattle", "NightBattle", nullptr},
        BattleCase{"EmptyKey", "", "gameplay", "关卡 4 未设置战斗音乐键名，使用默认音乐"},
        BattleCase{"UnknownKey", "storm", "gameplay", "找不到音乐: storm，使用默认战斗音乐"},
        BattleCase{"NoLevel", nullptr, "gameplay", "无法切换战斗音乐：关卡配置为空"}),
    [](const ::testing::TestParamInfo<BattleCase>& info) { return info.param.name; });

TEST_F(AudioManagerTest, ACrossfadeHandsTheMusicPlayerTheNewClipAtTheMusicVolume) {
    AudioManager* audio = Create();
    audio->PlayMusic("gameplay", true);

    audio->CrossfadeMusic("NightBattle", 0.5f);
    // Halfway through the fade: the main player is already below its usual 0.8, and a temporary
    // player exists beside it.
    RunSeconds(0.25f);
    EXPECT_LT(audio->musicSource->volume(), 0.8f);
    EXPECT_NE(engine::GameObject::Find("TempMusicSource"), nullptr);
    // At 0.75 s the fade of 0.5 s is over, and the main player must have taken over the new clip
    // at full music volume.
    RunSeconds(0.5f);

    EXPECT_EQ(audio->musicSource->clip()->name(), "NightBattle");
    EXPECT_FLOAT_EQ(audio->musicSource->volume(), 0.8f);
    EXPECT_TRUE(audio->musicSource->isPlaying());
    // The temporary object may last until the end of the frame in which it is destroyed, so one
    // more frame runs before the look-up.
    FrameLoop::Step();
    EXPECT_EQ(engine::GameObject::Find("TempMusicSource"), nullptr);
}

TEST_F(AudioManagerTest, TheCardClickPlaysTapInSelectionAndTheLiftOtherwise) {
    AudioManager* audio = Create();

    audio->PlayPlantCardClickSound(true);
    RunSeconds(0.1f);
    audio->PlayPlantCardClickSound(false);
    audio->PlayDisabledSound();
    audio->PlayButtonClickSound();

    // Card clicks sound on the game player, while the disabled and button sounds go to the
    // interface player. "tap" is used on both, so the two lists are what tells a card from a
    // button.
    EXPECT_EQ(Played("SFXSource"), (std::vector<std::string>{"tap", "seedlift"}));
    EXPECT_EQ(Played("UISFXSource"), (std::vector<std::string>{"buzzer", "tap"}));
}

}  // namespace
}  // namespace lawnkeep
