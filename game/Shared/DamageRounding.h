#pragma once

namespace lawnkeep {

// Scaled damage (penetration decay, area damage, poison, charm) to whole hit points: the nearest
// integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Independent of the
// floating-point rounding mode. Not-a-number gives 0; values beyond the int range saturate.
int RoundDamage(double value);

}  // namespace lawnkeep
