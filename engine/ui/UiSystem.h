#pragma once

namespace engine {

class DrawList;

// The UI's part of the frame: pointer events in the input phase, after input is read, and the
// canvases drawn over the world. Engine::InstallSystems hooks both in.
class UiSystem {
public:
    // Fits the canvases to the view and runs the layout groups.
    static void PrepareLayout();
    static void Step();
    static void Reset();
    // The renderer's overlay: every canvas after the world.
    static void DrawCanvases(DrawList& out);
};

}  // namespace engine
