#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiDrawState.h"

namespace engine {

class RectTransform;
class Texture;

// A visible UI widget: it fills its RectTransform and may catch the pointer.
class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    // Whether the pointer stops at this widget (and at the object it belongs to).
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value);
    // Set by a button or slider for its state (pressed, disabled); multiplies the colour.
    Color tint() const { return tint_; }
    void SetTint(const Color& tint) { tint_ = tint; }

    RectTransform* rectTransform() const;

    virtual void Draw(const UiDrawState& state, DrawList& out) const = 0;

protected:
    // The colour a quad is drawn in: colour, tint and the panels' alpha.
    Color DrawColor(const UiDrawState& state) const;
    // Adds a quad covering part of the rectangle, given in the rectangle's own space, cut to
    // the clip. source is in texture pixels (ignored without a texture).
    void AddQuad(const Texture* texture, Rect source, Rect local, Color color,
                 const UiDrawState& state, DrawList& out) const;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace engine
