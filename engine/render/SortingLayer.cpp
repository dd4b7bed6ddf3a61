/*
 * Holds one program-wide list of layer names, where a name's index is its depth. SetLayers and
 * ResetToDefaults replace the whole list, so an index taken earlier may then mean another layer.
 */
#include "engine/render/SortingLayer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::vector<std::string> DefaultLayers() {
    return {"Background",  "Default", "Plants", "Zombies",
            "Projectiles", "Effects", "Sun",    "UIButton"};
}

std::vector<std::string>& Layers() {
    static std::vector<std::string> layers = DefaultLayers();
    return layers;
}

}  // namespace

int SortingLayer::IndexOf(std::string_view name) {
    const auto& layers = Layers();
    auto found = std::find(layers.begin(), layers.end(), name);
    // In the built-in list "Background" gives 0 and "UIButton" 7.
    return found == layers.end() ? -1 : static_cast<int>(found - layers.begin());
}

const std::vector<std::string>& SortingLayer::layers() {
    return Layers();
}

void SortingLayer::SetLayers(std::vector<std::string> names) {
    std::vector<std::string> kept;
    for (std::string& name : names) {
        // The first of a repeated name keeps its place: {"A", "B", "A"} becomes {"Default", "A",
        // "B"}.
        if (name.empty() || std::find(kept.begin(), kept.end(), name) != kept.end()) {
            Log::Warning("SortingLayer: dropped empty or repeated layer name \"{0}\"", name);
            continue;
        }
        kept.push_back(std::move(name));
    }
    // Checked after the filtering, so even an empty list ends up holding "Default".
    if (std::find(kept.begin(), kept.end(), "Default") == kept.end()) {
        kept.insert(kept.begin(), "Default");
    }
    Layers() = std::move(kept);
}

void SortingLayer::ResetToDefaults() {
    Layers() = DefaultLayers();
}

}  // namespace engine
