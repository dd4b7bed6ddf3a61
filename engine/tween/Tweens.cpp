/*
 * Supplies To with a getter and setter for each common Transform property, and hands questions
 * about a target to TweenRunner. The getter runs when the tween first moves, not when it is made.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Transform.h"

namespace engine {

Tween Tweens::Move(Transform* target, Vector3 to, float duration) {
    return To(
        target, to, duration, [](const Transform& t) { return t.position(); },
        [](Transform& t, Vector3 v) { t.SetPosition(v); });
}

Tween Tweens::LocalMove(Transform* target, Vector3 to, float duration) {
    return To(
        target, to, duration, [](const Transform& t) { return t.localPosition(); },
        [](Transform& t, Vector3 v) { t.SetLocalPosition(v); });
}

Tween Tweens::LocalMoveY(Transform* target, float to, float duration) {
    return To(
        target, to, duration, [](const Transform& t) { return t.localPosition().y; },
        [](Transform& t, float y) {
            // x and z are read afresh at every step, so what others do to those axes meanwhile is
            // kept.
            Vector3 p = t.localPosition();
            t.SetLocalPosition({p.x, y, p.z});
        });
}

Tween Tweens::Scale(Transform* target, Vector3 to, float duration) {
    return To(
        target, to, duration, [](const Transform& t) { return t.localScale(); },
        [](Transform& t, Vector3 v) { t.SetLocalScale(v); });
}

int Tweens::Kill(const Object* target) {
    // A sequence matches if any of its tracks has the target, even one still waiting its turn, and
    // then ends as a whole.
    return TweenRunner::EndTarget(target);
}

bool Tweens::IsTweening(const Object* target) {
    return TweenRunner::HasTarget(target);
}

int Tweens::activeCount() {
    return TweenRunner::activeCount();
}

}  // namespace engine
