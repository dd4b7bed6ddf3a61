/*
 * Checks that quads queued in a BandedRasterizer and then flushed leave exactly the pixels that
 * QuadRasterizer leaves when it lays them one by one. One list of quads feeds both ways: LayAtOnce
 * draws on a reference canvas, Queue hands the same quad to the bands, and the canvases are
 * compared whole. Queued quads stay off the canvas until Flush, or until a quad for another target
 * arrives. The last test counts the process's threads to see that they start with the object and
 * end with it.
 */
#include "engine/render/BandedRasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/engine/render/PixelCanvas.h"

namespace {

using engine::BandedRasterizer;
using engine::Paint;
using engine::PremultipliedPicture;
using engine::QuadMap;
using engine::QuadRasterizer;
using lawnkeep::testing::PixelCanvas;
using lawnkeep::testing::Speckled;
using Edges = engine::QuadRasterizer::Edges;

// The fill every canvas starts with. A count of 256 x 192 = 49152 grey pixels therefore means that
// nothing has been drawn yet.
constexpr uint32_t kGrey = 0xFF405060u;
constexpr int kWidth = 256;
constexpr int kHeight = 192;  // 16 bands of 12 rows with four threads

// One quad laid either way: copied at whole pixels, or mapped.
struct Quad {
    const char* name;
    int picture;  // of Pictures()
    bool mapped;
    int x, y;  // copied
    // Read, with nearest and edges, only when mapped is true, just as x and y are read only when
    // it is false.
    QuadMap map;
    bool nearest;
    Edges edges;
    Paint paint;
};

const std::vector<PremultipliedPicture>& Pictures() {
    static const std::vector<PremultipliedPicture> pictures = {
        Speckled(kWidth, kHeight, 1), Speckled(37, 29, 2), Speckled(64, 50, 3), Speckled(9, 70, 4)};
    return pictures;
}

// The picture index must be the one in the quad's own entry: the map is built from that picture's
// size, so a map made for the 37 x 29 picture would not fit the 64 x 50 one.
QuadMap Mapped(double x, double y, double width, double height, double degrees, bool flipX,
               int picture) {
    const PremultipliedPicture& from = Pictures()[static_cast<size_t>(picture)];
    return QuadRasterizer::MapQuad(x, y, width, height, width / 2, height / 2, degrees, flipX,
                                   false, from.width, from.height);
}

// Enough to be laid in bands, each quad across the edges of several.
const std::vector<Quad>& Quads() {
    // The backdrop must stay first: one test starts at index 1 to leave it out, and another queues
    // entries 0 and 1 for different targets. Order also counts because later quads overlap earlier
    // ones, some of them added or faded.
    static const std::vector<Quad> quads = {
        {"a backdrop over all", 0, false, 0, 0, {}, false, Edges::Held, {}},
        {"copied across a band's edge", 1, false, 20, 7, {}, false, Edges::Held, {}},
        {"off the top and left", 2, false, -13, -21, {}, false, Edges::Held, {}},
        {"off the bottom, tinted and faded",
         2,
         false,
         150,
         170,
         {},
         false,
         Edges::Held,
         {255, 80, 40, 150, false}},
        {"added", 1, false, 100, 90, {}, false, Edges::Held, {255, 255, 255, 255, true}},
        {"a tall sliver", 3, false, 200, 60, {}, false, Edges::Held, {}},
        {"stretched",
         1,
         true,
         0,
         0,
         Mapped(30.2, 40.7, 90, 61.5, 0, false, 1),
         false,
         Edges::Held,
         {}},
        {"turned",
         2,
         true,
         0,
         0,
         Mapped(120.5, 20.25, 64, 50, 33, false, 2),
         false,
         Edges::Faded,
         {}},
        {"turned, flipped, nearest",
         2,
         true,
         0,
         0,
         Mapped(60, 100, 80, 70, -120, true, 2),
         true,
         Edges::Faded,
         {}},
        {"turned, tinted and added",
         1,
         true,
         0,
         0,
         Mapped(170, 110, 70, 55, 61, false, 1),
         false,
         Edges::Faded,
         {90, 255, 120, 200, true}},
        {"turned past the bottom",
         3,
         true,
         0,
         0,
         Mapped(20, 150, 18, 140, 80, false, 3),
         false,
         Edges::Faded,
         {}},
    };
    return quads;
}

void LayAtOnce(const Quad& quad, engine::PixelTarget& target) {
    const PremultipliedPicture& picture = Pictures()[static_cast<size_t>(quad.picture)];
    if (quad.mapped) {
        QuadRasterizer::Draw(picture, quad.map, quad.nearest, quad.edges, quad.paint, target);
    } else {
        QuadRasterizer::Blit(picture, quad.x, quad.y, quad.paint, target);
    }
}

// Mirrors LayAtOnce branch for branch, so a difference in pixels points to the banding. The
// target's pixels must outlive the flush that lays the quad.
void Queue(const Quad& quad, BandedRasterizer& bands, const engine::PixelTarget& target) {
    const PremultipliedPicture& picture = Pictures()[static_cast<size_t>(quad.picture)];
    if (quad.mapped) {
        bands.Draw(picture, quad.map, quad.nearest, quad.edges, quad.paint, target);
    } else {
        bands.Blit(picture, quad.x, quad.y, quad.paint, target);
    }
}

TEST(BandedRasterizerTest, BandsLayTheSamePixelsAsOnePassOnlyOnceFlushed) {
    PixelCanvas once(kWidth, kHeight, kGrey);
    for (const Quad& quad : Quads()) {
        LayAtOnce(quad, once.target());
    }
    // Every quad, and all but the backdrop: few enough pixels to be laid by one thread.
    for (size_t first : {size_t{0}, size_t{1}}) {
        PixelCanvas fewer(kWidth, kHeight, kGrey);
        for (size_t i = first; i < Quads().size(); ++i) {
            LayAtOnce(Quads()[i], fewer.target());
        }
        for (int threads = 1; threads <= BandedRasterizer::kMaxThreads; ++threads) {
            SCOPED_TRACE(::testing::Message()
                         << threads << " threads" << (first > 0 ? ", no backdrop" : ""));
            BandedRasterizer bands(threads);
            PixelCanvas banded(kWidth, kHeight, kGrey);
            for (size_t i = first; i < Quads().size(); ++i) {
                Queue(Quads()[i], bands, banded.target());
            }
            // Checked before Flush, since afterwards drawing too early could not be told from
            // drawing on time.
            EXPECT_EQ(kWidth * kHeight, banded.Count(kGrey)) << "laid before the flush";
            bands.Flush();
            EXPECT_TRUE(bands.empty());
            EXPECT_EQ(first > 0 ? fewer.all() : once.all(), banded.all());
        }
    }
}

TEST(BandedRasterizerTest, EachQuadShowsAsItWouldAlone) {
    // So that no quad's fault hides under the backdrop or another quad.
    for (const Quad& quad : Quads()) {
        SCOPED_TRACE(quad.name);
        PixelCanvas once(kWidth, kHeight, kGrey);
        LayAtOnce(quad, once.target());
        PixelCanvas banded(kWidth, kHeight, kGrey);
        BandedRasterizer bands(3);
        Queue(quad, bands, banded.target());
        bands.Flush();
        EXPECT_EQ(once.all(), banded.all());
        EXPECT_TRUE(banded.GuardUntouched());
    }
}

// Quads wait for one target at a time: queuing for the second canvas has to lay the backdrop on
// the first without a Flush, while the second stays grey until its own.
TEST(BandedRasterizerTest, AQuadForAnotherTargetLaysThoseQueuedBefore) {
    PixelCanvas first(kWidth, kHeight, kGrey);
    PixelCanvas second(kWidth, kHeight, kGrey);
    BandedRasterizer bands(2);
    Queue(Quads()[0], bands, first.target());
    Queue(Quads()[1], bands, second.target());
    EXPECT_LT(first.Count(kGrey), kWidth * kHeight);
    EXPECT_EQ(kWidth * kHeight, second.Count(kGrey));
    bands.Flush();
    EXPECT_LT(second.Count(kGrey), kWidth * kHeight);
}

// On Linux this directory holds one entry for each thread of the process, the calling one
// included.
int ThreadsOfThisProcess() {
    int threads = 0;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++threads;
    }
    return threads;
}

TEST(BandedRasterizerTest, ItsThreadsStartOnceAndStopWithIt) {
    if (!std::filesystem::exists("/proc/self/task")) {
        GTEST_SKIP() << "no /proc to count threads in";
    }
    const int before = ThreadsOfThisProcess();
    {
        BandedRasterizer bands(4);
        EXPECT_EQ(4, bands.threads());
        // Four threads means three started, as the calling thread counts as the fourth.
        EXPECT_EQ(before + 3, ThreadsOfThisProcess());
        PixelCanvas canvas(kWidth, kHeight, kGrey);
        // 50 frames of 11 quads, each frame with its flush: threads started anew for a flush and
        // kept would raise the count checked after the loop.
        for (int frame = 0; frame < 50; ++frame) {
            for (const Quad& quad : Quads()) {
                Queue(quad, bands, canvas.target());
            }
            bands.Flush();
        }
        EXPECT_EQ(before + 3, ThreadsOfThisProcess());
    }
    // The block has ended, so the destructor must have waited for its threads, or they could still
    // be counted here.
    EXPECT_EQ(before, ThreadsOfThisProcess());
    EXPECT_EQ(1, BandedRasterizer(1).threads());
    // A request for 99 is cut down to the maximum rather than refused.
    EXPECT_EQ(BandedRasterizer::kMaxThreads, BandedRasterizer(99).threads());
}

}  // namespace
