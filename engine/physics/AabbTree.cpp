/*
 * Keeps boxes in a balanced binary tree, stored in one node array, and lays out a second, four-way
 * copy of it for segment searches. Insert and Remove change the binary tree, refit the boxes above
 * the change and mark the copy stale; Widened brings the copy up to date before handing it out. A
 * leaf has two boxes: one that shapes the tree, and a tight one that goes into the copy. Tighten
 * and MoveInPlace write straight into a copy that is not stale, so such moves need no new layout.
 */
#include "engine/physics/AabbTree.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

bool Holds(const Aabb& outer, const Aabb& inner) {
    return outer.lower.x <= inner.lower.x && outer.lower.y <= inner.lower.y &&
           inner.upper.x <= outer.upper.x && inner.upper.y <= outer.upper.y;
}

float Perimeter(const Aabb& box) {
    return 2.0f * ((box.upper.x - box.lower.x) + (box.upper.y - box.lower.y));
}

}  // namespace

// Adding to nodes_ can move every node, so a reference from At must not be kept across this call;
// callers hold indices instead.
int AabbTree::Allocate() {
    if (free_ < 0) {
        nodes_.emplace_back();
        // The searches' copy never holds more nodes than the tree: it grows with the tree, as
        // a leaf is added, and never in a search.
        if (wide_.capacity() < nodes_.capacity()) {
            wide_.reserve(nodes_.capacity());
            wideSlots_.reserve(nodes_.capacity());
            building_.reserve(nodes_.capacity());
        }
        return static_cast<int>(nodes_.size()) - 1;
    }
    const int node = free_;
    // A free node's parent field holds the index of the next free node, so it is read before the
    // node is reset.
    free_ = At(node).parent;
    At(node) = Node{};
    return node;
}

void AabbTree::Free(int node) {
    At(node) = Node{};
    At(node).parent = free_;
    // The height tells a slot's state: -1 is free, 0 a leaf, above 0 an inner node. Rebuild relies
    // on this when it scans the array.
    At(node).height = -1;
    free_ = node;
}

// A tree of n leaves has n - 1 nodes above them.
void AabbTree::Reserve(size_t leaves) {
    nodes_.reserve(2 * leaves);
    wide_.reserve(nodes_.capacity());
    wideSlots_.reserve(nodes_.capacity());
    building_.reserve(nodes_.capacity());
}

void AabbTree::Clear() {
    nodes_.clear();
    root_ = -1;
    free_ = -1;
    wide_.clear();
    // An empty copy already matches an empty tree, so there is nothing to lay out.
    wideStale_ = false;
    leafCount_ = 0;
    insertedSinceBuild_ = 0;
    searchesSinceBuild_ = 0;
}

const std::vector<AabbTree::Wide>& AabbTree::Widened() {
    searchesSinceBuild_ = std::min(searchesSinceBuild_ + 1, leafCount_);
    // The tree is built anew only when insertions and searches have both reached the leaf count:
    // with 100 leaves, 100 of each. The check for leaves keeps Build from an empty range. This
    // comes before the stale check because Rebuild marks the copy stale.
    if (leafCount_ > 0 && insertedSinceBuild_ >= leafCount_ && searchesSinceBuild_ >= leafCount_) {
        Rebuild();
    }
    if (wideStale_) {
        wide_.clear();
        wideSlots_.resize(nodes_.size());
        if (root_ >= 0) {
            Widen(root_);
        }
        wideStale_ = false;
    }
    return wide_;
}

// Lays out the node and its subtree, a lone leaf as a node with one child; returns its place.
// The node's children stand in for it, and the widest of them that has children of its own
// makes room for those, until there are four. The recursion goes as deep as the tree, which
// the balancing keeps shallow.
int AabbTree::Widen(int node) {
    std::array<int, kWidth> children{};
    size_t count = 0;
    if (IsLeaf(node)) {
        children[count++] = node;
    } else {
        children[count++] = At(node).child1;
        children[count++] = At(node).child2;
    }
    while (count < kWidth) {
        // kWidth stands for "none found yet"; if it is still there after the loop, only leaves are
        // left and the node keeps fewer than four children.
        size_t widest = kWidth;
        for (size_t k = 0; k < count; ++k) {
            if (!IsLeaf(children[k]) &&
                (widest == kWidth ||
                 Perimeter(At(children[k]).box) > Perimeter(At(children[widest]).box))) {
                widest = k;
            }
        }
        if (widest == kWidth) {
            break;
        }
        const Node& split = At(children[widest]);
        // One entry becomes two, so the count goes 2, 3, 4, and the split node's own box does not
        // appear in the copy.
        children[widest] = split.child1;
        children[count++] = split.child2;
    }
    const auto at = static_cast<int>(wide_.size());
    wide_.emplace_back();
    for (size_t k = 0; k < kWidth; ++k) {
        Wide& out = wide_[static_cast<size_t>(at)];
        if (k >= count) {
            // Never met: the lower corner past the upper.
            constexpr float kFar = std::numeric_limits<float>::infinity();
            SetLane(out, k, {{kFar, kFar}, {-kFar, -kFar}});
            out.child[k] = kNoChild;
            continue;
        }
        const Node& child = At(children[k]);
        if (IsLeaf(children[k])) {
            SetLane(out, k, child.tight);
            // The item is stored as its complement, 5 as -6 and 0 as -1, so a non-negative item
            // always shows as a negative number, unlike a place in wide_.
            out.child[k] = ~child.child2;
            // Place and lane in one number: place 3, lane 2 gives 3 * 4 + 2 = 14, which Tighten
            // takes apart again with / and %.
            wideSlots_[static_cast<size_t>(children[k])] =
                at * static_cast<int>(kWidth) + static_cast<int>(k);
        } else {
            SetLane(out, k, child.box);
            const int below = Widen(children[k]);
            // The recursion appends to wide_, so the node is looked up again by its index rather
            // than through `out`.
            wide_[static_cast<size_t>(at)].child[k] = below;
        }
    }
    return at;
}

// Leaves keep their indices, so those Insert returned stay valid; only the inner nodes are
// replaced.
void AabbTree::Rebuild() {
    building_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        if (node.height == 0) {
            // The sum is twice the centre. The factor does not matter, as these values are only
            // compared with one another.
            building_.push_back({node.box.lower + node.box.upper, static_cast<int>(i)});
        }
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].height > 0) {
            // For n leaves this frees n - 1 nodes, just as many as Build takes, so nodes_ does not
            // grow.
            Free(static_cast<int>(i));
        }
    }
    root_ = Build(0, building_.size());
    At(root_).parent = -1;
    insertedSinceBuild_ = 0;
    searchesSinceBuild_ = 0;
    wideStale_ = true;
}

// Halves the range by count, so the depth stays logarithmic even when all centres are equal: 5
// leaves part into 2 and 3. The range must not be empty.
int AabbTree::Build(size_t begin, size_t end) {
    if (end - begin == 1) {
        return building_[begin].leaf;
    }
    Aabb spread{building_[begin].center, building_[begin].center};
    for (size_t i = begin; i < end; ++i) {
        spread = spread.Union({building_[i].center, building_[i].center});
    }
    const bool alongX = spread.upper.x - spread.lower.x >= spread.upper.y - spread.lower.y;
    const size_t middle = begin + (end - begin) / 2;
    // Only the parting around the middle matters, not the order inside each half, so a full sort
    // is not needed.
    std::nth_element(building_.begin() + static_cast<std::ptrdiff_t>(begin),
                     building_.begin() + static_cast<std::ptrdiff_t>(middle),
                     building_.begin() + static_cast<std::ptrdiff_t>(end),
                     [alongX](const BuildItem& a, const BuildItem& b) {
                         return alongX ? a.center.x < b.center.x : a.center.y < b.center.y;
                     });
    const int first = Build(begin, middle);
    const int second = Build(middle, end);
    const int parent = Allocate();
    Node& node = At(parent);
    node.child1 = first;
    node.child2 = second;
    node.box = At(first).box.Union(At(second).box);
    node.height = 1 + std::max(At(first).height, At(second).height);
    At(first).parent = parent;
    At(second).parent = parent;
    return parent;
}

void AabbTree::Tighten(int leaf, const Aabb& tight) {
    LAWNKEEP_ASSERT(leaf >= 0 && static_cast<size_t>(leaf) < nodes_.size() && IsLeaf(leaf));
    At(leaf).tight = tight;
    // In a stale copy the recorded slot may no longer be this leaf's; the next layout reads the
    // tight box from the node anyway.
    if (!wideStale_) {
        const auto slot = static_cast<size_t>(wideSlots_[static_cast<size_t>(leaf)]);
        SetLane(wide_[slot / kWidth], slot % kWidth, tight);
    }
}

bool AabbTree::MoveInPlace(int leaf, const Aabb& box, const Aabb& tight) {
    LAWNKEEP_ASSERT(leaf >= 0 && static_cast<size_t>(leaf) < nodes_.size() && IsLeaf(leaf));
    const int parent = At(leaf).parent;
    // If the parent's box holds the new one, so do all the boxes above it, and nothing needs
    // refitting. A lone root has no parent and gives false. On false the leaf is unchanged.
    if (parent < 0 || !Holds(At(parent).box, box)) {
        return false;
    }
    At(leaf).box = box;
    Tighten(leaf, tight);
    return true;
}

int AabbTree::Insert(const Aabb& box, int item) {
    wideStale_ = true;
    ++leafCount_;
    insertedSinceBuild_ = std::min(insertedSinceBuild_ + 1, leafCount_);
    const int leaf = Allocate();
    At(leaf).box = box;
    At(leaf).tight = box;
    // A leaf has no children, so child2 carries its item.
    At(leaf).child2 = item;
    if (root_ < 0) {
        root_ = leaf;
        return leaf;
    }
    const int sibling = PickSibling(box);
    const int oldParent = At(sibling).parent;
    // The new parent takes the sibling's place in the tree, with the sibling and the leaf below
    // it. The leaf's height is 0, so the sibling's alone decides the parent's.
    const int parent = Allocate();
    At(parent).parent = oldParent;
    At(parent).box = box.Union(At(sibling).box);
    At(parent).height = At(sibling).height + 1;
    At(parent).child1 = sibling;
    At(parent).child2 = leaf;
    At(sibling).parent = parent;
    At(leaf).parent = parent;
    if (oldParent < 0) {
        root_ = parent;
    } else {
        Node& above = At(oldParent);
        (above.child1 == sibling ? above.child1 : above.child2) = parent;
    }
    Refit(parent);
    return leaf;
}

// Goes down while one child costs less to join than starting a new pair here: the cost is the
// perimeter the new box adds to the boxes it ends up inside.
int AabbTree::PickSibling(const Aabb& box) const {
    int node = root_;
    while (!IsLeaf(node)) {
        const Node& current = At(node);
        const float area = Perimeter(current.box);
        const float combined = Perimeter(current.box.Union(box));
        // With a perimeter of 20 here and 26 once joined, a pair here costs 52 and going down
        // passes on 12. A leaf child whose joined perimeter is 18 then costs 30, so the search
        // goes down.
        const float here = 2.0f * combined;
        const float inherited = 2.0f * (combined - area);
        const auto descend = [&](int child) {
            const float joined = Perimeter(box.Union(At(child).box));
            // Joining a leaf makes a new node, so its whole perimeter counts; an inner child
            // exists already, so only its growth does.
            return (IsLeaf(child) ? joined : joined - Perimeter(At(child).box)) + inherited;
        };
        const float cost1 = descend(current.child1);
        const float cost2 = descend(current.child2);
        if (here < cost1 && here < cost2) {
            break;
        }
        node = cost1 < cost2 ? current.child1 : current.child2;
    }
    return node;
}

void AabbTree::Remove(int leaf) {
    LAWNKEEP_ASSERT(leaf >= 0 && static_cast<size_t>(leaf) < nodes_.size() && IsLeaf(leaf));
    wideStale_ = true;
    --leafCount_;
    if (leaf == root_) {
        root_ = -1;
        Free(leaf);
        return;
    }
    const int parent = At(leaf).parent;
    const int grandParent = At(parent).parent;
    // An inner node must have two children, so the parent goes along with the leaf and the sibling
    // moves up into its place.
    const int sibling = At(parent).child1 == leaf ? At(parent).child2 : At(parent).child1;
    At(sibling).parent = grandParent;
    if (grandParent < 0) {
        root_ = sibling;
    } else {
        Node& above = At(grandParent);
        (above.child1 == parent ? above.child1 : above.child2) = sibling;
    }
    Free(parent);
    Free(leaf);
    if (grandParent >= 0) {
        Refit(grandParent);
    }
}

// Walks up to the root and must start at an inner node. Balance may put another node in this
// place, so the walk goes on from the one it returns.
void AabbTree::Refit(int node) {
    while (node >= 0) {
        node = Balance(node);
        Node& current = At(node);
        const Node& child1 = At(current.child1);
        const Node& child2 = At(current.child2);
        current.height = 1 + std::max(child1.height, child2.height);
        current.box = child1.box.Union(child2.box);
        node = current.parent;
    }
}

// A child two levels taller than its sibling is lifted in its parent's place.
int AabbTree::Balance(int node) {
    const Node& current = At(node);
    if (IsLeaf(node) || current.height < 2) {
        return node;
    }
    const int balance = At(current.child2).height - At(current.child1).height;
    if (balance > 1) {
        return Rotate(node, current.child2, current.child1);
    }
    if (balance < -1) {
        return Rotate(node, current.child1, current.child2);
    }
    return node;
}

// `up` takes the node's place with the node as its child; the taller of up's children stays
// with it, the shorter goes down beside `stays`.
int AabbTree::Rotate(int node, int up, int stays) {
    Node& down = At(node);
    Node& lifted = At(up);
    // `up` is at least two levels taller than `stays`, so it has children of its own to hand over.
    const int taller =
        At(lifted.child1).height > At(lifted.child2).height ? lifted.child1 : lifted.child2;
    const int shorter = taller == lifted.child1 ? lifted.child2 : lifted.child1;

    lifted.parent = down.parent;
    if (lifted.parent < 0) {
        root_ = up;
    } else {
        Node& above = At(lifted.parent);
        (above.child1 == node ? above.child1 : above.child2) = up;
    }
    (down.child1 == up ? down.child1 : down.child2) = shorter;
    At(shorter).parent = node;
    down.parent = up;
    lifted.child1 = node;
    lifted.child2 = taller;

    // The lowered node comes first, since the lifted one is measured from it. With `stays` at
    // height 1 and up's children at 2 and 1, the lowered node gets 2 and the lifted one 3, where
    // the node had 4.
    down.box = At(stays).box.Union(At(shorter).box);
    down.height = 1 + std::max(At(stays).height, At(shorter).height);
    lifted.box = down.box.Union(At(taller).box);
    lifted.height = 1 + std::max(down.height, At(taller).height);
    return up;
}

// The four boxes at once, slab by slab: where the segment enters and leaves each along the
// axis, or, when it runs parallel to the axis, whether it lies between the box's sides.
std::array<AabbTree::Crossing, AabbTree::kWidth> AabbTree::CrossingsFarthestFirst(
    const Wide& node, const Segment& segment, float maxFraction) {
    Floats enter{0.0f, 0.0f, 0.0f, 0.0f};
    const float limit = maxFraction + kFractionSlack;
    Floats leave{limit, limit, limit, limit};
    // Lanes without a child start out false, and nothing below can turn them true.
    Lanes between = Load(node.child) != kNoChild;
    const auto slab = [&](const std::array<float, kWidth>& lower,
                          const std::array<float, kWidth>& upper, float start, float step) {
        const Floats low = Load(lower) - kRaySlack;
        const Floats high = Load(upper) + kRaySlack;
        // Dividing by a zero step could give 0 / 0 for a start right on a side, so a parallel
        // segment is compared with the sides instead.
        if (step == 0.0f) {
            between &= (low <= start) & (start <= high);
            return;
        }
        // Leaving the slack aside, sides at 2 and 4 with a start of 0 and a step of 8 give 0.25
        // and 0.5. A negative step meets the upper side first, hence the swap.
        const Floats toLow = (low - start) / step;
        const Floats toHigh = (high - start) / step;
        const Lanes lowFirst = toLow <= toHigh;
        const Floats near = lowFirst ? toLow : toHigh;
        const Floats far = lowFirst ? toHigh : toLow;
        enter = enter < near ? near : enter;
        leave = far < leave ? far : leave;
    };
    slab(node.lowerX, node.upperX, segment.from.x, segment.delta.x);
    slab(node.lowerY, node.upperY, segment.from.y, segment.delta.y);
    // A box is crossed only where the two axes overlap: entering one at 0.4 after leaving the
    // other at 0.3 is a miss.
    between &= enter <= leave;

    std::array<Crossing, kWidth> crossings;
    size_t count = 0;
    for (size_t k = 0; k < kWidth; ++k) {
        if (between[k] == 0) {
            continue;
        }
        const Crossing crossing{enter[k], node.child[k]};
        // Insertion sort by falling entry: 0.1, 0.5, 0.3 end up as 0.5, 0.3, 0.1. Equal entries
        // keep their lane order.
        size_t at = count++;
        for (; at > 0 && crossings[at - 1].enter < crossing.enter; --at) {
            crossings[at] = crossings[at - 1];
        }
        crossings[at] = crossing;
    }
    // The unused places are filled, so the first kNoChild marks the end of the crossings.
    for (; count < kWidth; ++count) {
        crossings[count] = {0.0f, kNoChild};
    }
    return crossings;
}

}  // namespace engine
