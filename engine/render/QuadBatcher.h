#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/render/DrawList.h"
#include "engine/render/Rect.h"

namespace engine {

// A corner of a quad in window pixels from the top-left, its colour (premultiplied) and its
// place on the page in 0..1 from the top-left; laid out as SDL's vertex.
struct BatchVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    float u = 0.0f;
    float v = 0.0f;
};

// Quads that follow each other on one texture, drawn by a single call.
struct QuadBatch {
    const void* texture = nullptr;
    bool premultiplied = false;
    // How a straight texture's quads blend; a premultiplied one's always go over (see below).
    BlendMode blend = BlendMode::Alpha;
    int firstIndex = 0;
    int indexCount = 0;
};

// Turns consecutive quads into triangles, two per quad, and groups them into batches: a new
// batch begins wherever the texture changes, or the blend mode on a straight-alpha texture, so
// the drawing order stays as it was. Turns, flips, tint and fade go into the vertices. Atlas
// pages are premultiplied and drawn "over" (source plus destination times one minus source
// alpha), so an added quad is one whose vertices carry its colour with alpha 0: on a page,
// blending over and adding share a batch.
class QuadBatcher {
public:
    // The command's quad, drawn from `source` (0..1 on `texture`, from its top-left) into a
    // window `outputHeight` pixels tall.
    void Add(const DrawCommand& command, const void* texture, bool premultiplied,
             const Rect& source, int outputHeight);
    void Clear();
    bool empty() const { return batches_.empty(); }

    const std::vector<QuadBatch>& batches() const { return batches_; }
    const std::vector<BatchVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

    // The quad's corners in window pixels from the top-left: the dest's top-left, top-right,
    // bottom-right and bottom-left, turned about the pivot.
    static std::array<Vector2, 4> Corners(const DrawCommand& command, int outputHeight);

private:
    std::vector<QuadBatch> batches_;
    std::vector<BatchVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
