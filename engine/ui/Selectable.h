#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

// Tints for a widget's states, multiplied into its target graphic's colour.
struct ColorBlock {
    Color normal = Color::white();
    Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// Base of widgets the player operates: an interactable flag, and a tint of the target graphic
// (by default the graphic on the same object) for normal, hovered, pressed and disabled.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable, active and enabled, and not locked by a canvas group above.
    bool IsInteractable() const;

    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& colors);

    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }

    void OnPointerEnter(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

    // Puts the tint in line with the state.
    void RefreshTint();

    Handle<Graphic> targetGraphicRef;  // authored; empty means the graphic on this object

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ColorBlock colors_;
    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace engine
