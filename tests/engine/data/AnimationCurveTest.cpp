/*
 * Builds small curves and pins the numbers they evaluate to: the eased and straight shapes, the
 * held ends, the cubic between keys and the smoothed tangents. Keyframes are written as time,
 * value, incoming tangent, outgoing tangent, with the tangents left out where a test does not need
 * them or sets them later. Interpolated values are compared within a tolerance because they come
 * from float arithmetic.
 */
#include "engine/data/AnimationCurve.h"

#include <gtest/gtest.h>

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurveTest, DefaultGrowthCurveHitsTheLevelValues) {
    AnimationCurve growth = AnimationCurve::EaseInOut(0.0f, 0.1f, 1.0f, 0.6f);
    EXPECT_NEAR(growth.Evaluate(0.0f), 0.1f, 5e-5f);
    // With s the share of the span covered, the ease is 3s^2 - 2s^3. At s = 1/3 that is 7/27, so
    // the value is 0.1 + 0.5 * 7/27 = 0.2296.
    EXPECT_NEAR(growth.Evaluate(1.0f / 3.0f), 0.2296f, 5e-5f);
    EXPECT_NEAR(growth.Evaluate(2.0f / 3.0f), 0.4704f, 5e-5f);
    EXPECT_NEAR(growth.Evaluate(1.0f), 0.6f, 5e-5f);
}

TEST(AnimationCurveTest, HoldsTheEndValuesOutsideTheKeys) {
    AnimationCurve curve = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-10.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 6.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(99.0f), 6.0f);
}

TEST(AnimationCurveTest, HermiteWithMatchingTangentsIsAStraightLine) {
    AnimationCurve curve = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
    for (float t : {1.25f, 1.5f, 2.0f, 2.75f}) {
        EXPECT_NEAR(curve.Evaluate(t), 2.0f + (t - 1.0f) * 2.0f, 1e-5f) << t;
    }
}

TEST(AnimationCurveTest, TangentsScaleWithTheSpanBetweenKeys) {
    // Slope 1 leaving 0 and arriving at 2, over a span of 2: the straight line v = t.
    AnimationCurve curve({{0.0f, 0.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 1.0f, 0.0f}});
    // A quarter of the way in, the result is 0.5 only if the slopes are multiplied by the span of
    // 2; unscaled they would give 0.40625.
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(1.5f), 1.5f, 1e-5f);
}

TEST(AnimationCurveTest, KeysAreSortedAndAddKeyReplacesATime) {
    AnimationCurve curve({{2.0f, 20.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}});
    ASSERT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.keys()[0].time, 0.0f);
    EXPECT_FLOAT_EQ(curve.keys()[2].time, 2.0f);
    EXPECT_EQ(curve.AddKey(1.0f, 5.0f), 1);
    EXPECT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 5.0f);
    // The keys at 0 and 1 come before 1.5, so the new key lands at index 2.
    EXPECT_EQ(curve.AddKey(1.5f, 7.0f), 2);
}

TEST(AnimationCurveTest, EmptyAndSingleKeyCurves) {
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    AnimationCurve single({{1.0f, 4.0f}});
    EXPECT_FLOAT_EQ(single.Evaluate(0.0f), 4.0f);
    EXPECT_FLOAT_EQ(single.Evaluate(2.0f), 4.0f);
}

TEST(AnimationCurveTest, SmoothTangentsFollowTheNeighboursAndFlattenAtPeaks) {
    std::vector<Keyframe> rising = {{0.0f, 0.0f}, {1.0f, 1.0f}, {3.0f, 5.0f}};
    EXPECT_FLOAT_EQ(AnimationCurve::SmoothTangent(rising, 0), 0.0f);
    // The slope runs from neighbour to neighbour, (5 - 0) / (3 - 0); averaging the side slopes 1
    // and 2 would give 1.5 instead.
    EXPECT_FLOAT_EQ(AnimationCurve::SmoothTangent(rising, 1), 5.0f / 3.0f);
    EXPECT_FLOAT_EQ(AnimationCurve::SmoothTangent(rising, 2), 0.0f);
    std::vector<Keyframe> peak = {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}};
    EXPECT_FLOAT_EQ(AnimationCurve::SmoothTangent(peak, 1), 0.0f);

    AnimationCurve curve(peak);
    curve.SmoothTangents(1);
    // A flat tangent at the peak keeps the curve below it.
    for (float t = 0.0f; t <= 2.0f; t += 0.125f) {
        EXPECT_LE(curve.Evaluate(t), 1.0f + 1e-6f) << t;
    }
}

}  // namespace
