/*
 * Loads clips and prefabs through AssetStore from a temporary asset folder and checks what arrives
 * in the engine's audio objects. The fixture registers the audio types and writes two WAV files
 * and a mixer; the prefab tests add their own JSON before they open a store on the folder.
 * Failures are read back from the store's error list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/GameObject.h"
#include "engine/data/AssetStore.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AssetStore;
using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;

class AudioTypesTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterAudioTypes();
        // The test's name is part of the path, so tests run side by side in separate processes do
        // not share files.
        root = std::filesystem::temp_directory_path() /
               ("lawnkeep_audiotypes_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(root / "Audio/Sounds/UI");
        std::filesystem::create_directories(root / "Prefabs");
        lawnkeep::testing::WriteBytes(root / "Audio/Sounds/chomp.wav",
                                      lawnkeep::testing::MakeWav(0.5f));
        lawnkeep::testing::WriteBytes(root / "Audio/Sounds/UI/tap.wav",
                                      lawnkeep::testing::MakeWav(0.1f));
        // -6.0206 dB is a gain of one half, since 20 * log10(0.5) = -6.0206. Master names no
        // volume.
        std::ofstream(root / "Audio/GameMixer.json") << R"({"type": "AudioMixer",
          "groups": [{"path": "Master"}, {"path": "Master/SFX", "volume": -6.0206}],
          "exposed": [{"name": "SFXVolume", "group": "Master/SFX"}]})";
    }
    void TearDown() override {
        WorldTest::TearDown();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(AudioTypesTest, ClipsLoadByFolderWithTheirNamesAndLengths) {
    AssetStore store(root);
    std::vector<AudioClip*> clips = store.LoadAll<AudioClip>("Audio/Sounds", true);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name(), "tap");  // "Audio/Sounds/UI/tap" sorts first
    // MakeWav cuts the length to whole frames, so a clip may be short by up to 1/22050 s, well
    // within the tolerance.
    EXPECT_NEAR(clips[0]->length(), 0.1f, 1e-3f);
    EXPECT_EQ(clips[1]->name(), "chomp");
    EXPECT_NEAR(clips[1]->length(), 0.5f, 1e-3f);
}

TEST_F(AudioTypesTest, TemplateSourceTakesItsClipSettingsAndMixerGroup) {
    std::ofstream(root / "Prefabs/Player.json") << R"({"name": "SFXSource", "components": [
      {"type": "AudioSource", "clip": "Audio/Sounds/chomp", "volume": 0.5, "priority": 64,
       "loop": true, "output": {"mixer": "Audio/GameMixer", "group": "Master/SFX"}}]})";
    AssetStore store(root);
    GameObject* prefab = store.Load<GameObject>("Prefabs/Player");
    ASSERT_NE(prefab, nullptr) << (store.errors().empty() ? "" : store.errors().front());
    // The checks read an instance and not the prefab, so the settings have to survive both the
    // parsing and the copying.
    auto* source = engine::Object::Instantiate(*prefab)->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip()->name(), "chomp");
    EXPECT_TRUE(source->loop());
    EXPECT_EQ(source->priority(), 64);
    ASSERT_NE(source->outputAudioMixerGroup(), nullptr);
    EXPECT_EQ(source->outputAudioMixerGroup()->path(), "Master/SFX");
    // The source's volume 0.5 times the group's gain 0.5 is 0.25, with Master leaving the level as
    // it is.
    EXPECT_NEAR(source->EffectiveGain(), 0.25f, 1e-4f);
}

TEST_F(AudioTypesTest, BadReferencesAreReportedThroughTheStore) {
    // The mixer itself is valid and has only Master and Master/SFX, so it is the group lookup that
    // fails.
    std::ofstream(root / "Prefabs/Broken.json") << R"({"name": "Broken", "components": [
      {"type": "AudioSource", "output": {"mixer": "Audio/GameMixer", "group": "Master/Voice"}}]})";
    std::ofstream(root / "Audio/Sounds/fake.ogg") << "not a sound";
    AssetStore store(root);
    EXPECT_EQ(store.Load<GameObject>("Prefabs/Broken"), nullptr);
    EXPECT_EQ(store.Load<AudioClip>("Audio/Sounds/fake"), nullptr);
    // Looks for the path of the bad field anywhere in the list, because the broken clip may add
    // errors of its own.
    EXPECT_THAT(store.errors(), ::testing::Contains(::testing::HasSubstr("/output/group")));
}

}  // namespace
