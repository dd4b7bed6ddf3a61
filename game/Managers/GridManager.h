#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector2.h"
#include "game/Shared/GridPosition.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// The lawn: rows (lanes) of cells anchored at this object's position, with every even column
// a little wider than its neighbours, and the record of which plant stands in which cell.
// Zombies never ask it anything; they find plants with rays.
class GridManager : public engine::ComponentOf<GridManager, engine::Behaviour>,
                    public Singleton<GridManager, SingletonLifetime::SceneOnly> {
public:
    // The most rows or columns a lawn may have: far more than any level, and a bound on the
    // cells an authored size can make us allocate.
    static constexpr int32_t kMaxSide = 100;

    // Authored settings.
    int32_t rows = 5;
    int32_t columns = 9;
    float cellWidth = 1.0f;   // a narrow column
    float cellHeight = 1.0f;  // every row
    // Only the authoring view draws the grid lines; play ignores these two.
    bool showGrid = true;
    engine::Color gridColor = engine::Color::white();

    float wideColumnExtraWidth() const { return _wideColumnExtraWidth; }
    void SetWideColumnExtraWidth(float width) { _wideColumnExtraWidth = width; }

    // The parity rule holds for any integer: -1 is narrow, -2 is wide.
    float GetColumnWidth(int column) const;
    bool IsWideColumn(int column) const;

    // Never fails; the cell may be off the lawn (column -1 left of it, rows unclamped).
    GridPosition WorldToGridPosition(engine::Vector2 world) const;
    // Where a plant stands: the cell's horizontal centre, a fifth of a row above its bottom.
    engine::Vector2 GridToWorldPosition(GridPosition position) const;
    bool IsValidGridPosition(GridPosition position) const;
    // An off-lawn cell counts as taken.
    bool IsCellOccupied(GridPosition position) const;

    [[nodiscard]] bool PlacePlant(GridPosition position, engine::GameObject* plant);
    // Frees the cell; the caller removes the plant object.
    void RemovePlant(GridPosition position);
    // Destroys every plant still on the lawn.
    void RemoveAllPlants();
    engine::GameObject* GetPlantAt(GridPosition position) const;
    bool HasZombieColliderAt(GridPosition position, engine::LayerMask zombieLayer) const;
    // Forgets every plant: the objects stay where they are.
    void SetGridDimensions(int newRows, int newColumns);

    static void Reflect();

protected:
    void Awake() override;

private:
    float GetColumnStartX(int column) const;
    engine::Vector2 Origin() const;
    void CreateCells();
    // -1 outside the cell arrays.
    int CellIndex(GridPosition position) const;

    float _wideColumnExtraWidth = 0.1f;

    // Row first, then column; sized when the cells were last made.
    int32_t cellRows_ = 0;
    int32_t cellColumns_ = 0;
    std::vector<bool> cellOccupied_;
    std::vector<engine::Handle<engine::GameObject>> plantInCell_;
};

}  // namespace lawnkeep
