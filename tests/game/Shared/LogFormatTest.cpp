/*
 * Fixes the exact text that grid positions and vectors take in log messages. A position must read
 * the same through ToString and as an fmt argument.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/Shared/GridPosition.h"
#include "game/Shared/Vector3Text.h"

namespace {

using engine::Vector3;
using lawnkeep::GridPosition;
using lawnkeep::Vector3Text;

TEST(GridPositionText, ColumnFirstWithCommaAndBlank) {
    EXPECT_EQ(lawnkeep::ToString(GridPosition{3, 1}), "(3, 1)");
    EXPECT_EQ(lawnkeep::ToString(GridPosition{-1, 12}), "(-1, 12)");
    EXPECT_EQ(fmt::format("已移除位于 {0} 的植物", GridPosition{0, 4}), "已移除位于 (0, 4) 的植物");
}

struct VectorCase {
    Vector3 value;
    const char* expected;
};

class Vector3TextTest : public ::testing::TestWithParam<VectorCase> {};

TEST_P(Vector3TextTest, ThreeCoordinatesWithTwoDecimals) {
    EXPECT_EQ(Vector3Text(GetParam().value), GetParam().expected);
}

// 0.125 is an exact half at two decimals and goes to the even 0.12. Small negatives and -0.0f must
// print as 0.00 without a minus sign, and the non-finite values are spelled out as words.
INSTANTIATE_TEST_SUITE_P(
    Values, Vector3TextTest,
    ::testing::Values(VectorCase{{1.6f, 2.2f, 0.0f}, "(1.60, 2.20, 0.00)"},
                      VectorCase{{-3.456f, 10.0f, 0.125f}, "(-3.46, 10.00, 0.12)"},
                      VectorCase{{-0.001f, -0.0f, 0.004f}, "(0.00, 0.00, 0.00)"},
                      VectorCase{{std::nanf(""), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity()},
                                 "(NaN, Infinity, -Infinity)"}));

}  // namespace
