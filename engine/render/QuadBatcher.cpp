/*
 * Collects the triangles of a frame's quads for drawing in few calls. Add opens a batch or extends
 * the last one, then appends four vertices and six indices; Corners works out where the vertices
 * go. All batches share one vertex list and one index list, each batch owning a consecutive range
 * of indices.
 */
#include "engine/render/QuadBatcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

uint8_t ToByte(float channel) {
    // Rounds to the nearest step, so 0.5 becomes 128; clamping first keeps the value within a
    // byte.
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::array<Vector2, 4> QuadBatcher::Corners(const DrawCommand& command, int outputHeight) {
    const Rect& d = command.dest;
    // Our points grow upwards from the bottom, counter-clockwise turns; the window's grow down.
    const Vector2 pivot{d.x + command.pivot.x, d.y + command.pivot.y};
    const float radians = command.angle * kDegreesToRadians;
    // An upright quad needs no trigonometry.
    const float cosine = command.angle == 0.0f ? 1.0f : std::cos(radians);
    const float sine = command.angle == 0.0f ? 0.0f : std::sin(radians);
    const std::array<Vector2, 4> upright = {
        {{d.x, d.yMax()}, {d.xMax(), d.yMax()}, {d.xMax(), d.y}, {d.x, d.y}}};
    std::array<Vector2, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        const float dx = upright[i].x - pivot.x;
        const float dy = upright[i].y - pivot.y;
        // The turn is made while y still grows upwards, and then y is measured from the window's
        // top: in a window 600 tall, y = 100 becomes 500.
        corners[i] = {pivot.x + dx * cosine - dy * sine,
                      static_cast<float>(outputHeight) - (pivot.y + dx * sine + dy * cosine)};
    }
    return corners;
}

void QuadBatcher::Add(const DrawCommand& command, const void* texture, bool premultiplied,
                      const Rect& source, int outputHeight) {
    // On a premultiplied texture the vertices alone tell adding from blending, so the batch is
    // filed under Alpha and an additive command does not split it.
    const BlendMode blend = premultiplied ? BlendMode::Alpha : command.blend;
    if (batches_.empty() || batches_.back().texture != texture ||
        batches_.back().premultiplied != premultiplied || batches_.back().blend != blend) {
        batches_.push_back({texture, premultiplied, blend, static_cast<int>(indices_.size()), 0});
    }
    // SDL refuses a batch with any place off its texture, as rounding can leave an edge.
    const auto onTexture = [](float at) { return std::clamp(at, 0.0f, 1.0f); };
    float left = onTexture(source.x);
    float right = onTexture(source.xMax());
    float top = onTexture(source.y);
    float bottom = onTexture(source.yMax());
    // A flip swaps the places on the texture and leaves the corners alone, so it does not affect
    // the turn about the pivot.
    if (command.flipX) {
        std::swap(left, right);
    }
    if (command.flipY) {
        std::swap(top, bottom);
    }
    const Color& c = command.color;
    BatchVertex vertex;
    if (premultiplied) {
        // White at alpha 0.5 becomes 128 in all four channels, or 128, 128, 128, 0 when added.
        const float alpha = std::clamp(c.a, 0.0f, 1.0f);
        vertex.r = ToByte(c.r * alpha);
        vertex.g = ToByte(c.g * alpha);
        vertex.b = ToByte(c.b * alpha);
        vertex.a = command.blend == BlendMode::Additive ? 0 : ToByte(alpha);
    } else {
        vertex.r = ToByte(c.r);
        vertex.g = ToByte(c.g);
        vertex.b = ToByte(c.b);
        vertex.a = ToByte(c.a);
    }
    const std::array<Vector2, 4> corners = Corners(command, outputHeight);
    const std::array<Vector2, 4> texels = {
        {{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
    // Taken before the vertices are pushed. Indices count from the start of the shared list, not
    // from the start of the batch.
    const int first = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < 4; ++i) {
        vertex.x = corners[i].x;
        vertex.y = corners[i].y;
        vertex.u = texels[i].x;
        vertex.v = texels[i].y;
        vertices_.push_back(vertex);
    }
    // Two triangles that share the diagonal from top-left to bottom-right.
    for (int corner : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(first + corner);
    }
    batches_.back().indexCount += 6;
}

// The vectors keep their capacity, so the next frame can fill them without allocating.
void QuadBatcher::Clear() {
    batches_.clear();
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
