/*
 * Keeps the window's pixel size and works out the centred 16:9 view inside it.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {

void Screen::SetSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

Rect Screen::ViewRectFor(int width, int height) {
    float w = static_cast<float>(std::max(width, 1));
    float h = static_cast<float>(std::max(height, 1));
    // Too wide, so bars at the sides: 2000 x 900 gives 1600 x 900 from x 200.
    if (w / h > kAspect) {
        float viewWidth = h * kAspect;
        return {(w - viewWidth) * 0.5f, 0.0f, viewWidth, h};
    }
    float viewHeight = w / kAspect;
    return {0.0f, (h - viewHeight) * 0.5f, w, viewHeight};
}

}  // namespace engine
