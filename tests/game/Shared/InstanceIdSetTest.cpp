/*
 * Runs scripted inserts, erases and clears on InstanceIdSet and std::set side by side and requires
 * the same answers from both. After each step the sizes are compared, then membership is compared
 * for a growing collection of probe ids. The cases aim at ids next to a multiple of 64, growth in
 * both directions, and reuse after the set was emptied or cleared.
 */
#include "game/Shared/InstanceIdSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <vector>

namespace lawnkeep {
namespace {

enum class Op { Insert, Erase, Clear };

struct Step {
    Op op;
    // The default lets a Clear step leave the id out; the probes are then taken around 0, which
    // brings in negative ids.
    int64_t id = 0;
};

struct SetCase {
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the case name.
std::ostream& operator<<(std::ostream& out, const SetCase& c) {
    return out << c.name;
}

class InstanceIdSetTest : public ::testing::TestWithParam<SetCase> {};

// Each step is checked against a plain set: its answer, and then every id near the ones used.
TEST_P(InstanceIdSetTest, AnswersAsAPlainSetDoes) {
    InstanceIdSet set;
    std::set<int64_t> expected;
    // Probes pile up over the steps, so ids from earlier steps are checked again after a later
    // growth, erase or clear.
    std::set<int64_t> probes;
    for (const Step& step : GetParam().steps) {
        // 65 on either side reaches past a whole 64-bit word: id 63 probes -2 to 128, which would
        // reveal a bit set in a neighbouring word.
        for (int64_t near = step.id - 65; near <= step.id + 65; ++near) {
            probes.insert(near);
        }
        switch (step.op) {
            case Op::Insert:
                EXPECT_EQ(set.Insert(step.id), expected.insert(step.id).second) << step.id;
                break;
            case Op::Erase:
                EXPECT_EQ(set.Erase(step.id), expected.erase(step.id) == 1) << step.id;
                break;
            case Op::Clear:
                set.Clear();
                expected.clear();
                break;
        }
        ASSERT_EQ(set.size(), expected.size());
        for (int64_t probe : probes) {
            ASSERT_EQ(set.Contains(probe), expected.count(probe) == 1) << probe;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceIdSetTest,
    ::testing::Values(
        SetCase{"NeighboursAcrossAWordEdge",
                {{Op::Insert, 63}, {Op::Insert, 64}, {Op::Insert, 65}, {Op::Erase, 64}}},
        SetCase{"TwiceInAndTwiceOut",
                {{Op::Insert, 7}, {Op::Insert, 7}, {Op::Erase, 7}, {Op::Erase, 7}}},
        SetCase{"GrowsBelowTheFirstId",
                {{Op::Insert, 5000}, {Op::Insert, 130}, {Op::Insert, 1}, {Op::Erase, 5000}}},
        SetCase{"GrowsAboveTheLastId",
                {{Op::Insert, 1}, {Op::Insert, 9000}, {Op::Insert, 200}, {Op::Erase, 1}}},
        SetCase{"EmptiedItMovesToNewIds",
                {{Op::Insert, 100}, {Op::Erase, 100}, {Op::Insert, 100000}, {Op::Insert, 99999}}},
        SetCase{"ClearedItForgetsEverything",
                {{Op::Insert, 3}, {Op::Insert, 700}, {Op::Clear}, {Op::Insert, 40}}},
        SetCase{"EraseOfAnIdOutsideTheRange",
                {{Op::Insert, 500}, {Op::Erase, 20}, {Op::Erase, 90000}, {Op::Erase, 0}}}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lawnkeep
