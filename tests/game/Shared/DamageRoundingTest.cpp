/*
 * Pins down how a damage value in double becomes an int: the nearest whole number wins and an
 * exact half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values beyond the range
 * of int clamp to its limits, and NaN gives 0.
 */
#include "game/Shared/DamageRounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using lawnkeep::RoundDamage;

struct RoundingCase {
    double value;
    int expected;
};

class RoundDamageTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundDamageTest, RoundsToNearestWithHalvesToEven) {
    EXPECT_EQ(RoundDamage(GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, RoundDamageTest,
                         ::testing::Values(RoundingCase{0.5, 0}, RoundingCase{1.5, 2},
                                           RoundingCase{2.5, 2}, RoundingCase{3.5, 4},
                                           RoundingCase{2.4999, 2}, RoundingCase{2.5001, 3},
                                           RoundingCase{-0.5, 0}, RoundingCase{-1.5, -2},
                                           RoundingCase{-2.5, -2}, RoundingCase{-2.6, -3},
                                           RoundingCase{7.0, 7}, RoundingCase{0.0, 0}));

TEST(RoundDamage, ScaledFloatDamageRoundsTheValueItHolds) {
    // 0.7f * 25 is 17.5 exactly in float: the even neighbour wins.
    EXPECT_EQ(RoundDamage(0.7f * 25.0f), 18);
    // 0.5f * 25 is exactly 12.5, so the even 12 wins where rounding halves up would give 13.
    EXPECT_EQ(RoundDamage(0.5f * 25.0f), 12);
}

TEST(RoundDamage, ValuesThatAreNoNumberOrOutOfRangeStayDefined) {
    EXPECT_EQ(RoundDamage(std::nan("")), 0);
    // Casting such a double straight to int is undefined in C++, so these inputs need answers of
    // their own.
    EXPECT_EQ(RoundDamage(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundDamage(-1e12), std::numeric_limits<int>::min());
    EXPECT_EQ(RoundDamage(std::numeric_limits<double>::infinity()),
              std::numeric_limits<int>::max());
}

}  // namespace
