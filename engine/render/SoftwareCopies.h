#pragma once

#include <cstdint>
#include <map>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;

namespace engine {

struct DrawCommand;
class Texture;

// Pictures made ready for SDL's software renderer, which would otherwise resample and turn a
// texture on every draw: each one as it is drawn (at its drawn size, turned to the nearest
// half degree, flipped) is made once and then copied pixel for pixel. Copies not drawn for two
// seconds are let go, so a tween passing through many sizes leaves nothing behind.
class SoftwareCopies {
public:
    explicit SoftwareCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SoftwareCopies();
    SoftwareCopies(const SoftwareCopies&) = delete;
    SoftwareCopies& operator=(const SoftwareCopies&) = delete;

    // The copy that draws the quad at `where` (screen pixels, y down, `outputHeight` tall);
    // null when the quad is drawn as it is.
    SDL_Texture* Find(const DrawCommand& command, int outputHeight, SDL_FRect& where);
    void EndFrame();
    void Release(uint64_t textureId);

private:
    // Texture id, silhouette, size, half degrees, pivot in quarter pixels, flips.
    using Key = std::tuple<uint64_t, bool, int, int, int, int, int, int>;
    struct Copy {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        uint64_t lastFrame = 0;
        int left = 0;  // offset of the copy's top-left corner from the pivot, in pixels
        int top = 0;
        int width = 0;
        int height = 0;
    };
    bool Make(const DrawCommand& command, const Key& key, Copy& copy) const;

    SDL_Renderer* renderer_;
    uint64_t frame_ = 0;
    std::map<Key, Copy> copies_;
};

}  // namespace engine
