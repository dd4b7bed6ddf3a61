/*
 * Checks key lookup in transform and sprite curves, with and without a search hint. The hinted
 * call gets the same variable each time, as a playing clip would, and must agree with the plain
 * call whatever the hint was left at. The sample times jump forwards and backwards so that a stale
 * hint is put to the test.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace {

using engine::FloatKey;
using engine::SpriteCurve;
using engine::TransformCurve;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A time and the value expected there. At 3.0, halfway between 40 at 2 and 8 at 4, that is 24.
struct Sample {
    float time;
    float value;
};

// Two keys at 1 (a jump), held flat outside [0, 4].
TransformCurve Curve() {
    TransformCurve curve;
    // Of the two keys at 1.0 the later one wins: the curve climbs towards 10 just before it and
    // gives 20 exactly on it.
    curve.keys = {{0.0f, 0.0f}, {1.0f, 10.0f}, {1.0f, 20.0f}, {2.0f, 40.0f}, {4.0f, 8.0f}};
    return curve;
}

// A playing clip's times: forward by small steps, over several keys at once, back to the
// start as a loop wraps, onto keys exactly, outside the keys, and not a number.
const std::vector<Sample> kPlayed = {{0.0f, 0.0f},  {0.5f, 5.0f},  {0.75f, 7.5f}, {1.0f, 20.0f},
                                     {1.5f, 30.0f}, {3.0f, 24.0f}, {0.25f, 2.5f}, {4.0f, 8.0f},
                                     {5.0f, 8.0f},  {-1.0f, 0.0f}, {2.0f, 40.0f}, {kNaN, 8.0f},
                                     {1.5f, 30.0f}, {0.0f, 0.0f},  {3.5f, 16.0f}, {2.5f, 32.0f}};

TEST(TransformCurveTest, AHintCarriedAlongGivesTheValuesOfAFreshSearch) {
    const TransformCurve curve = Curve();
    size_t hint = 0;
    for (const Sample& s : kPlayed) {
        SCOPED_TRACE(s.time);
        EXPECT_FLOAT_EQ(curve.Evaluate(s.time, hint), s.value);
        EXPECT_FLOAT_EQ(curve.Evaluate(s.time), s.value);
    }
}

TEST(TransformCurveTest, AHintBeyondTheKeysIsOnlyAStartingGuess) {
    const TransformCurve curve = Curve();
    // Far past the five keys, yet the result must still be the interpolated 5.0.
    size_t hint = 99;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f, hint), 5.0f);
    TransformCurve empty;
    // Without keys no hint can be in range, and the value is 0.
    EXPECT_FLOAT_EQ(empty.Evaluate(0.5f, hint), 0.0f);
}

TEST(SpriteCurveTest, AHintCarriedAlongFindsTheKeyInForce) {
    SpriteCurve curve;
    // Sprites switch instead of blending: the last key at or before the time holds. Before 0.5
    // there is none, giving -1; at 1.0 the second of the twin keys, index 2, applies; not-a-number
    // gives the last key, 3.
    curve.keys = {{0.5f, "a"}, {1.0f, "b"}, {1.0f, "c"}, {2.0f, "d"}};
    struct Case {
        float time;
        int key;
    };
    size_t hint = 0;
    for (const Case& c : std::vector<Case>{{0.0f, -1},
                                           {0.5f, 0},
                                           {0.9f, 0},
                                           {1.0f, 2},
                                           {3.0f, 3},
                                           {0.1f, -1},
                                           {1.5f, 2},
                                           {kNaN, 3}}) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(curve.KeyIndexAt(c.time, hint), c.key);
        EXPECT_EQ(curve.KeyIndexAt(c.time), c.key);
    }
}

}  // namespace
