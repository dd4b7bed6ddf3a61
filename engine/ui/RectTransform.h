#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Rect.h"

namespace engine {

// The rectangle of a UI element, placed in its parent's rectangle. Anchors are fractions of the
// parent's rectangle (min = max pins a point, min < max stretches); the pivot is the fraction of
// this rectangle that sits at the anchored position. Sizes and positions are in canvas units.
//
// The anchored position is the truth; the object's Transform follows it. Moving the Transform
// directly (a tween, SetPosition, re-parenting that keeps the world position) is picked up at
// the next sync, so UI elements can be moved in world space like any object.
class RectTransform final : public ComponentOf<RectTransform, Component> {
public:
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 anchor);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 anchor);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 size);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);

    // This rectangle in its own space: the pivot is the origin.
    Rect rect() const;
    Vector2 size() const;
    // Bottom-left, top-left, top-right, bottom-right, in world space (screen points under a
    // screen-space canvas).
    std::array<Vector3, 4> GetWorldCorners();
    // Whether a world (screen) point falls inside the rectangle, rotation and scale included.
    bool ContainsWorldPoint(Vector2 point);

    // Pins this rectangle to one edge of the parent with an inset and a size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Brings the Transform and the anchored position in line, here and below.
    void Sync();

    // Whether every UI change since the given UI change count moved or resized rectangles
    // within their own subtrees (laid out there and then, under no grid, over no mask), and
    // nothing else changed: the widgets, their order, clipping and parents are as they were.
    static bool OnlyResizedSince(uint64_t count);

protected:
    void Awake() override;

private:
    void OnAttached() override;
    RectTransform* ParentRect() const;
    std::optional<Rect> ParentBox() const;
    Vector2 AnchorReference(const std::optional<Rect>& parentBox) const;
    void SyncSelf() { SyncSelf(ParentBox()); }
    void SyncSelf(const std::optional<Rect>& parentBox);
    void SyncChildren() { SyncChildren(nullptr); }
    // knownSize: this rectangle's size when the caller has just worked it out.
    void SyncChildren(const Vector2* knownSize);
    Vector2 SizeWithin(Vector2 parentSize) const;
    // Applies a change of this rectangle without losing a direct move of the Transform.
    template <class F>
    void Change(F change);
    // No grid above or below to place this rectangle or what it holds, no mask below to clip.
    bool ResizesAlone() const;
    static void NoteResizedAlone(uint64_t before, uint64_t after);

    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
    // The span of UI change counts made only by such changes, one after another.
    static inline uint64_t aloneFrom_ = kNever;
    static inline uint64_t aloneTo_ = kNever;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 anchored_;
    Vector3 lastLocal_;
    bool placed_ = false;  // lastLocal_ holds what this component last wrote or saw
};

}  // namespace engine
