#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/render/Rect.h"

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
    // Fits this root canvas to the current view.
    void FitToView();
    // Whether this canvas was laid out for this view and nothing in its hierarchy has changed
    // since (stamp: its root's UI stamp when the layout began).
    bool LaidOutFor(const Rect& view) const;
    void NoteLaidOut(uint64_t stamp, const Rect& view);
    // Active canvases, in the order they were enabled.
    static const std::vector<Canvas*>& active();
    static void ResetAll();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    uint64_t laidOutAt_ = std::numeric_limits<uint64_t>::max();
    Rect laidOutView_;
};

}  // namespace engine
