#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class RectTransform;

// A screen-space surface for UI, drawn after the world. A root canvas (one with no canvas
// above it) covers the letterboxed game view and measures it as 1920 × 1080 canvas units
// whatever the window's size. A canvas inside another one is part of it, unless it overrides
// the sorting to draw (and take the pointer) in its own order.
class Canvas final : public ComponentOf<Canvas, Component> {
public:
    static constexpr Vector2 kReferenceResolution{1920.0f, 1080.0f};

    // Root canvases, and nested ones that override the sorting, draw from low to high order.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value);

    bool isRootCanvas() const;
    // The outermost canvas this one belongs to (itself for a root).
    Canvas* rootCanvas() const;
    // Screen points per canvas unit.
    float scaleFactor() const;

    // Fits every root canvas to the current view.
    static void RefreshAll();
    // Active canvases, in the order they were enabled.
    static const std::vector<Canvas*>& active();
    static void ResetAll();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void FitToView();

    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
};

}  // namespace engine
