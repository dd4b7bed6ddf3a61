#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

struct DrawCommand;
class Texture;

// Pictures made ready for SDL's software renderer, which would otherwise resample and turn a
// texture on every draw: each one as it is drawn (at its drawn size, turned to the nearest
// degree, flipped) is made once and then copied pixel for pixel. A size gets a copy once it is
// drawn two frames running, and its turned copies follow at once: a swinging limb keeps going
// through the same few dozen angles, while a particle that grows, or a tween, is drawn by the
// renderer. Copies not drawn for two seconds are let go. A copy is also kept as a run-length
// coded surface, which a plain draw (no tint, no fade, alpha blend) blits straight onto the
// window, the fastest way SDL has to draw a picture with holes; a tinted, faded or glowing one
// is blended onto the window here, as SDL would blend it, without its slow general blitter.
class SoftwareCopies {
public:
    struct Found {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;
        const uint32_t* pixels = nullptr;  // ARGB rows of `width`
        float x = 0.0f;                    // screen pixels from the top-left corner
        float y = 0.0f;
        int width = 0;
        int height = 0;
        bool turn = false;  // the renderer still turns and flips it as the quad says
    };

    explicit SoftwareCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SoftwareCopies();
    SoftwareCopies(const SoftwareCopies&) = delete;
    SoftwareCopies& operator=(const SoftwareCopies&) = delete;

    // The copy that draws the quad, and where (on a screen `outputHeight` tall); false when the
    // quad is drawn as it is.
    bool Find(const DrawCommand& command, int outputHeight, Found& found);
    void EndFrame();
    void Release(uint64_t textureId);
    // Blends the found copy onto a window in SDL's 32-bit layout, tinted by (r, g, b), faded by
    // a, added or alpha blended; false (nothing drawn) for any other window.
    static bool BlendOnto(const Found& found, SDL_Surface* screen, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t a, bool additive);

private:
    // Texture id, silhouette, size, half degrees, pivot in quarter pixels, flips.
    using Key = std::tuple<uint64_t, bool, int, int, int, int, int, int>;
    struct Copy {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;
        std::vector<uint32_t> pixels;
        uint32_t version = 0;
        uint64_t lastFrame = 0;
        int left = 0;  // offset of the copy's top-left corner from the pivot, in pixels
        int top = 0;
        int width = 0;
        int height = 0;
    };
    // The copy made for the key: at once, or once the key was asked for in the frame before.
    const Copy* Lookup(const DrawCommand& command, const Key& key, bool atOnce);
    bool Make(const DrawCommand& command, const Key& key, Copy& copy) const;
    static void Free(Copy& copy);

    SDL_Renderer* renderer_;
    uint64_t frame_ = 0;
    std::map<Key, Copy> copies_;
    std::set<Key> askedBefore_;  // asked for in the frame before, without a copy
    std::set<Key> asked_;        // the same, this frame
};

}  // namespace engine
