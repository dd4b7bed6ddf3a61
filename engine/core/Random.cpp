/*
 * Draws from one shared Mersenne Twister and maps its 32-bit output to integer and float ranges.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {
namespace {

std::mt19937& Engine() {
    static std::mt19937 engine(5489u);
    return engine;
}

}  // namespace

void Random::InitState(uint32_t seed) {
    Engine().seed(seed);
}

// The high half of draw * span is the offset. For Range(3, 8) the span is 5; a draw of 0x80000000
// gives 2.5 * 2^32, so the offset is 2 and the result 5.
int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Lemire's multiply-shift with rejection: unbiased and portable.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    uint64_t product = static_cast<uint64_t>(Engine()()) * span;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < span) {
        // This is 2^32 mod span, 1 for a span of 5; the division is skipped when low is at least
        // span.
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            product = static_cast<uint64_t>(Engine()()) * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int>(minInclusive + static_cast<int64_t>(product >> 32));
}

float Random::value() {
    // 24 bits fit a float exactly, and dividing by the largest step makes 1 reachable.
    constexpr uint32_t kSteps = (1u << 24) - 1u;
    return static_cast<float>(Engine()() >> 8) / static_cast<float>(kSteps);
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

}  // namespace engine
