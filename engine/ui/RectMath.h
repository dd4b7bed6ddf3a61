#pragma once

#include "engine/render/Rect.h"

namespace engine {

// Edges count as inside, so neighbouring cells share their border.
constexpr bool RectContains(const Rect& r, float x, float y) {
    return x >= r.x && x <= r.xMax() && y >= r.y && y <= r.yMax();
}

}  // namespace engine
