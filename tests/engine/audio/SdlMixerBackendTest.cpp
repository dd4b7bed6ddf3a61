/*
 * Plays real clips through AudioSource and watches the SDL mixer backend by its counters: decoded
 * chunks per clip, the source that holds the stream, and one-shots now sounding. The fixture opens
 * Audio first, then takes the concrete backend from it, and clips are written and loaded while it
 * is open. Voices started with Play and sounds started with PlayOneShot are counted apart. The
 * last test stands outside the fixture because it needs Audio to fail to open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Audio;
using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::SdlMixerBackend;

// Runs on SDL's dummy driver: a real mixer whose output goes nowhere.
class SdlMixerBackendTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Must come before Open, as SDL reads the variable when it starts audio. The final 0 keeps
        // a driver already chosen in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(Audio::Open());
        // The counters are not reached through the general backend interface, so the tests need
        // the concrete type; any other backend ends the set-up here.
        mixer = dynamic_cast<SdlMixerBackend*>(&Audio::backend());
        ASSERT_NE(mixer, nullptr);
        dir = std::filesystem::temp_directory_path() /
              ("lawnkeep_sdl_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        WorldTest::TearDown();
        // Closed after the base tear-down, so the backend is still there while the world is taken
        // apart.
        Audio::Close();
        std::filesystem::remove_all(dir);
    }
    // The name is also the file name, so two clips in one test need different names or the second
    // overwrites the first's file.
    std::shared_ptr<AudioClip> Wav(const char* name, float seconds) {
        lawnkeep::testing::WriteBytes(dir / (std::string(name) + ".wav"),
                                      lawnkeep::testing::MakeWav(seconds));
        return engine::AudioClipLoader::Load(dir / (std::string(name) + ".wav"));
    }
    // A lower number is more important: 0 wins over 128, and 128 over 200.
    static AudioSource* Source(const char* name, int priority = 128) {
        auto* source = GameObject::Create(name)->AddComponent<AudioSource>();
        source->SetPriority(priority);
        return source;
    }

    SdlMixerBackend* mixer = nullptr;
    std::filesystem::path dir;
};

TEST_F(SdlMixerBackendTest, VoicePlaysOutAndStops) {
    AudioSource* music = Source("MusicSource", 0);
    music->SetClip(Wav("short", 0.05f));
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    // The device drains in real time; give it ample room.
    for (int i = 0; i < 300 && music->isPlaying(); ++i) {
        // Waits at most 300 * 10 ms = 3 s for a clip of 0.05 s, and leaves as soon as it ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(music->isPlaying());

    music->SetClip(Wav("long", 5.0f));
    // Looping keeps the voice from ending by itself, so the changes below come only from Pause,
    // UnPause and Stop.
    music->SetLoop(true);
    music->Play();
    music->Pause();
    EXPECT_FALSE(music->isPlaying());
    music->UnPause();
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(SdlMixerBackendTest, PitchedChunksAreCachedPerPitchStep) {
    AudioSource* sfx = Source("SFXSource");
    auto clip = Wav("tap", 0.2f);
    EXPECT_EQ(mixer->CachedChunkCount(*clip), 1) << "decoded when loaded";
    sfx->PlayOneShot(clip);
    EXPECT_EQ(mixer->CachedChunkCount(*clip), 1);
    sfx->SetPitch(1.5f);
    sfx->PlayOneShot(clip);
    EXPECT_EQ(mixer->CachedChunkCount(*clip), 2);
    // Chunks are kept by pitch step and not by exact pitch, so 1.51 finds the chunk made for 1.5
    // and the count stays at 2.
    sfx->SetPitch(1.51f);  // the same step
    sfx->PlayOneShot(clip);
    EXPECT_EQ(mixer->CachedChunkCount(*clip), 2);
    sfx->SetPitch(0.5f);
    sfx->PlayOneShot(clip);
    EXPECT_EQ(mixer->CachedChunkCount(*clip), 3);
}

TEST_F(SdlMixerBackendTest, LongMusicStreamsInsteadOfBeingDecodedWhole) {
    auto music = Wav("theme", 6.0f);
    auto sting = Wav("sting", 1.0f);
    // Length decides: 6 s is left for streaming and 1 s is decoded at load, so the limit lies
    // between them.
    EXPECT_EQ(mixer->CachedChunkCount(*music), 0) << "not decoded when loaded";
    EXPECT_EQ(mixer->CachedChunkCount(*sting), 1);
    AudioSource* player = Source("MusicSource");
    player->SetClip(music);
    player->SetLoop(true);

    player->Play();
    EXPECT_EQ(mixer->StreamingSource(), player->GetInstanceID());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(mixer->CachedChunkCount(*music), 0);
    player->Pause();
    EXPECT_FALSE(player->isPlaying());
    player->UnPause();
    EXPECT_TRUE(player->isPlaying());

    // A short clip on the same player leaves the stream for a channel.
    player->SetClip(sting);
    player->Play();
    // Zero means that no source holds the stream.
    EXPECT_EQ(mixer->StreamingSource(), 0);
    EXPECT_TRUE(player->isPlaying());
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
}

// A crossfade holds two long voices at once; the second is decoded, so both sound.
TEST_F(SdlMixerBackendTest, ASecondLongVoiceWhileTheStreamIsTakenIsDecoded) {
    auto first = Wav("first", 6.0f);
    auto second = Wav("second", 6.0f);
    AudioSource* music = Source("MusicSource");
    AudioSource* fading = Source("TempMusicSource");
    music->SetClip(first);
    fading->SetClip(second);

    music->Play();
    fading->Play();

    EXPECT_EQ(mixer->StreamingSource(), music->GetInstanceID());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(fading->isPlaying());
    // Loading a clip of 6 s decodes nothing, so this one chunk was made by Play when it found the
    // stream taken.
    EXPECT_EQ(mixer->CachedChunkCount(*second), 1);
    music->Stop();
    // Stopping the holder frees the stream, and the decoded voice goes on in its own channel
    // without moving over to it.
    EXPECT_EQ(mixer->StreamingSource(), 0);
    EXPECT_TRUE(fading->isPlaying());
}

TEST_F(SdlMixerBackendTest, FullPoolGivesWayOnlyToMoreImportantSounds) {
    // Long enough to outlast the test, so no channel falls free by itself and upsets the counts.
    auto clip = Wav("groan", 5.0f);
    AudioSource* crowd = Source("crowd", 128);
    for (int i = 0; i < SdlMixerBackend::kOneShotChannels; ++i) {
        crowd->PlayOneShot(clip);
    }
    ASSERT_EQ(mixer->SoundingOneShots(), SdlMixerBackend::kOneShotChannels);

    AudioSource* minor = Source("minor", 200);
    minor->PlayOneShot(clip);
    // With the pool full the count is the same whether or not minor got in. Stopping it tells the
    // two apart: had it taken a channel, the count would now be one lower.
    minor->Stop();
    EXPECT_EQ(mixer->SoundingOneShots(), SdlMixerBackend::kOneShotChannels)
        << "the less important sound found no channel";

    AudioSource* alarm = Source("alarm", 0);
    alarm->PlayOneShot(clip);
    // The same probe with the opposite result: the alarm had replaced a crowd sound, so stopping
    // it leaves one channel empty.
    alarm->Stop();
    EXPECT_EQ(mixer->SoundingOneShots(), SdlMixerBackend::kOneShotChannels - 1)
        << "the important sound took a channel from the crowd";
}

TEST_F(SdlMixerBackendTest, VoicesDoNotTakeOneShotChannels) {
    auto clip = Wav("theme", 5.0f);
    AudioSource* crowd = Source("crowd");
    for (int i = 0; i < SdlMixerBackend::kOneShotChannels; ++i) {
        crowd->PlayOneShot(clip);
    }
    // Priority 0 would beat the crowd for a pool channel, so an unchanged count shows that Play
    // did not look there.
    AudioSource* music = Source("MusicSource", 0);
    music->SetClip(clip);
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(mixer->SoundingOneShots(), SdlMixerBackend::kOneShotChannels);
}

TEST_F(SdlMixerBackendTest, ClipWithoutSoundDataIsReportedNotPlayed) {
    AudioSource* sfx = Source("SFXSource");
    engine::LogCapture log;
    // Made by hand with a name and a length but no samples, so the backend has nothing to decode.
    sfx->PlayOneShot(std::make_shared<AudioClip>("empty", 1.0f));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(mixer->SoundingOneShots(), 0);
}

TEST(AudioOpenTest, NoDeviceFallsBackToNullWithOneWarning) {
    Audio::Close();
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::LogCapture log;
    EXPECT_FALSE(Audio::Open());
    // The second failure is silent: two attempts, one warning.
    EXPECT_FALSE(Audio::Open());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_STREQ(Audio::backend().name(), "null");
    // The fixture's SetUp does not overwrite the variable, so a bad name left here would make
    // later tests in this process fail to open.
    if (previous != nullptr) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
