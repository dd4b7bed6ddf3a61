#pragma once

namespace engine {

class Canvas;
class RectTransform;

// Runs the layout groups: all of them before the UI is drawn or hit, or one subtree at once
// when code needs the positions right away (after filling a container).
class LayoutRebuilder {
public:
    // The grids on the element and below it, outermost first.
    static void RebuildImmediate(RectTransform* root);
    // Every grid under an active canvas.
    static void RebuildAll();
    // Every grid under one root canvas.
    static void RebuildCanvas(Canvas& canvas);
};

}  // namespace engine
