#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

float TransformCurve::Evaluate(float time) const {
    if (keys.empty()) {
        return 0.0f;
    }
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const FloatKey& key) { return t < key.time; });
    if (after == keys.begin()) {
        return keys.front().value;
    }
    if (after == keys.end()) {
        return keys.back().value;
    }
    const FloatKey& a = *(after - 1);
    const FloatKey& b = *after;
    const float span = b.time - a.time;
    return span > 0.0f ? a.value + (b.value - a.value) * ((time - a.time) / span) : b.value;
}

int SpriteCurve::KeyIndexAt(float time) const {
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const SpriteKey& key) { return t < key.time; });
    return static_cast<int>(after - keys.begin()) - 1;
}

}  // namespace engine
