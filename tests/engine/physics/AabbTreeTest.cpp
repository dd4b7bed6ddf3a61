#include "engine/physics/AabbTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "tests/support/HeapCount.h"

// The tree must find exactly the boxes a plain list finds, through any run of inserts, removals
// and tightened boxes, and stay shallow while it does.
namespace {

using engine::Aabb;
using engine::AabbTree;
using engine::Vector2;

Aabb BoxAround(Vector2 center, Vector2 half) {
    return {center - half, center + half};
}

// The tree beside the list of what it should hold.
class AabbTreeTest : public ::testing::Test {
protected:
    struct Entry {
        int leaf = -1;
        Aabb box;    // what the tree was given
        Aabb tight;  // what searches should meet
        bool live = false;
    };

    void Add(int item, const Aabb& box) {
        if (static_cast<size_t>(item) >= entries_.size()) {
            entries_.resize(static_cast<size_t>(item) + 1);
        }
        entries_[static_cast<size_t>(item)] = {tree_.Insert(box, item), box, box, true};
    }

    void Drop(int item) {
        Entry& entry = entries_[static_cast<size_t>(item)];
        tree_.Remove(entry.leaf);
        entry.live = false;
    }

    // Where a mover stands now: searches meet its tight box; the tree is given a roomy one
    // only once the tight box leaves the last, in place when its parent's box holds it.
    void MoveTo(int item, const Aabb& tight, float room) {
        Entry& entry = entries_[static_cast<size_t>(item)];
        const bool inside =
            entry.box.lower.x <= tight.lower.x && entry.box.lower.y <= tight.lower.y &&
            tight.upper.x <= entry.box.upper.x && tight.upper.y <= entry.box.upper.y;
        if (!inside) {
            entry.box = tight.Expanded(room);
            if (tree_.MoveInPlace(entry.leaf, entry.box, tight)) {
                ++movesInPlace_;
            } else {
                tree_.Remove(entry.leaf);
                entry.leaf = tree_.Insert(entry.box, item);
            }
        }
        Tighten(item, tight);
    }

    void Tighten(int item, const Aabb& tight) {
        Entry& entry = entries_[static_cast<size_t>(item)];
        tree_.Tighten(entry.leaf, tight);
        entry.tight = tight;
    }

    std::vector<int> Found(const Aabb& area) {
        std::vector<int> found;
        tree_.Query(area, [&](int item) { found.push_back(item); });
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<int> Expected(const Aabb& area) const {
        std::vector<int> expected;
        for (size_t item = 0; item < entries_.size(); ++item) {
            if (entries_[item].live && entries_[item].tight.Overlaps(area)) {
                expected.push_back(static_cast<int>(item));
            }
        }
        return expected;
    }

    // Every ray offers each box it crosses, and none it misses by a clear margin.
    void ExpectRayOffersWhatItCrosses(Vector2 from, Vector2 to) {
        std::vector<int> offered;
        tree_.RayCast(from, to, 1.0f, [&](int item) {
            offered.push_back(item);
            return -1.0f;
        });
        for (size_t item = 0; item < entries_.size(); ++item) {
            if (!entries_[item].live) {
                continue;
            }
            const bool wasOffered =
                std::find(offered.begin(), offered.end(), static_cast<int>(item)) != offered.end();
            const Aabb& box = entries_[item].tight;
            if (SegmentCrosses(box, from, to)) {
                EXPECT_TRUE(wasOffered) << "item " << item;
            }
            if (!SegmentCrosses(box.Expanded(0.01f), from, to)) {
                EXPECT_FALSE(wasOffered) << "item " << item;
            }
        }
    }

    static bool SegmentCrosses(const Aabb& box, Vector2 from, Vector2 to) {
        // Fine steps along the segment: slow and plain, which is the point.
        for (int i = 0; i <= 4000; ++i) {
            const float t = static_cast<float>(i) / 4000.0f;
            const Vector2 p = from + (to - from) * t;
            if (box.Overlaps({p, p})) {
                return true;
            }
        }
        return false;
    }

    AabbTree tree_;
    std::vector<Entry> entries_;
    int movesInPlace_ = 0;
};

TEST_F(AabbTreeTest, AnEmptyTreeFindsNothing) {
    EXPECT_TRUE(Found(BoxAround({0, 0}, {100, 100})).empty());
    int offered = 0;
    tree_.RayCast({-10, 0}, {10, 0}, 1.0f, [&](int) {
        ++offered;
        return -1.0f;
    });
    EXPECT_EQ(offered, 0);
}

TEST_F(AabbTreeTest, ALoneLeafIsFoundUpToItsEdges) {
    Add(7, BoxAround({1, 1}, {0.5f, 0.5f}));
    EXPECT_EQ(Found(BoxAround({2, 1}, {0.5f, 0.1f})), std::vector<int>{7});  // touching
    EXPECT_TRUE(Found(BoxAround({2.01f, 1}, {0.5f, 0.1f})).empty());
}

TEST_F(AabbTreeTest, FindsWhatAListFindsThroughInsertsRemovalsAndTightening) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
    std::uniform_real_distribution<float> half(0.05f, 1.5f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int next = 0;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 50; ++i) {
            Add(next++,
                BoxAround({coordinate(random), coordinate(random)}, {half(random), half(random)}));
        }
        for (size_t item = 0; item < entries_.size(); ++item) {
            Entry& entry = entries_[item];
            if (!entry.live) {
                continue;
            }
            const float roll = unit(random);
            if (roll < 0.2f) {
                Drop(static_cast<int>(item));
            } else if (roll < 0.5f) {
                // Anywhere inside its box, as a mover's bounds are inside its roomy box.
                const Vector2 size = entry.box.upper - entry.box.lower;
                const Vector2 lower = entry.box.lower + Vector2{size.x * unit(random) * 0.5f,
                                                                size.y * unit(random) * 0.5f};
                Tighten(static_cast<int>(item), {lower, lower + size * 0.5f});
            }
        }
        for (int q = 0; q < 30; ++q) {
            const Aabb area = BoxAround({coordinate(random), coordinate(random)},
                                        {half(random) * 2.0f, half(random) * 2.0f});
            ASSERT_EQ(Found(area), Expected(area)) << "round " << round << ", query " << q;
        }
        const int live = static_cast<int>(
            std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
        // A balanced tree: a small multiple of the logarithm of its leaves.
        ASSERT_LE(tree_.height(), 2.0 * std::log2(static_cast<double>(live) + 1.0) + 2.0);
    }
}

// Leaves inserted along a row are the worst order for a tree grown leaf by leaf. Once it has
// been searched as many times as it has leaves, it is built again top down, as shallow as a
// binary tree can be, and it goes on finding exactly what the list finds as the leaves change.
TEST_F(AabbTreeTest, ATreeGrownLeafByLeafIsBuiltAgainShallowOnceSearchedAsOften) {
    constexpr int kLeaves = 1024;
    const Vector2 half{0.3f, 0.4f};
    for (int i = 0; i < kLeaves; ++i) {
        Add(i, BoxAround({static_cast<float>(i) * 0.5f, static_cast<float>(i % 5)}, half));
    }
    const Aabb area = BoxAround({100.0f, 2.0f}, {1.0f, 1.0f});
    for (int search = 0; search < kLeaves; ++search) {
        ASSERT_EQ(Found(area), Expected(area));
    }
    EXPECT_EQ(tree_.height(), 10);

    std::mt19937 random(8);
    std::uniform_real_distribution<float> x(0.0f, 512.0f);
    std::uniform_real_distribution<float> y(0.0f, 5.0f);
    for (int i = 0; i < kLeaves; i += 3) {
        MoveTo(i, BoxAround({x(random), y(random)}, half), 0.1f);
    }
    for (int i = 1; i < kLeaves; i += 7) {
        Drop(i);
    }
    for (int q = 0; q < 200; ++q) {
        const Aabb somewhere = BoxAround({x(random), y(random)}, {2.0f, 1.0f});
        ASSERT_EQ(Found(somewhere), Expected(somewhere)) << "query " << q;
    }
}

// Crowds as a lawn has them, each box stepping a little every frame: the leaves keep their
// places or move to new ones, and every search must still find exactly what the list finds.
struct DriftCase {
    const char* name;
    // The step of box i at frame f.
    std::function<Vector2(int i, int frame)> step;
};

TEST_F(AabbTreeTest, FindsWhatAListFindsWhileBoxesDriftSlowly) {
    constexpr float kWalk = 0.005f;
    const std::vector<DriftCase> cases = {
        {"a crowd walking left together",
         [](int, int) {
             return Vector2{-kWalk, 0.0f};
         }},
        {"walkers among standers",
         [](int i, int) {
             return i % 3 == 0 ? Vector2{} : Vector2{-kWalk, 0.0f};
         }},
        {"walkers passing each other",
         [](int i, int) {
             return Vector2{i % 2 == 0 ? -kWalk : kWalk, 0.0f};
         }},
        {"walkers that stop and go on",
         [](int i, int frame) {
             return (frame / 40 + i) % 2 == 0 ? Vector2{-3.0f * kWalk, 0.0f} : Vector2{};
         }},
        {"drifting every way",
         [](int i, int frame) {
             const float turn = 0.05f * static_cast<float>(frame + 17 * i);
             return Vector2{std::cos(turn), std::sin(turn)} * (4.0f * kWalk);
         }},
        {"some jumping far now and then",
         [](int i, int frame) {
             return (frame + i) % 97 == 0 ? Vector2{i % 2 == 0 ? 6.0f : -6.0f, 0.0f}
                                          : Vector2{-kWalk, 0.0f};
         }},
    };
    for (const DriftCase& drift : cases) {
        SCOPED_TRACE(drift.name);
        tree_.Clear();
        entries_.clear();
        std::mt19937 random(9);
        std::uniform_real_distribution<float> x(0.0f, 9.0f);
        std::uniform_int_distribution<int> row(0, 4);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<Vector2> at;
        constexpr int kBoxes = 150;
        const Vector2 half{0.25f, 0.45f};
        for (int i = 0; i < kBoxes; ++i) {
            at.push_back({x(random), 0.5f + static_cast<float>(row(random))});
            Add(i, BoxAround(at.back(), half));
        }
        for (int frame = 0; frame < 400; ++frame) {
            for (int i = 0; i < kBoxes; ++i) {
                at[static_cast<size_t>(i)] += drift.step(i, frame);
                MoveTo(i, BoxAround(at[static_cast<size_t>(i)], half), 0.05f);
            }
            if (frame % 10 != 0) {
                continue;
            }
            for (int q = 0; q < 20; ++q) {
                const Aabb area = BoxAround({x(random) - 2.0f, 5.0f * unit(random)},
                                            {0.3f * unit(random), 0.3f * unit(random)});
                ASSERT_EQ(Found(area), Expected(area)) << "frame " << frame << ", query " << q;
            }
        }
        ExpectRayOffersWhatItCrosses({-4, 2.5f}, {12, 2.5f});
        ExpectRayOffersWhatItCrosses({-4, 0.2f}, {10, 4.8f});
    }
    EXPECT_GT(movesInPlace_, 0) << "no crowd ever kept its places: the moves in place went untried";
}

// Once the leaves are in, moving them (in place or to new places), taking some out and putting
// them back, and searching, all reuse the room the tree already has: a step allocates nothing.
TEST_F(AabbTreeTest, StepsAllocateNothingOnceTheLeavesAreIn) {
    std::mt19937 random(4);
    std::uniform_real_distribution<float> x(0.0f, 9.0f);
    std::uniform_real_distribution<float> y(0.0f, 5.0f);
    constexpr int kBoxes = 300;
    const Vector2 half{0.25f, 0.45f};
    std::vector<Vector2> at;
    for (int i = 0; i < kBoxes; ++i) {
        at.push_back({x(random), y(random)});
        Add(i, BoxAround(at.back(), half));
    }
    const uint64_t before = lawnkeep::testing::HeapAllocationCount();
    int64_t found = 0;
    for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < kBoxes; ++i) {
            Vector2& position = at[static_cast<size_t>(i)];
            position.x += (i + frame) % 50 == 0 ? 4.0f : -0.02f;
            MoveTo(i, BoxAround(position, half), 0.05f);
        }
        for (int i = frame % 7; i < kBoxes; i += 7) {
            Drop(i);
            Add(i, BoxAround({x(random), y(random)}, half));
        }
        for (int q = 0; q < 20; ++q) {
            tree_.Query(BoxAround({x(random), y(random)}, {0.5f, 0.5f}), [&](int) { ++found; });
            tree_.RayCast({-1, y(random)}, {10, y(random)}, 1.0f, [&](int) {
                ++found;
                return -1.0f;
            });
        }
    }
    const uint64_t allocations = lawnkeep::testing::HeapAllocationCount() - before;
    EXPECT_GT(found, 0);
    EXPECT_EQ(allocations, 0u);
}

// Boxes in a row along a ray: the walk offers the nearest first, and a hit there ends the
// search before any box behind it.
TEST_F(AabbTreeTest, ARayIsOfferedTheNearestBoxFirst) {
    constexpr int kBoxes = 40;
    for (int i = 0; i < kBoxes; ++i) {
        Add(i, BoxAround({static_cast<float>(i) + 0.5f, 0}, {0.2f, 0.2f}));
    }
    for (const bool forward : {true, false}) {
        const Vector2 from{forward ? 0.0f : static_cast<float>(kBoxes), 0.0f};
        const Vector2 to{forward ? static_cast<float>(kBoxes) : 0.0f, 0.0f};
        std::vector<int> offered;
        tree_.RayCast(from, to, 1.0f, [&](int item) {
            offered.push_back(item);
            const float near = forward ? static_cast<float>(item) + 0.3f
                                       : static_cast<float>(kBoxes - item) - 0.7f;
            return near / static_cast<float>(kBoxes);
        });
        EXPECT_EQ(offered, std::vector<int>{forward ? 0 : kBoxes - 1});
    }
}

TEST_F(AabbTreeTest, ClearForgetsEveryLeaf) {
    for (int i = 0; i < 20; ++i) {
        Add(i, BoxAround({static_cast<float>(i), 0}, {0.4f, 0.4f}));
    }
    ASSERT_FALSE(Found(BoxAround({5, 0}, {1, 1})).empty());
    tree_.Clear();
    entries_.clear();
    EXPECT_TRUE(Found(BoxAround({5, 0}, {100, 100})).empty());
    Add(0, BoxAround({5, 0}, {0.4f, 0.4f}));
    EXPECT_EQ(Found(BoxAround({5, 0}, {1, 1})), std::vector<int>{0});
}

TEST_F(AabbTreeTest, RaysAreOfferedEveryBoxTheyCross) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::uniform_real_distribution<float> half(0.1f, 1.0f);
    for (int i = 0; i < 120; ++i) {
        Add(i, BoxAround({coordinate(random), coordinate(random)}, {half(random), half(random)}));
    }
    ExpectRayOffersWhatItCrosses({-12, 0.3f}, {12, 0.3f});  // along x
    ExpectRayOffersWhatItCrosses({0.7f, -12}, {0.7f, 12});  // along y
    for (int i = 0; i < 20; ++i) {
        ExpectRayOffersWhatItCrosses({coordinate(random), coordinate(random)},
                                     {coordinate(random), coordinate(random)});
    }
}

// A visitor that reports a hit shortens the search: boxes beyond it are not offered, and 0 ends
// the search.
TEST_F(AabbTreeTest, AHitShortensTheRayAndZeroEndsIt) {
    for (int i = 0; i < 10; ++i) {
        Add(i, BoxAround({static_cast<float>(i) + 0.5f, 0}, {0.2f, 0.2f}));
    }
    std::vector<int> offered;
    const float searched = tree_.RayCast({0, 0}, {10, 0}, 1.0f, [&](int item) {
        offered.push_back(item);
        return item == 3 ? 0.33f : -1.0f;
    });
    EXPECT_FLOAT_EQ(searched, 0.33f);
    for (const int item : offered) {
        EXPECT_LE(item, 3) << "offered past the hit";
    }
    EXPECT_NE(std::find(offered.begin(), offered.end(), 3), offered.end());

    int calls = 0;
    EXPECT_EQ(tree_.RayCast({0, 0}, {10, 0}, 1.0f,
                            [&](int) {
                                ++calls;
                                return 0.0f;
                            }),
              0.0f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
