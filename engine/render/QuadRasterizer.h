#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

class Texture;

// A picture with premultiplied alpha, 0xAARRGGBB words, rows top to bottom, framed by clear
// pixels: one all round, so that sampling next to an edge needs no bounds checks, and kClearAfter
// after each row's end (the next row's frame pixel among them), so that a span laid in groups of
// pixels can run on to a whole group there.
struct PremultipliedPicture {
    static constexpr int kClearAfter = 8;

    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // stride() x (height + 2), the frame included
    // Per row, the first column that is not clear and one past the last; drawing skips the rest.
    std::vector<uint16_t> firstShown;
    std::vector<uint16_t> endShown;

    // All clear.
    void Resize(int newWidth, int newHeight);
    int stride() const { return width + kClearAfter; }
    uint32_t* Row(int y) { return pixels.data() + (y + 1) * stride() + 1; }
    const uint32_t* Row(int y) const { return pixels.data() + (y + 1) * stride() + 1; }
    // Call once the pixels are in place.
    void FindShownSpans();
};

// 32-bit pixels in 0xAARRGGBB order (or with the top byte unused), such as a window's surface.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels
};

// How a picture is laid down: tinted by (r, g, b), faded by a, blended over or added.
struct Paint {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    bool additive = false;
};

// Target rows first to end - 1: where a quad reaches, or what of the target one pass may lay.
struct RowSpan {
    int first = 0;
    int end = std::numeric_limits<int>::max();
};

// Where a target point falls in the picture, in picture pixels: u = ux * x + uy * y + u0 and v
// likewise, for x, y measured from the target's top-left corner (pixel centres at half pixels).
struct QuadMap {
    double ux = 1.0, uy = 0.0, u0 = 0.0;
    double vx = 0.0, vy = 1.0, v0 = 0.0;
};

// Our own drawing of textured quads into 32-bit pixels: copies at whole pixels, and quads of any
// size, turn and flip, each target pixel mapped back into the picture and sampled there. Integer
// arithmetic throughout; eight pixels at a time where the processor has AVX2, four with SSE2, the
// same sums one pixel at a time elsewhere, and the same bits from each.
class QuadRasterizer {
public:
    // Outside a picture's edges: its edge pixels go on (an upright quad ends at a pixel edge, as a
    // stretched copy does) or it fades out within half a pixel (a turned one, so its edges are
    // smooth).
    enum class Edges { Held, Faded };

    // Whether this processor has spans wider than SSE2's; UseWidestSpans(false) keeps to those
    // (to compare the two: not while another thread draws).
    static bool HasWiderSpans();
    static void UseWidestSpans(bool widest);

    // The texture's pixels premultiplied, or its shape in white.
    static PremultipliedPicture FromTexture(const Texture& texture, bool silhouette);
    // A quad `width` x `height` target pixels, top-left at (x, y), turned `degrees` clockwise about
    // its pivot (pivotX, pivotY from its top-left corner), flipped inside it before it turns, and
    // covered by a picture `pictureWidth` x `pictureHeight`.
    static QuadMap MapQuad(double x, double y, double width, double height, double pivotX,
                           double pivotY, double degrees, bool flipX, bool flipY, int pictureWidth,
                           int pictureHeight);

    // The picture with its top-left corner on target pixel (x, y), clipped to the target and to
    // `rows`.
    static void Blit(const PremultipliedPicture& picture, int x, int y, const Paint& paint,
                     PixelTarget& target, RowSpan rows = {});
    // Every target pixel whose centre maps into the picture, sampled between the picture's
    // pixels (or at the nearest one), clipped to the target and to `rows`. Each row is laid the
    // same whatever `rows` is, so a target laid in bands matches one laid at once.
    static void Draw(const PremultipliedPicture& picture, const QuadMap& map, bool nearest,
                     Edges edges, const Paint& paint, PixelTarget& target, RowSpan rows = {});
    // The target rows that Blit and Draw may touch, within 0 to `targetHeight`; empty (first ==
    // end) when nothing shows.
    static RowSpan BlitRows(const PremultipliedPicture& picture, int y, int targetHeight);
    static RowSpan DrawRows(const PremultipliedPicture& picture, const QuadMap& map, bool nearest,
                            Edges edges, int targetHeight);
};

}  // namespace engine
