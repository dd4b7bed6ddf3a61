#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Scrolls its content up and down inside the viewport by dragging or by the wheel. The content
// is a child of the viewport; it never leaves a gap at the top or the bottom, and content
// shorter than the viewport stays at the top.
class ScrollRect final : public ComponentOf<ScrollRect, Component>,
                         public DragHandler,
                         public ScrollHandler {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // empty: this object's rectangle
    // Canvas units per wheel step.
    float scrollSensitivity = 30.0f;

    // Moves the content up by the distance in canvas units (negative moves it down).
    void ScrollBy(float distance);
    // 1 at the top, 0 at the bottom; 1 when nothing can scroll.
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float position);

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnScroll(const PointerEventData& data) override;

private:
    struct Span {
        float top = 0.0f;       // how far the content's top is above the viewport's top
        float overflow = 0.0f;  // how much taller the content is than the viewport
    };
    bool Measure(Span& span);
    RectTransform* View();

    Vector2 dragStartContent_;
    Vector2 dragStartPointer_;
};

}  // namespace engine
