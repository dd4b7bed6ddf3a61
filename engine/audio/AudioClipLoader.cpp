/*
 * Reads a sound file into an AudioClip, works out its length from the bytes and has the current
 * backend prepare it before returning it. When only the length is wanted, the start of the file is
 * tried first and the whole file is read if that gives no length. A file that cannot be opened or
 * measured is logged and yields null.
 */
#include "engine/audio/AudioClipLoader.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioFileInfo.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Enough for the headers before a WAV file's samples.
constexpr std::streamsize kStartBytes = 4096;

std::vector<uint8_t> Read(std::ifstream& in, std::streamsize count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    in.read(reinterpret_cast<char*>(bytes.data()), count);
    // Fewer bytes than asked for may arrive; the zero-filled rest is cut off.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::unique_ptr<AudioClip> AudioClipLoader::Load(const std::filesystem::path& file, Sound sound) {
    std::ifstream in(file, std::ios::binary);
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    if (!in || sizeError) {
        Log::Error("Audio: cannot open {0}", file.string());
        return nullptr;
    }
    const auto whole = static_cast<std::streamsize>(size);
    std::optional<float> length;
    std::vector<uint8_t> bytes;
    if (sound == Sound::LengthOnly) {
        length = AudioFileInfo::WavLengthFromStart(Read(in, std::min(whole, kStartBytes)), size);
        // A short read leaves the stream in a failed state, in which seekg would not move, so the
        // flags go first.
        in.clear();
        in.seekg(0);
    }
    if (!length) {
        // One read of the whole file: start-up reads every clip, and byte by byte is slow.
        bytes = Read(in, whole);
        length = AudioFileInfo::Length(bytes);
    }
    if (!length) {
        Log::Error("Audio: {0} is not a PCM WAV or Ogg Vorbis file", file.string());
        return nullptr;
    }
    if (sound == Sound::LengthOnly) {
        // Dropped even when the whole file had to be read for its length.
        bytes.clear();
    }
    auto clip = std::make_unique<AudioClip>(file.stem().string(), *length, std::move(bytes));
    Audio::Prepare(*clip);
    return clip;
}

}  // namespace engine
