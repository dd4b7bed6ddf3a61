#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// Turns the running scenes into frames on the current backend: the main camera's renderers in
// drawing order, then the overlays (the UI draws there, in screen points).
class Graphics {
public:
    using Overlay = std::function<void(DrawList&)>;

    // Opens the backend; on failure the previous backend stays. Without one, frames go nowhere.
    [[nodiscard]] static bool SetBackend(std::unique_ptr<RenderBackend> backend,
                                         const WindowSettings& settings);
    static RenderBackend* backend();
    // Closes the backend (the window goes away).
    static void Shutdown();

    // Overlays draw after the world, in the order added; the token removes one.
    static uint64_t AddOverlay(Overlay overlay);
    static void RemoveOverlay(uint64_t token);

    // The frame the main camera sees now (bars only without a camera).
    static void BuildFrame(DrawList& list, Frame& frame);
    // Draws the current frame and shows it.
    static void Render();
    // Draws the current frame and writes it as a PNG (then shows it); false on failure.
    [[nodiscard]] static bool RenderScreenshot(const std::string& filePath);

private:
    static void DrawCurrent();
};

}  // namespace engine
