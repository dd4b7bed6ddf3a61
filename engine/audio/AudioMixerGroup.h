#pragma once

#include <memory>
#include <string>

namespace engine {

// A bus of a mixer, addressed by path ("Master/SFX"). Its gain is its own volume in decibels
// times every parent's. A group keeps its parents alive, so a source routed to it never
// outlives the chain it reads.
class AudioMixerGroup {
public:
    AudioMixerGroup(std::string path, std::shared_ptr<AudioMixerGroup> parent);

    const std::string& path() const { return path_; }
    const std::string& name() const { return name_; }
    const AudioMixerGroup* parent() const { return parent_.get(); }

    float volumeDecibels() const { return volumeDecibels_; }
    // Clamped to -80..20 dB.
    void SetVolumeDecibels(float decibels);
    // Linear gain through the whole chain up to the root.
    float gain() const;

private:
    std::string path_;
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_;
    float volumeDecibels_ = 0.0f;
};

}  // namespace engine
