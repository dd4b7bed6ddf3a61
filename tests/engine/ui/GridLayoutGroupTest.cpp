#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTest.h"

namespace engine {
namespace {

using lawnkeep::testing::UiTest;
using Grid = GridLayoutGroup;

class GridTest : public UiTest {
protected:
    // A container pinned at the canvas's top-left corner, with n children.
    Grid* MakeGrid(int children, Vector2 containerSize = {100.0f, 100.0f}) {
        container = Element(canvas, "Container", {0.0f, 0.0f}, containerSize, {0, 1}, {0, 1});
        for (int i = 0; i < children; ++i) {
            cells.push_back(Element(container->gameObject(), "Cell", {0, 0}, {1, 1}));
        }
        return container->gameObject()->AddComponent<Grid>();
    }
    // Top-left corner of a cell relative to the container's top-left corner.
    Vector2 CellCorner(int i) {
        Vector3 topLeft = cells[static_cast<size_t>(i)]->GetWorldCorners()[1];
        Vector3 origin = container->GetWorldCorners()[1];
        return {topLeft.x - origin.x, topLeft.y - origin.y};
    }

    RectTransform* container = nullptr;
    std::vector<RectTransform*> cells;
};

TEST_F(GridTest, TenCellsInNineColumnsMakeTwoRowsWithSpacing) {
    Grid* grid = MakeGrid(10);
    grid->cellSize = {200.0f, 50.0f};
    grid->spacing = {20.0f, 20.0f};
    grid->constraint = Grid::Constraint::FixedColumnCount;
    grid->constraintCount = 9;
    // The container the level menu sizes for its grid: (w + s) × 9 − s by (h + s) × rows − s.
    container->SetSizeDelta({220.0f * 9 - 20.0f, 70.0f * 2 - 20.0f});

    LayoutRebuilder::RebuildImmediate(container);

    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(CellCorner(i), Vector2(220.0f * i, 0.0f)) << i;
        EXPECT_EQ(cells[static_cast<size_t>(i)]->size(), Vector2(200.0f, 50.0f));
    }
    EXPECT_EQ(CellCorner(9), Vector2(0.0f, -70.0f));
    EXPECT_EQ(grid->PreferredSize(), Vector2(1960.0f, 120.0f));
    EXPECT_EQ(grid->PreferredSize(), container->size());
}

// The UI keeps its last layout while nothing changes; a setting written straight into the grid
// between two frames is a change all the same.
TEST_F(GridTest, SettingsWrittenStraightIntoTheGridAreLaidOutBeforeTheNextLook) {
    Grid* grid = MakeGrid(2, {100.0f, 20.0f});
    grid->cellSize = {20.0f, 20.0f};
    UiSystem::PrepareLayout();
    ASSERT_EQ(CellCorner(1), Vector2(20.0f, 0.0f));

    grid->spacing = {5.0f, 0.0f};
    UiSystem::PrepareLayout();
    EXPECT_EQ(CellCorner(1), Vector2(25.0f, 0.0f));
}

struct OrderCase {
    Grid::Corner corner;
    Grid::Axis axis;
    Vector2 fourth;  // where cell 3 of 4 lands in a 2 × 2 grid of 10 × 10 cells
    Vector2 second;  // and cell 1
};

class GridOrderTest : public GridTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(GridOrderTest, StartCornerAndAxisOrderTheCells) {
    const OrderCase& c = GetParam();
    Grid* grid = MakeGrid(4, {20.0f, 20.0f});
    grid->cellSize = {10.0f, 10.0f};
    grid->constraint = Grid::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->startCorner = c.corner;
    grid->startAxis = c.axis;
    grid->Rebuild();
    EXPECT_EQ(CellCorner(1), c.second);
    EXPECT_EQ(CellCorner(3), c.fourth);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GridOrderTest,
    ::testing::Values(
        OrderCase{Grid::Corner::UpperLeft, Grid::Axis::Horizontal, {10, -10}, {10, 0}},
        OrderCase{Grid::Corner::UpperLeft, Grid::Axis::Vertical, {10, -10}, {0, -10}},
        OrderCase{Grid::Corner::LowerRight, Grid::Axis::Horizontal, {0, 0}, {0, -10}},
        OrderCase{Grid::Corner::UpperRight, Grid::Axis::Horizontal, {0, -10}, {0, 0}}));

TEST_F(GridTest, CentredAlignmentSharesTheFreeSpaceAndInactiveChildrenTakeNoCell) {
    Grid* grid = MakeGrid(3, {100.0f, 40.0f});
    grid->cellSize = {20.0f, 20.0f};
    grid->spacing = {10.0f, 0.0f};
    grid->constraint = Grid::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->childAlignment = TextAnchor::MiddleCenter;
    cells[1]->gameObject()->SetActive(false);
    grid->Rebuild();
    // Two cells and one gap: 50 wide, 20 high, centred in 100 × 40.
    EXPECT_EQ(CellCorner(0), Vector2(25.0f, -10.0f));
    EXPECT_EQ(CellCorner(2), Vector2(55.0f, -10.0f));
}

TEST_F(GridTest, FlexibleGridFitsAsManyColumnsAsTheWidthHolds) {
    Grid* grid = MakeGrid(5, {65.0f, 100.0f});
    grid->cellSize = {20.0f, 20.0f};
    grid->spacing = {2.5f, 5.0f};
    grid->Rebuild();
    EXPECT_EQ(CellCorner(2), Vector2(45.0f, 0.0f));
    EXPECT_EQ(CellCorner(3), Vector2(0.0f, -25.0f));
}

// Authored extremes: no overflow in counting cells, and the children still get places.
TEST_F(GridTest, ExtremeCountsAndSizesStillLayOut) {
    Grid* flexible = MakeGrid(3, {100.0f, 100.0f});
    flexible->cellSize = {1e-30f, 20.0f};
    flexible->Rebuild();
    EXPECT_EQ(CellCorner(2).y, 0.0f) << "cells too narrow to see still share one row";

    cells.clear();
    Grid* fixed = MakeGrid(3, {100.0f, 100.0f});
    fixed->cellSize = {20.0f, 20.0f};
    fixed->constraint = Grid::Constraint::FixedColumnCount;
    fixed->constraintCount = 2147483647;
    fixed->Rebuild();
    EXPECT_EQ(CellCorner(2), Vector2(40.0f, 0.0f));
}

TEST_F(GridTest, ChildrenAddedDuringPlayAreLaidOutByTheNextFrame) {
    Grid* grid = MakeGrid(1, {300.0f, 100.0f});
    grid->cellSize = {50.0f, 50.0f};
    FrameLoop::Step();
    cells.push_back(Element(container->gameObject(), "Late", {500, 500}, {1, 1}));
    FrameLoop::Step();
    EXPECT_EQ(CellCorner(1), Vector2(50.0f, 0.0f));
}

}  // namespace
}  // namespace engine
