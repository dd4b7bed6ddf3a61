/*
 * Builds curves from keys and evaluates them at a time. The constructor sorts the keys and AddKey
 * inserts in order, and Evaluate's binary search depends on that order. Smooth tangents are worked
 * out only on request, so they are asked for once the neighbouring keys are in place.
 */
#include "engine/data/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys at the same time keep their given order; unlike AddKey, this merges none of
    // them.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time have no slope; 0 avoids the division by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    if (time <= keys_.front().time) {
        return keys_.front().value;
    }
    if (time >= keys_.back().time) {
        return keys_.back().value;
    }
    // The first key strictly later than time. The two returns above make sure it exists and has a
    // key before it, and span is above 0 even when keys share a time.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Cubic Hermite basis; tangents are slopes per unit of time, hence the span.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // EaseInOut(0, 0, 2, 10) at time 0.5 has s = 0.25 and h01 = 0.15625, which gives 1.5625.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

int AnimationCurve::AddKey(Keyframe key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) {
        *at = key;
    } else {
        at = keys_.insert(at, key);
    }
    // Inserting shifts later keys, so indices returned earlier may be out of date.
    return static_cast<int>(at - keys_.begin());
}

float AnimationCurve::SmoothTangent(const std::vector<Keyframe>& keys, int index) {
    const int count = static_cast<int>(keys.size());
    if (index <= 0 || index >= count - 1) {
        return 0.0f;
    }
    const Keyframe& before = keys[static_cast<size_t>(index - 1)];
    const Keyframe& at = keys[static_cast<size_t>(index)];
    const Keyframe& after = keys[static_cast<size_t>(index + 1)];
    // Values 1, 3, 2 multiply to -2, a peak, hence flat. Values 0, 1, 4 at times 0, 1, 2 give the
    // slope 2. A neighbour with an equal value makes the product 0 and is flat too.
    const bool peakOrDip = (at.value - before.value) * (after.value - at.value) <= 0.0f;
    if (peakOrDip || after.time == before.time) {
        return 0.0f;
    }
    return (after.value - before.value) / (after.time - before.time);
}

void AnimationCurve::SmoothTangents(int index) {
    if (index < 0 || index >= length()) {
        return;
    }
    float tangent = SmoothTangent(keys_, index);
    keys_[static_cast<size_t>(index)].inTangent = tangent;
    keys_[static_cast<size_t>(index)].outTangent = tangent;
}

}  // namespace engine
