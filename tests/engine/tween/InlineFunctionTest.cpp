/*
 * Checks a callable wrapper by counting the owners of a shared_ptr held in its captures. A count
 * of 2 means one live capture beside the test's own pointer, and 1 means the capture is gone. The
 * counts are read after construction, move, reset and assignment.
 */
#include "engine/tween/InlineFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace engine {
namespace {

using Callback = InlineFunction<int(int), 32>;

// A capture that fits in the bytes and one that does not take the two ways of keeping it;
// each must run, move and let go of its captures exactly once.
struct KeepCase {
    const char* name;
    bool large;
};

class InlineFunctionKeepTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(InlineFunctionKeepTest, RunsMovesAndReleasesItsCapturesOnce) {
    auto owned = std::make_shared<int>(5);
    Callback callback;
    if (GetParam().large) {
        // Sixteen 4-byte ints make 64 bytes, beyond the 32 available. Reading the last one checks
        // the far end of the capture: 5 + 100 + 1 = 106.
        std::array<int, 16> padding{};
        padding[15] = 100;
        callback = Callback([owned, padding](int x) { return *owned + padding[15] + x; });
    } else {
        callback = Callback([owned](int x) { return *owned + x; });
    }
    const int expected = GetParam().large ? 106 : 6;
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback(1), expected);
    EXPECT_EQ(owned.use_count(), 2);

    Callback moved = std::move(callback);
    EXPECT_FALSE(callback);  // NOLINT: the moved-from one reads as empty
    EXPECT_EQ(moved(1), expected);
    EXPECT_EQ(owned.use_count(), 2) << "moving copies no capture";

    moved = nullptr;
    EXPECT_FALSE(moved);
    EXPECT_EQ(owned.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InlineFunctionKeepTest,
                         ::testing::Values(KeepCase{"Inline", false}, KeepCase{"OnTheHeap", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InlineFunctionTest, EmptySourcesStayEmpty) {
    EXPECT_FALSE(Callback());
    EXPECT_FALSE(Callback(nullptr));
    // An empty std::function and a null pointer are still objects that could be stored; the
    // wrapper must look inside, or it would test true and fail when called.
    EXPECT_FALSE(Callback(std::function<int(int)>()));
    int (*none)(int) = nullptr;
    EXPECT_FALSE(Callback(none));
    Callback wrapped(std::function<int(int)>([](int x) { return x * 2; }));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped(4), 8);
}

TEST(InlineFunctionTest, AssigningOverACallableReleasesTheOldOne) {
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    Callback callback([first](int) { return *first; });
    Callback other([second](int) { return *second; });
    // The target already holds a callable, whose capture must be released, not just overwritten.
    callback = std::move(other);
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(callback(0), 2);
}

}  // namespace
}  // namespace engine
