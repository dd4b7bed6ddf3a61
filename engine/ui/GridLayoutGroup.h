#pragma once

#include <tuple>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Text.h"

namespace engine {

class RectTransform;

// Places its active children in a grid of equal cells, overriding their anchors, size and
// position (each child's pivot is kept). Children are laid out again every frame before the UI
// is drawn or hit, or at once with Rebuild / LayoutRebuilder.
class GridLayoutGroup final : public ComponentOf<GridLayoutGroup, Component> {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    struct Padding {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing;
    Padding padding;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // columns or rows for the fixed constraints; at least 1

    // Places the children now.
    void Rebuild();
    // The size the grid needs for its current children (padding and spacing included).
    Vector2 PreferredSize() const;

    // Whether the settings of a live grid were written since the last time this was asked:
    // they are plain fields, so the UI asks before it keeps its last layout.
    static bool AnySettingsChanged();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    using SettingsTuple = std::tuple<Vector2, Vector2, float, float, float, float, Corner, Axis,
                                     TextAnchor, Constraint, int>;
    SettingsTuple Settings() const {
        return {cellSize,       spacing,        padding.left,   padding.right,
                padding.top,    padding.bottom, startCorner,    startAxis,
                childAlignment, constraint,     constraintCount};
    }
    SettingsTuple seen_;

    struct Cells {
        int columns = 1;
        int rows = 1;
    };
    Cells CountCells(int children, float width, float height) const;
};

}  // namespace engine
