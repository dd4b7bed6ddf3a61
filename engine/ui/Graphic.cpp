/*
 * Turns part of a widget's rectangle into one draw command and adds it to the draw list. A
 * subclass hands AddQuad a local rectangle and a colour from DrawColor; AddQuad scales and places
 * it from the widget's Transform, then trims it to the clip, or, when it is rotated, keeps or
 * drops it whole.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Cuts an unrotated quad to the clip and takes the same share of the texture.
bool ClipQuad(DrawCommand& command, const Rect& clip) {
    Rect& d = command.dest;
    float x0 = std::max(d.x, clip.x);
    float y0 = std::max(d.y, clip.y);
    float x1 = std::min(d.xMax(), clip.xMax());
    float y1 = std::min(d.yMax(), clip.yMax());
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    // Runs before dest is overwritten, as the share is measured against the uncut quad. A quad 100
    // wide showing 50 texels that loses 20 on the left moves its source by 10 and keeps 40 texels.
    if (command.texture != nullptr && d.width > 0.0f && d.height > 0.0f) {
        Rect& s = command.source;
        float sx = s.width / d.width;
        float sy = s.height / d.height;
        s = {s.x + (x0 - d.x) * sx, s.y + (y0 - d.y) * sy, (x1 - x0) * sx, (y1 - y0) * sy};
    }
    // The pivot is measured from the quad's corner, so it shifts back by whatever the corner moved
    // and stays at the same point.
    command.pivot = {command.pivot.x - (x0 - d.x), command.pivot.y - (y0 - d.y)};
    d = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace

void Graphic::SetRaycastTarget(bool value) {
    if (raycastTarget_ != value) {
        raycastTarget_ = value;
        Transform::NoteUiChanged(transform());  // the UI's hit list changes
    }
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Color Graphic::DrawColor(const UiDrawState& state) const {
    Color c = color_ * tint_;
    c.a *= state.alpha;
    return c;
}

void Graphic::AddQuad(const Texture* texture, Rect source, Rect local, Color color,
                      const UiDrawState& state, DrawList& out) const {
    const Transform* t = transform();
    if (color.a <= 0.0f || local.width <= 0.0f || local.height <= 0.0f) {
        return;
    }
    Vector3 scale = t->lossyScale();
    // Only the magnitude is used, so a negative scale still gives a positive width and height.
    float sx = std::fabs(scale.x);
    float sy = std::fabs(scale.y);
    Vector3 origin = t->position();
    DrawCommand command;
    command.texture = texture;
    command.source = source;
    command.dest = {origin.x + local.x * sx, origin.y + local.y * sy, local.width * sx,
                    local.height * sy};
    // Rotation turns the quad about the element's pivot, which is the local origin.
    command.pivot = {-local.x * sx, -local.y * sy};
    command.angle = t->rotation();
    command.color = color;
    if (state.clipped) {
        if (std::fabs(command.angle) < 1e-3f) {
            if (!ClipQuad(command, state.clip)) {
                return;
            }
        } else if (!command.dest.Overlaps(state.clip)) {
            return;
        }
    }
    out.Add(command);
}

}  // namespace engine
