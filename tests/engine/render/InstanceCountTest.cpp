#include <gtest/gtest.h>

#include <vector>

#include "engine/render/InstanceCount.h"

namespace {

struct Counted {
    engine::InstanceCount<Counted> counted;
};

// The count is what the enabled lists are given room for: every object made, by any
// constructor, until it is destroyed; assigning one to another makes none.
TEST(InstanceCount, FollowsEveryObjectFromMakingToDestruction) {
    const size_t before = engine::InstanceCount<Counted>::Count();
    {
        Counted first;
        Counted copy = first;
        std::vector<Counted> many(3);
        EXPECT_EQ(engine::InstanceCount<Counted>::Count(), before + 5);
        copy = first;
        EXPECT_EQ(engine::InstanceCount<Counted>::Count(), before + 5);
        many.pop_back();
        EXPECT_EQ(engine::InstanceCount<Counted>::Count(), before + 4);
    }
    EXPECT_EQ(engine::InstanceCount<Counted>::Count(), before);
}

}  // namespace
