/*
 * Each tween is made by Tweens::To from a getter that reads the property and a setter that goes
 * through the target's own accessors, so nothing is stored here.
 */
#include "engine/ui/UiTweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Tween UiTweens::AnchorPos(RectTransform* target, Vector2 to, float duration) {
    return Tweens::To(
        target, to, duration, [](const RectTransform& r) { return r.anchoredPosition(); },
        [](RectTransform& r, Vector2 p) { r.SetAnchoredPosition(p); });
}

Tween UiTweens::AnchorPosY(RectTransform* target, float to, float duration) {
    return Tweens::To(
        target, to, duration, [](const RectTransform& r) { return r.anchoredPosition().y; },
        [](RectTransform& r, float y) {
            // Only y is tweened: x is read afresh at every write, so another change to x survives.
            r.SetAnchoredPosition({r.anchoredPosition().x, y});
        });
}

Tween UiTweens::Fade(Graphic* target, float alpha, float duration) {
    return Tweens::To(
        target, alpha, duration, [](const Graphic& g) { return g.color().a; },
        [](Graphic& g, float a) {
            // Red, green and blue are likewise taken from the current colour.
            Color c = g.color();
            c.a = a;
            g.SetColor(c);
        });
}

}  // namespace engine
