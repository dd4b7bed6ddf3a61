#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class Sound { Kept, LengthOnly };

// Reads a WAV or OGG file into a clip named after the file and hands it to the backend to
// decode ahead of play. With Sound::LengthOnly (a run that plays nothing) a WAV file is read
// only as far as its length, and the clip has no sound to play.
class AudioClipLoader {
public:
    // Null (logged) when the file cannot be read or is not a sound this engine plays.
    [[nodiscard]] static std::unique_ptr<AudioClip> Load(const std::filesystem::path& file,
                                                         Sound sound = Sound::Kept);
};

}  // namespace engine
