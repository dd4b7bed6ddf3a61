#include "engine/render/AtlasPacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using engine::AtlasPacker;
using engine::AtlasSlot;

struct Size {
    int width;
    int height;
};

struct Placed {
    Size size;
    std::optional<AtlasSlot> slot;
};

// A mix of the shapes a level draws: many small, some wide, some tall, a few large.
std::vector<Size> MixedPictures(int count) {
    std::vector<Size> sizes;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < count; ++i) {
        sizes.push_back({1 + next(i % 7 == 0 ? 200 : 60), 1 + next(i % 5 == 0 ? 150 : 50)});
    }
    return sizes;
}

std::vector<Placed> PlaceAll(AtlasPacker& packer, const std::vector<Size>& sizes) {
    std::vector<Placed> placed;
    for (const Size& size : sizes) {
        placed.push_back({size, packer.Place(size.width, size.height)});
    }
    return placed;
}

// The picture with its gutters all round.
struct Cell {
    int left, top, right, bottom;
};

Cell CellOf(const Placed& p, int gutter) {
    return {p.slot->x - gutter, p.slot->y - gutter, p.slot->x + p.size.width + gutter,
            p.slot->y + p.size.height + gutter};
}

TEST(AtlasPackerTest, CellsStayOnTheirPagesAndNeverOverlapGuttersIncluded) {
    struct Case {
        int pageSide;
        int gutter;
        int maxPages;
    };
    for (const Case& c : {Case{256, 2, 3}, Case{256, 1, 2}, Case{512, 0, 1}, Case{128, 3, 8}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.pageSide << " gutter " << c.gutter);
        AtlasPacker packer(c.pageSide, c.gutter, c.maxPages);
        const std::vector<Placed> placed = PlaceAll(packer, MixedPictures(120));
        for (size_t i = 0; i < placed.size(); ++i) {
            if (!placed[i].slot) {
                continue;
            }
            const Cell a = CellOf(placed[i], c.gutter);
            EXPECT_GE(a.left, 0);
            EXPECT_GE(a.top, 0);
            EXPECT_LE(a.right, c.pageSide);
            EXPECT_LE(a.bottom, c.pageSide);
            EXPECT_LT(placed[i].slot->page, c.maxPages);
            for (size_t j = i + 1; j < placed.size(); ++j) {
                if (!placed[j].slot || placed[j].slot->page != placed[i].slot->page) {
                    continue;
                }
                const Cell b = CellOf(placed[j], c.gutter);
                const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                                   b.bottom <= a.top;
                EXPECT_TRUE(apart) << "pictures " << i << " and " << j;
            }
        }
    }
}

// A picture is refused only when it cannot fit a page or every page it may open is taken.
TEST(AtlasPackerTest, EveryPictureIsPlacedOrRefusedForWantOfRoom) {
    const int side = 256;
    const int gutter = 2;
    const int maxPages = 2;
    AtlasPacker packer(side, gutter, maxPages);
    std::vector<Size> sizes = MixedPictures(200);
    sizes.insert(sizes.begin() + 3, Size{side, 10});  // too wide once its gutters are added
    bool anyRefused = false;
    for (const Placed& p : PlaceAll(packer, sizes)) {
        if (p.slot) {
            continue;
        }
        anyRefused = true;
        const bool tooLarge = p.size.width + 2 * gutter > side || p.size.height + 2 * gutter > side;
        EXPECT_TRUE(tooLarge || packer.pageCount() == maxPages)
            << p.size.width << " x " << p.size.height;
    }
    EXPECT_TRUE(anyRefused);  // the case must be exercised
    EXPECT_EQ(maxPages, packer.pageCount());
}

TEST(AtlasPackerTest, SamePicturesInSameOrderLandInSamePlaces) {
    const std::vector<Size> sizes = MixedPictures(150);
    AtlasPacker first(256, 2, 3);
    AtlasPacker second(256, 2, 3);
    const std::vector<Placed> a = PlaceAll(first, sizes);
    const std::vector<Placed> b = PlaceAll(second, sizes);
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(a[i].slot, b[i].slot) << "picture " << i;
    }
    // Cleared, it starts over as if new.
    first.Clear();
    EXPECT_EQ(0, first.pageCount());
    const std::vector<Placed> again = PlaceAll(first, sizes);
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(a[i].slot, again[i].slot) << "picture " << i;
    }
}

TEST(AtlasPackerTest, SizesAtTheLimitsOfAPage) {
    struct Case {
        Size size;
        bool placed;
    };
    const int side = 64;
    const int gutter = 2;
    for (const Case& c : {Case{{60, 60}, true}, Case{{61, 60}, false}, Case{{60, 61}, false},
                          Case{{1, 1}, true}, Case{{0, 5}, false}, Case{{5, -1}, false}}) {
        AtlasPacker packer(side, gutter, 1);
        const std::optional<AtlasSlot> slot = packer.Place(c.size.width, c.size.height);
        EXPECT_EQ(c.placed, slot.has_value()) << c.size.width << " x " << c.size.height;
        if (slot) {
            EXPECT_EQ((AtlasSlot{0, gutter, gutter}), *slot);
        }
    }
}

TEST(AtlasPackerTest, AFullPageOpensTheNextAndPagesArePlacedInOrder) {
    AtlasPacker packer(64, 2, 2);
    // Each 28 x 28 cell is a quarter of a page.
    std::vector<AtlasSlot> slots;
    for (int i = 0; i < 9; ++i) {
        if (auto slot = packer.Place(28, 28)) {
            slots.push_back(*slot);
        }
    }
    ASSERT_EQ(8u, slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(i < 4 ? 0 : 1, slots[i].page) << "picture " << i;
    }
    EXPECT_EQ((AtlasSlot{0, 2, 2}), slots[0]);
    EXPECT_EQ((AtlasSlot{0, 34, 2}), slots[1]);
    EXPECT_EQ((AtlasSlot{0, 2, 34}), slots[2]);
    // A small picture still finds room beside a shelf of the first page with space left.
    AtlasPacker roomy(64, 2, 2);
    ASSERT_TRUE(roomy.Place(28, 28));
    const std::optional<AtlasSlot> small = roomy.Place(10, 20);
    ASSERT_TRUE(small);
    EXPECT_EQ((AtlasSlot{0, 34, 2}), *small);
}

// A short picture does not take a shelf far taller than itself while the page has room.
TEST(AtlasPackerTest, ShortPicturesGetAShelfOfTheirOwn) {
    AtlasPacker packer(256, 1, 1);
    ASSERT_TRUE(packer.Place(20, 100));
    const std::optional<AtlasSlot> low = packer.Place(20, 10);
    ASSERT_TRUE(low);
    EXPECT_EQ(103, low->y);  // under the tall shelf, not beside the tall picture
    const std::optional<AtlasSlot> next = packer.Place(20, 8);
    ASSERT_TRUE(next);
    EXPECT_EQ(103, next->y);  // the short shelf takes it
    EXPECT_EQ(23, next->x);
}

}  // namespace
