#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/Vector2.h"
#include "engine/render/BandedRasterizer.h"
#include "engine/render/QuadRasterizer.h"
#include "engine/render/Rect.h"

namespace engine {

struct DrawCommand;
class Texture;

// Quads drawn straight into the window's pixels under SDL's software renderer, which would
// otherwise resample and turn a texture through temporary surfaces on every draw. Each picture is
// kept premultiplied, and so is each way it keeps being drawn (at its drawn size, turned to the
// nearest degree, flipped): a size gets a copy once it is drawn two frames running, and its turned
// copies follow at once, as a swinging limb keeps going through the same few dozen angles. A quad
// with no copy yet (a particle that grows, a tween) is mapped onto the window from the picture
// itself, pixel by pixel, on the whole pixels its copy would take. Copies not drawn for two
// seconds are let go. The quads are laid in bands on `threads` threads (BandedRasterizer) once
// Flush is called, and at the end of the frame.
class SoftwareCopies {
public:
    explicit SoftwareCopies(int threads = 0) : bands_(threads) {}

    // Draws a quad of a whole texture onto `target`, a window `outputHeight` pixels tall; false
    // (nothing drawn) for a quad showing part of one, which SDL draws.
    bool Draw(const DrawCommand& command, int outputHeight, PixelTarget& target);
    // Lays what Draw queued: call before anything else draws on the target.
    void Flush() { bands_.Flush(); }
    void EndFrame();
    void Release(uint64_t textureId);

private:
    // Texture id, silhouette, size, half degrees, pivot in quarter pixels, flips; size 0 x 0 is
    // the picture as it is.
    using Key = std::tuple<uint64_t, bool, int, int, int, int, int, int>;
    struct Copy {
        PremultipliedPicture picture;
        uint32_t version = 0;
        uint64_t lastFrame = 0;
        int left = 0;  // offset of the copy's top-left corner from the pivot, in pixels
        int top = 0;
    };
    const PremultipliedPicture& Source(const DrawCommand& command);
    // The copy made for the key: at once, or once the key was asked for in the frame before
    // (else null); `from` is what a turned or flipped copy is made from.
    const Copy* Lookup(const DrawCommand& command, const Key& key, bool atOnce,
                       const PremultipliedPicture* from);
    static void Make(const DrawCommand& command, const Key& key, const PremultipliedPicture& from,
                     Copy& copy);
    // The quad mapped from the picture onto `quad` (window pixels from the top left), turned
    // clockwise by `degrees` about `pivot` (from the quad's top-left corner).
    void DrawMapped(const DrawCommand& command, const Rect& quad, const Vector2& pivot,
                    float degrees, const Paint& paint, PixelTarget& target);

    BandedRasterizer bands_;
    uint64_t frame_ = 0;
    std::map<Key, Copy> copies_;
    std::set<Key> askedBefore_;  // asked for in the frame before, without a copy
    std::set<Key> asked_;        // the same, this frame
};

}  // namespace engine
