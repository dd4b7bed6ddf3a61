#pragma once

#include "engine/core/Vector2.h"
#include "engine/tween/Tween.h"

namespace engine {

class Graphic;
class RectTransform;

// Tweens of UI properties, made and played like every other tween (see Tweens).
class UiTweens {
public:
    static Tween AnchorPos(RectTransform* target, Vector2 to, float duration);
    static Tween AnchorPosY(RectTransform* target, float to, float duration);
    // The colour's alpha of an image or a text.
    static Tween Fade(Graphic* target, float alpha, float duration);
};

}  // namespace engine
