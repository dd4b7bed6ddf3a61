#pragma once

#include "engine/render/RenderBackend.h"

namespace engine {

// No display: frames are dropped. Every test and headless run uses it.
class NullBackend final : public RenderBackend {
public:
    bool Open(const WindowSettings& settings) override;
    void Draw(const Frame&) override {}
    bool SaveScreenshot(const std::string& filePath) override;
    void Present() override {}
    bool fullscreen() const override { return false; }
    void SetFullscreen(bool) override {}
    void RefreshSize() override {}
};

}  // namespace engine
