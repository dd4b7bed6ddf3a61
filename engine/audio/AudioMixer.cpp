/*
 * Keeps a flat list of groups whose paths form a tree, plus a list of names that each point at one
 * group's volume. FromJson builds both through AddGroup and ExposeParameter, so a file obeys the
 * same rules as code: parents before children, no path or name twice. SetFloat and GetFloat look
 * up the name with ExposedGroup and then act on that group. Groups are shared, so one handed out
 * by AddGroup or FindMatchingGroups stays valid in whoever holds it.
 */
#include "engine/audio/AudioMixer.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {}

float AudioMixer::DecibelsToGain(float decibels) {
    // At -80 dB the formula would still give 0.0001; the cut-off makes the bottom of the range
    // exactly zero.
    if (decibels <= kSilentDecibels) {
        return 0.0f;
    }
    // 0 dB gives 1, -20 dB gives 0.1 and 20 dB gives 10.
    return std::pow(10.0f, decibels / 20.0f);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view path) const {
    for (const auto& group : groups_) {
        if (group->path() == path) {
            return group;
        }
    }
    return nullptr;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& path, float decibels) {
    if (path.empty() || FindGroup(path) != nullptr) {
        Log::Error("AudioMixer {0}: group path \"{1}\" is empty or taken", name_, path);
        return nullptr;
    }
    std::shared_ptr<AudioMixerGroup> parent;
    // The parent is everything before the last slash: "Master/Music/Combat" needs "Master/Music".
    // A path without a slash becomes a root, and a mixer may have several.
    if (const size_t slash = path.rfind('/'); slash != std::string::npos) {
        parent = FindGroup(std::string_view(path).substr(0, slash));
        if (parent == nullptr) {
            Log::Error("AudioMixer {0}: group \"{1}\" has no parent group \"{2}\"", name_, path,
                       path.substr(0, slash));
            return nullptr;
        }
    }
    groups_.push_back(std::make_shared<AudioMixerGroup>(path, std::move(parent)));
    groups_.back()->SetVolumeDecibels(decibels);
    return groups_.back();
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(
    std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    if (subPath.empty()) {
        return found;
    }
    for (const auto& group : groups_) {
        const std::string& path = group->path();
        const bool exact = path == subPath;
        // The character before the match must be a slash, so "SFX" finds "Master/SFX" but not
        // "Master/UISFX". The size test comes first and keeps that index in range.
        const bool endsWith =
            path.size() > subPath.size() &&
            path.compare(path.size() - subPath.size(), subPath.size(), subPath) == 0 &&
            path[path.size() - subPath.size() - 1] == '/';
        // Counts from the start of the path: "Master" finds "Master/SFX" but not "Masters", while
        // "SFX" does not find "Master/SFX/UI".
        const bool below = path.size() > subPath.size() &&
                           path.compare(0, subPath.size(), subPath) == 0 &&
                           path[subPath.size()] == '/';
        if (exact || endsWith || below) {
            found.push_back(group);
        }
    }
    return found;
}

AudioMixerGroup* AudioMixer::ExposedGroup(std::string_view parameter) const {
    for (const Exposed& e : exposed_) {
        if (e.name == parameter) {
            return e.group.get();
        }
    }
    return nullptr;
}

bool AudioMixer::ExposeParameter(const std::string& parameter, const std::string& groupPath) {
    std::shared_ptr<AudioMixerGroup> group = FindGroup(groupPath);
    // A name can be bound once, but one group may be exposed under several names.
    if (group == nullptr || parameter.empty() || ExposedGroup(parameter) != nullptr) {
        Log::Error("AudioMixer {0}: cannot expose \"{1}\" on group \"{2}\"", name_, parameter,
                   groupPath);
        return false;
    }
    exposed_.push_back({parameter, std::move(group)});
    return true;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    AudioMixerGroup* group = ExposedGroup(parameter);
    // NaN is refused here because it would pass the silence test in DecibelsToGain and turn the
    // gain of the group and its children into NaN.
    if (group == nullptr || std::isnan(decibels)) {
        return false;
    }
    // The group clamps the value, so setting 30 reads back as 20.
    group->SetVolumeDecibels(decibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    const AudioMixerGroup* group = ExposedGroup(parameter);
    // The caller's variable is left untouched when the name is unknown.
    if (group == nullptr) {
        return false;
    }
    decibels = group->volumeDecibels();
    return true;
}

std::unique_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::json& json,
                                                 std::string_view source, std::string name) {
    using nlohmann::json_pointer;
    auto fail = [&](const std::string& where, const char* what) {
        Log::Error("Audio mixer {0} at \"{1}\": {2}", source, where, what);
        return std::unique_ptr<AudioMixer>();
    };
    if (!json.is_object()) {
        return fail("", "expected an object");
    }
    // Unknown keys are errors, so a misspelt "exposed" is reported instead of silently dropping
    // its parameters.
    for (const auto& [key, value] : json.items()) {
        if (key != "type" && key != "groups" && key != "exposed") {
            return fail("/" + key, "unknown field");
        }
    }
    // Filled step by step; a failure further down discards the whole mixer, so callers never get a
    // partial one.
    auto mixer = std::make_unique<AudioMixer>(std::move(name));
    const nlohmann::json& groups = json.value("groups", nlohmann::json::array());
    if (!groups.is_array() || groups.empty()) {
        return fail("/groups", "expected a list of groups");
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string at = "/groups/" + std::to_string(i);
        const nlohmann::json& g = groups[i];
        if (!g.is_object() || !g.contains("path") || !g["path"].is_string()) {
            return fail(at + "/path", "expected a group path");
        }
        const nlohmann::json volume = g.value("volume", nlohmann::json(0.0));
        // Checked as a double: narrowing one beyond float's range is undefined.
        if (!volume.is_number() || !(std::fabs(volume.get<double>()) <= FLT_MAX)) {
            return fail(at + "/volume", "expected decibels");
        }
        // Order in the file matters: "Master/Music" listed before "Master" fails here.
        if (!mixer->AddGroup(g["path"].get<std::string>(),
                             static_cast<float>(volume.get<double>()))) {
            return fail(at + "/path", "not a new group under a listed parent");
        }
    }
    // Optional, unlike the groups, and read after them because ExposeParameter looks each group
    // up.
    const nlohmann::json& exposed = json.value("exposed", nlohmann::json::array());
    if (!exposed.is_array()) {
        return fail("/exposed", "expected a list");
    }
    for (size_t i = 0; i < exposed.size(); ++i) {
        const std::string at = "/exposed/" + std::to_string(i);
        const nlohmann::json& e = exposed[i];
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            !e.contains("group") || !e["group"].is_string()) {
            return fail(at, "expected {\"name\": ..., \"group\": ...}");
        }
        if (!mixer->ExposeParameter(e["name"].get<std::string>(), e["group"].get<std::string>())) {
            return fail(at, "not a new parameter on a listed group");
        }
    }
    return mixer;
}

}  // namespace engine
