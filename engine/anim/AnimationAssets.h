#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

// Clip and controller assets as JSON files under the content root, addressed by paths without
// extension ("Animations/Zombie/Walk"), each read once and shared. A controller's clip paths
// are looked up here too. Paths that are absolute or climb out of the root are refused.
class AnimationAssets {
public:
    explicit AnimationAssets(std::filesystem::path contentRoot);

    // Null (logged) when the file is missing, unsafe or malformed.
    std::shared_ptr<const AnimationClip> LoadClip(const std::string& path);
    std::shared_ptr<const AnimatorController> LoadController(const std::string& path);

private:
    // The parsed file, or nothing (logged).
    [[nodiscard]] std::optional<nlohmann::json> ReadJson(const std::string& path) const;

    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

}  // namespace engine
