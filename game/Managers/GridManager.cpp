/*
 * Converts between world positions and the cells of a lawn whose columns differ in width, and
 * records which plant holds each cell. The record is two parallel arrays, an occupied flag and a
 * plant handle, which CreateCells sizes on waking and on every SetGridDimensions. Validity checks
 * use the public rows and columns, while CellIndex uses the sizes the arrays were made with, so
 * code that reaches the arrays handles an index of -1. PlacePlant and RemovePlant change both
 * arrays together.
 */
#include "game/Managers/GridManager.h"
#include "game/Managers/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Physics2D.h"
#include "game/Managers/EffectManager.h"

namespace lawnkeep {

using engine::GameObject;
using engine::Log;
using engine::Vector2;

namespace {

// Rows far off the lawn saturate: a float beyond int's range, or not a number, has no int value.
int RowOf(float rows) {
    // This limit fits a 32-bit int, so the cast is defined. The -1 given for a value that is not a
    // number lies off the lawn, so IsValidGridPosition rejects it.
    constexpr float kFar = 1e9f;
    return std::isnan(rows) ? -1 : static_cast<int>(std::clamp(rows, -kFar, kFar));
}

}  // namespace

void GridManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    CreateCells();
    Log::Info("GridManager 初始化完成，网格大小: {0}x{1}", columns, rows);
}

void GridManager::CreateCells() {
    if (rows > kMaxSide || columns > kMaxSide) {
        Log::Error("网格大小 {0}x{1} 超出上限 {2}x{2}，按上限创建", columns, rows, kMaxSide);
        // The capped sizes are written back so that IsValidGridPosition and the arrays agree on
        // the lawn's extent.
        rows = std::min(rows, kMaxSide);
        columns = std::min(columns, kMaxSide);
    }
    // A negative size makes an empty lawn; cast to size_t as it is, it would ask for an enormous
    // array.
    cellRows_ = std::max(rows, 0);
    cellColumns_ = std::max(columns, 0);
    const size_t count = static_cast<size_t>(cellRows_) * static_cast<size_t>(cellColumns_);
    // Every entry is overwritten, since an index means another cell once the column count changes:
    // index 9 is column 0 of row 1 with 9 columns, but column 9 of row 0 with 10.
    cellOccupied_.assign(count, false);
    plantInCell_.assign(count, nullptr);
}

int GridManager::CellIndex(GridPosition position) const {
    if (position.x < 0 || position.x >= cellColumns_ || position.y < 0 || position.y >= cellRows_) {
        return -1;
    }
    // With 9 columns, column 3 of row 2 is index 2 * 9 + 3 = 21.
    return position.y * cellColumns_ + position.x;
}

float GridManager::GetColumnWidth(int column) const {
    return column % 2 == 0 ? cellWidth + _wideColumnExtraWidth : cellWidth;
}

bool GridManager::IsWideColumn(int column) const {
    // Unlike GetColumnWidth this also checks the range, so column -2 has the wide width yet is not
    // reported as wide.
    return column >= 0 && column < columns && column % 2 == 0;
}

// Summed in column order in single precision, so every conversion sees the same boundaries.
float GridManager::GetColumnStartX(int column) const {
    // With the default widths of 1.1 and 1.0, column 3 starts at 1.1 + 1.0 + 1.1 = 3.2.
    float start = 0.0f;
    for (int c = 0; c < column; ++c) {
        start += GetColumnWidth(c);
    }
    return start;
}

Vector2 GridManager::Origin() const {
    return transform()->position();
}

GridPosition GridManager::WorldToGridPosition(Vector2 world) const {
    const Vector2 origin = Origin();
    const float localX = world.x - origin.x;
    int column = -1;
    float start = 0.0f;
    for (int c = 0; c < columns; ++c) {
        const float width = GetColumnWidth(c);
        // The left edge belongs to the column and the right edge to the next, so no point falls in
        // two. By default column 2 runs from 2.1 to 3.2, and a localX of 2.5 lands there.
        if (start <= localX && localX < start + width) {
            column = c;
            break;
        }
        start += width;
    }
    // After a full pass start holds the lawn's whole width, 9.5 by default: a localX of 12 gives
    // column 8, while -0.3 keeps -1.
    if (column < 0 && localX >= start) {
        column = columns - 1;  // right of the lawn: the last column
    }
    // Floor, not a plain cast: a point 0.3 below the lawn must give row -1, where truncation would
    // give row 0.
    return {column, RowOf(std::floor((world.y - origin.y) / cellHeight))};
}

Vector2 GridManager::GridToWorldPosition(GridPosition position) const {
    if (!IsValidGridPosition(position)) {
        // Only a warning: a point is still computed and returned, so callers that need a real cell
        // check it first.
        Log::Warning("尝试获取无效网格坐标的世界位置: {0}", position);
    }
    const Vector2 origin = Origin();
    // By default, with the origin at zero, column 2 of row 3 gives x = 2.1 + 0.55 = 2.65 and y = 3
    // + 0.2 = 3.2.
    const float x = origin.x + GetColumnStartX(position.x) + 0.5f * GetColumnWidth(position.x);
    const float y = origin.y + cellHeight * static_cast<float>(position.y) + 0.2f * cellHeight;
    return {x, y};
}

bool GridManager::IsValidGridPosition(GridPosition position) const {
    return position.x >= 0 && position.x < columns && position.y >= 0 && position.y < rows;
}

bool GridManager::IsCellOccupied(GridPosition position) const {
    if (!IsValidGridPosition(position)) {
        return true;
    }
    // Dimensions changed without SetGridDimensions: a cell without storage cannot be taken.
    const int index = CellIndex(position);
    return index < 0 || cellOccupied_[static_cast<size_t>(index)];
}

bool GridManager::PlacePlant(GridPosition position, GameObject* plant) {
    // Checked before occupancy because IsCellOccupied also answers true off the lawn, which would
    // log a wrong position as a taken cell.
    if (!IsValidGridPosition(position)) {
        Log::Warning("尝试在无效位置 {0} 放置植物", position);
        return false;
    }
    if (IsCellOccupied(position)) {
        Log::Info("格子 {0} 已被占用，无法放置", position);
        return false;
    }
    if (plant == nullptr || plant->IsDestroyed()) {
        Log::Warning("尝试在格子 {0} 放置空的植物对象", position);
        return false;
    }
    // The index cannot be -1 here, as IsCellOccupied reports a cell without storage as taken.
    const size_t index = static_cast<size_t>(CellIndex(position));
    cellOccupied_[index] = true;
    plantInCell_[index] = plant;
    const Vector2 standing = GridToWorldPosition(position);
    plant->transform()->SetPosition({standing.x, standing.y, 0.0f});
    // Sound and effect are optional: without their managers the planting still succeeds. The
    // effect reads the plant's position, so it must follow the move above.
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySFX("plant", 1.0f);
    }
    if (EffectManager* effects = EffectManager::Instance()) {
        effects->PlayEffect("rock", plant->transform()->position(), 0.0f, nullptr, true, 2.0f);
    }
    Log::Info("植物 {0} 放置在格子 {1}", plant->name(), position);
    return true;
}

void GridManager::RemovePlant(GridPosition position) {
    if (!IsValidGridPosition(position)) {
        Log::Warning("尝试从无效位置 {0} 移除植物", position);
        return;
    }
    const int index = CellIndex(position);
    // Freeing an empty cell does nothing, so a repeated call is harmless.
    if (index < 0 || !cellOccupied_[static_cast<size_t>(index)]) {
        return;
    }
    cellOccupied_[static_cast<size_t>(index)] = false;
    plantInCell_[static_cast<size_t>(index)] = nullptr;
    Log::Info("从格子 {0} 移除植物", position);
}

void GridManager::RemoveAllPlants() {
    // Walks the stored cells rather than rows and columns, so plants are found even if those
    // fields were changed after the cells were made.
    for (size_t index = 0; index < cellOccupied_.size(); ++index) {
        GameObject* plant = plantInCell_[index].Get();
        // A cell whose plant vanished without freeing it stays marked.
        if (cellOccupied_[index] && plant != nullptr) {
            cellOccupied_[index] = false;
            plantInCell_[index] = nullptr;
            engine::Object::Destroy(plant);
        }
    }
    Log::Info("已清除所有植物");
}

GameObject* GridManager::GetPlantAt(GridPosition position) const {
    if (!IsValidGridPosition(position)) {
        return nullptr;
    }
    const int index = CellIndex(position);
    // Null stands for an empty cell as well as for one off the lawn or without storage.
    return index < 0 ? nullptr : plantInCell_[static_cast<size_t>(index)].Get();
}

bool GridManager::HasZombieColliderAt(GridPosition position, engine::LayerMask zombieLayer) const {
    if (!IsValidGridPosition(position)) {
        return false;
    }
    // The circle is centred on the plant's standing point, not the middle of the cell; its radius
    // is 0.45 with the default sizes.
    const float radius = 0.45f * std::min(cellWidth, cellHeight);
    return engine::Physics2D::OverlapCircle(GridToWorldPosition(position), radius, zombieLayer) !=
           nullptr;
}

void GridManager::SetGridDimensions(int newRows, int newColumns) {
    rows = newRows;
    columns = newColumns;
    // May lower the sizes just set, so the log below reports the lawn as made: 200 rows become
    // 100.
    CreateCells();
    Log::Info("网格大小已动态调整为: {0}x{1}", columns, rows);
}

void GridManager::Reflect() {
    // The extra width is registered under two names with the same accessors, so either spelling
    // sets the one value.
    engine::Reflect<GridManager>("GridManager")
        .Field("rows", &GridManager::rows)
        .Field("columns", &GridManager::columns)
        .Field("cellWidth", &GridManager::cellWidth)
        .Field("cellHeight", &GridManager::cellHeight)
        .Property("wideColumnExtraWidth", &GridManager::wideColumnExtraWidth,
                  &GridManager::SetWideColumnExtraWidth)
        .Property("_wideColumnExtraWidth", &GridManager::wideColumnExtraWidth,
                  &GridManager::SetWideColumnExtraWidth)
        .Field("showGrid", &GridManager::showGrid)
        .Field("gridColor", &GridManager::gridColor);
}

}  // namespace lawnkeep
