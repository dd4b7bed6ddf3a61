#include "engine/audio/AudioFileInfo.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint64_t Le64(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint64_t>(Le32(b, at)) | static_cast<uint64_t>(Le32(b, at + 4)) << 32;
}

bool TagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    const size_t n = std::strlen(tag);
    return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

}  // namespace

std::optional<float> AudioFileInfo::Length(const std::vector<uint8_t>& bytes) {
    if (TagAt(bytes, 0, "RIFF") && TagAt(bytes, 8, "WAVE")) {
        return WavLength(bytes, bytes.size());
    }
    if (TagAt(bytes, 0, "OggS")) {
        return OggVorbisLength(bytes);
    }
    return std::nullopt;
}

std::optional<float> AudioFileInfo::WavLengthFromStart(const std::vector<uint8_t>& start,
                                                       uint64_t fileSize) {
    if (!TagAt(start, 0, "RIFF") || !TagAt(start, 8, "WAVE") || fileSize < start.size()) {
        return std::nullopt;
    }
    return WavLength(start, fileSize);
}

// Walks the RIFF chunks for the byte rate ("fmt ") and the sample bytes ("data").
std::optional<float> AudioFileInfo::WavLength(const std::vector<uint8_t>& bytes,
                                              uint64_t fileSize) {
    uint32_t byteRate = 0;
    std::optional<uint64_t> dataSize;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = Le32(bytes, at + 4);
        const size_t body = at + 8;
        if (TagAt(bytes, at, "fmt ") && size >= 16 && body + 16 <= bytes.size()) {
            byteRate = Le32(bytes, body + 8);
        } else if (TagAt(bytes, at, "data")) {
            // A truncated file plays what it has.
            dataSize = std::min<uint64_t>(size, fileSize - body);
        }
        at = body + size + (size & 1u);
    }
    if (byteRate == 0 || !dataSize) {
        return std::nullopt;
    }
    return static_cast<float>(static_cast<double>(*dataSize) / byteRate);
}

// The identification header on the first page gives the sample rate; the granule position of
// the last page is the stream's length in samples.
std::optional<float> AudioFileInfo::OggVorbisLength(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 28) {
        return std::nullopt;
    }
    const size_t packet = 27 + bytes[26];
    if (!TagAt(bytes, packet, "\x01vorbis") || packet + 16 > bytes.size()) {
        return std::nullopt;
    }
    const uint32_t rate = Le32(bytes, packet + 12);
    if (rate == 0) {
        return std::nullopt;
    }
    for (size_t at = bytes.size() - 27 + 1; at-- > 0;) {
        // A page where no packet ends has no position (all ones); look further back.
        if (TagAt(bytes, at, "OggS") && Le64(bytes, at + 6) != ~uint64_t{0}) {
            const uint64_t granule = Le64(bytes, at + 6);
            return static_cast<float>(static_cast<double>(granule) / rate);
        }
    }
    return std::nullopt;
}

}  // namespace engine
