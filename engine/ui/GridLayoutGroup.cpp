/*
 * Works out a column and row for each child of a grid and writes the child's rectangle. Rebuild
 * and PreferredSize both collect the children and ask CountCells for the shape of the grid;
 * Rebuild then trims it to the cells in use and aligns that block inside the padding. Enabled
 * grids sit in one shared list from OnEnable to OnDisable, and AnySettingsChanged walks it to
 * compare each grid's settings with its last snapshot.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

std::vector<RectTransform*> LaidOutChildren(const Transform& parent) {
    std::vector<RectTransform*> children;
    for (Transform* child : parent.children()) {
        GameObject* object = child->gameObject();
        // Tests the child's own flag, not its parents', so a grid under a hidden panel can still
        // be laid out.
        if (!object->activeSelf() || object->IsDestroyed()) {
            continue;
        }
        if (auto* rect = object->GetComponent<RectTransform>()) {
            children.push_back(rect);
        }
    }
    return children;
}

// a > 0, b > 0; without a + b, which overflows for an authored count near int's maximum.
int CeilDiv(int a, int b) {
    // 7 children in lines of 3 give 2 + 1 = 3 lines; 6 give 2 + 0.
    return a / b + (a % b != 0 ? 1 : 0);
}

// Cells that fit in the space; bounded before the conversion, as a tiny authored cell size
// makes the quotient too large for an int.
int Fit(float space, float cell, float gap) {
    constexpr float kMaxCells = 1e6f;
    // Written as a negation so that NaN also lands here; a zero sum would otherwise be a divisor
    // below.
    if (!(cell + gap > 0.0f)) {
        return 1;
    }
    // n cells need only n - 1 gaps, so one gap is added to the space before dividing. With space
    // 320, cell 100 and gap 10 this is 330.001 / 110, which gives 3; the small extra keeps an
    // exact fit from rounding down to 2.
    const float cells = std::floor((space + gap + 0.001f) / (cell + gap));
    return cells >= 1.0f ? static_cast<int>(std::min(cells, kMaxCells)) : 1;
}

std::vector<GridLayoutGroup*>& Live() {
    static std::vector<GridLayoutGroup*> grids;
    return grids;
}

}  // namespace

bool GridLayoutGroup::AnySettingsChanged() {
    bool changed = false;
    // No early exit: every grid's snapshot must be refreshed, or a second changed grid would be
    // reported again on the next call.
    for (GridLayoutGroup* grid : Live()) {
        if (grid->Settings() != grid->seen_) {
            grid->seen_ = grid->Settings();
            changed = true;
        }
    }
    return changed;
}

void GridLayoutGroup::OnEnable() {
    seen_ = Settings();
    Live().push_back(this);
}

void GridLayoutGroup::OnDisable() {
    std::erase(Live(), this);
}

GridLayoutGroup::Cells GridLayoutGroup::CountCells(int children, float width, float height) const {
    // Both are at least 1, so no division by zero follows and an empty grid is measured as if it
    // held one child.
    const int fixed = std::max(1, constraintCount);
    const int count = std::max(1, children);
    Cells cells;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            cells.columns = fixed;
            cells.rows = CeilDiv(count, fixed);
            break;
        case Constraint::FixedRowCount:
            cells.rows = fixed;
            cells.columns = CeilDiv(count, fixed);
            break;
        case Constraint::Flexible: {
            float innerWidth = width - padding.left - padding.right;
            float innerHeight = height - padding.top - padding.bottom;
            // Only the start axis is limited by the rectangle. Ten children at 4 per line make 3
            // lines, even if those overflow the other way.
            if (startAxis == Axis::Horizontal) {
                cells.columns = Fit(innerWidth, cellSize.x, spacing.x);
                cells.rows = CeilDiv(count, cells.columns);
            } else {
                cells.rows = Fit(innerHeight, cellSize.y, spacing.y);
                cells.columns = CeilDiv(count, cells.rows);
            }
            break;
        }
    }
    return cells;
}

Vector2 GridLayoutGroup::PreferredSize() const {
    const auto* self = GetComponent<RectTransform>();
    Vector2 size = self != nullptr ? self->size() : Vector2::zero();
    const int children = static_cast<int>(LaidOutChildren(*transform()).size());
    Cells cells = CountCells(children, size.x, size.y);
    return {padding.left + padding.right + cellSize.x * cells.columns +
                spacing.x * static_cast<float>(cells.columns - 1),
            padding.top + padding.bottom + cellSize.y * cells.rows +
                spacing.y * static_cast<float>(cells.rows - 1)};
}

void GridLayoutGroup::Rebuild() {
    auto* self = GetComponent<RectTransform>();
    if (self == nullptr) {
        return;
    }
    std::vector<RectTransform*> children = LaidOutChildren(*transform());
    if (children.empty()) {
        return;
    }
    const int count = static_cast<int>(children.size());
    const Vector2 size = self->size();
    const Cells cells = CountCells(count, size.x, size.y);
    const bool horizontal = startAxis == Axis::Horizontal;
    // Children fill whole lines along the start axis, whichever count was fixed. Four children
    // with 3 fixed rows and a horizontal axis get 2 columns, so they fill 2 rows and the third is
    // not counted when aligning.
    const int perLine = horizontal ? cells.columns : cells.rows;
    // A single short line only takes the cells it fills.
    const int usedColumns = horizontal ? std::min(cells.columns, count)
                                       : std::min(cells.columns, CeilDiv(count, perLine));
    const int usedRows =
        horizontal ? std::min(cells.rows, CeilDiv(count, perLine)) : std::min(cells.rows, count);

    const Vector2 needed{cellSize.x * usedColumns + spacing.x * (usedColumns - 1),
                         cellSize.y * usedRows + spacing.y * (usedRows - 1)};
    // The alignment value is read as three per row: the remainder picks the column and the
    // quotient the row. Each index then takes 0, half or all of the free space, so 60 spare units
    // start the block 0, 30 or 60 past the padding. Negative free space makes a centred block
    // overflow both sides equally.
    const int alignColumn = static_cast<int>(childAlignment) % 3;
    const int alignRow = static_cast<int>(childAlignment) / 3;
    const float freeX = size.x - padding.left - padding.right - needed.x;
    const float freeY = size.y - padding.top - padding.bottom - needed.y;
    const float startX = padding.left + freeX * 0.5f * static_cast<float>(alignColumn);
    const float startY = padding.top + freeY * 0.5f * static_cast<float>(alignRow);
    const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    for (int i = 0; i < count; ++i) {
        // With 3 per line, index 5 is column 2, row 1 on a horizontal axis, and column 1, row 2 on
        // a vertical one.
        int column = horizontal ? i % perLine : i / perLine;
        int row = horizontal ? i / perLine : i % perLine;
        // Mirrors within the used cells only, so the aligned block stays where it is and just the
        // order inside it flips.
        if (fromRight) {
            column = usedColumns - 1 - column;
        }
        if (fromBottom) {
            row = usedRows - 1 - row;
        }
        RectTransform* child = children[static_cast<size_t>(i)];
        child->SetInsetAndSizeFromParentEdge(
            RectTransform::Edge::Left, startX + (cellSize.x + spacing.x) * column, cellSize.x);
        child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top,
                                             startY + (cellSize.y + spacing.y) * row, cellSize.y);
    }
}

}  // namespace engine
