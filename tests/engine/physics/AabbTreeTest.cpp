#include "engine/physics/AabbTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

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

    void Tighten(int item, const Aabb& tight) {
        Entry& entry = entries_[static_cast<size_t>(item)];
        tree_.Tighten(entry.leaf, tight);
        entry.tight = tight;
    }

    std::vector<int> Found(const Aabb& area) const {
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
    void ExpectRayOffersWhatItCrosses(Vector2 from, Vector2 to) const {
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
