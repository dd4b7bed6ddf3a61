/*
 * Finds room for pictures on square pages divided into horizontal shelves. Place adds the gutters,
 * tries the pages in order through PlaceOn and opens another page only when none has room. Space
 * is only ever handed out, never returned singly; Clear drops all pages at once.
 */
#include "engine/render/AtlasPacker.h"

#include <algorithm>

namespace engine {

AtlasPacker::AtlasPacker(int pageSide, int gutter, int maxPages)
    : pageSide_(std::max(pageSide, 1)),
      gutter_(std::max(gutter, 0)),
      maxPages_(std::max(maxPages, 0)) {}

std::optional<AtlasSlot> AtlasPacker::Place(int width, int height) {
    const int cellWidth = width + 2 * gutter_;
    const int cellHeight = height + 2 * gutter_;
    if (width < 1 || height < 1 || cellWidth > pageSide_ || cellHeight > pageSide_) {
        return std::nullopt;
    }
    for (int page = 0; page < pageCount(); ++page) {
        if (auto slot = PlaceOn(page, cellWidth, cellHeight)) {
            return slot;
        }
    }
    if (pageCount() >= maxPages_) {
        return std::nullopt;
    }
    pages_.emplace_back();
    // Cannot fail: the cell was checked against the page side, and an empty page has room for its
    // first shelf.
    return PlaceOn(pageCount() - 1, cellWidth, cellHeight);
}

// The shelf that wastes least height; a new shelf under the others rather than one more than
// twice as tall as the picture, unless the page has no room left for one.
std::optional<AtlasSlot> AtlasPacker::PlaceOn(int pageIndex, int cellWidth, int cellHeight) {
    Page& page = pages_[static_cast<size_t>(pageIndex)];
    const bool roomForShelf = page.used + cellHeight <= pageSide_;
    Shelf* best = nullptr;
    for (Shelf& shelf : page.shelves) {
        // With a side of 2048 and a gutter of 2, a 100x50 picture makes a 104x54 shelf and lands
        // at (2, 2). A 30x20 one then needs 34x24; as 54 is more than 48, it opens a shelf at 54
        // and lands at (2, 56).
        const bool fits = shelf.height >= cellHeight && shelf.used + cellWidth <= pageSide_ &&
                          (!roomForShelf || shelf.height <= 2 * cellHeight);
        if (fits && (best == nullptr || shelf.height < best->height)) {
            best = &shelf;
        }
    }
    if (best == nullptr) {
        if (!roomForShelf) {
            return std::nullopt;
        }
        page.shelves.push_back({page.used, cellHeight, 0});
        page.used += cellHeight;
        // Taken after push_back, which may move the shelves.
        best = &page.shelves.back();
    }
    AtlasSlot slot{pageIndex, best->used + gutter_, best->top + gutter_};
    best->used += cellWidth;
    return slot;
}

void AtlasPacker::Clear() {
    pages_.clear();
}

}  // namespace engine
