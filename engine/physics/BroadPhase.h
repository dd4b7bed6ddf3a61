#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/AabbTree.h"
#include "engine/physics/ColliderShape.h"

namespace engine {

class Collider2D;

// What the broad phase keeps of a collider, side by side with the others, so that a query
// tests and filters it without touching the component.
struct Proxy {
    ColliderShape shape;
    Vector2 reach;   // of the bounds from the shape's centre
    Aabb bounds;     // the shape's own bounds, what searches meet it by
    int64_t id = 0;  // the collider's creation id: the order of results
    Collider2D* collider = nullptr;
    const GameObject* object = nullptr;
    Aabb treeBox;      // its place in the tree: the bounds with room for a mover
    int tree = 0;      // the layer whose tree holds it
    int node = -1;     // in that tree
    Vector2 step;      // its last move, which a new tree box stretches along
    int waiting = -1;  // its place in its tree's list of proxies awaiting a new box, or -1
};

// A proxy that a query found, with its creation id to sort by.
struct ProxyHit {
    int64_t id;
    int proxy;

    bool operator<(const ProxyHit& other) const { return id < other.id; }
};

// Bounding-volume trees over the colliders' boxes, one per layer, so a query looks at the
// colliders near it on its layers and not at all of them: a bullet looking for zombies never
// walks the bullets around it. A collider that moves gets a little room and a stretch along its
// move, so it keeps its place in the tree for a few steps; a box that grew too loose for its
// shape is refitted. One that turns, resizes or scales in place is refitted tight. Refits wait
// for the next query that walks the tree: a tree nobody searches (the bullets', while nothing
// looks for bullets) is never refitted, and a walker refitted once however often it left its
// box meanwhile.
class BroadPhase {
public:
    BroadPhase();
    BroadPhase(const BroadPhase&) = delete;
    BroadPhase& operator=(const BroadPhase&) = delete;

    int Add(Collider2D* collider, const ColliderShape& shape);
    // The collider's new shape, moved by displacement since the last call.
    void Move(int proxy, const ColliderShape& shape, Vector2 displacement);
    // As Move with the same shape centred elsewhere: a shift that neither turns nor resizes.
    void Shift(int proxy, Vector2 center, Vector2 displacement);
    void Remove(int proxy);
    void Clear();
    // Room for all these colliders to be in at once, each on the layer its object has now.
    void Reserve(const std::vector<Collider2D*>& colliders);

    // The proxy must be one that Add returned and Remove has not taken back.
    const Proxy& Get(int proxy) const { return proxies_[Checked(proxy)]; }

    // A layer can change without notice: moves the proxies whose object changed layer into
    // that layer's tree. Queries see layers as they were at the last call. True when one moved.
    // Asked before every query: the answer is mostly that no layer changed at all.
    bool RefileChangedLayers() {
        return seenLayerChanges_ != GameObject::LayerChangeCount() && RefileLayersNow();
    }

    // Whether any proxy is on a layer of the mask.
    bool Holds(LayerMask mask) const { return TreesOn(mask) != 0; }

    // The queries first refit what waits in the trees they walk.
    // Appends, in no particular order, every proxy on the mask whose shape overlaps `shape`.
    void Overlap(const ColliderShape& shape, LayerMask mask, std::vector<ProxyHit>& hits);
    // As Overlap, and `keep` is asked about each proxy in reach by id before its shape is tested
    // (all are kept without it): a filter that refuses most spares their exact tests.
    void OverlapFiltered(const ColliderShape& shape, LayerMask mask,
                         const std::function<bool(int64_t id)>& keep, std::vector<ProxyHit>& hits);
    // Appends, in no particular order, every proxy on the mask whose shape holds the point.
    void Containing(Vector2 point, LayerMask mask, std::vector<ProxyHit>& hits);
    // Offers the proxies on the mask whose tree boxes the segment from..to crosses. The visitor
    // returns the fraction of the segment still worth searching (a nearer hit shortens it), or
    // a negative value to keep the length unchanged.
    void RayCast(Vector2 from, Vector2 to, LayerMask mask,
                 const std::function<float(const Proxy& proxy)>& visit);

private:
    // Layers outside 0..31, which no mask holds, share the last tree, which no query walks.
    static constexpr int kTreeCount = LayerMask::kLayerCount + 1;
    static int TreeOf(int layer) {
        return LayerMask::Everything().Contains(layer) ? layer : kTreeCount - 1;
    }
    // The layers on the mask that hold a proxy: the trees a query walks.
    uint32_t TreesOn(LayerMask mask) const { return mask.value & occupied_; }
    bool RefileLayersNow();
    void Fill(int tree);
    void Empty(int tree);

    // Puts the proxy's box into the tree: tight after a change in place, with room and a
    // stretch ahead after a move.
    void Insert(int proxy, Vector2 displacement);
    // Whether the proxy's tree box still serves its bounds after a move by displacement.
    static bool Fits(const Proxy& proxy, Vector2 displacement);
    // After the proxy's bounds changed: keeps its tree box or waits for a new one.
    void Moved(Proxy& proxy, int index, Vector2 displacement);
    void Await(int proxy);
    void StopAwaiting(Proxy& proxy);
    // Gives every proxy waiting in the trees its new box, before a query walks them.
    void Settle(uint32_t trees);
    // The proxy's place in the list; a debug build stops at one out of range or removed.
    size_t Checked(int proxy) const {
        LAWNKEEP_ASSERT(proxy >= 0 && static_cast<size_t>(proxy) < proxies_.size());
        LAWNKEEP_ASSERT(proxies_[static_cast<size_t>(proxy)].collider != nullptr);
        return static_cast<size_t>(proxy);
    }

    std::array<AabbTree, kTreeCount> trees_;
    std::vector<Proxy> proxies_;
    std::vector<int> freeProxies_;
    std::array<int, kTreeCount> treeSizes_{};
    // By tree, the proxies that left their tree boxes since it was last searched; never longer
    // than the tree, whose size it is reserved for.
    std::array<std::vector<int>, kTreeCount> waiting_;
    uint32_t waitingTrees_ = 0;
    uint32_t occupied_ = 0;
    uint64_t seenLayerChanges_ = 0;
};

}  // namespace engine
