/*
 * Formats a cell as text through fmt, column before row.
 */
#include "game/Shared/GridPosition.h"

namespace lawnkeep {

std::string ToString(GridPosition position) {
    return fmt::format("({0}, {1})", position.x, position.y);
}

}  // namespace lawnkeep
