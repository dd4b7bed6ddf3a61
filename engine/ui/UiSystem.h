#pragma once

namespace engine {

// Hooks the UI into the frame (pointer events in the input phase, after input is read), the
// renderer (canvases drawn after the world) and input (the "pointer over UI" answer). This
// happens before main, so the frame loop's list of systems never grows under a running frame.
class UiSystem {
public:
    static void EnsureRegistered();
    // Fits the canvases to the view and runs the layout groups.
    static void PrepareLayout();
    static void Step();
    static void Reset();
};

}  // namespace engine
