#pragma once

#include "engine/core/Vector2.h"

namespace engine {
class GameObject;
}

namespace lawnkeep {

// The object a tap at a world point is meant for: of the colliders under the point, the one
// whose pictures are drawn on top (a sun token over a plant), else the newest collider.
engine::GameObject* TapTargetAt(engine::Vector2 worldPoint);

}  // namespace lawnkeep
