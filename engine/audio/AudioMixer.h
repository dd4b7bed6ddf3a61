#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"

namespace engine {

// A mixer asset: groups by path and parameters exposed by name, each bound to the volume of
// one group, in decibels. Sources routed to a group follow its gain from the next frame on.
class AudioMixer {
public:
    static constexpr float kSilentDecibels = -80.0f;

    explicit AudioMixer(std::string name);
    // {"groups": [{"path": "Master", "volume": 0}, {"path": "Master/Music"}],
    //  "exposed": [{"name": "MusicVolume", "group": "Master/Music"}]}
    // Null (logged with the source and the JSON pointer) when malformed.
    [[nodiscard]] static std::unique_ptr<AudioMixer> FromJson(const nlohmann::json& json,
                                                              std::string_view source,
                                                              std::string name);

    // 10^(dB / 20); -80 dB and below are silent.
    static float DecibelsToGain(float decibels);

    const std::string& name() const { return name_; }

    // The parent path ("Master" for "Master/Music") must exist already; null (logged) if not,
    // or when the path is taken.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& path, float decibels = 0.0f);
    // Groups whose path is `subPath`, ends in "/" + `subPath` or lies below it, in the order
    // they were added (parents before children).
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(
        std::string_view subPath) const;

    // False (logged) for an unknown group or a name already exposed.
    [[nodiscard]] bool ExposeParameter(const std::string& parameter, const std::string& groupPath);
    // False when the parameter is not exposed.
    [[nodiscard]] bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;

private:
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view path) const;
    AudioMixerGroup* ExposedGroup(std::string_view parameter) const;

    struct Exposed {
        std::string name;
        std::shared_ptr<AudioMixerGroup> group;
    };

    std::string name_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::vector<Exposed> exposed_;
};

}  // namespace engine
