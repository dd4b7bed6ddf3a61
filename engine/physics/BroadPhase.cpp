#include "engine/physics/BroadPhase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace engine {
namespace {

// Room around a moving shape in the tree: a walking zombie (about 1/60 unit a step) keeps its
// box for several steps. A shape changed in place gets none: standing plants are most of a
// lawn, and every bit of room costs each query near them.
constexpr float kMargin = 0.05f;
// A box stretches along the move by this many steps of it, so a steady walker or bullet is
// refitted every few steps rather than every step. Searches meet a leaf by its shape's own
// bounds, so the stretch costs them only in the looser boxes above it; four steps weigh that
// against the refits for walkers of a sixtieth of a unit a step.
constexpr float kPredictedSteps = 4.0f;
// A jump longer than this (a pooled object placed anew, a bullet wrapped round) predicts
// nothing: the next step starts somewhere else.
constexpr float kLongestPredictedJump = 0.5f;
// How far a tree box may outgrow its shape, past the margin and the stretch, before it is
// refitted: a shrunk shape or a stopped walker gives the excess back.
constexpr float kSlack = 2.0f * kMargin;

constexpr float kTolerance = ColliderShape::kContactTolerance;

bool Contains(const Aabb& outer, const Aabb& inner) {
    return outer.lower.x <= inner.lower.x && outer.lower.y <= inner.lower.y &&
           inner.upper.x <= outer.upper.x && inner.upper.y <= outer.upper.y;
}

// How far a box reaches ahead along a move; nothing for a long jump.
Vector2 Stretch(Vector2 displacement) {
    if (displacement.sqrMagnitude() > kLongestPredictedJump * kLongestPredictedJump) {
        return Vector2::zero();
    }
    return displacement * kPredictedSteps;
}

// The box the tree is given: tight in place; moving, with the margin and stretched ahead.
Aabb Fitted(const Aabb& bounds, Vector2 displacement) {
    if (displacement == Vector2::zero()) {
        return bounds;
    }
    Aabb box = bounds.Expanded(kMargin);
    const Vector2 stretch = Stretch(displacement);
    (stretch.x < 0.0f ? box.lower.x : box.upper.x) += stretch.x;
    (stretch.y < 0.0f ? box.lower.y : box.upper.y) += stretch.y;
    return box;
}

// The largest tree box the bounds may keep. It reaches as far behind as ahead, so a mover
// uses up the stretch ahead before it is refitted.
Aabb Loosest(const Aabb& bounds, Vector2 displacement) {
    const Vector2 stretch = Stretch(displacement);
    const float reach = kMargin + kSlack;
    const Vector2 extent{reach + std::fabs(stretch.x), reach + std::fabs(stretch.y)};
    return {bounds.lower - extent, bounds.upper + extent};
}

// Every proxy of the tree whose bounds meet the area (the tree searches by them) and that
// passes the exact test.
template <class Test>
void Collect(AabbTree& tree, const std::vector<Proxy>& proxies, const Aabb& area, const Test& test,
             std::vector<ProxyHit>& hits) {
    tree.Query(area, [&](int index) {
        const Proxy& proxy = proxies[static_cast<size_t>(index)];
        if (test(proxy)) {
            hits.push_back({proxy.id, index});
        }
    });
}

// Calls visit(tree) for every set bit of the trees, lowest first.
template <class Visit>
void ForEachTree(uint32_t trees, const Visit& visit) {
    while (trees != 0) {
        visit(std::countr_zero(trees));
        trees &= trees - 1;
    }
}

}  // namespace

BroadPhase::BroadPhase() : seenLayerChanges_(GameObject::LayerChangeCount()) {}

int BroadPhase::Add(Collider2D* collider, const ColliderShape& shape) {
    int index = static_cast<int>(proxies_.size());
    if (freeProxies_.empty()) {
        proxies_.emplace_back();
        // Removing a proxy, in the middle of a frame, must not allocate.
        freeProxies_.reserve(proxies_.capacity());
    } else {
        index = freeProxies_.back();
        freeProxies_.pop_back();
    }
    Proxy& proxy = proxies_[static_cast<size_t>(index)];
    proxy.shape = shape;
    proxy.reach = shape.Reach();
    proxy.bounds = ColliderShape::BoundsAt(shape.center, proxy.reach);
    proxy.id = collider->GetInstanceID();
    proxy.collider = collider;
    proxy.object = collider->gameObject();
    proxy.tree = TreeOf(proxy.object->layer());
    Fill(proxy.tree);
    Insert(index, Vector2::zero());
    return index;
}

void BroadPhase::Reserve(const std::vector<Collider2D*>& colliders) {
    proxies_.reserve(colliders.size());
    freeProxies_.reserve(proxies_.capacity());
    std::array<size_t, kTreeCount> perTree{};
    for (const Collider2D* collider : colliders) {
        if (const GameObject* object = collider->gameObject()) {
            ++perTree[static_cast<size_t>(TreeOf(object->layer()))];
        }
    }
    for (size_t tree = 0; tree < perTree.size(); ++tree) {
        if (perTree[tree] > 0) {
            trees_[tree].Reserve(perTree[tree]);
            waiting_[tree].reserve(perTree[tree]);
        }
    }
}

void BroadPhase::Insert(int index, Vector2 displacement) {
    Proxy& proxy = proxies_[Checked(index)];
    proxy.treeBox = Fitted(proxy.bounds, displacement);
    AabbTree& tree = trees_[static_cast<size_t>(proxy.tree)];
    proxy.node = tree.Insert(proxy.treeBox, index);
    tree.Tighten(proxy.node, proxy.bounds);
}

void BroadPhase::Fill(int tree) {
    const int size = ++treeSizes_[static_cast<size_t>(tree)];
    if (size == 1 && tree < LayerMask::kLayerCount) {
        occupied_ |= 1u << tree;
    }
    std::vector<int>& waiting = waiting_[static_cast<size_t>(tree)];
    if (waiting.capacity() < static_cast<size_t>(size)) {
        waiting.reserve(2 * static_cast<size_t>(size));
    }
}

void BroadPhase::Empty(int tree) {
    if (--treeSizes_[static_cast<size_t>(tree)] == 0 && tree < LayerMask::kLayerCount) {
        occupied_ &= ~(1u << tree);
    }
}

bool BroadPhase::Fits(const Proxy& proxy, Vector2 displacement) {
    return displacement == Vector2::zero()
               ? proxy.treeBox == proxy.bounds
               : Contains(proxy.treeBox, proxy.bounds) &&
                     Contains(Loosest(proxy.bounds, displacement), proxy.treeBox);
}

// A proxy waiting for a new box keeps its old one in the tree, which may no longer hold its
// bounds: the searches meet it by them only once it is refitted.
void BroadPhase::Move(int index, const ColliderShape& shape, Vector2 displacement) {
    Proxy& proxy = proxies_[Checked(index)];
    proxy.shape = shape;
    proxy.reach = shape.Reach();
    proxy.bounds = ColliderShape::BoundsAt(shape.center, proxy.reach);
    Moved(proxy, index, displacement);
}

void BroadPhase::Shift(int index, Vector2 center, Vector2 displacement) {
    Proxy& proxy = proxies_[Checked(index)];
    proxy.shape.center = center;
    proxy.bounds = ColliderShape::BoundsAt(center, proxy.reach);
    Moved(proxy, index, displacement);
}

void BroadPhase::Moved(Proxy& proxy, int index, Vector2 displacement) {
    proxy.step = displacement;
    if (proxy.waiting >= 0) {
        return;
    }
    if (Fits(proxy, displacement)) {
        trees_[static_cast<size_t>(proxy.tree)].Tighten(proxy.node, proxy.bounds);
    } else {
        Await(index);
    }
}

void BroadPhase::Await(int index) {
    Proxy& proxy = proxies_[static_cast<size_t>(index)];
    std::vector<int>& waiting = waiting_[static_cast<size_t>(proxy.tree)];
    proxy.waiting = static_cast<int>(waiting.size());
    waiting.push_back(index);
    waitingTrees_ |= 1u << proxy.tree;
}

void BroadPhase::StopAwaiting(Proxy& proxy) {
    std::vector<int>& waiting = waiting_[static_cast<size_t>(proxy.tree)];
    const int last = waiting.back();
    waiting[static_cast<size_t>(proxy.waiting)] = last;
    proxies_[static_cast<size_t>(last)].waiting = proxy.waiting;
    waiting.pop_back();
    proxy.waiting = -1;
}

void BroadPhase::Settle(uint32_t trees) {
    ForEachTree(trees & waitingTrees_, [&](int tree) {
        AabbTree& boxes = trees_[static_cast<size_t>(tree)];
        for (const int index : waiting_[static_cast<size_t>(tree)]) {
            Proxy& proxy = proxies_[static_cast<size_t>(index)];
            proxy.waiting = -1;
            if (Fits(proxy, proxy.step)) {
                boxes.Tighten(proxy.node, proxy.bounds);
                continue;
            }
            // A walker in a crowd often stays inside the box it shares with a neighbour.
            const Aabb box = Fitted(proxy.bounds, proxy.step);
            if (boxes.MoveInPlace(proxy.node, box, proxy.bounds)) {
                proxy.treeBox = box;
            } else {
                boxes.Remove(proxy.node);
                Insert(index, proxy.step);
            }
        }
        waiting_[static_cast<size_t>(tree)].clear();
        waitingTrees_ &= ~(1u << tree);
    });
}

void BroadPhase::Remove(int index) {
    Proxy& proxy = proxies_[Checked(index)];
    if (proxy.waiting >= 0) {
        StopAwaiting(proxy);
    }
    trees_[static_cast<size_t>(proxy.tree)].Remove(proxy.node);
    Empty(proxy.tree);
    proxy = Proxy{};
    freeProxies_.push_back(index);
}

void BroadPhase::Clear() {
    for (AabbTree& tree : trees_) {
        tree.Clear();
    }
    proxies_.clear();
    freeProxies_.clear();
    treeSizes_.fill(0);
    for (std::vector<int>& waiting : waiting_) {
        waiting.clear();
    }
    waitingTrees_ = 0;
    occupied_ = 0;
    seenLayerChanges_ = GameObject::LayerChangeCount();
}

// The tree box moves as it is: only the layer changed. One waiting for a new box gets it in
// the new tree.
bool BroadPhase::RefileLayersNow() {
    seenLayerChanges_ = GameObject::LayerChangeCount();
    bool moved = false;
    for (size_t index = 0; index < proxies_.size(); ++index) {
        Proxy& proxy = proxies_[index];
        if (proxy.collider == nullptr || TreeOf(proxy.object->layer()) == proxy.tree) {
            continue;
        }
        moved = true;
        const bool waited = proxy.waiting >= 0;
        if (waited) {
            StopAwaiting(proxy);
        }
        trees_[static_cast<size_t>(proxy.tree)].Remove(proxy.node);
        Empty(proxy.tree);
        proxy.tree = TreeOf(proxy.object->layer());
        Fill(proxy.tree);
        if (waited) {
            Insert(static_cast<int>(index), proxy.step);
            continue;
        }
        AabbTree& tree = trees_[static_cast<size_t>(proxy.tree)];
        proxy.node = tree.Insert(proxy.treeBox, static_cast<int>(index));
        tree.Tighten(proxy.node, proxy.bounds);
    }
    return moved;
}

void BroadPhase::Overlap(const ColliderShape& shape, LayerMask mask, std::vector<ProxyHit>& hits) {
    Settle(TreesOn(mask));
    const Aabb area = shape.Bounds().Expanded(kTolerance);
    const auto overlaps = [&shape](const Proxy& other) { return shape.Overlaps(other.shape); };
    ForEachTree(TreesOn(mask), [&](int tree) {
        Collect(trees_[static_cast<size_t>(tree)], proxies_, area, overlaps, hits);
    });
}

void BroadPhase::OverlapFiltered(const ColliderShape& shape, LayerMask mask,
                                 const std::function<bool(int64_t id)>& keep,
                                 std::vector<ProxyHit>& hits) {
    Settle(TreesOn(mask));
    const Aabb area = shape.Bounds().Expanded(kTolerance);
    const auto overlaps = [&](const Proxy& other) {
        return (!keep || keep(other.id)) && shape.Overlaps(other.shape);
    };
    ForEachTree(TreesOn(mask), [&](int tree) {
        Collect(trees_[static_cast<size_t>(tree)], proxies_, area, overlaps, hits);
    });
}

void BroadPhase::Containing(Vector2 point, LayerMask mask, std::vector<ProxyHit>& hits) {
    Settle(TreesOn(mask));
    const Aabb area = Aabb{point, point}.Expanded(kTolerance);
    const auto holds = [point](const Proxy& proxy) { return proxy.shape.Contains(point); };
    ForEachTree(TreesOn(mask), [&](int tree) {
        Collect(trees_[static_cast<size_t>(tree)], proxies_, area, holds, hits);
    });
}

// The trees are searched one after the other; a hit found in one shortens the search of the
// next.
void BroadPhase::RayCast(Vector2 from, Vector2 to, LayerMask mask,
                         const std::function<float(const Proxy& proxy)>& visit) {
    Settle(TreesOn(mask));
    float searched = 1.0f;
    ForEachTree(TreesOn(mask), [&](int tree) {
        if (searched > 0.0f) {
            searched = trees_[static_cast<size_t>(tree)].RayCast(
                from, to, searched, [&](int index) { return visit(Get(index)); });
        }
    });
}

}  // namespace engine
