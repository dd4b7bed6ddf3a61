#pragma once

#include <cstdint>

namespace engine {

// The game's one random source. Seedable, and the same seed gives the same sequence on every
// platform: the mapping to ranges is ours, not the standard library's distributions.
class Random {
public:
    static void InitState(uint32_t seed);
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform in [min, max], both ends included.
    static float Range(float min, float max);
    // Uniform in [0, 1].
    static float value();
};

}  // namespace engine
