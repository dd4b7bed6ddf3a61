/*
 * Checks LAWNKEEP_ASSERT in whichever build mode is compiled: with NDEBUG the condition is not
 * run, otherwise a false one ends the process with a message.
 */
#include "engine/core/Assert.h"

#include <gtest/gtest.h>

namespace {

#ifdef NDEBUG
TEST(AssertTest, OptimisedBuildsNeverEvaluateTheCondition) {
    int evaluated = 0;
    LAWNKEEP_ASSERT(++evaluated == 0);
    EXPECT_EQ(evaluated, 0);
}
#else
TEST(AssertDeathTest, ABrokenInvariantStopsWithItsConditionAndPlace) {
    const int slot = 3;
    EXPECT_DEATH(LAWNKEEP_ASSERT(slot < 2),
                 "internal invariant broken: slot < 2 \\(.*AssertTest.cpp:");
}
#endif

}  // namespace
