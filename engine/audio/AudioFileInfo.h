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
    // The same from the first bytes of a WAV file `fileSize` bytes long; nothing as well when
    // they end before its sample bytes begin, or the file is an Ogg one (read it whole).
    [[nodiscard]] static std::optional<float> WavLengthFromStart(const std::vector<uint8_t>& start,
                                                                 uint64_t fileSize);

private:
    static std::optional<float> WavLength(const std::vector<uint8_t>& bytes, uint64_t fileSize);
    static std::optional<float> OggVorbisLength(const std::vector<uint8_t>& bytes);
};

}  // namespace engine
