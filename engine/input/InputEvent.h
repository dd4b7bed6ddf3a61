#pragma once

#include "engine/core/Vector2.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class PointerButton { Primary = 0, Secondary = 1 };

// One change of the pointer or keyboard, in screen points (origin bottom-left, y up).
struct InputEvent {
    enum class Type { PointerMove, ButtonDown, ButtonUp, KeyDown, KeyUp, Scroll };

    Type type = Type::PointerMove;
    Vector2 position;  // where the pointer is; also set for button events
    PointerButton button = PointerButton::Primary;
    KeyCode key = KeyCode::None;
    float scroll = 0.0f;  // wheel steps, positive away from the player
};

}  // namespace engine
