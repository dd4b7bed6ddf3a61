#pragma once

#include "engine/core/Component.h"

namespace engine {

// Clips everything below it to its rectangle, for drawing and for the pointer (a scroll view's
// viewport). Clipping is exact for unrotated widgets; a rotated widget is shown whole or not at
// all.
class RectMask2D final : public ComponentOf<RectMask2D, Component> {};

}  // namespace engine
