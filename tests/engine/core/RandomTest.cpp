/*
 * Pins down the number ranges of Random and that a seed fixes its sequence, through static calls
 * on one shared generator.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

namespace {

using engine::Random;

TEST(RandomTest, IntRangeExcludesItsUpperBound) {
    // A fixed seed makes the 10000 draws the same in each run, so finding all five values cannot
    // fail by chance.
    Random::InitState(7);
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        int v = Random::Range(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(RandomTest, EmptyOrInvertedIntRangeGivesItsMinimum) {
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(RandomTest, FloatRangeStaysInsideBothEnds) {
    Random::InitState(11);
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Range(-1.5f, 2.5f);
        // Unlike the integer range, the upper end is allowed here.
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
}

TEST(RandomTest, SameSeedSameSequence) {
    Random::InitState(42);
    int a = Random::Range(0, 1000000);
    float b = Random::value();
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
    EXPECT_EQ(Random::value(), b);
}

}  // namespace
