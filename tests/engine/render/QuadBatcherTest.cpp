/*
 * Checks how draw commands become vertices, indices and batches, without a window or real
 * textures. Commands go in through Add with a texture, a flag telling whether it is a shared page,
 * and a place on it; the tests then read back what the batcher holds. The flag matters throughout:
 * it decides whether a change of blend ends a batch and whether a tint is premultiplied. Corners
 * is checked by itself, with its results in window pixels counted from the top.
 */
#include "engine/render/QuadBatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using engine::BatchVertex;
using engine::BlendMode;
using engine::DrawCommand;
using engine::QuadBatch;
using engine::QuadBatcher;
using engine::Rect;
using engine::Vector2;

constexpr int kHeight = 100;  // the window's height

DrawCommand QuadAt(float x, float y, float width = 10.0f, float height = 20.0f) {
    DrawCommand command;
    command.dest = {x, y, width, height};
    command.source = {0.0f, 0.0f, width, height};
    return command;
}

// Stand-ins for the textures: the batcher only tells them apart.
const int kPages[2] = {};
// Elements of arrays have addresses of their own, so the four pointers are sure to differ.
const int kOwn[2] = {};
const void* const kPage0 = &kPages[0];
const void* const kPage1 = &kPages[1];
const void* const kText = &kOwn[0];
const void* const kSpark = &kOwn[1];

// A new texture ends a batch in every case, even on the way back to an earlier one, since merging
// across would change what is drawn over what. A new blend ends it only on a texture of its own:
// on a page both blends share one state, as the colours are premultiplied and an added quad has
// alpha 0.
TEST(QuadBatcherTest, ABatchEndsWhereTheTextureOrAStraightBlendChangesAndKeepsTheOrder) {
    const BlendMode over = BlendMode::Alpha;
    const BlendMode add = BlendMode::Additive;
    struct Quad {
        const void* texture;
        BlendMode blend = BlendMode::Alpha;
        bool silhouette = false;
    };
    struct Expected {
        const void* texture;
        BlendMode blend;
        int quads;
    };
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        std::vector<Expected> batches;
    };
    const std::vector<Case> cases = {
        {"one page", {{kPage0}, {kPage0}, {kPage0}}, {{kPage0, over, 3}}},
        {"page change", {{kPage0}, {kPage1}, {kPage1}}, {{kPage0, over, 1}, {kPage1, over, 2}}},
        {"back to a page: order kept",
         {{kPage0}, {kPage1}, {kPage0}},
         {{kPage0, over, 1}, {kPage1, over, 1}, {kPage0, over, 1}}},
        // A glow pass added over each sprite, as glowing plants draw.
        {"added and blended over on one page",
         {{kPage0}, {kPage0, add}, {kPage0}, {kPage0, add}},
         {{kPage0, over, 4}}},
        {"a texture of its own between quads of a page",
         {{kPage0}, {kText}, {kText}, {kPage0}},
         {{kPage0, over, 1}, {kText, over, 2}, {kPage0, over, 1}}},
        {"added and blended over on a texture of its own",
         {{kSpark, add}, {kSpark, add}, {kSpark}, {kSpark, add}},
         {{kSpark, add, 2}, {kSpark, over, 1}, {kSpark, add, 1}}},
        // A silhouette is a picture of its own on the page: no state of its own to change.
        {"silhouette on the same page", {{kPage0}, {kPage0, over, true}}, {{kPage0, over, 2}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadBatcher batcher;
        for (size_t i = 0; i < c.quads.size(); ++i) {
            // The quad's number is its x, so that the order can be read back from the vertices.
            DrawCommand command = QuadAt(static_cast<float>(i), 0.0f);
            command.blend = c.quads[i].blend;
            command.silhouette = c.quads[i].silhouette;
            // Only the two pages count as shared; the text and spark textures go in as their own.
            const bool page = c.quads[i].texture == kPage0 || c.quads[i].texture == kPage1;
            batcher.Add(command, c.quads[i].texture, page, {0.0f, 0.0f, 0.5f, 0.5f}, kHeight);
        }
        const std::vector<QuadBatch>& batches = batcher.batches();
        ASSERT_EQ(c.batches.size(), batches.size());
        // Runs along the index list: each batch has to start where the one before it ended, with
        // no gap or overlap. Batches of 1 and 2 quads start at 0 and 6.
        int index = 0;
        for (size_t b = 0; b < batches.size(); ++b) {
            EXPECT_EQ(c.batches[b].texture, batches[b].texture) << "batch " << b;
            EXPECT_EQ(c.batches[b].blend, batches[b].blend) << "batch " << b;
            EXPECT_EQ(index, batches[b].firstIndex) << "batch " << b;
            // Six indices a quad, two triangles of three.
            EXPECT_EQ(c.batches[b].quads * 6, batches[b].indexCount) << "batch " << b;
            index += batches[b].indexCount;
        }
        EXPECT_EQ(c.quads.empty(), batcher.empty());
        // The quads go out in the order they came: quad i's corners at x = i.
        for (size_t i = 0; i < c.quads.size(); ++i) {
            // The first of a quad's six indices has to name a corner on its left side; one on the
            // right would be at i + 10.
            const BatchVertex& corner = batcher.vertices()[batcher.indices()[i * 6]];
            EXPECT_FLOAT_EQ(static_cast<float>(i), corner.x) << "quad " << i;
        }
    }
}

// Clear has to reset the numbering too, not only empty the lists: after it the first batch starts
// at index 0 and the first vertex is number 0.
TEST(QuadBatcherTest, ClearStartsAnew) {
    QuadBatcher batcher;
    batcher.Add(QuadAt(0, 0), kPage0, true, {}, kHeight);
    batcher.Clear();
    EXPECT_TRUE(batcher.empty());
    EXPECT_TRUE(batcher.vertices().empty());
    batcher.Add(QuadAt(0, 0), kPage1, true, {}, kHeight);
    ASSERT_EQ(1u, batcher.batches().size());
    EXPECT_EQ(0, batcher.batches()[0].firstIndex);
    EXPECT_EQ(kPage1, batcher.batches()[0].texture);
    for (int index : batcher.indices()) {
        // One quad has vertices 0 to 3; numbers 4 to 7 would mean the cleared quad was still
        // counted.
        EXPECT_LT(index, 4);
    }
}

// Compared with a tolerance, as the sine and cosine of a quarter turn are not exact in floating
// point.
void ExpectCorners(const std::array<Vector2, 4>& expected, const std::array<Vector2, 4>& actual) {
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-4f) << "corner " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-4f) << "corner " << i;
    }
}

// Corners from the window's top-left: top-left, top-right, bottom-right, bottom-left.
TEST(QuadBatcherTest, CornersAreTheQuadTurnedAboutItsPivotInWindowPixels) {
    struct Case {
        const char* name;
        float angle;
        // Measured from the quad's bottom-left corner, so {10, 5} is the centre of a 20 x 10 quad.
        Vector2 pivot;
        std::array<Vector2, 4> corners;
    };
    // dest (10, 30) 20 x 10: its top edge at y = 40, 60 pixels below the window's top.
    const std::vector<Case> cases = {
        {"upright", 0.0f, {0, 0}, {{{10, 60}, {30, 60}, {30, 70}, {10, 70}}}},
        // Counter-clockwise on screen about the centre (20, 35): the top edge goes to the left.
        {"quarter turn about the centre",
         90.0f,
         {10, 5},
         {{{15, 75}, {15, 55}, {25, 55}, {25, 75}}}},
        {"half turn about the bottom-left corner",
         180.0f,
         {0, 0},
         {{{10, 80}, {-10, 80}, {-10, 70}, {10, 70}}}},
        {"clockwise quarter about the bottom-left corner",
         -90.0f,
         {0, 0},
         {{{20, 70}, {20, 90}, {10, 90}, {10, 70}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawCommand command = QuadAt(10, 30, 20, 10);
        command.angle = c.angle;
        command.pivot = c.pivot;
        // For the quarter turn, the top-left corner (10, 60) is 10 left of and 5 above the centre,
        // (20, 65) in window pixels. Turned counter-clockwise it is 5 left and 10 below, at (15,
        // 75).
        ExpectCorners(c.corners, QuadBatcher::Corners(command, kHeight));
    }
}

TEST(QuadBatcherTest, FlipsSwapThePlaceOnThePageAndTheTintIsPremultiplied) {
    struct Case {
        bool flipX;
        bool flipY;
        // u, v of the top-left corner
        float u;
        float v;
    };
    // Covers u from 0.25 to 0.5 and v from 0.5 to 0.625, all exact in binary. A flip across makes
    // the left corners take u = 0.5; a flip up makes the top ones take v = 0.625. The corners
    // themselves stay in place.
    const Rect source{0.25f, 0.5f, 0.25f, 0.125f};
    for (const Case& c : {Case{false, false, 0.25f, 0.5f}, Case{true, false, 0.5f, 0.5f},
                          Case{false, true, 0.25f, 0.625f}, Case{true, true, 0.5f, 0.625f}}) {
        SCOPED_TRACE(testing::Message() << "flips " << c.flipX << c.flipY);
        QuadBatcher batcher;
        DrawCommand command = QuadAt(0, 0);
        command.flipX = c.flipX;
        command.flipY = c.flipY;
        batcher.Add(command, kPage0, true, source, kHeight);
        const std::vector<BatchVertex>& v = batcher.vertices();
        ASSERT_EQ(4u, v.size());
        EXPECT_FLOAT_EQ(c.u, v[0].u);
        EXPECT_FLOAT_EQ(c.v, v[0].v);
        // The opposite corner has the other edges.
        EXPECT_FLOAT_EQ(c.flipX ? 0.25f : 0.5f, v[2].u);
        EXPECT_FLOAT_EQ(c.flipY ? 0.5f : 0.625f, v[2].v);
    }
    // A rounding error off the texture's edge stays on it.
    {
        QuadBatcher batcher;
        // Reaches a millionth past all four edges; the coordinates have to be held to 0 and 1, or
        // sampling could wrap round to the far side.
        batcher.Add(QuadAt(0, 0), kSpark, false, {-1e-6f, -1e-6f, 1.0f + 2e-6f, 1.0f + 2e-6f},
                    kHeight);
        for (const BatchVertex& v : batcher.vertices()) {
            EXPECT_TRUE(v.u >= 0.0f && v.u <= 1.0f && v.v >= 0.0f && v.v <= 1.0f)
                << v.u << ", " << v.v;
        }
    }
    // On a page premultiplied, an added quad keeping its colour and letting all of the
    // destination through; on a texture of its own as it is.
    struct Tint {
        engine::Color color;
        BlendMode blend;
        bool page;
        std::array<int, 4> rgba;
    };
    const BlendMode over = BlendMode::Alpha;
    const BlendMode add = BlendMode::Additive;
    // Parts are first held to 0 to 1, then scaled and rounded. On a page, green 0.5 at alpha 0.5
    // gives 0.5 * 0.5 * 255 = 63.75, so 64; on a texture of its own it stays 0.5 * 255, so 128.
    // Adding on a page leaves the colour so premultiplied but sends alpha 0, which takes nothing
    // away from what is under it.
    for (const Tint& t : {Tint{{1.0f, 1.0f, 1.0f, 1.0f}, over, true, {255, 255, 255, 255}},
                          Tint{{1.0f, 0.5f, 0.0f, 0.5f}, over, true, {128, 64, 0, 128}},
                          Tint{{2.0f, -1.0f, 0.5f, 1.5f}, over, true, {255, 0, 128, 255}},
                          Tint{{1.0f, 1.0f, 1.0f, 0.0f}, over, true, {0, 0, 0, 0}},
                          Tint{{1.0f, 0.5f, 0.0f, 0.5f}, add, true, {128, 64, 0, 0}},
                          Tint{{0.2f, 0.4f, 1.0f, 1.0f}, add, true, {51, 102, 255, 0}},
                          Tint{{1.0f, 0.5f, 0.0f, 0.5f}, over, false, {255, 128, 0, 128}},
                          Tint{{1.0f, 0.5f, 0.0f, 0.5f}, add, false, {255, 128, 0, 128}}}) {
        QuadBatcher batcher;
        DrawCommand command = QuadAt(0, 0);
        command.color = t.color;
        command.blend = t.blend;
        batcher.Add(command, t.page ? kPage0 : kSpark, t.page, source, kHeight);
        for (const BatchVertex& v : batcher.vertices()) {
            // The same tint at all four corners, so nothing shades across the quad.
            EXPECT_EQ(t.rgba, (std::array<int, 4>{v.r, v.g, v.b, v.a}));
        }
    }
}

}  // namespace
