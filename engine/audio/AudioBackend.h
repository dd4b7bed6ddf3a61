#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

// One request to sound a clip for a source: its voice (Play: one per source, replacing the
// last) or a one-shot (PlayOneShot: any number, mixed over the voice).
struct AudioPlay {
    int64_t source = 0;  // the source's instance id
    std::string sourceName;
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;       // source volume x volume scale
    float volumeScale = 1.0f;  // one-shots; 1 for a voice
    float gain = 1.0f;         // volume x the output group's gain: what is heard
    float pitch = 1.0f;
    int priority = 128;  // 0 = most important, 256 = least
    bool loop = false;
    bool oneShot = false;
};

// Where sound goes: a device (SDL_mixer) or nowhere (null, which records for tests).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // Decodes ahead, at load time, so that the first play costs nothing.
    virtual void Prepare(const AudioClip& /*clip*/) {}
    virtual void Play(const AudioPlay& play) = 0;
    // Each acts on the source's voice and its one-shots.
    virtual void Pause(int64_t source) = 0;
    virtual void Resume(int64_t source) = 0;
    virtual void Stop(int64_t source) = 0;
    // The source's voice is sounding (not paused, not played out).
    virtual bool IsPlaying(int64_t source) const = 0;
    // A new gain for the source's voice, and for its one-shots times their volume scale.
    virtual void SetGain(int64_t source, float gain) = 0;
    // Once a frame with the real time that passed.
    virtual void Update(float /*realSeconds*/) {}
    // Silences everything and forgets module state (a world reset).
    virtual void Reset() = 0;
};

}  // namespace engine
