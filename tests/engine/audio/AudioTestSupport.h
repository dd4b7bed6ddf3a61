/*
 * Builds WAV files in memory and writes them to disk, so that audio tests need no sound assets of
 * their own. MakeWav lays down the header field by field through PutLe, appends the samples, and
 * WriteBytes stores the bytes unchanged.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lawnkeep::testing {

// Low byte first whatever the host's byte order: 0x0102 in two bytes gives 02, then 01.
inline void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A 16-bit PCM WAV of a quiet sine tone.
inline std::vector<uint8_t> MakeWav(float seconds, int rate = 22050, int channels = 1) {
    const auto frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    const uint32_t dataSize = frames * static_cast<uint32_t>(channels) * 2u;
    std::vector<uint8_t> out;
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<uint8_t>(c));
    // The size of what follows this field: half a second at the default rate is 11025 frames,
    // 22050 data bytes, so 22086.
    PutLe(out, 36 + dataSize, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, static_cast<uint64_t>(channels), 2);
    PutLe(out, static_cast<uint64_t>(rate), 4);
    PutLe(out, static_cast<uint64_t>(rate * channels * 2), 4);
    PutLe(out, static_cast<uint64_t>(channels * 2), 2);
    PutLe(out, 16, 2);
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    PutLe(out, dataSize, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // The phase moves 0.05 radians a frame, about 175 Hz at 22050.
        const auto sample = static_cast<int16_t>(3000.0 * std::sin(i * 0.05));
        for (int c = 0; c < channels; ++c) {
            PutLe(out, static_cast<uint16_t>(sample), 2);
        }
    }
    return out;
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lawnkeep::testing
