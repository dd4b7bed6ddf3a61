#include "engine/audio/AudioClipLoader.h"

#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioFileInfo.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioClip> AudioClipLoader::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Audio: cannot open {0}", file.string());
        return nullptr;
    }
    // One read of the whole file: start-up reads every clip, and byte by byte is slow.
    std::vector<uint8_t> bytes;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    if (!sizeError) {
        bytes.resize(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    const std::optional<float> length = AudioFileInfo::Length(bytes);
    if (!length) {
        Log::Error("Audio: {0} is not a PCM WAV or Ogg Vorbis file", file.string());
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>(file.stem().string(), *length, std::move(bytes));
    Audio::Prepare(*clip);
    return clip;
}

}  // namespace engine
