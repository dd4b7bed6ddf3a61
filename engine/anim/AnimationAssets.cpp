/*
 * Loads animation clips and controllers from JSON files under a content root and keeps each one
 * that was read, keyed by its path. Both loaders look in their cache first, then go through
 * ReadJson, which checks the path, reads the file and logs what went wrong. A controller gets its
 * clips through LoadClip, so controllers naming the same clip path share one object.
 */
#include "engine/anim/AnimationAssets.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "engine/anim/AnimationJsonReader.h"
#include "engine/core/Log.h"
#include "engine/data/JsonText.h"

namespace engine {
namespace {

// Judges the path's text alone, without touching the disk. An empty or rooted path is refused, and
// so is any with a ".." part: "a/../b" fails although it would end inside the root, while "a..b"
// passes because whole parts are compared.
bool IsSafe(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    for (const auto& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

AnimationAssets::AnimationAssets(std::filesystem::path contentRoot)
    : root_(std::move(contentRoot)) {}

std::optional<nlohmann::json> AnimationAssets::ReadJson(const std::string& path) const {
    if (!IsSafe(path)) {
        Log::Error("Animation asset \"{0}\" refused: the path must stay inside the content root",
                   path);
        return std::nullopt;
    }
    // Callers leave the extension off: "Zombie/Walk" opens "Zombie/Walk.json" under the root.
    const std::filesystem::path file = root_ / (path + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Animation asset \"{0}\" not found at {1}", path, file.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<nlohmann::json> json = JsonText::Parse(text.str(), error);
    if (!json) {
        Log::Error("Animation asset {0}: {1}", file.string(), error);
    }
    return json;
}

std::shared_ptr<const AnimationClip> AnimationAssets::LoadClip(const std::string& path) {
    // The key is the path exactly as given, so two spellings of one file are read and kept
    // separately.
    if (auto cached = clips_.find(path); cached != clips_.end()) {
        return cached->second;
    }
    auto json = ReadJson(path);
    if (!json) {
        return nullptr;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    std::shared_ptr<const AnimationClip> clip =
        AnimationJsonReader::ReadClip(*json, path + ".json", name);
    // Only a successful read is kept; after a failure the next call tries the file again and logs
    // again.
    if (clip) {
        clips_.emplace(path, clip);
    }
    return clip;
}

std::shared_ptr<const AnimatorController> AnimationAssets::LoadController(const std::string& path) {
    if (auto cached = controllers_.find(path); cached != controllers_.end()) {
        return cached->second;
    }
    auto json = ReadJson(path);
    if (!json) {
        return nullptr;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    // Clips loaded on the way enter the clip cache, and stay there even if the controller itself
    // then fails to read.
    std::shared_ptr<const AnimatorController> controller = AnimationJsonReader::ReadController(
        *json, path + ".json", name, [this](const std::string& clip) { return LoadClip(clip); });
    if (controller) {
        controllers_.emplace(path, controller);
    }
    return controller;
}

}  // namespace engine
