#include "game/GameTypes.h"

namespace lawnkeep {

void RegisterGameTypes() {}

}  // namespace lawnkeep
