/*
 * Holds a number within a range and shows it through the anchors of the fill and handle
 * rectangles. Setters and pointer input all lead to Set, which constrains the value, stores it,
 * updates the visuals and then notifies. Pointer positions become a fraction of the slider's width
 * before they become a value.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

namespace engine {

float Slider::Constrain(float value) const {
    // The bounds are ordered first, so a minimum above the maximum still gives a valid range to
    // clamp to.
    float low = std::fmin(minValue_, maxValue_);
    float high = std::fmax(minValue_, maxValue_);
    value = Mathf::Clamp(value, low, high);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
    float constrained = Constrain(value);
    bool changed = constrained != value_;
    value_ = constrained;
    // Runs even when the value is unchanged, because the range may have moved: 5 in 0 to 10 sits
    // at 0.5, but at 0.25 once the maximum is 20. It comes before the event, so listeners find the
    // slider already up to date.
    UpdateVisuals();
    if (changed && notify) {
        onValueChanged.Invoke(value_);
    }
}

void Slider::SetMinValue(float value) {
    minValue_ = value;
    Set(value_, true);
}

void Slider::SetMaxValue(float value) {
    maxValue_ = value;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool value) {
    wholeNumbers_ = value;
    Set(value_, true);
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

float Slider::normalizedValue() const {
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue_ + (maxValue_ - minValue_) * Mathf::Clamp01(t));
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->SetAnchorMin({0.0f, fill->anchorMin().y});
        fill->SetAnchorMax({t, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect.Get()) {
        // Equal horizontal anchors pin the handle to one point of its parent's width; the vertical
        // anchors stay as authored.
        handle->SetAnchorMin({t, handle->anchorMin().y});
        handle->SetAnchorMax({t, handle->anchorMax().y});
    }
}

void Slider::SetFromPointer(Vector2 point) {
    auto* rect = GetComponent<RectTransform>();
    if (rect == nullptr || !IsInteractable()) {
        return;
    }
    Rect box = rect->rect();
    if (box.width <= 0.0f) {
        return;
    }
    Vector3 local = transform()->InverseTransformPoint(Vector3(point.x, point.y));
    // The pivot is the origin of local space, so the left edge is subtracted first. With width 200
    // and the pivot in the middle, box.x is -100 and a local x of 50 gives 0.75.
    SetNormalizedValue((local.x - box.x) / box.width);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    SetFromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    SetFromPointer(data.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

}  // namespace engine
