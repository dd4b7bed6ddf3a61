#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {
namespace {

// The index of the first key later than `time`, as a binary search finds it, with the last
// answer and the one after it tried first. Keys ascend, so exactly one index `i` has the key
// before it at or before `time` and itself after it (`time` NaN: only the end).
template <class Key>
size_t FirstKeyAfter(const std::vector<Key>& keys, float time, size_t& hint) {
    const size_t count = keys.size();
    auto isFirstAfter = [&](size_t i) {
        return (i == 0 || !(time < keys[i - 1].time)) && (i == count || time < keys[i].time);
    };
    if (hint <= count && isFirstAfter(hint)) {
        return hint;
    }
    if (hint < count && isFirstAfter(hint + 1)) {
        return ++hint;
    }
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Key& key) { return t < key.time; });
    hint = static_cast<size_t>(after - keys.begin());
    return hint;
}

}  // namespace

float TransformCurve::Evaluate(float time) const {
    size_t hint = 0;
    return Evaluate(time, hint);
}

float TransformCurve::Evaluate(float time, size_t& hint) const {
    if (keys.empty()) {
        return 0.0f;
    }
    const size_t after = FirstKeyAfter(keys, time, hint);
    if (after == 0) {
        return keys.front().value;
    }
    if (after == keys.size()) {
        return keys.back().value;
    }
    const FloatKey& a = keys[after - 1];
    const FloatKey& b = keys[after];
    const float span = b.time - a.time;
    return span > 0.0f ? a.value + (b.value - a.value) * ((time - a.time) / span) : b.value;
}

int SpriteCurve::KeyIndexAt(float time) const {
    size_t hint = 0;
    return KeyIndexAt(time, hint);
}

int SpriteCurve::KeyIndexAt(float time, size_t& hint) const {
    return static_cast<int>(FirstKeyAfter(keys, time, hint)) - 1;
}

}  // namespace engine
