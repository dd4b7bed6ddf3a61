/*
 * Rounds by taking the floor and stepping up when the remaining fraction calls for it.
 */
#include "game/Shared/DamageRounding.h"

#include <cmath>
#include <limits>

namespace lawnkeep {

int RoundHalfToEven(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    double rounded = std::floor(value);
    const double fraction = value - rounded;
    // For -2.5 the floor is -3, which is odd, so the half steps up to -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    // Compared as doubles, since casting an out-of-range value is undefined.
    if (rounded <= kMin) {
        return std::numeric_limits<int>::min();
    }
    if (rounded >= kMax) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(rounded);
}

}  // namespace lawnkeep
