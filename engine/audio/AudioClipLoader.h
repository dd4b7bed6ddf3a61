#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

// Reads a WAV or OGG file into a clip named after the file and hands it to the backend to
// decode ahead of play.
class AudioClipLoader {
public:
    // Null (logged) when the file cannot be read or is not a sound this engine plays.
    [[nodiscard]] static std::unique_ptr<AudioClip> Load(const std::filesystem::path& file);
};

}  // namespace engine
