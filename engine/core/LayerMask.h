#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// A set of the 32 object layers, and the table of layer names.
struct LayerMask {
    static constexpr int kLayerCount = 32;

    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value & (1u << layer)) != 0;
    }
    constexpr bool operator==(const LayerMask&) const = default;

    // -1 for a name that is not in the table.
    static int NameToLayer(std::string_view name);
    // Empty for a layer without a name.
    static const std::string& LayerToName(int layer);
    // Unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Authored projects may name more layers; an empty name clears the slot.
    static void SetLayerName(int layer, std::string name);
};

}  // namespace engine
