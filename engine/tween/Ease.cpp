/*
 * Turns a tween's progress into an eased value, settling progress at or beyond either end before a
 * curve is chosen.
 */
#include "engine/tween/Ease.h"

namespace engine {
namespace {

constexpr float kBack = 1.70158f;

}  // namespace

float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InBack:
            return t * t * ((kBack + 1.0f) * t - kBack);
        // u runs from -1 to 0, which mirrors InBack: at t = 0.5 this gives about 1.088 where
        // InBack gives -0.088.
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
    }
    return t;
}

}  // namespace engine
