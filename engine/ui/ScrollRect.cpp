/*
 * Scrolls by moving the content's anchored position. Dragging, the wheel and the normalized setter
 * all end in ScrollBy, which measures both rectangles afresh and clamps the move. No scroll offset
 * is kept between calls, so content resized or moved elsewhere is taken as found.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

namespace engine {

RectTransform* ScrollRect::View() {
    RectTransform* view = viewport.Get();
    return view != nullptr ? view : GetComponent<RectTransform>();
}

// Both edges in the viewport's own space.
bool ScrollRect::Measure(Span& span) {
    RectTransform* body = content.Get();
    RectTransform* view = View();
    if (body == nullptr || view == nullptr) {
        return false;
    }
    // Corner 1 is the top-left and corner 0 the bottom-left; taking both into the viewport's space
    // gives lengths comparable with its box. Content 500 tall in a viewport of 300 overflows by
    // 200.
    auto corners = body->GetWorldCorners();
    float contentTop = view->transform()->InverseTransformPoint(corners[1]).y;
    float contentBottom = view->transform()->InverseTransformPoint(corners[0]).y;
    Rect box = view->rect();
    span.top = contentTop - box.yMax();
    span.overflow = std::max(0.0f, (contentTop - contentBottom) - box.height);
    return true;
}

void ScrollRect::ScrollBy(float distance) {
    Span span;
    if (!Measure(span)) {
        return;
    }
    // The top may rise above the viewport's top by at most the overflow.
    float wanted = span.top + distance;
    // With top 50, overflow 200 and distance 400, the wanted 450 becomes 200 and the content moves
    // 150. Without overflow the top is forced to 0.
    float allowed = Mathf::Clamp(wanted, 0.0f, span.overflow);
    RectTransform* body = content.Get();
    Vector2 p = body->anchoredPosition();
    body->SetAnchoredPosition({p.x, p.y + (allowed - span.top)});
}

float ScrollRect::verticalNormalizedPosition() {
    Span span;
    if (!Measure(span) || span.overflow <= 0.0f) {
        return 1.0f;
    }
    return 1.0f - Mathf::Clamp01(span.top / span.overflow);
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
    Span span;
    if (Measure(span)) {
        ScrollBy((1.0f - Mathf::Clamp01(position)) * span.overflow - span.top);
    }
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    if (RectTransform* body = content.Get()) {
        dragStartContent_ = body->anchoredPosition();
        dragStartPointer_ = data.pressPosition;  // the content stays under the finger
    }
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    RectTransform* body = content.Get();
    RectTransform* view = View();
    if (body == nullptr || view == nullptr) {
        return;
    }
    float scale = std::fabs(view->transform()->lossyScale().y);
    if (scale < 1e-6f) {
        return;
    }
    // Worked from the drag's start rather than the last event, so movement lost to clamping does
    // not build up. At scale 2, a pointer move of 60 is 30 canvas units.
    float wanted = dragStartContent_.y + (data.position.y - dragStartPointer_.y) / scale;
    ScrollBy(wanted - body->anchoredPosition().y);
}

void ScrollRect::OnScroll(const PointerEventData& data) {
    // A wheel step away from the player shows what lies above.
    ScrollBy(-data.scrollDelta * scrollSensitivity);
}

}  // namespace engine
