/*
 * Holds one group's volume and works out its gain by walking up the parents on each call, so a
 * change to a parent is heard in its children without any notification.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <utility>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Mathf.h"

namespace engine {

AudioMixerGroup::AudioMixerGroup(std::string path, std::shared_ptr<AudioMixerGroup> parent)
    : path_(std::move(path)), parent_(std::move(parent)) {
    const size_t slash = path_.rfind('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void AudioMixerGroup::SetVolumeDecibels(float decibels) {
    volumeDecibels_ = Mathf::Clamp(decibels, AudioMixer::kSilentDecibels, 20.0f);
}

float AudioMixerGroup::gain() const {
    const float own = AudioMixer::DecibelsToGain(volumeDecibels_);
    // Half volume under a half-volume parent gives 0.25.
    return parent_ != nullptr ? own * parent_->gain() : own;
}

}  // namespace engine
