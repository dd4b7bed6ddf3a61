/*
 * Checks what an audio source sends to its backend and how long it counts as playing. A null
 * backend takes the place of a sound device: it records each play with its volume, pitch and gain,
 * and advances by frame time, so tests run frames and then ask what still sounds. The fixture
 * installs that backend and one source for each test. Two further tests at the end drive the
 * backend directly and check when it keeps no record.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Audio;
using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::NullAudioBackend;

class AudioSourceTest : public lawnkeep::testing::WorldTest {
protected:
    // The raw pointer is taken before ownership moves to Audio, so tests can read the record. The
    // backend is in place before the source is created.
    void SetUp() override {
        WorldTest::SetUp();
        auto backend = std::make_unique<NullAudioBackend>();
        null = backend.get();
        Audio::SetBackend(std::move(backend));
        source = GameObject::Create("SFXSource")->AddComponent<AudioSource>();
    }
    // The world goes first, so sources are torn down while the backend still exists.
    void TearDown() override {
        WorldTest::TearDown();
        Audio::Close();
    }
    // A name and a length are enough, since the null backend only keeps time and needs no samples.
    static std::shared_ptr<const AudioClip> Clip(const char* name, float length) {
        return std::make_shared<AudioClip>(name, length);
    }

    // Not owned: valid until Audio closes or gets another backend.
    NullAudioBackend* null = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, OneShotsAreRecordedWithTheirVolumeScale) {
    source->SetVolume(0.5f);
    source->SetPitch(1.25f);
    source->PlayOneShot(Clip("chomp", 0.4f), 0.4f);
    source->PlayOneShot(Clip("shoot", 0.2f));
    ASSERT_EQ(null->plays().size(), 2u);
    const engine::AudioPlay& chomp = null->plays()[0];
    EXPECT_EQ(chomp.clip->name(), "chomp");
    EXPECT_EQ(chomp.source, source->GetInstanceID());
    EXPECT_EQ(chomp.sourceName, "SFXSource");
    EXPECT_TRUE(chomp.oneShot);
    EXPECT_FLOAT_EQ(chomp.volumeScale, 0.4f);
    // Source volume times the shot's scale: 0.5 * 0.4 = 0.2. The second shot passes no scale and
    // is recorded with 1.
    EXPECT_FLOAT_EQ(chomp.volume, 0.2f);
    EXPECT_FLOAT_EQ(chomp.pitch, 1.25f);
    EXPECT_FLOAT_EQ(null->plays()[1].volumeScale, 1.0f);
    EXPECT_FALSE(source->isPlaying()) << "one-shots are not the source's own clip";
}

TEST_F(AudioSourceTest, OneShotWithoutClipOrOnAnInactiveSourceOnlyWarns) {
    LogCapture log;
    source->PlayOneShot(nullptr);
    source->gameObject()->SetActive(false);
    source->PlayOneShot(Clip("tap", 0.1f));
    source->SetClip(Clip("music", 10.0f));
    source->Play();
    EXPECT_TRUE(null->plays().empty());
    // One warning for each refused call: the null clip, then PlayOneShot and Play on the inactive
    // source. SetClip adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST_F(AudioSourceTest, PlayedClipRunsItsLengthOverPitchInRealTime) {
    source->SetClip(Clip("losemusic", 1.0f));
    source->SetPitch(2.0f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine::Time::SetTimeScale(0.0f);  // a paused game does not stop the music
    // A 1 s clip at pitch 2 lasts 0.5 s. The counts suit frames of about 1/60 s: 27 frames are
    // 0.45 s, and 31 are about 0.52 s.
    FrameLoop::Run(27);
    EXPECT_TRUE(source->isPlaying());
    FrameLoop::Run(4);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndPauseHoldsIt) {
    source->SetClip(Clip("MenuTheme", 0.5f));
    source->SetLoop(true);
    source->Play();
    // About 2 s, four times the clip's length, so only looping can keep it playing.
    FrameLoop::Run(120);
    EXPECT_TRUE(source->isPlaying());
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PausedTimeDoesNotCount) {
    source->SetClip(Clip("winmusic", 1.0f));
    source->Play();
    FrameLoop::Run(30);
    source->Pause();
    FrameLoop::Run(120);
    source->UnPause();
    // 30 + 25 = 55 counted frames are still short of the 1 s clip; the next 10 pass its end. Had
    // the 120 paused frames counted, it would have ended long before.
    FrameLoop::Run(25);
    EXPECT_TRUE(source->isPlaying());
    FrameLoop::Run(10);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayingAgainRestartsTheVoiceAndStopSilencesOneShots) {
    source->SetClip(Clip("gameplay", 1.0f));
    source->Play();
    source->PlayOneShot(Clip("groan", 5.0f));
    FrameLoop::Run(50);
    // Without a restart the clip would end after about 60 frames, and the check comes after 100.
    source->Play();
    FrameLoop::Run(50);
    EXPECT_TRUE(source->isPlaying()) << "the second play started from the beginning";
    source->Stop();
    EXPECT_EQ(null->oneShotCount(), 0);
}

TEST_F(AudioSourceTest, DeactivatingTheObjectStopsItsSound) {
    source->SetClip(Clip("gameplay", 10.0f));
    source->SetLoop(true);
    source->Play();
    // Started after Play, because a new voice on the same source would stop the one-shot. Both
    // must then be silenced by the deactivation alone.
    source->PlayOneShot(Clip("groan", 5.0f));
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(null->oneShotCount(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenActivated) {
    GameObject* object = GameObject::Create("ambient");
    // The object stays inactive until the clip and the flag are set, since activation is what
    // starts the sound.
    object->SetActive(false);
    auto* ambient = object->AddComponent<AudioSource>();
    ambient->SetClip(Clip("wind", 3.0f));
    ambient->SetPlayOnAwake(true);
    EXPECT_TRUE(null->plays().empty());
    object->SetActive(true);
    EXPECT_TRUE(ambient->isPlaying());
}

TEST_F(AudioSourceTest, MixerGroupGainReachesPlayingSoundsWithinTheFrame) {
    auto mixer = std::make_unique<AudioMixer>("Mixer");
    mixer->AddGroup("Master");
    auto music = mixer->AddGroup("Master/Music");
    ASSERT_TRUE(mixer->ExposeParameter("MusicVolume", "Master/Music"));
    source->SetOutputAudioMixerGroup(music);
    source->SetVolume(0.8f);
    source->SetClip(Clip("gameplay", 10.0f));
    source->Play();
    // The group is still at full gain, so the recorded gain is just the source's volume.
    EXPECT_FLOAT_EQ(null->plays()[0].gain, 0.8f);

    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -6.0206f));
    // The voice takes up the new group gain during this frame: 0.8 * 0.5 = 0.4. plays() holds the
    // gain at the start of a play, so the current one is read with VoiceGain.
    FrameLoop::Step();
    EXPECT_NEAR(null->VoiceGain(source->GetInstanceID()), 0.4f, 1e-4f);
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -80.0f));
    FrameLoop::Step();
    EXPECT_EQ(null->VoiceGain(source->GetInstanceID()), 0.0f);
    source->PlayOneShot(Clip("tap", 1.0f), 0.5f);
    // gain includes the mixer group and is 0 here, while volume leaves the group out: 0.8 * 0.5 =
    // 0.4.
    EXPECT_EQ(null->plays().back().gain, 0.0f);
    EXPECT_FLOAT_EQ(null->plays().back().volume, 0.4f);
}

// A pitch held above zero also keeps a clip's running time, its length over pitch, finite.
TEST_F(AudioSourceTest, SettingsAreClampedToTheirRanges) {
    source->SetVolume(1.5f);
    source->SetPitch(-1.0f);
    source->SetPriority(999);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 0.1f);
    EXPECT_EQ(source->priority(), 256);
}

// The copy shares the clip and takes over the volume, but playing is state of the original alone,
// so the copy starts silent even while the original sounds.
TEST_F(AudioSourceTest, InstantiatedCopyKeepsSettingsButNotTheSound) {
    source->SetClip(Clip("gameplay", 10.0f));
    source->SetLoop(true);
    source->SetVolume(0.3f);
    source->Play();
    GameObject* copy = engine::Object::Instantiate(*source->gameObject());
    auto* copied = copy->GetComponent<AudioSource>();
    EXPECT_EQ(copied->clip(), source->clip());
    EXPECT_FLOAT_EQ(copied->volume(), 0.3f);
    EXPECT_FALSE(copied->isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceFallsSilent) {
    source->SetClip(Clip("gameplay", 10.0f));
    source->Play();
    // Read before Destroy, because the source must not be touched once its object is gone. The id
    // is enough to ask the backend.
    const int64_t id = source->GetInstanceID();
    engine::Object::Destroy(source->gameObject());
    FrameLoop::Step();
    EXPECT_FALSE(null->IsPlaying(id));
}

}  // namespace

namespace {

// The engine's own stand-in, made when no device is set, must not keep every play of a long
// run; what it tells about sounding stays the same.
TEST(NullAudioBackendRecord, ABackendThatRecordsNothingStillKeepsTime) {
    struct Case {
        NullAudioBackend::Record record;
        size_t plays;
    };
    // Both modes go through the same steps and differ only in the size of the record: two plays or
    // none.
    for (const Case c :
         {Case{NullAudioBackend::Record::Plays, 2}, Case{NullAudioBackend::Record::Nothing, 0}}) {
        NullAudioBackend backend(c.record);
        engine::AudioPlay shot;
        shot.source = 7;
        shot.clip = std::make_shared<engine::AudioClip>("chomp", 0.5f);
        shot.oneShot = true;
        backend.Play(shot);
        engine::AudioPlay voice = shot;
        voice.source = 8;  // a voice on the shot's own source would stop the shot
        voice.oneShot = false;
        backend.Play(voice);
        EXPECT_EQ(backend.plays().size(), c.plays);
        EXPECT_EQ(backend.oneShotCount(), 1);
        EXPECT_TRUE(backend.IsPlaying(8));
        // 0.6 s is past the 0.5 s clip, so the one-shot and the voice both end in this single
        // update.
        backend.Update(0.6f);
        EXPECT_EQ(backend.oneShotCount(), 0);
        EXPECT_FALSE(backend.IsPlaying(8));
    }
}

// The engine falls back on its stand-in when a backend is taken away.
TEST(NullAudioBackendRecord, TheEnginesOwnStandInKeepsNoRecord) {
    engine::Audio::SetBackend(nullptr);
    // The cast yields null if the fallback is of another type, and the assertion then ends the
    // test before the pointer is used.
    auto* standIn = dynamic_cast<NullAudioBackend*>(&engine::Audio::backend());
    ASSERT_NE(standIn, nullptr);
    engine::AudioPlay shot;
    shot.clip = std::make_shared<engine::AudioClip>("tap", 0.1f);
    shot.oneShot = true;
    standIn->Play(shot);
    EXPECT_TRUE(standIn->plays().empty());
}

}  // namespace
