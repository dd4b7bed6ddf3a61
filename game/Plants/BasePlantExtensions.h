#pragma once

#include <cstdint>

namespace lawnkeep {

class BasePlant;

// Hit-point rules shared by everything that reads or restores a plant's health. Every plant has
// the same maximum, whatever its authored hit points.
class BasePlantExtensions {
public:
    static int32_t GetHitPoints(const BasePlant& plant);
    static int32_t GetMaxHitPoints(const BasePlant& plant);
    // Never above the maximum: a plant authored above it drops to it.
    static void Heal(BasePlant& plant, int32_t amount);
};

}  // namespace lawnkeep
