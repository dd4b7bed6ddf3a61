/*
 * Simulates playback with countdowns instead of sound. Play files each request as a voice or a
 * one-shot with the seconds it has left, Update counts these down, and IsPlaying reads the result.
 * Pausing, stopping and gain changes go through both lists by source ID, so time moves only when
 * Update is called.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

namespace engine {
namespace {

double PlayLength(const AudioPlay& play) {
    // A 3 second clip at pitch 1.5 lasts 2 seconds; a play without a clip is over at once.
    return play.clip ? play.clip->length() / static_cast<double>(play.pitch) : 0.0;
}

// Room for what sounds at once in a busy level, so that plays in the middle of one seldom
// grow the lists.
constexpr size_t kVoicesRoom = 16;
constexpr size_t kOneShotsRoom = 128;

}  // namespace

NullAudioBackend::NullAudioBackend(Record record) : recordPlays_(record == Record::Plays) {
    voices_.reserve(kVoicesRoom);
    oneShots_.reserve(kOneShotsRoom);
}

void NullAudioBackend::Play(const AudioPlay& play) {
    if (recordPlays_) {
        plays_.push_back(play);
    }
    Sounding sounding{play, PlayLength(play)};
    if (play.oneShot) {
        oneShots_.push_back(std::move(sounding));
        return;
    }
    Stop(play.source);
    voices_.push_back(std::move(sounding));
}

// There is at most one match, since Play removes the source's old voice before adding a new one.
// The pointer holds only until voices_ changes.
const NullAudioBackend::Sounding* NullAudioBackend::Voice(int64_t source) const {
    for (const Sounding& v : voices_) {
        if (v.play.source == source) {
            return &v;
        }
    }
    return nullptr;
}

void NullAudioBackend::Pause(int64_t source) {
    for (auto* list : {&voices_, &oneShots_}) {
        for (Sounding& s : *list) {
            // Sounds of other sources keep the state they had.
            s.paused = s.paused || s.play.source == source;
        }
    }
}

void NullAudioBackend::Resume(int64_t source) {
    for (auto* list : {&voices_, &oneShots_}) {
        for (Sounding& s : *list) {
            s.paused = s.paused && s.play.source != source;
        }
    }
}

void NullAudioBackend::Stop(int64_t source) {
    auto of = [source](const Sounding& s) { return s.play.source == source; };
    std::erase_if(voices_, of);
    std::erase_if(oneShots_, of);
}

bool NullAudioBackend::IsPlaying(int64_t source) const {
    const Sounding* voice = Voice(source);
    // One-shots do not count: a source with nothing but one-shots is not playing.
    return voice != nullptr && !voice->paused && (voice->play.loop || voice->left > 0.0);
}

void NullAudioBackend::SetGain(int64_t source, float gain) {
    for (Sounding& v : voices_) {
        if (v.play.source == source) {
            v.play.gain = gain;
        }
    }
    for (Sounding& s : oneShots_) {
        if (s.play.source == source) {
            // The gain arrives unscaled: 0.5 for a one-shot played at scale 0.4 gives 0.2.
            s.play.gain = gain * s.play.volumeScale;
        }
    }
}

float NullAudioBackend::VoiceGain(int64_t source) const {
    const Sounding* voice = Voice(source);
    return voice != nullptr ? voice->play.gain : 0.0f;
}

void NullAudioBackend::Update(float realSeconds) {
    for (auto* list : {&voices_, &oneShots_}) {
        for (Sounding& s : *list) {
            if (!s.paused && !s.play.loop) {
                s.left -= realSeconds;
            }
        }
    }
    // A played-out voice stays, not playing, until the source plays again or stops.
    std::erase_if(oneShots_, [](const Sounding& s) { return !s.play.loop && s.left <= 0.0; });
}

void NullAudioBackend::Reset() {
    // Clearing keeps the capacity reserved in the constructor, so the next level starts with the
    // same room.
    plays_.clear();
    voices_.clear();
    oneShots_.clear();
}

}  // namespace engine
