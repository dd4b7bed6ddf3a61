/*
 * Translates between layer names and indices 0 to 31, and builds bit masks from names. The static
 * methods share one mutable name table, so SetLayerName changes what later lookups find, while
 * masks already built keep their bits.
 */
#include "engine/core/LayerMask.h"

namespace engine {
namespace {

std::array<std::string, LayerMask::kLayerCount>& Names() {
    static std::array<std::string, LayerMask::kLayerCount> names = {
        "Default", "Zombie", "Plant",      "Ground",      "CharmZombie",
        "Player",  "UI",     "Projectile", "Collectible", "Effect"};
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings; without this check an empty name would match the first of
    // them, slot 10 in the initial table.
    if (name.empty()) {
        return -1;
    }
    for (int i = 0; i < kLayerCount; ++i) {
        if (Names()[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    static const std::string kNone;
    return layer >= 0 && layer < kLayerCount ? Names()[static_cast<size_t>(layer)] : kNone;
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        if (layer >= 0) {
            // With the initial names, "Zombie" (1) and "Ground" (3) give 2 | 8 = 10.
            mask.value |= 1u << layer;
        }
    }
    return mask;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) {
        Names()[static_cast<size_t>(layer)] = std::move(name);
    }
}

}  // namespace engine
