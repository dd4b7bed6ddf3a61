#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareCopies.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

// A resizable window drawn through SDL_Renderer. Textures upload on first use and again when
// their pixels change; quads keep their float positions, so scaling stays smooth. Under the
// software renderer, textured quads are drawn straight into the window's pixels (SoftwareCopies).
class SdlBackend final : public RenderBackend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool Open(const WindowSettings& settings) override;
    void Draw(const Frame& frame) override;
    bool SaveScreenshot(const std::string& filePath) override;
    void Present() override;
    bool fullscreen() const override { return fullscreen_; }
    void SetFullscreen(bool fullscreen) override;
    void RefreshSize() override;

    SDL_Window* window() const { return window_; }

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
    };
    SDL_Texture* Resolve(const Texture& texture, bool silhouette);
    void DrawCommand(const struct DrawCommand& command);
    PixelTarget WritableScreen() const;
    void Release(uint64_t textureId);
    static void ReleaseFromAny(uint64_t textureId);
    void Close();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool fullscreen_ = false;
    bool videoStarted_ = false;
    int outputHeight_ = 0;
    std::unordered_map<uint64_t, Upload> uploads_;
    std::unique_ptr<SoftwareCopies> copies_;  // only under the software renderer
    PixelTarget screen_;                      // the window's pixels this frame, when copies_ draw
};

}  // namespace engine
