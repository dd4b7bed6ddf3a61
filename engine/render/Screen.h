#pragma once

#include "engine/render/Rect.h"

namespace engine {

// The drawable area of the window in pixels. Screen points have their origin at the bottom-left
// corner of the window and y pointing up. The game is drawn into the largest 16:9 rectangle that
// fits, centred, with bars on the other sides, so a point means the same thing at any size.
class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    static constexpr float kAspect = 16.0f / 9.0f;

    static int width() { return width_; }
    static int height() { return height_; }
    // Sizes below one pixel are taken as one, so conversions never divide by zero.
    static void SetSize(int width, int height);
    // The letterboxed game view, in screen points.
    static Rect viewRect() { return ViewRectFor(width_, height_); }
    static Rect ViewRectFor(int width, int height);

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
};

}  // namespace engine
