#pragma once

namespace lawnkeep {

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), whatever
// the floating-point rounding mode. Not-a-number gives 0; values beyond the int range saturate.
int RoundHalfToEven(double value);

// Scaled damage (penetration decay, area damage, poison, charm) to whole hit points.
inline int RoundDamage(double value) {
    return RoundHalfToEven(value);
}

}  // namespace lawnkeep
