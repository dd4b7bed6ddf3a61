/*
 * Checks the lawn grid: the mapping between cells and world points, the record of which plant
 * holds which cell, the zombie probe and resizing. The fixture wakes one grid of 9 columns by 5
 * rows at the origin, and the tests drive it through its public calls. Column widths alternate
 * between 1.1 and 1.0, so x positions are running sums, while rows are an even 1.0 high. Validity
 * follows the public rows and columns fields, but occupancy follows the cells made when the grid
 * was last sized, and a resize drops every plant record.
 */
#include "game/Managers/GridManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "tests/support/WorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;

// Widths such as 1.1 have no exact float form, so sums of them drift a little. Near x = 9
// neighbouring floats lie about 1e-6 apart, which leaves this tolerance roughly ten steps wide.
constexpr float kTolerance = 1e-5f;

class GridManagerTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // This grid registers as the instance, so another GridManager made in a test is a
        // duplicate unless the world is reset first.
        grid = GameObject::Create("Grid")->AddComponent<GridManager>();
    }

    // A bare object is enough for a plant: the tests depend only on its name, which the grid logs,
    // and its transform, which the grid moves.
    GameObject* Plant(const char* name = "Shooter") { return GameObject::Create(name); }

    // The collider radius of 0.01 makes the zombie almost a point, so the distances in the probe
    // test measure the probe's own reach and not the zombie's size.
    GameObject* ZombieAt(Vector2 position, const char* layer = "Zombie") {
        GameObject* zombie = GameObject::Create("Zombie");
        zombie->SetLayer(engine::LayerMask::NameToLayer(layer));
        zombie->transform()->SetPosition(position);
        zombie->AddComponent<engine::CircleCollider2D>()->SetRadius(0.01f);
        return zombie;
    }

    // The component belongs to its game object, so this pointer must not be used after
    // FrameLoop::Reset().
    GridManager* grid = nullptr;
};

TEST_F(GridManagerTest, RegistersItselfAndReportsItsSize) {
    // The capture starts after SetUp, so the missing message below speaks for the duplicate and
    // not for the fixture's grid.
    LogCapture log;
    GameObject* object = GameObject::Create("Grid");
    object->AddComponent<GridManager>();
    EXPECT_TRUE(object->IsDestroyed()) << "a second grid removes its own object";
    EXPECT_EQ(GridManager::Instance(), grid);
    EXPECT_FALSE(log.Contains("GridManager 初始化完成"));

    engine::FrameLoop::Reset();
    GridManager* fresh = GameObject::Create("Grid")->AddComponent<GridManager>();
    EXPECT_EQ(GridManager::Instance(), fresh);
    // The size is printed as columns by rows, the reverse of the argument order of
    // SetGridDimensions.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "GridManager 初始化完成，网格大小: 9x5"));
}

TEST_F(GridManagerTest, EvenColumnsAreWide) {
    struct Case {
        int column;
        bool wide;
        float width;
    };
    // A column counts as wide only on the lawn, while its width follows evenness alone: column 10
    // is not wide, yet measures 1.1. The negative columns matter because -1 % 2 is -1 in C++, so a
    // check for a remainder of 1 would misjudge them.
    for (const Case& c : std::vector<Case>{{-2, false, 1.1f},
                                           {-1, false, 1.0f},
                                           {0, true, 1.1f},
                                           {1, false, 1.0f},
                                           {8, true, 1.1f},
                                           {9, false, 1.0f},
                                           {10, false, 1.1f}}) {
        EXPECT_EQ(grid->IsWideColumn(c.column), c.wide) << c.column;
        EXPECT_FLOAT_EQ(grid->GetColumnWidth(c.column), c.width) << c.column;
    }
}

TEST_F(GridManagerTest, StandingPointsSitAtColumnCentresAFifthUpTheRow) {
    // Left edges as running sums of 1.1 and 1.0: column 3 starts at 1.1 + 1.0 + 1.1 = 3.2 and
    // column 8 at 4 * 1.1 + 4 * 1.0 = 8.4.
    const float starts[] = {0.0f, 1.1f, 2.1f, 3.2f, 4.2f, 5.3f, 6.3f, 7.4f, 8.4f};
    for (int column = 0; column < 9; ++column) {
        const Vector2 point = grid->GridToWorldPosition({column, 3});
        EXPECT_NEAR(point.x, starts[column] + 0.5f * grid->GetColumnWidth(column), kTolerance)
            << column;
        EXPECT_NEAR(point.y, 3.2f, kTolerance) << column;
    }
    struct Case {
        GridPosition cell;
        Vector2 point;
    };
    // These points are written out so that a wrong GetColumnWidth cannot cancel itself out as it
    // could in the loop above. For cell (8, 4), x is 8.4 + 0.55 = 8.95 and y is 4 + 0.2 = 4.2.
    for (const Case& c : std::vector<Case>{
             {{0, 0}, {0.55f, 0.2f}}, {{1, 2}, {1.6f, 2.2f}}, {{8, 4}, {8.95f, 4.2f}}}) {
        const Vector2 point = grid->GridToWorldPosition(c.cell);
        EXPECT_NEAR(point.x, c.point.x, kTolerance) << ToString(c.cell);
        EXPECT_NEAR(point.y, c.point.y, kTolerance) << ToString(c.cell);
    }
}

TEST_F(GridManagerTest, WorldPointsFallIntoColumnsAndRows) {
    struct Case {
        Vector2 point;
        GridPosition cell;
    };
    // The axes differ past the edges: x beyond the right edge becomes the last column and x below
    // 0 becomes -1, while y is rounded down without a limit. Rounding down matters at y = -0.5,
    // which gives row -1; cutting off the fraction would give 0 and place the point on the lawn.
    for (const Case& c :
         std::vector<Case>{{{0.0f, 0.0f}, {0, 0}},   // the origin is the corner of (0, 0)
                           {{1.09f, 0.5f}, {0, 0}},  //
                           {{1.1f, 0.5f}, {1, 0}},  // a boundary belongs to the column on its right
                           {{2.11f, 1.0f}, {2, 1}},    //
                           {{8.39f, 4.99f}, {7, 4}},   //
                           {{8.41f, 4.99f}, {8, 4}},   //
                           {{9.5f, 2.0f}, {8, 2}},     // the right edge and beyond: the last column
                           {{100.0f, 2.0f}, {8, 2}},   //
                           {{-0.01f, 2.0f}, {-1, 2}},  // left of the lawn
                           {{3.0f, -0.5f}, {2, -1}},   // rows are not clamped
                           {{3.0f, 5.0f}, {2, 5}},     //
                           {{3.0f, -1.0f}, {2, -1}}}) {
        EXPECT_EQ(grid->WorldToGridPosition(c.point), c.cell)
            << c.point.x << ", " << c.point.y << " gave "
            << ToString(grid->WorldToGridPosition(c.point));
    }
}

TEST_F(GridManagerTest, EveryCellRoundTripsFromAnyOrigin) {
    // The second origin has negative x and y and a z of 7, so it shows that the grid's position is
    // added and subtracted again and that its depth plays no part.
    for (const engine::Vector3 origin : {engine::Vector3(0, 0, 0), engine::Vector3(-4.5f, -2, 7)}) {
        grid->transform()->SetPosition(origin);
        for (int row = 0; row < grid->rows; ++row) {
            for (int column = 0; column < grid->columns; ++column) {
                const GridPosition cell{column, row};
                EXPECT_EQ(grid->WorldToGridPosition(grid->GridToWorldPosition(cell)), cell)
                    << ToString(cell) << " from origin x " << origin.x;
            }
        }
    }
    // The grid still stands at the loop's second origin, so the corner cell's standing point is
    // (-3.95, -1.8).
    const Vector2 corner = grid->GridToWorldPosition({0, 0});
    EXPECT_NEAR(corner.x, -4.5f + 0.55f, kTolerance);
    EXPECT_NEAR(corner.y, -2.0f + 0.2f, kTolerance);
}

TEST_F(GridManagerTest, OffLawnCellsAreInvalidAndCountAsTaken) {
    struct Case {
        GridPosition cell;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{{0, 0}, true},
                                           {{8, 4}, true},
                                           {{-1, 0}, false},
                                           {{9, 0}, false},
                                           {{0, -1}, false},
                                           {{0, 5}, false}}) {
        EXPECT_EQ(grid->IsValidGridPosition(c.cell), c.valid) << ToString(c.cell);
        // Off-lawn cells report as occupied, so a caller that asks only about occupancy will not
        // plant there.
        EXPECT_EQ(grid->IsCellOccupied(c.cell), !c.valid) << ToString(c.cell);
        // Null comes back for free cells and off-lawn cells alike, so a null plant does not mean
        // that a cell is free.
        EXPECT_EQ(grid->GetPlantAt(c.cell), nullptr) << ToString(c.cell);
    }
}

TEST_F(GridManagerTest, StandingPointOfAnInvalidCellWarnsButIsStillComputed) {
    LogCapture log;
    const Vector2 point = grid->GridToWorldPosition({9, 0});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "尝试获取无效网格坐标的世界位置: (9, 0)"));
    // The nine lawn columns add up to 5 * 1.1 + 4 * 1.0 = 9.5, and half of the narrow column 9
    // brings x to 10.0.
    EXPECT_NEAR(point.x, 9.5f + 0.5f, kTolerance) << "column 9 is narrow";
}

TEST_F(GridManagerTest, PlacingMovesThePlantOntoItsCell) {
    LogCapture log;
    GameObject* plant = Plant();
    // All three coordinates start away from their targets, so the test also notices if z is left
    // at 3 instead of being set to 0.
    plant->transform()->SetPosition({20.0f, 20.0f, 3.0f});

    ASSERT_TRUE(grid->PlacePlant({1, 2}, plant));
    EXPECT_TRUE(grid->IsCellOccupied({1, 2}));
    EXPECT_EQ(grid->GetPlantAt({1, 2}), plant);
    const engine::Vector3 at = plant->transform()->position();
    EXPECT_NEAR(at.x, 1.6f, kTolerance);
    EXPECT_NEAR(at.y, 2.2f, kTolerance);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物 Shooter 放置在格子 (1, 2)"));
}

TEST_F(GridManagerTest, PlacingOnATakenCellKeepsTheFirstPlant) {
    GameObject* first = Plant("Shooter");
    GameObject* second = Plant("Sunflower");
    second->transform()->SetPosition({7.0f, 7.0f, 0.0f});
    ASSERT_TRUE(grid->PlacePlant({4, 1}, first));

    LogCapture log;
    EXPECT_FALSE(grid->PlacePlant({4, 1}, second));
    EXPECT_EQ(grid->GetPlantAt({4, 1}), first);
    // The refused plant has not moved, so the occupancy check must come before any change to its
    // transform.
    EXPECT_EQ(second->transform()->position(), engine::Vector3(7.0f, 7.0f, 0.0f));
    EXPECT_EQ(log.Messages(LogLevel::Info),
              std::vector<std::string>{"格子 (4, 1) 已被占用，无法放置"});
}

TEST_F(GridManagerTest, PlacingRefusesBadPositionsAndMissingPlants) {
    LogCapture log;
    EXPECT_FALSE(grid->PlacePlant({9, 0}, Plant()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "尝试在无效位置 (9, 0) 放置植物"));

    EXPECT_FALSE(grid->PlacePlant({0, 0}, nullptr));
    EXPECT_FALSE(grid->IsCellOccupied({0, 0})) << "a null plant must not take the cell";
}

TEST_F(GridManagerTest, RemovingFreesTheCellAndLeavesThePlant) {
    GameObject* plant = Plant();
    ASSERT_TRUE(grid->PlacePlant({3, 1}, plant));

    LogCapture log;
    // Removal clears only the grid's record. Destroying the plant is left to the caller, unlike
    // RemoveAllPlants, which destroys the plants it finds.
    grid->RemovePlant({3, 1});
    EXPECT_FALSE(grid->IsCellOccupied({3, 1}));
    EXPECT_EQ(grid->GetPlantAt({3, 1}), nullptr);
    EXPECT_FALSE(plant->IsDestroyed());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "从格子 (3, 1) 移除植物"));

    // Clearing the capture first means that silence after the second removal belongs to that call
    // alone.
    log.Clear();
    grid->RemovePlant({3, 1});
    EXPECT_TRUE(log.lines().empty()) << "a free cell is freed silently";

    grid->RemovePlant({-1, 1});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "尝试从无效位置 (-1, 1) 移除植物"));
}

TEST_F(GridManagerTest, RemoveAllDestroysPlantsButKeepsCellsOfVanishedOnes) {
    GameObject* kept = Plant("A");
    GameObject* vanished = Plant("B");
    ASSERT_TRUE(grid->PlacePlant({0, 0}, kept));
    ASSERT_TRUE(grid->PlacePlant({8, 4}, vanished));
    // The plant is destroyed behind the grid's back, so its cell stays marked as taken with no
    // living plant in it.
    engine::Object::Destroy(vanished);

    LogCapture log;
    // Only the cell whose plant still exists is freed. The taken mark therefore does not depend on
    // the plant being alive, and RemovePlant is the call that frees a single cell by position.
    grid->RemoveAllPlants();
    EXPECT_TRUE(kept->IsDestroyed());
    EXPECT_FALSE(grid->IsCellOccupied({0, 0}));
    EXPECT_TRUE(grid->IsCellOccupied({8, 4}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "已清除所有植物"));
}

TEST_F(GridManagerTest, ZombieProbeUsesTheNarrowCellRadiusAndTheMask) {
    const engine::LayerMask zombies = engine::LayerMask::GetMask({"Zombie"});
    const Vector2 standing = grid->GridToWorldPosition({2, 1});  // a wide cell
    // Cell (2, 1) has its standing point at (2.65, 1.2), so this zombie at x = 3.09 is 0.44 away
    // and within the reach of 0.45.
    ZombieAt({standing.x + 0.44f, standing.y});
    EXPECT_TRUE(grid->HasZombieColliderAt({2, 1}, zombies));
    EXPECT_FALSE(grid->HasZombieColliderAt({2, 1}, engine::LayerMask::GetMask({"Plant"})));

    const Vector2 next = grid->GridToWorldPosition({4, 1});
    // The standing point is at x = 4.75 and the zombie at 5.25, still left of the column's edge at
    // 5.3. Its collider comes no nearer than 0.49, so a radius taken from the wide column would
    // wrongly find it.
    ZombieAt({next.x + 0.5f, next.y});  // inside the wide cell, outside 0.45
    EXPECT_FALSE(grid->HasZombieColliderAt({4, 1}, zombies));

    ZombieAt(grid->GridToWorldPosition({0, 0}));  // near where (-1, 0) would stand
    EXPECT_FALSE(grid->HasZombieColliderAt({-1, 0}, zombies));
}

TEST_F(GridManagerTest, ResizingForgetsEveryPlantWithoutTouchingThem) {
    GameObject* plant = Plant();
    ASSERT_TRUE(grid->PlacePlant({2, 2}, plant));

    LogCapture log;
    // Rows come first here, so this makes 3 rows of 4 columns, while cells and the log message put
    // the column first.
    grid->SetGridDimensions(3, 4);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "网格大小已动态调整为: 4x3"));
    EXPECT_FALSE(plant->IsDestroyed());
    // Widths do not depend on the lawn's size, so column 2 keeps its standing x of 2.65 and the
    // forgotten plant has not moved.
    EXPECT_EQ(plant->transform()->position().x, grid->GridToWorldPosition({2, 2}).x);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_FALSE(grid->IsCellOccupied({column, row}));
        }
    }
    EXPECT_FALSE(grid->IsValidGridPosition({4, 0}));
    EXPECT_FALSE(grid->IsValidGridPosition({0, 3}));
    // The far corner of the new lawn takes a plant, and the next line shows that x is now limited
    // to column 3 instead of 8.
    EXPECT_TRUE(grid->PlacePlant({3, 2}, plant));
    EXPECT_EQ(grid->WorldToGridPosition({100.0f, 0.5f}), GridPosition(3, 0));
}

TEST_F(GridManagerTest, DimensionsChangedWithoutResizingNeverReachPastTheCells) {
    // Writing the fields directly enlarges the valid area but makes no new cells. Cell (11, 6) is
    // then valid with nothing stored for it, so it has to read as occupied and refuse a plant.
    grid->rows = 7;
    grid->columns = 12;
    EXPECT_TRUE(grid->IsValidGridPosition({11, 6}));
    EXPECT_TRUE(grid->IsCellOccupied({11, 6}));
    EXPECT_FALSE(grid->PlacePlant({11, 6}, Plant()));
    EXPECT_EQ(grid->GetPlantAt({11, 6}), nullptr);
    // No result is checked: the call only has to return without reaching outside the stored cells.
    grid->RemovePlant({11, 6});

    grid->SetGridDimensions(-2, 3);
    EXPECT_FALSE(grid->IsValidGridPosition({0, 0}));
}

// A pointer or zombie anywhere in float's range, and a row height of 0, give a cell off the lawn.
TEST_F(GridManagerTest, PointsFarOffTheLawnGiveRowsOffTheLawn) {
    // Converting a float beyond int's range to int is undefined in C++, so the row has to be
    // limited first. Just the sign and the invalidity are checked, not the exact row.
    for (float y : {3e38f, -3e38f, INFINITY}) {
        const GridPosition cell = grid->WorldToGridPosition({0.5f, y});
        EXPECT_FALSE(grid->IsValidGridPosition(cell)) << y;
        EXPECT_EQ(cell.y > 0, y > 0) << y;
    }
    // At the grid's own position the offset is 0 as well, and 0 / 0 gives NaN, which must not end
    // up as row 0.
    grid->cellHeight = 0.0f;
    EXPECT_FALSE(
        grid->IsValidGridPosition(grid->WorldToGridPosition(grid->transform()->position())));
}

TEST_F(GridManagerTest, ALawnLargerThanTheLimitIsRefusedAndMadeAtTheLimit) {
    {
        // The inner block ends this capture before the oversized call, so its error count covers
        // the allowed size alone.
        LogCapture log;
        grid->SetGridDimensions(GridManager::kMaxSide, GridManager::kMaxSide);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the limit itself is allowed";
    }
    LogCapture log;
    // Each side is limited by itself: the rows drop to 100 while the 3 columns stay. The message
    // shows the size that was asked for, columns first.
    grid->SetGridDimensions(2147483647, 3);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "网格大小 3x2147483647 超出上限 100x100，按上限创建"));
    EXPECT_EQ(grid->rows, GridManager::kMaxSide);
    EXPECT_EQ(grid->columns, 3);
    // Row 99 takes a plant and row 100 is invalid, so the cells and the fields agree on the
    // reduced size.
    EXPECT_TRUE(grid->PlacePlant({2, GridManager::kMaxSide - 1}, Plant()));
    EXPECT_FALSE(grid->IsValidGridPosition({0, GridManager::kMaxSide}));
}

}  // namespace
}  // namespace lawnkeep
