#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// Reads a sound file's length from its headers, without decoding and without an audio device,
// so clips know their length under the null backend too.
class AudioFileInfo {
public:
    // Seconds, or nothing when the bytes are neither a PCM WAV nor an Ogg Vorbis file.
    [[nodiscard]] static std::optional<float> Length(const std::vector<uint8_t>& bytes);

private:
    static std::optional<float> WavLength(const std::vector<uint8_t>& bytes);
    static std::optional<float> OggVorbisLength(const std::vector<uint8_t>& bytes);
};

}  // namespace engine
