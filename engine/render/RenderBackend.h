#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/Rect.h"

namespace engine {

struct WindowSettings {
    std::string title = "Lawnkeep";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Pins SDL's software renderer: pictures then match pixel for pixel on every machine.
    bool softwareRenderer = false;
    // On an accelerated renderer, draws quads in batches, packing pictures onto shared pages.
    bool batchQuads = true;
};

// Everything one frame shows: bars around the view, the view's background, the quads.
struct Frame {
    Rect view;
    Color background;
    Color bars = Color::black();
    const DrawList* drawList = nullptr;
};

// Where frames go: a window, or nowhere.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // False with a logged error when no window can be made; Screen gets the drawable size.
    [[nodiscard]] virtual bool Open(const WindowSettings& settings) = 0;
    // Draws into the back buffer.
    virtual void Draw(const Frame& frame) = 0;
    // Writes the back buffer drawn by Draw as a PNG; false with a logged error.
    [[nodiscard]] virtual bool SaveScreenshot(const std::string& filePath) = 0;
    virtual void Present() = 0;
    virtual bool fullscreen() const = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
    // Call when the window changed size, so Screen and the view follow.
    virtual void RefreshSize() = 0;
};

}  // namespace engine
