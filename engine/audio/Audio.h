#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioSource;

// The audio backend in use and the per-frame upkeep of every source. Until Open succeeds (and
// after Close) sound goes to the null backend, so nothing ever fails for lack of a device.
class Audio {
public:
    // The name of the backend that plays on a device.
    static constexpr const char* kDeviceBackendName = "sdl_mixer";

    // Opens the device through the platform. Without one, keeps the null backend and warns once
    // per run; true when sound will be heard.
    static bool Open();
    // Silences and frees the device; back to the null backend.
    static void Close();
    static AudioBackend& backend();
    // Replaces the backend (tests); sounds of the old one end with it.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);

    // Decodes the clip on the current backend ahead of its first play.
    static void Prepare(const AudioClip& clip);

    // The frame's upkeep: the backend advances and every source pushes its gain.
    static void Step();
    // Forgets every source, for a new world.
    static void Reset();

private:
    friend class AudioSource;
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
    static std::unique_ptr<AudioBackend>& Current();
    static std::vector<AudioSource*>& Sources();
    static inline bool warnedNoDevice_ = false;
};

}  // namespace engine
