/*
 * Checks both routes of the sun collection sound: without an AudioManager the call only writes an
 * Info line, and once one exists the request goes to it instead.
 */
#include "game/Collectibles/SunlightAudio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/Managers/AudioManager.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SunlightAudioTest = testing::PreferenceWorldTest;

TEST_F(SunlightAudioTest, WithoutTheAudioServiceTheSoundIsALogLine) {
    LogCapture log;
    SunlightAudio::PlaySunCollectSound();
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("播放阳光收集音效"));
}

// The service has no clips here, so its miss shows which sound was asked for.
TEST_F(SunlightAudioTest, WithTheAudioServiceThePointsSoundIsPlayed) {
    // Made before the capture starts, so whatever its creation may log stays out of the checks.
    engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    LogCapture log;
    SunlightAudio::PlaySunCollectSound();
    // The fallback line must not appear beside the real request.
    EXPECT_THAT(log.Messages(LogLevel::Info), IsEmpty());
    EXPECT_THAT(log.Messages(LogLevel::Warning), Contains("音效 'points' 未找到"));
}

}  // namespace
}  // namespace lawnkeep
