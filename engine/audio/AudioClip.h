#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A sound as loaded from a WAV or OGG file: its name (the file name without extension), its
// length and the file's bytes, which the playing backend decodes once and caches.
class AudioClip {
public:
    AudioClip(std::string name, float length, std::vector<uint8_t> encoded = {});
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    float length() const { return length_; }  // seconds at pitch 1
    const std::vector<uint8_t>& encoded() const { return encoded_; }
    // Unique for the run; backends key their decoded data by it.
    uint64_t id() const { return id_; }

private:
    std::string name_;
    float length_;
    std::vector<uint8_t> encoded_;
    uint64_t id_;
};

}  // namespace engine
