/*
 * Checks the mixer's volume arithmetic and its group tree. Decibels become linear gain, a group's
 * gain is multiplied by those of its parents, and volumes are changed through exposed parameter
 * names instead of group paths. The group tests share one JSON description, and a table of faulty
 * JSON checks that parsing returns null and logs where the fault lies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

namespace {

using engine::AudioMixer;
using engine::LogCapture;
using engine::LogLevel;

struct GainCase {
    float decibels;
    float gain;
};

class DecibelsTest : public ::testing::TestWithParam<GainCase> {};

// Gain is 10^(dB/20): -6.0206 dB gives 10^-0.30103 = 0.5 and 20 dB gives 10. From -80 dB down the
// expected gain is 0, not the tiny value of the formula.
TEST_P(DecibelsTest, ConvertToLinearGain) {
    EXPECT_NEAR(AudioMixer::DecibelsToGain(GetParam().decibels), GetParam().gain, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, DecibelsTest,
                         ::testing::Values(GainCase{0.0f, 1.0f}, GainCase{-80.0f, 0.0f},
                                           GainCase{-120.0f, 0.0f}, GainCase{-6.0206f, 0.5f},
                                           GainCase{-1.9382f, 0.8f}, GainCase{20.0f, 10.0f}));

// Each call parses a fresh mixer, so volumes set in one test do not reach another. Music starts at
// half gain, and Master/SFX/UI has no exposed parameter of its own.
std::unique_ptr<AudioMixer> GameMixer() {
    return AudioMixer::FromJson(nlohmann::json::parse(R"({
      "groups": [{"path": "Master"}, {"path": "Master/Music", "volume": -6.0206},
                 {"path": "Master/SFX"}, {"path": "Master/SFX/UI"}],
      "exposed": [{"name": "MasterVolume", "group": "Master"},
                  {"name": "MusicVolume", "group": "Master/Music"},
                  {"name": "SFXVolume", "group": "Master/SFX"}]
    })"),
                                "mixer.json", "GameMixer");
}

TEST(AudioMixerTest, ExposedParametersSetTheGainOfTheirGroupAndItsChildren) {
    auto mixer = GameMixer();
    ASSERT_NE(mixer, nullptr);
    auto music = mixer->FindMatchingGroups("Master/Music").at(0);
    auto ui = mixer->FindMatchingGroups("Master/SFX/UI").at(0);
    EXPECT_NEAR(music->gain(), 0.5f, 1e-4f);

    // Music becomes 0.5 * 0.5 = 0.25; UI has no cut of its own and takes Master's 0.5.
    EXPECT_TRUE(mixer->SetFloat("MasterVolume", -6.0206f));
    EXPECT_NEAR(music->gain(), 0.25f, 1e-4f);
    EXPECT_NEAR(ui->gain(), 0.5f, 1e-4f);
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -80.0f));
    // Compared exactly, because silence has to be a true zero, passed down from SFX to UI.
    EXPECT_EQ(ui->gain(), 0.0f);

    float value = 1.0f;
    EXPECT_TRUE(mixer->GetFloat("MasterVolume", value));
    EXPECT_NEAR(value, -6.0206f, 1e-4f);
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", 100.0f));
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_FLOAT_EQ(value, 20.0f) << "clamped to the mixer's range";
}

// Master is a group path, not an exposed name, so setting it fails. A failed GetFloat leaves the
// caller's variable as it was.
TEST(AudioMixerTest, UnexposedParametersAreRefused) {
    auto mixer = GameMixer();
    float value = 7.0f;
    EXPECT_FALSE(mixer->SetFloat("Master", 0.0f));
    EXPECT_FALSE(mixer->GetFloat("VoiceVolume", value));
    EXPECT_FLOAT_EQ(value, 7.0f);
}

TEST(AudioMixerTest, FindMatchingGroupsByPathSuffixOrSubtree) {
    auto mixer = GameMixer();
    auto paths = [&](const char* query) {
        std::vector<std::string> out;
        for (const auto& group : mixer->FindMatchingGroups(query)) {
            out.push_back(group->path());
        }
        return out;
    };
    using ::testing::ElementsAre;
    // A match brings the group's descendants along. Music matches as the last segment of a path,
    // while a partial segment or an empty query matches nothing.
    EXPECT_THAT(paths("Master/SFX"), ElementsAre("Master/SFX", "Master/SFX/UI"));
    EXPECT_THAT(paths("Music"), ElementsAre("Master/Music"));
    EXPECT_THAT(paths("Mast"), ElementsAre());
    EXPECT_THAT(paths(""), ElementsAre());
}

TEST(AudioMixerTest, GroupOutlivesItsMixerWithItsParents) {
    // The temporary mixer dies at the end of this statement, so the group itself must keep its
    // parent alive for the calls below.
    std::shared_ptr<engine::AudioMixerGroup> music = GameMixer()->FindMatchingGroups("Music")[0];
    EXPECT_EQ(music->parent()->path(), "Master");
    EXPECT_NEAR(music->gain(), 0.5f, 1e-4f);
}

class BadMixerTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(BadMixerTest, IsRefusedWithItsLocation) {
    LogCapture log;
    EXPECT_EQ(AudioMixer::FromJson(nlohmann::json::parse(GetParam().first), "m.json", "M"),
              nullptr);
    // The expected text includes the quotes around the JSON pointer, so "/groups" is not met by a
    // longer path such as "/groups/0/path".
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ::testing::Contains(::testing::HasSubstr(GetParam().second)));
}

// In order: no groups, an unknown key, a child without its parent, a volume that is no number, one
// beyond float range, and a parameter for a group that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadMixerTest,
    ::testing::Values(
        std::make_pair(R"({"groups": []})", "\"/groups\""),
        std::make_pair(R"({"groups": [{"path": "Master"}], "busses": []})", "\"/busses\""),
        std::make_pair(R"({"groups": [{"path": "Master/Music"}]})", "\"/groups/0/path\""),
        std::make_pair(R"({"groups": [{"path": "Master", "volume": "loud"}]})",
                       "\"/groups/0/volume\""),
        std::make_pair(R"({"groups": [{"path": "Master", "volume": -1e300}]})",
                       "\"/groups/0/volume\""),
        std::make_pair(R"({"groups": [{"path": "Master"}],
                           "exposed": [{"name": "V", "group": "Master/SFX"}]})",
                       "\"/exposed/0\"")));

}  // namespace
