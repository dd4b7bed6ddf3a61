#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Vector2.h"
#include "engine/physics/BroadPhase.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/physics/TriggerContacts.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// The colliders and bodies that are live in the running scenes. It runs in the frame's
// physics phase: bodies move, colliders follow their transforms, trigger contacts update.
// Physics2D is its public face; components join and leave it through their lifecycle.
class PhysicsWorld {
public:
    // The one world; Engine::InstallSystems puts its Step into the frame's physics phase.
    static PhysicsWorld& Get();

    void Add(Collider2D* collider);
    void Remove(Collider2D* collider);
    void Add(Rigidbody2D* body);
    void Remove(Rigidbody2D* body);

    // Rereads every collider's pose, so a query sees a move made a moment ago. Nothing to do
    // while no transform and no collider shape has changed since the last sync.
    void SyncTransforms() { SyncLayers(kAllTrees); }
    void MarkStale() { stale_ = true; }
    bool autoSyncTransforms() const { return autoSyncTransforms_; }
    void SetAutoSyncTransforms(bool sync) { autoSyncTransforms_ = sync; }
    void Step();
    // Room for every collider and body in existence to be in the world at once, so that
    // waking what sleeps in the pools grows none of its lists.
    void ReserveLiveRoom();
    // Forgets everything, for a new world.
    void Reset();

    // Appends the colliders on the mask that overlap the shape, in ascending creation order.
    void Overlap(const ColliderShape& shape, LayerMask mask, std::vector<Collider2D*>& out);
    // As Overlap, in no particular order, and only the colliders whose creation id `keep`
    // accepts (all without it), asked before their shapes are tested.
    void OverlapUnordered(const ColliderShape& shape, LayerMask mask,
                          const std::function<bool(int64_t id)>& keep,
                          std::vector<Collider2D*>& out);
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask);
    // Whether a collider is on the mask, with layers refiled as a query would.
    bool AnyOn(LayerMask mask) {
        RefileLayers();
        return broadPhase_.Holds(mask);
    }

    LayerCollisionMatrix& layerMatrix() { return layerMatrix_; }
    Vector2 gravity() const { return gravity_; }
    void SetGravity(Vector2 gravity) { gravity_ = gravity; }

private:
    PhysicsWorld() = default;
    // Takes the item at index out of the list, moving the last one into its place.
    template <class Item>
    static void SwapRemove(std::vector<Item*>& items, int& index);
    void Sync(Collider2D& collider);
    // As SyncTransforms, for the colliders on the layers (bits by layer, tree 32 above them).
    void SyncLayers(uint64_t layers);
    // Before a query on the mask; false when no collider is on it. A query that depends on
    // the colliders of its mask alone syncs only those: a falling sun's probe for the ground
    // then rereads no zombie.
    bool PrepareQuery(LayerMask mask, bool onlyTheMask = true);
    // Layers refiled since the last sync may have brought colliders that it did not read.
    void RefileLayers() {
        if (broadPhase_.RefileChangedLayers()) {
            syncedLayers_ = 0;
        }
    }
    void FindTouchingPairs();
    // Before the hits found are appended to the list.
    void MakeRoom(std::vector<Collider2D*>& out) const;
    RaycastHit2D HitFromInside(Vector2 origin, Vector2 direction, LayerMask mask);
    // Far enough from the origin to leave every collider behind; needs a collider.
    float Reach(Vector2 origin);

    static constexpr Vector2 kDefaultGravity{0.0f, -9.81f};
    static constexpr uint64_t kAllTrees = ~uint64_t{0};
    static constexpr size_t kContactsPerCollider = 2;

    BroadPhase broadPhase_;
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> bodies_;
    TriggerContacts contacts_;
    LayerCollisionMatrix layerMatrix_;
    Vector2 gravity_ = kDefaultGravity;
    bool autoSyncTransforms_ = true;
    bool stale_ = true;
    uint64_t syncedChangeCount_ = 0;
    uint64_t syncedLayers_ = 0;  // those read since the change count was last seen to grow
    // The union of every collider's bounds, kept for the ray reach.
    Aabb worldBounds_;
    bool worldBoundsStale_ = true;
    std::vector<ProxyHit> hits_;
    std::vector<TouchingPair> touching_;
};

}  // namespace engine
