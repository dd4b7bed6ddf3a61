#pragma once

#include <optional>
#include <vector>

namespace engine {

// Where a packed picture sits: its page and its top-left pixel there (rows from the top).
struct AtlasSlot {
    int page = 0;
    int x = 0;
    int y = 0;
    bool operator==(const AtlasSlot&) const = default;
};

// Places pictures on square pages in shelves, one picture after another as they come, each with
// a clear gutter all round so that bilinear filtering at its edge reads nothing of a neighbour.
// A picture goes on the lowest shelf of the first page that fits it best; the same pictures in
// the same order always land in the same places.
class AtlasPacker {
public:
    static constexpr int kDefaultPageSide = 2048;
    static constexpr int kDefaultGutter = 2;
    static constexpr int kDefaultMaxPages = 4;

    explicit AtlasPacker(int pageSide = kDefaultPageSide, int gutter = kDefaultGutter,
                         int maxPages = kDefaultMaxPages);

    // Empty when the picture, with its gutters, is larger than a page or no page has room.
    std::optional<AtlasSlot> Place(int width, int height);
    void Clear();

    int pageSide() const { return pageSide_; }
    int gutter() const { return gutter_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct Shelf {
        int top = 0;
        int height = 0;  // gutters included
        int used = 0;    // from the left
    };
    struct Page {
        std::vector<Shelf> shelves;
        int used = 0;  // from the top, down to the last shelf's bottom
    };
    std::optional<AtlasSlot> PlaceOn(int pageIndex, int cellWidth, int cellHeight);

    int pageSide_;
    int gutter_;
    int maxPages_;
    std::vector<Page> pages_;
};

}  // namespace engine
