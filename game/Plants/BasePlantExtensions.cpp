/*
 * Reads and restores hit points from outside the plant class, holding the healed value between the
 * int32 minimum and the shared maximum.
 */
#include "game/Plants/BasePlantExtensions.h"

#include <algorithm>
#include <limits>

#include "game/Plants/BasePlant.h"

namespace lawnkeep {

int32_t BasePlantExtensions::GetHitPoints(const BasePlant& plant) {
    return plant.hitPoints;
}

int32_t BasePlantExtensions::GetMaxHitPoints(const BasePlant& /*plant*/) {
    return BasePlant::MAX_HIT_POINTS;
}

void BasePlantExtensions::Heal(BasePlant& plant, int32_t amount) {
    // Widened so the sum can't overflow before the clamp: 90 plus 30 gives 120, stored as 100.
    const int64_t healed = static_cast<int64_t>(plant.hitPoints) + amount;
    plant.hitPoints = static_cast<int32_t>(std::clamp<int64_t>(
        healed, std::numeric_limits<int32_t>::min(), BasePlant::MAX_HIT_POINTS));
}

}  // namespace lawnkeep
