#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareCopies.h"
#include "engine/render/TextureAtlas.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;

namespace engine {

class Texture;

// What the last frame asked of SDL: each fill, copy or batch is a draw call; a bind is a draw
// from another texture than the draw before it (a fill unbinds).
struct DrawStats {
    int drawCalls = 0;
    int textureBinds = 0;
    int atlasPages = 0;
    int picturesPacked = 0;  // put on a page during the frame
};

// A resizable window drawn through SDL_Renderer. Textures upload on first use and again when
// their pixels change; quads keep their float positions, so scaling stays smooth. Under the
// software renderer, textured quads are drawn straight into the window's pixels (SoftwareCopies).
// Under an accelerated one, pictures that hold still are packed onto atlas pages at their drawn
// size (TextureAtlas), and the textured quads that follow each other on one page (or one texture
// of their own) go out as one batch of triangles (QuadBatcher); the pages are packed anew when
// the window's size changes much.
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
    const DrawStats& lastFrameStats() const { return stats_; }

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
    };
    SDL_Texture* Resolve(const Texture& texture, bool silhouette);
    void DrawCommand(const struct DrawCommand& command);
    // True when the quad went into a batch (or, its texture failing to upload, was dropped).
    bool Batch(const struct DrawCommand& command);
    bool UploadToPage(int page, int x, int y, int width, int height,
                      const std::vector<uint8_t>& pixels);
    void FlushBatches();
    void DropAtlas();
    void Count(SDL_Texture* texture);
    PixelTarget WritableScreen() const;
    // Whether a rectangle of the window's pixels is all of them.
    bool CoversOutput(const SDL_FRect& rect) const;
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
    std::unique_ptr<TextureAtlas> atlas_;     // only under an accelerated renderer
    std::vector<SDL_Texture*> pages_;
    QuadBatcher batcher_;
    bool batching_ = false;  // only under an accelerated renderer
    int atlasHeight_ = 0;    // the window height the pages were packed for
    bool atlasFailed_ = false;
    DrawStats stats_;
    SDL_Texture* bound_ = nullptr;  // what the draw before drew from
};

}  // namespace engine
