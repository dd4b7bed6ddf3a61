#pragma once

#include "engine/core/Vector2.h"

namespace engine {

class GameObject;

// The pointer as a UI event sees it, in screen points.
struct PointerEventData {
    Vector2 position;
    Vector2 delta;                       // since the previous frame
    Vector2 pressPosition;               // where the current press began
    float scrollDelta = 0.0f;            // wheel steps, positive away from the player
    GameObject* pointerPress = nullptr;  // the object that took the press, if any
};

}  // namespace engine
