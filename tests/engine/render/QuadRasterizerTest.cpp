/*
 * Checks the software drawing of pictures onto pixel targets, from premultiplying a texture to
 * laying turned and stretched quads. Blit lays a picture at its own size at whole pixels; Draw
 * lays it through a map that MapQuad makes from a place, a size, a pivot, a turn and flips. Most
 * expected colours are worked out by hand, while the rest compare two ways of drawing that must
 * agree to the bit. The guard band of the canvas shows whether a row ran past the target.
 */
#include "engine/render/QuadRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/render/Texture.h"
#include "tests/engine/render/PixelCanvas.h"

namespace {

using engine::Paint;
using engine::PixelTarget;
using engine::PremultipliedPicture;
using engine::QuadMap;
using engine::QuadRasterizer;
using Edges = engine::QuadRasterizer::Edges;

// Alpha is in the top byte, then red, green and blue.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

using Canvas = lawnkeep::testing::PixelCanvas;

// Takes a plain function pointer, so a lambda passed in cannot capture; the width is handed to it
// for that reason. The spans are found once every pixel is set.
PremultipliedPicture Filled(int width, int height, uint32_t (*colour)(int x, int y, int width)) {
    PremultipliedPicture picture;
    picture.Resize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.Row(y)[x] = colour(x, y, width);
        }
    }
    picture.FindShownSpans();
    return picture;
}

PremultipliedPicture AllRed(int width, int height) {
    return Filled(width, height, [](int, int, int) { return kRed; });
}

// The left half red, the right half green.
PremultipliedPicture Halved(int width, int height) {
    return Filled(width, height, [](int x, int, int w) { return x < w / 2 ? kRed : kGreen; });
}

// Compares channel by channel, as a tolerance on the whole number would mean nothing: one step of
// red is 65536.
void ExpectNear(uint32_t expected, uint32_t actual, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_NEAR(static_cast<int>((expected >> shift) & 0xFF),
                    static_cast<int>((actual >> shift) & 0xFF), tolerance)
            << std::hex << "expected 0x" << expected << ", got 0x" << actual;
    }
}

// Laying over keeps 255 - alpha parts of what is under. Red at alpha 0x80 on blue leaves 255 * 127
// / 255 = 127 of the blue, 0x7F, and the alphas add up to 255 again. Adding sums the colours,
// stops at 255 and keeps the target's alpha: 0x20 + 0x10 = 0x30 over an alpha of 0x80 that stays.
TEST(QuadRasterizerBlitTest, LaysEachPixelAsPaintedWhereverItFallsInARow) {
    struct Case {
        const char* name;
        uint32_t source;  // premultiplied
        uint32_t under;
        Paint paint;
        uint32_t expected;
    };
    const Case cases[] = {
        {"opaque covers", kRed, kBlue, {}, kRed},
        {"half see-through blends", 0x80800000u, kBlue, {}, 0xFF80007Fu},
        {"tinted", kWhite, kBlack, {255, 0, 0, 255, false}, kRed},
        {"faded", kWhite, kBlack, {255, 255, 255, 128, false}, 0xFF808080u},
        {"tinted and faded", kWhite, kBlue, {0, 255, 0, 128, false}, 0xFF00807Fu},
        {"added, the alpha under kept",
         0xFF204060u,
         0x80101010u,
         {255, 255, 255, 255, true},
         0x80305070u},
        {"added to the full", kWhite, 0xFF808080u, {255, 255, 255, 255, true}, kWhite},
        {"added faded", kWhite, kBlack, {255, 255, 255, 128, true}, 0xFF808080u},
        {"clear leaves all, alpha too", 0u, 0x80123456u, {}, 0x80123456u},
    };
    // Rows of every length up to two groups of four and more, the pixel at every place in them
    // with clear ones around it, and a row of nothing but it.
    for (const Case& c : cases) {
        for (int length = 1; length <= 9; ++length) {
            // -1 stands for the row filled with the pixel; from 0 on, at is its only place.
            for (int at = -1; at < length; ++at) {
                SCOPED_TRACE(::testing::Message() << c.name << ", row of " << length << " at "
                                                  << (at < 0 ? "every place" : std::to_string(at)));
                PremultipliedPicture picture;
                picture.Resize(length, 1);
                for (int x = 0; x < length; ++x) {
                    picture.Row(0)[x] = at < 0 || x == at ? c.source : 0u;
                }
                picture.FindShownSpans();
                Canvas canvas(length, 1, c.under);
                QuadRasterizer::Blit(picture, 0, 0, c.paint, canvas.target());
                for (int x = 0; x < length; ++x) {
                    // One step either way is allowed for rounding in the eight-bit products. The
                    // clear neighbours have to keep the colour under them.
                    ExpectNear(at < 0 || x == at ? c.expected : c.under, canvas.At(x, 0), 1);
                }
                EXPECT_TRUE(canvas.GuardUntouched());
            }
        }
    }
}

TEST(QuadRasterizerBlitTest, ShowsOnlyWhatFallsOnTheTarget) {
    struct Case {
        int x, y;
        int shown;  // red pixels of the 4 x 4 picture on the 5 x 5 target
    };
    // What is left is the overlap of the two squares: at (3, 3) it is 2 x 2 pixels, at (-3, 1) one
    // column of 4, at (2, -3) one row of 3. At (5, 5) the picture starts just past the last pixel.
    const Case cases[] = {{0, 0, 16}, {-2, -2, 4}, {3, 3, 4}, {-3, 1, 4},
                          {2, -3, 3}, {-10, 0, 0}, {0, 7, 0}, {5, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.y);
        Canvas canvas(5, 5, kBlue);
        QuadRasterizer::Blit(AllRed(4, 4), c.x, c.y, {}, canvas.target());
        EXPECT_EQ(c.shown, canvas.Count(kRed));
        // Together with the count before it this makes 25, so no third colour came up at the cut
        // edges.
        EXPECT_EQ(25 - c.shown, canvas.Count(kBlue));
        EXPECT_TRUE(canvas.GuardUntouched());
    }
}

// A row laid in whole groups of pixels runs on over the clear ones after it: the target must
// come out as if each row had been laid on a target no wider than the picture.
TEST(QuadRasterizerBlitTest, NothingBesideAPictureChangesWhereverItsRowsEnd) {
    // One plain, one tinted and faded, one added.
    const Paint paints[] = {{}, {255, 90, 30, 200, false}, {255, 255, 255, 255, true}};
    // Leaves clear target on both sides: the widest picture ends at 3 + 20 = 23 of 40.
    constexpr int kAt = 3;
    for (const Paint& paint : paints) {
        for (int width = 1; width <= 20; ++width) {
            SCOPED_TRACE(::testing::Message() << width << " wide, "
                                              << (paint.additive  ? "added"
                                                  : paint.a < 255 ? "tinted"
                                                                  : "plain"));
            const PremultipliedPicture picture = lawnkeep::testing::Speckled(width, 6, width + 40);
            // The wide target gets a picture of many colours first; on a plain ground a neighbour
            // laid wrongly could come out looking right.
            Canvas wide(40, 6, kBlack);
            QuadRasterizer::Blit(lawnkeep::testing::Speckled(40, 6, 5), 0, 0, {}, wide.target());
            // A copy with pixels of its own, so it keeps the ground as it was before the picture
            // is laid.
            const Canvas under = wide;
            Canvas alone(width, 6, kBlack);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < width; ++x) {
                    // The narrow target starts from the very pixels the picture will cover on the
                    // wide one.
                    alone.target().pixels[y * alone.target().stride + x] = under.At(kAt + x, y);
                }
            }
            QuadRasterizer::Blit(picture, kAt, 0, paint, wide.target());
            QuadRasterizer::Blit(picture, 0, 0, paint, alone.target());
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 40; ++x) {
                    const bool inside = x >= kAt && x < kAt + width;
                    // Equal to the bit, without tolerance: a pixel's result may not depend on its
                    // place in a group or on how much target follows it.
                    ASSERT_EQ(inside ? alone.At(x - kAt, y) : under.At(x, y), wide.At(x, y))
                        << x << ", " << y;
                }
            }
        }
    }
}

// Texture rows count from the bottom and picture rows from the top, so pixel (0, 1) of the texture
// comes out in row 0. The shape keeps only the alpha, in white: half see-through red becomes
// 0x80808080.
TEST(QuadRasterizerTest, PremultipliesATexturesPixelsTopRowFirstOrTakesItsShape) {
    auto texture = engine::Texture::Create(2, 2);
    texture->SetPixel(0, 1, {1.0f, 0.0f, 0.0f, 0.5f});  // top left, half see-through
    texture->SetPixel(1, 0, {0.0f, 1.0f, 0.0f, 1.0f});  // bottom right
    for (bool silhouette : {false, true}) {
        SCOPED_TRACE(silhouette ? "shape" : "picture");
        const PremultipliedPicture picture = QuadRasterizer::FromTexture(*texture, silhouette);
        ASSERT_EQ(2, picture.width);
        ASSERT_EQ(2, picture.height);
        ExpectNear(silhouette ? 0x80808080u : 0x80800000u, picture.Row(0)[0], 1);
        EXPECT_EQ(silhouette ? kWhite : kGreen, picture.Row(1)[1]);
        // The two pixels never set come out as zero, colour included, in the shape as well.
        EXPECT_EQ(0u, picture.Row(0)[1]);
        EXPECT_EQ(0u, picture.Row(1)[0]);
        // The shown span includes its first column and excludes its end: row 0 shows column 0
        // alone, row 1 column 1 alone.
        EXPECT_EQ(0, picture.firstShown[0]);
        EXPECT_EQ(1, picture.endShown[0]);
        EXPECT_EQ(1, picture.firstShown[1]);
        EXPECT_EQ(2, picture.endShown[1]);
    }
}

// Each pixel has a colour made from its place, such as 0xFF78005A at (2, 1), so a picture shifted,
// mirrored or sampled half a pixel off cannot pass for the copy.
TEST(QuadRasterizerDrawTest, AnUprightQuadAtItsPicturesSizeIsThePictureCopied) {
    const PremultipliedPicture picture =
        Filled(3, 2, [](int x, int y, int) { return 0xFF000000u | (x * 60u) << 16 | y * 90u; });
    for (bool nearest : {false, true}) {
        SCOPED_TRACE(nearest ? "nearest" : "between pixels");
        Canvas copied(6, 5, kBlue);
        QuadRasterizer::Blit(picture, 2, 1, {}, copied.target());
        Canvas mapped(6, 5, kBlue);
        QuadRasterizer::Draw(picture,
                             QuadRasterizer::MapQuad(2, 1, 3, 2, 0, 0, 0, false, false, 3, 2),
                             nearest, Edges::Held, {}, mapped.target());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(copied.At(x, y), mapped.At(x, y)) << x << ", " << y;
            }
        }
    }
}

// Flips come before the turn. Flipped across, the picture has green on the left, and a clockwise
// quarter turn then brings that side to the top; the other order would put red there. Positive
// degrees turn clockwise here, the reverse of a DrawCommand's angle.
TEST(QuadRasterizerDrawTest, ATurnOrFlipTakesThePicturesSidesWithIt) {
    struct Case {
        double degrees;  // clockwise
        bool flipX, flipY;
        // Zero marks the pair that is not looked at: the seam between the halves runs through
        // those points.
        uint32_t left, right, above, below;  // 3 pixels in from each side of the quad
    };
    const Case cases[] = {
        {0, false, false, kRed, kGreen, 0, 0},  {180, false, false, kGreen, kRed, 0, 0},
        {90, false, false, 0, 0, kRed, kGreen}, {-90, false, false, 0, 0, kGreen, kRed},
        {0, true, false, kGreen, kRed, 0, 0},   {0, false, true, kRed, kGreen, 0, 0},
        {90, true, false, 0, 0, kGreen, kRed},  {30, false, false, kRed, kGreen, 0, 0},
        {180, false, true, kGreen, kRed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << (c.flipX ? " flipped across" : "")
                                          << (c.flipY ? " flipped up" : ""));
        // An 8 x 8 picture drawn 16 x 16 in the middle of a 32 x 32 target, turned about its
        // centre.
        Canvas canvas(32, 32, kBlue);
        QuadRasterizer::Draw(
            Halved(8, 8),
            QuadRasterizer::MapQuad(8, 8, 16, 16, 8, 8, c.degrees, c.flipX, c.flipY, 8, 8), false,
            Edges::Faded, {}, canvas.target());
        // The quad covers 8 to 24 on both axes, so columns 11 and 20 each lie three whole pixels
        // inside it.
        if (c.left != 0) {
            EXPECT_EQ(c.left, canvas.At(11, 16));
            EXPECT_EQ(c.right, canvas.At(20, 16));
        } else {
            EXPECT_EQ(c.above, canvas.At(16, 11));
            EXPECT_EQ(c.below, canvas.At(16, 20));
        }
        // At any turn the quad reaches at most 8 * sqrt(2), about 11.3, from its centre at 16, so
        // row 2 is always outside.
        EXPECT_EQ(kBlue, canvas.At(16, 2));  // nothing beyond the quad
        EXPECT_TRUE(canvas.GuardUntouched());
    }
}

TEST(QuadRasterizerDrawTest, AStretchedPictureFillsItsQuadExactlyToItsHeldEdges) {
    for (bool nearest : {false, true}) {
        SCOPED_TRACE(nearest ? "nearest" : "between pixels");
        // Red and green side by side, drawn 8 x 4 at (2, 2) on a 12 x 8 target.
        Canvas canvas(12, 8, kBlue);
        QuadRasterizer::Draw(Halved(2, 1),
                             QuadRasterizer::MapQuad(2, 2, 8, 4, 0, 0, 0, false, false, 2, 1),
                             nearest, Edges::Held, {}, canvas.target());
        // Held edges give every pixel inside the full colour: 32 of the 96 are covered and 64 stay
        // blue.
        EXPECT_EQ(12 * 8 - 8 * 4, canvas.Count(kBlue));
        for (int y = 2; y < 6; ++y) {
            // Each picture pixel is four columns wide here. Columns 2 and 9 lie beyond the centres
            // of the outermost pixels, where there is nothing further out to mix with.
            EXPECT_EQ(kRed, canvas.At(2, y));
            EXPECT_EQ(kGreen, canvas.At(9, y));
        }
        // Sampled between the two pixels, the middle mixes them; the nearest pixel never does.
        const int pure = canvas.Count(kRed) + canvas.Count(kGreen);
        if (nearest) {
            EXPECT_EQ(8 * 4, pure);
        } else {
            // Column 4, for one, has its centre 2.5 / 4 = 0.625 into the picture, past red's
            // centre at 0.5, and so takes some green.
            EXPECT_LT(pure, 8 * 4);
        }
        EXPECT_TRUE(canvas.GuardUntouched());
    }
}

TEST(QuadRasterizerDrawTest, ATurnedQuadFadesOutWithinHalfAPixelOfItsEdges) {
    // Red, 8 x 8, turned 45 degrees about its centre (10, 10) on black.
    Canvas canvas(20, 20, kBlack);
    QuadRasterizer::Draw(AllRed(8, 8),
                         QuadRasterizer::MapQuad(6, 6, 8, 8, 4, 4, 45, false, false, 8, 8), false,
                         Edges::Faded, {}, canvas.target());
    int partly = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Coverage is judged at the middle of a pixel, hence the half.
            const double dx = x + 0.5 - 10.0;
            const double dy = y + 0.5 - 10.0;
            const double s = std::sqrt(0.5);
            // How far out the pixel's centre is in the square's own axes.
            const double out = std::max(std::fabs(dx * s + dy * s), std::fabs(-dx * s + dy * s));
            const uint32_t pixel = canvas.At(x, y);
            // The square's sides are 4 from its centre, and the fade spans 3.5 to 4.5. A tenth
            // more on each side keeps rounding out of the strict checks; in between, any colour
            // may stand.
            if (out < 3.4) {
                EXPECT_EQ(kRed, pixel) << x << ", " << y;
            } else if (out > 4.6) {
                EXPECT_EQ(kBlack, pixel) << x << ", " << y;
            } else {
                partly += pixel != kRed && pixel != kBlack ? 1 : 0;
            }
        }
    }
    // Without this, hard edges would pass as well.
    EXPECT_GT(partly, 0);
}

TEST(QuadRasterizerDrawTest, AQuadReachingPastTheTargetDrawsOnlyOnIt) {
    struct Case {
        double x, y, size, degrees;
        bool showsAny;
    };
    // The far cases reach much further than the target, so the rows have to be cut to it before
    // any pixel is written. The quad at -1e6 with a size of 2e6 has its centre at the origin and
    // covers the target entirely.
    const Case cases[] = {
        {-6, -6, 8, 30, true},        {10, 10, 8, 200, true},  {-4, 5, 8, 90, true},
        {-500, -500, 1000, 17, true}, {-300, 0, 8, 45, false}, {0, 40, 8, 0, false},
        {-1e6, -1e6, 2e6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.x << ", " << c.y << " size " << c.size << " at " << c.degrees);
        Canvas canvas(12, 12, kBlue);
        QuadRasterizer::Draw(AllRed(4, 4),
                             QuadRasterizer::MapQuad(c.x, c.y, c.size, c.size, c.size / 2,
                                                     c.size / 2, c.degrees, false, false, 4, 4),
                             false, Edges::Faded, {}, canvas.target());
        // The target has 144 pixels; fewer blue ones mean that something was drawn.
        EXPECT_EQ(c.showsAny, canvas.Count(kBlue) < 144);
        EXPECT_TRUE(canvas.GuardUntouched());
    }
}

TEST(QuadRasterizerDrawTest,
     AQuadSqueezedToNothingStretchedBeyondMeasureOrAtNoRealPlaceDrawsNothing) {
    // Neither value orders or converts like a plain number: a comparison with NaN is false, and
    // converting NaN or infinity to an int is undefined in C++. Such quads have to be turned away
    // before pixel bounds are taken from them.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double x, y, width, height, degrees;
    };
    const Case cases[] = {
        {"no width", 2, 2, 0, 4, 0},
        {"a sliver", 2, 2, 1e-20, 4, 0},
        {"no real place", nan, 2, 4, 4, 0},
        {"infinitely far", 2, infinity, 4, 4, 0},
        {"no real turn", 2, 2, 4, 4, nan},
        {"stretched beyond measure", 2, 2, 1e30, 1e30, 0},
        {"infinitely wide", 2, 2, infinity, 4, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 8, kBlue);
        QuadRasterizer::Draw(AllRed(4, 4),
                             QuadRasterizer::MapQuad(c.x, c.y, c.width, c.height, 0, 0, c.degrees,
                                                     false, false, 4, 4),
                             false, Edges::Faded, {}, canvas.target());
        // All 8 x 8 pixels keep the fill, even for the quad so large that it would cover them.
        EXPECT_EQ(64, canvas.Count(kBlue));
        EXPECT_TRUE(canvas.GuardUntouched());
    }
}

// Keeps to the spans every x86-64 has while it lives.
class NarrowSpans {
public:
    // The choice is held by QuadRasterizer itself, not by this object, so it reaches every drawing
    // call until the destructor sets it back, also when a failed assertion leaves the test early.
    // Two of these must not overlap: the first to end would turn the wide spans on for the other.
    // Copying is barred for the same reason.
    NarrowSpans() { QuadRasterizer::UseWidestSpans(false); }
    ~NarrowSpans() { QuadRasterizer::UseWidestSpans(true); }
    NarrowSpans(const NarrowSpans&) = delete;
    NarrowSpans& operator=(const NarrowSpans&) = delete;
};

TEST(QuadRasterizerTest, WideSpansLayTheSameBitsAsNarrowOnes) {
    // Without wider spans both runs would take the same path and the comparison would show
    // nothing.
    if (!QuadRasterizer::HasWiderSpans()) {
        GTEST_SKIP() << "no spans wider than SSE2's on this processor";
    }
    struct Case {
        const char* name;
        Paint paint;
        // Chooses Draw with a map over Blit; degrees, scale, nearest and edges count only then.
        bool mapped;
        double degrees;
        double scale;  // of the quad against its picture
        bool nearest;
        Edges edges;
    };
    const Case cases[] = {
        {"copied", {}, false, 0, 1, false, Edges::Held},
        {"tinted", {255, 90, 30, 255, false}, false, 0, 1, false, Edges::Held},
        {"faded", {255, 255, 255, 77, false}, false, 0, 1, false, Edges::Held},
        {"added", {255, 255, 255, 255, true}, false, 0, 1, false, Edges::Held},
        {"added, tinted and faded", {40, 200, 255, 180, true}, false, 0, 1, false, Edges::Held},
        {"stretched", {}, true, 0, 1.7, false, Edges::Held},
        {"stretched, nearest", {}, true, 0, 1.7, true, Edges::Held},
        {"shrunk and turned", {}, true, 23, 0.6, false, Edges::Faded},
        {"turned, nearest", {}, true, -71, 1.3, true, Edges::Faded},
        {"turned, tinted and added",
         {255, 128, 64, 200, true},
         true,
         150,
         1.1,
         false,
         Edges::Faded},
    };
    // Rows of every length up to a few groups of eight, so that every tail is laid.
    for (const Case& c : cases) {
        for (int width = 1; width <= 27; ++width) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << width << " wide");
            // The width is the seed too, so each length brings runs of its own; the ground is the
            // same for all.
            const PremultipliedPicture picture = lawnkeep::testing::Speckled(width, 9, width);
            const PremultipliedPicture under = lawnkeep::testing::Speckled(64, 40, 99);
            Canvas narrow(64, 40, kBlack);
            Canvas wide(64, 40, kBlack);
            for (Canvas* canvas : {&narrow, &wide}) {
                // Filled only for the narrow canvas and emptied at the end of each pass, so the
                // wide canvas is drawn with the widest spans again.
                std::optional<NarrowSpans> keep;
                if (canvas == &narrow) {
                    keep.emplace();
                }
                QuadRasterizer::Blit(under, 0, 0, {}, canvas->target());
                if (c.mapped) {
                    const double w = width * c.scale;
                    const double h = 9 * c.scale;
                    // The quad starts between whole pixels, and the flips go with the width: 2
                    // flips across, 3 flips up, 6 does both, so rows are also read backwards.
                    QuadRasterizer::Draw(
                        picture,
                        QuadRasterizer::MapQuad(3.3, 5.6, w, h, w / 2, h / 2, c.degrees,
                                                width % 2 == 0, width % 3 == 0, width, 9),
                        c.nearest, c.edges, c.paint, canvas->target());
                } else {
                    // Places from -2 to 2, so some rows are cut at the left: a width of 5 starts
                    // at -2, one of 7 at 0.
                    QuadRasterizer::Blit(picture, width % 5 - 2, 3, c.paint, canvas->target());
                }
            }
            // Compares the guard bands along with the target, so a wide store past an edge shows
            // up here too.
            EXPECT_EQ(narrow.all(), wide.all());
        }
    }
}

}  // namespace
