#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Vector2.h"
#include "engine/physics/ColliderShape.h"

namespace engine {

// A balanced bounding-volume tree of boxes, each leaf carrying an item number. It keeps the
// boxes exactly as given (the caller chooses any room around them). Searches walk a copy with
// up to four children a node, their boxes side by side, on a stack that needs no allocation:
// a search in a crowd is bound by how long each step waits for the next node, and a wide
// node halves the steps. The first search after a change lays the copy out again.
//
// Leaves inserted one by one find their places by a greedy descent, and a tree grown that way
// (or churned by movers leaving their boxes) has loose boxes that overlap: a search visits about
// twice the nodes it would in a tree built top down. So once a tree has had as many inserts as
// it has leaves and been searched as often, the next search builds it again top down. That costs
// about what the inserts and the searches since the last build did, and a tree that is searched
// rarely is rarely rebuilt.
class AabbTree {
public:
    // Returns the leaf that holds the item, for Remove and Tighten.
    int Insert(const Aabb& box, int item);
    // What searches test the leaf by from now on, a box inside the one it was inserted with:
    // a mover keeps its roomy place in the tree while searches meet only its shape's bounds.
    void Tighten(int leaf, const Aabb& tight);
    // Gives the leaf a new box (and search box) where it is, when its parent's box holds it:
    // nothing above changes, not even the searches' copy. False, changing nothing, otherwise.
    bool MoveInPlace(int leaf, const Aabb& box, const Aabb& tight);
    void Remove(int leaf);
    void Clear();
    // Room for this many leaves, so that inserting up to them never allocates.
    void Reserve(size_t leaves);

    // Calls visit(item) for every leaf whose box overlaps the area (touching counts).
    template <class Visit>
    void Query(const Aabb& area, const Visit& visit);

    // Calls visit(item) for every leaf whose box the segment from..to crosses within the
    // fraction of its length still searched, from maxFraction on. The visitor returns the new
    // fraction (a nearer hit shortens the search; 0 ends it) or a negative value to keep the
    // length unchanged. Returns the fraction searched in the end.
    template <class Visit>
    float RayCast(Vector2 from, Vector2 to, float maxFraction, const Visit& visit);

    int height() const { return root_ < 0 ? 0 : nodes_[static_cast<size_t>(root_)].height; }

private:
    struct Node {
        Aabb box;
        int parent = -1;  // the next free node while free
        int child1 = -1;  // -1 for a leaf
        int child2 = -1;  // a leaf's item
        int height = 0;   // 0 for a leaf
        Aabb tight;       // a leaf's box for searches
    };

    // The tree as searches read it: up to four children a node, the boxes side by side. A
    // child is a node's place in the list, or ~item for a leaf.
    static constexpr size_t kWidth = 4;
    static constexpr int kNoChild = std::numeric_limits<int>::min();
    struct Wide {
        std::array<float, kWidth> lowerX;
        std::array<float, kWidth> lowerY;
        std::array<float, kWidth> upperX;
        std::array<float, kWidth> upperY;
        std::array<int, kWidth> child;
    };
    // Four lanes side by side, compared in one go where the machine can.
    using Floats = float __attribute__((vector_size(16)));
    using Lanes = int32_t __attribute__((vector_size(16)));
    static void SetLane(Wide& node, size_t lane, const Aabb& box) {
        node.lowerX[lane] = box.lower.x;
        node.lowerY[lane] = box.lower.y;
        node.upperX[lane] = box.upper.x;
        node.upperY[lane] = box.upper.y;
    }
    static Floats Load(const std::array<float, kWidth>& values) {
        Floats lanes;
        std::memcpy(&lanes, values.data(), sizeof(lanes));
        return lanes;
    }
    static Lanes Load(const std::array<int, kWidth>& values) {
        Lanes lanes;
        std::memcpy(&lanes, values.data(), sizeof(lanes));
        return lanes;
    }
    // All ones in the lane of each child whose box meets the area.
    static Lanes Meets(const Wide& node, const Aabb& area) {
        return (Load(node.lowerX) <= area.upper.x) & (area.lower.x <= Load(node.upperX)) &
               (Load(node.lowerY) <= area.upper.y) & (area.lower.y <= Load(node.upperY));
    }
    // A wide node stands for at least one level of the tree and leaves at most three children
    // a level on the stack: deep enough for any height the balancing allows (it grows with the
    // logarithm of the leaves: 64 levels hold far more boxes than memory).
    static constexpr int kStackSize = 3 * 64 + 1;
    // Leaves found are handed to the visitor in batches of at least this many.
    static constexpr int kFoundBatch = 32;

    bool IsLeaf(int node) const { return nodes_[static_cast<size_t>(node)].child1 < 0; }
    const Node& At(int node) const { return nodes_[static_cast<size_t>(node)]; }
    Node& At(int node) { return nodes_[static_cast<size_t>(node)]; }
    int Allocate();
    void Free(int node);
    int PickSibling(const Aabb& box) const;
    // Walks up from the node, rebalancing and refitting every ancestor.
    void Refit(int node);
    int Balance(int node);
    int Rotate(int node, int up, int stays);
    // How far past a box, in world units and in fractions of the segment, a ray still counts
    // as crossing it: the exact shape test decides, the box must only never turn a hit away.
    static constexpr float kRaySlack = ColliderShape::kContactTolerance;
    static constexpr float kFractionSlack = 1e-4f;
    struct Segment {
        Vector2 from;
        Vector2 delta;
    };
    // A child the segment crosses, and the fraction of the segment where it enters its box.
    struct Crossing {
        float enter;
        int child;
    };
    // The node's children whose boxes the segment crosses within maxFraction, farthest entry
    // first; the rest are kNoChild, at the end.
    static std::array<Crossing, kWidth> CrossingsFarthestFirst(const Wide& node,
                                                               const Segment& segment,
                                                               float maxFraction);
    // The searches' copy, laid out again after the tree changed; the tree is first built
    // again when it is due.
    const std::vector<Wide>& Widened();
    int Widen(int node);
    // Builds the tree again from its leaves, top down, each node split at the middle of its
    // leaves' centres along the longer side. The leaves keep their nodes.
    void Rebuild();
    int Build(size_t begin, size_t end);

    // A leaf's centre (doubled: only the order counts) while the tree is built.
    struct BuildItem {
        Vector2 center;
        int leaf;
    };
    std::vector<BuildItem> building_;

    std::vector<Node> nodes_;
    int root_ = -1;
    int free_ = -1;
    std::vector<Wide> wide_;
    std::vector<int> wideSlots_;  // by leaf: its wide node times kWidth plus its lane
    bool wideStale_ = false;
    int leafCount_ = 0;
    int insertedSinceBuild_ = 0;
    int searchesSinceBuild_ = 0;
};

template <class Visit>
void AabbTree::Query(const Aabb& area, const Visit& visit) {
    const std::vector<Wide>& wide = Widened();
    if (wide.empty()) {
        return;
    }
    std::array<int, kStackSize> stack;
    std::array<int, kFoundBatch + kWidth> found;
    int count = 0;
    int foundCount = 0;
    stack[static_cast<size_t>(count++)] = 0;
    while (count > 0) {
        const Wide& node = wide[static_cast<size_t>(stack[static_cast<size_t>(--count)])];
        // The four boxes are compared at once, and nothing branches on whether one meets the
        // area, which no guess predicts: every child is written both ways and counted where it
        // belongs.
        const Lanes meets = Meets(node, area);
        const auto take = [&](size_t k) {
            const int child = node.child[k];
            const int leaf = static_cast<int>(child < 0);
            const int in = meets[k] & 1;
            found[static_cast<size_t>(foundCount)] = ~child;
            foundCount += in & leaf;
            stack[static_cast<size_t>(count)] = child;
            count += in & (leaf ^ 1);
        };
        static_assert(kWidth == 4);
        take(0);
        take(1);
        take(2);
        take(3);
        LAWNKEEP_ASSERT(count + static_cast<int>(kWidth) <= kStackSize);
        if (foundCount >= kFoundBatch) {
            for (int i = 0; i < foundCount; ++i) {
                visit(found[static_cast<size_t>(i)]);
            }
            foundCount = 0;
        }
    }
    for (int i = 0; i < foundCount; ++i) {
        visit(found[static_cast<size_t>(i)]);
    }
}

template <class Visit>
float AabbTree::RayCast(Vector2 from, Vector2 to, float maxFraction, const Visit& visit) {
    const std::vector<Wide>& wide = Widened();
    float searched = maxFraction;
    if (wide.empty()) {
        return searched;
    }
    const Segment segment{from, to - from};
    // Nearest on top: a near hit found first shortens the search before the far boxes.
    std::array<Crossing, kStackSize> stack;
    int count = 0;
    stack[static_cast<size_t>(count++)] = {0.0f, 0};
    while (count > 0) {
        const Crossing next = stack[static_cast<size_t>(--count)];
        if (next.enter > searched + kFractionSlack) {
            continue;
        }
        if (next.child < 0) {
            const float fraction = visit(~next.child);
            if (fraction == 0.0f) {
                return 0.0f;
            }
            if (fraction > 0.0f) {
                searched = fraction;
            }
            continue;
        }
        const std::array<Crossing, kWidth> crossings =
            CrossingsFarthestFirst(wide[static_cast<size_t>(next.child)], segment, searched);
        for (const Crossing& crossing : crossings) {
            if (crossing.child != kNoChild) {
                LAWNKEEP_ASSERT(count < kStackSize);
                stack[static_cast<size_t>(count++)] = crossing;
            }
        }
    }
    return searched;
}

}  // namespace engine
