/*
 * Keeps the hover and press flags of a widget and turns them into a tint on its graphic. Pointer
 * events and setters change a flag and then call RefreshTint, which picks the colour from the
 * current state. Whether the widget can be used is worked out on each call from its own flag and
 * the canvas groups above it, not stored.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void Selectable::SetInteractable(bool value) {
    interactable_ = value;
    if (!value) {
        pressed_ = false;
    }
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    if (!interactable_ || !isActiveAndEnabled()) {
        return false;
    }
    // Starts at this object itself, so a group beside the widget counts too. One enabled group
    // that is not interactable locks the widget, whatever the groups further up say.
    for (const Transform* t = transform(); t != nullptr; t = t->parent()) {
        if (const auto* group = t->gameObject()->GetComponent<CanvasGroup>()) {
            if (group->isActiveAndEnabled() && !group->interactable()) {
                return false;
            }
        }
    }
    return true;
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* authored = targetGraphicRef.Get()) {
        return authored;
    }
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphicRef = graphic;
    RefreshTint();
}

void Selectable::SetColors(const ColorBlock& colors) {
    colors_ = colors;
    RefreshTint();
}

void Selectable::RefreshTint() {
    Graphic* graphic = targetGraphic();
    if (graphic == nullptr) {
        return;
    }
    // The order is the priority: disabled hides pressed, and pressed hides hovered.
    if (!IsInteractable()) {
        graphic->SetTint(colors_.disabled);
    } else if (pressed_) {
        graphic->SetTint(colors_.pressed);
    } else if (hovered_) {
        graphic->SetTint(colors_.highlighted);
    } else {
        graphic->SetTint(colors_.normal);
    }
}

void Selectable::OnPointerEnter(const PointerEventData& /*data*/) {
    hovered_ = true;
    RefreshTint();
}

void Selectable::OnPointerExit(const PointerEventData& /*data*/) {
    hovered_ = false;
    RefreshTint();
}

void Selectable::OnPointerDown(const PointerEventData& /*data*/) {
    // A press on a locked widget is not recorded, so unlocking it under a held pointer does not
    // show it as pressed.
    pressed_ = IsInteractable();
    RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData& /*data*/) {
    pressed_ = false;
    RefreshTint();
}

void Selectable::OnEnable() {
    RefreshTint();
}

void Selectable::OnDisable() {
    hovered_ = false;
    pressed_ = false;
    RefreshTint();
}

}  // namespace engine
