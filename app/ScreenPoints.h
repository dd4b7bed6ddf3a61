#pragma once

#include <optional>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {
class RectTransform;
}

namespace lawnkeep {

// Where the players that tap by themselves (the bot, the monkey) put the pointer: the screen
// point of a world point under the main camera (none without one), and a widget's centre.
std::optional<engine::Vector2> ScreenPointOf(const engine::Vector3& world);
engine::Vector2 CentreOf(engine::RectTransform* rect);

}  // namespace lawnkeep
