/*
 * Gives rasteriser tests a target whose surroundings can be checked, and pictures to draw on it.
 * The canvas keeps target and guard band in one buffer, and the PixelTarget it hands out points
 * into the middle of that buffer, so a write past an edge lands in the band and not in foreign
 * memory. Speckled builds repeatable pictures from a seed.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/QuadRasterizer.h"

namespace lawnkeep::testing {

// Target pixels framed by a guard band that nothing may write to.
class PixelCanvas {
public:
    // A 5 x 5 target has a stride of 13 and 169 pixels in all; its first pixel is at 4 * 13 + 4 =
    // 56. The members are initialised in the order declared, so stride_ has to stay ahead of
    // pixels_.
    PixelCanvas(int width, int height, uint32_t fill)
        : width_(width),
          stride_(width + 2 * kGuard),
          pixels_(static_cast<size_t>(stride_) * (height + 2 * kGuard), kSentinel) {
        target_ = {&pixels_[static_cast<size_t>(kGuard * stride_ + kGuard)], width, height,
                   stride_};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                target_.pixels[y * stride_ + x] = fill;
            }
        }
    }
    // The same pixels, its own.
    PixelCanvas(const PixelCanvas& other)
        : width_(other.width_),
          stride_(other.stride_),
          pixels_(other.pixels_),
          target_(other.target_) {
        // The copied pointer still leads into the other canvas's buffer; the same offset is taken
        // in this one's.
        target_.pixels = pixels_.data() + (other.target_.pixels - other.pixels_.data());
    }
    PixelCanvas& operator=(const PixelCanvas&) = delete;

    engine::PixelTarget& target() { return target_; }
    uint32_t At(int x, int y) const { return target_.pixels[y * stride_ + x]; }
    int Count(uint32_t value) const {
        int count = 0;
        for (int y = 0; y < target_.height; ++y) {
            for (int x = 0; x < width_; ++x) {
                count += At(x, y) == value ? 1 : 0;
            }
        }
        return count;
    }
    // Counts the pixels that differ from the sentinel, wherever they are. The fill and everything
    // drawn must therefore avoid the sentinel's value, or an untouched band is reported as written
    // to.
    bool GuardUntouched() const {
        int inside = 0;
        for (uint32_t pixel : pixels_) {
            inside += pixel == kSentinel ? 0 : 1;
        }
        return inside == width_ * target_.height;
    }
    // Every pixel, the guard band included.
    const std::vector<uint32_t>& all() const { return pixels_; }

private:
    static constexpr int kGuard = 4;
    static constexpr uint32_t kSentinel = 0x5A5A5A5Au;
    int width_;
    int stride_;
    std::vector<uint32_t> pixels_;
    engine::PixelTarget target_;
};

// A premultiplied picture of clear, opaque and see-through runs of many colours, the same for
// the same seed: what a sprite's edges and insides give the rasteriser.
inline engine::PremultipliedPicture Speckled(int width, int height, uint32_t seed) {
    engine::PremultipliedPicture picture;
    picture.Resize(width, height);
    uint32_t state = seed * 2654435761u + 1u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after a few steps, so they are dropped.
        return state >> 8;
    };
    for (int y = 0; y < height; ++y) {
        uint32_t* row = picture.Row(y);
        for (int x = 0; x < width;) {
            const uint32_t kind = next() % 3;
            const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : 1u + next() % 254u;
            const uint32_t colour = next();
            const auto channel = [&](int shift) {
                // Scaled by alpha, no channel exceeds it: 200 at alpha 128 gives 100.
                return ((colour >> shift) & 0xFFu) * alpha / 255u;
            };
            const uint32_t pixel = alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
            // Runs of 1 to 11 pixels, cut at the row's end; x moves on here, not in the loop
            // around it.
            for (int run = 1 + static_cast<int>(next() % 11); run > 0 && x < width; --run, ++x) {
                row[x] = pixel;
            }
        }
    }
    // Comes after the last pixel is written, as the spans are found from the pixels.
    picture.FindShownSpans();
    return picture;
}

}  // namespace lawnkeep::testing
