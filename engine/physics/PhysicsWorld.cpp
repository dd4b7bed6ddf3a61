#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

bool IsFinite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Equal to the bit: -0 turns a box otherwise than +0, to the last bit of its axis.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// A query meets a few dozen colliders at most, in tree order: moving each back into place costs
// less than a general sort. Ids are unique, so the order is the same either way.
void SortById(std::vector<ProxyHit>& hits) {
    constexpr size_t kFewHits = 48;
    if (hits.size() > kFewHits) {
        std::sort(hits.begin(), hits.end());
        return;
    }
    for (size_t i = 1; i < hits.size(); ++i) {
        const ProxyHit hit = hits[i];
        size_t at = i;
        for (; at > 0 && hit < hits[at - 1]; --at) {
            hits[at] = hits[at - 1];
        }
        hits[at] = hit;
    }
}

}  // namespace

template <class Item>
void PhysicsWorld::SwapRemove(std::vector<Item*>& items, int& index) {
    LAWNKEEP_ASSERT(index >= 0 && static_cast<size_t>(index) < items.size());
    Item* last = items.back();
    items[static_cast<size_t>(index)] = last;
    last->worldIndex_ = index;
    items.pop_back();
    index = -1;
}

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

void PhysicsWorld::Add(Collider2D* collider) {
    if (collider->worldIndex_ >= 0) {
        return;
    }
    collider->pose_ = collider->ReadPose();
    collider->shapeChanged_ = false;
    collider->proxy_ = broadPhase_.Add(collider, collider->PlaceAt(collider->pose_));
    collider->worldIndex_ = static_cast<int>(colliders_.size());
    ++collider->entries_;
    colliders_.push_back(collider);
    // A query finds each collider once at most, so its list never grows in the frame.
    hits_.reserve(colliders_.capacity());
    worldBoundsStale_ = true;
}

void PhysicsWorld::Remove(Collider2D* collider) {
    if (collider->worldIndex_ < 0) {
        return;
    }
    broadPhase_.Remove(collider->proxy_);
    collider->proxy_ = -1;
    SwapRemove(colliders_, collider->worldIndex_);
    // Out of the world first, so that exit callbacks that query no longer find it.
    contacts_.CloseAll(collider);
}

void PhysicsWorld::Add(Rigidbody2D* body) {
    if (body->worldIndex_ < 0) {
        body->worldIndex_ = static_cast<int>(bodies_.size());
        bodies_.push_back(body);
    }
}

void PhysicsWorld::Remove(Rigidbody2D* body) {
    if (body->worldIndex_ >= 0) {
        SwapRemove(bodies_, body->worldIndex_);
    }
}

// Most moves only shift: the shape keeps its size and axis, and its centre is placed as a full
// placing would, to the bit.
void PhysicsWorld::Sync(Collider2D& collider) {
    const ColliderPose pose = collider.ReadPose();
    if (pose == collider.pose_ && !collider.shapeChanged_) {
        return;
    }
    const Vector2 displacement = pose.position - collider.pose_.position;
    const bool shifted = !collider.shapeChanged_ &&
                         SameBits(pose.rotation, collider.pose_.rotation) &&
                         SameBits(pose.scale.x, collider.pose_.scale.x) &&
                         SameBits(pose.scale.y, collider.pose_.scale.y);
    collider.pose_ = pose;
    collider.shapeChanged_ = false;
    if (shifted) {
        broadPhase_.Shift(collider.proxy_, pose.position + collider.placedOffset_, displacement);
    } else {
        broadPhase_.Move(collider.proxy_, collider.PlaceAt(pose), displacement);
    }
    worldBoundsStale_ = true;
}

void PhysicsWorld::SyncLayers(uint64_t layers) {
    if (stale_ || syncedChangeCount_ != Transform::ChangeCount()) {
        syncedLayers_ = 0;
    }
    const uint64_t behind = layers & ~syncedLayers_;
    if (behind == 0) {
        return;
    }
    if (behind == kAllTrees) {
        for (Collider2D* collider : colliders_) {
            Sync(*collider);
        }
    } else {
        for (Collider2D* collider : colliders_) {
            if ((behind >> broadPhase_.Get(collider->proxy_).tree & 1u) != 0) {
                Sync(*collider);
            }
        }
    }
    stale_ = false;
    syncedChangeCount_ = Transform::ChangeCount();
    syncedLayers_ |= behind;
}

// No move can put a collider on a mask that holds none, so such a query leaves the sync to
// the next one that can find something: a zombie looking for plants on an empty lawn would
// otherwise reread every pose whenever anything moved.
bool PhysicsWorld::PrepareQuery(LayerMask mask, bool onlyTheMask) {
    if (!AnyOn(mask)) {
        return false;
    }
    if (autoSyncTransforms_) {
        SyncLayers(onlyTheMask ? mask.value : kAllTrees);
    }
    return true;
}

void PhysicsWorld::Step() {
    const float dt = Time::deltaTime();
    for (Rigidbody2D* body : bodies_) {
        body->Integrate(dt, gravity_);
    }
    SyncTransforms();
    RefileLayers();
    FindTouchingPairs();
    contacts_.Update(touching_);
}

void PhysicsWorld::FindTouchingPairs() {
    touching_.clear();
    for (Collider2D* collider : colliders_) {
        if (!collider->isTrigger_) {
            continue;
        }
        const Proxy& trigger = broadPhase_.Get(collider->proxy_);
        hits_.clear();
        broadPhase_.Overlap(trigger.shape, layerMatrix_.MaskOf(trigger.object->layer()), hits_);
        for (const ProxyHit& hit : hits_) {
            const Proxy& other = broadPhase_.Get(hit.proxy);
            // Two triggers find each other; the older one keeps the pair.
            if (other.object == trigger.object ||
                (other.collider->isTrigger_ && other.id < trigger.id)) {
                continue;
            }
            const Proxy& first = trigger.id < other.id ? trigger : other;
            const Proxy& second = &first == &trigger ? other : trigger;
            touching_.push_back({first.collider, second.collider, first.id, second.id,
                                 first.collider->entries_, second.collider->entries_});
        }
    }
    std::sort(touching_.begin(), touching_.end());
}

void PhysicsWorld::Overlap(const ColliderShape& shape, LayerMask mask,
                           std::vector<Collider2D*>& out) {
    if (!PrepareQuery(mask)) {
        return;
    }
    hits_.clear();
    broadPhase_.Overlap(shape, mask, hits_);
    SortById(hits_);
    MakeRoom(out);
    for (const ProxyHit& hit : hits_) {
        out.push_back(broadPhase_.Get(hit.proxy).collider);
    }
}

void PhysicsWorld::OverlapUnordered(const ColliderShape& shape, LayerMask mask,
                                    const std::function<bool(int64_t id)>& keep,
                                    std::vector<Collider2D*>& out) {
    if (!PrepareQuery(mask)) {
        return;
    }
    hits_.clear();
    broadPhase_.OverlapFiltered(shape, mask, keep, hits_);
    MakeRoom(out);
    for (const ProxyHit& hit : hits_) {
        out.push_back(broadPhase_.Get(hit.proxy).collider);
    }
}

// A caller's list that must grow at all grows to hold every collider there is, so that it does
// not grow again, a little more each time, as crowds gather in play.
void PhysicsWorld::MakeRoom(std::vector<Collider2D*>& out) const {
    if (out.capacity() < out.size() + hits_.size()) {
        out.reserve(out.size() + colliders_.capacity());
    }
}

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance,
                                   LayerMask mask) {
    const Vector2 unit = direction.normalized();
    if (!IsFinite(origin) || !IsFinite(unit) || unit == Vector2::zero() || !(distance >= 0.0f)) {
        return {};
    }
    // The reach is never below 1: a ray no longer never looks at the bounds of the world.
    const bool shortRay = distance <= 1.0f;
    if (!PrepareQuery(mask, shortRay)) {
        return {};
    }
    if (RaycastHit2D inside = HitFromInside(origin, unit, mask)) {
        return inside;
    }
    const float length = shortRay ? distance : std::min(distance, Reach(origin));
    if (length <= 0.0f) {
        return {};
    }
    // One captured reference keeps the visitor inside std::function's small buffer, so a ray
    // allocates nothing.
    struct Search {
        Vector2 origin;
        Vector2 end;
        Vector2 unit;
        float length;
        RaycastHit2D best;
        float bestFraction = 0.0f;
        int64_t bestId = 0;
    } search{origin, origin + unit * length, unit, length, {}};
    broadPhase_.RayCast(search.origin, search.end, mask, [&search](const Proxy& candidate) {
        float fraction = 0.0f;
        Vector2 normal;
        RaycastHit2D& best = search.best;
        if (candidate.shape.RayCast(search.origin, search.end, fraction, normal) &&
            (!best || fraction < search.bestFraction ||
             (fraction == search.bestFraction && candidate.id < search.bestId))) {
            best = {candidate.collider, search.origin + search.unit * (fraction * search.length),
                    normal, fraction * search.length};
            search.bestFraction = fraction;
            search.bestId = candidate.id;
        }
        // Boxes beyond the nearest hit so far need no look; 0 would stop the search early.
        return best ? std::max(search.bestFraction, std::numeric_limits<float>::min()) : -1.0f;
    });
    return search.best;
}

RaycastHit2D PhysicsWorld::HitFromInside(Vector2 origin, Vector2 direction, LayerMask mask) {
    hits_.clear();
    broadPhase_.Containing(origin, mask, hits_);
    if (hits_.empty()) {
        return {};
    }
    const ProxyHit oldest = *std::min_element(hits_.begin(), hits_.end());
    return {broadPhase_.Get(oldest.proxy).collider, origin, -direction, 0.0f};
}

float PhysicsWorld::Reach(Vector2 origin) {
    if (worldBoundsStale_) {
        worldBounds_ = broadPhase_.Get(colliders_.front()->proxy_).bounds;
        for (const Collider2D* collider : colliders_) {
            worldBounds_ = worldBounds_.Union(broadPhase_.Get(collider->proxy_).bounds);
        }
        worldBoundsStale_ = false;
    }
    const Aabb& bounds = worldBounds_;
    const float dx =
        std::max(std::fabs(bounds.lower.x - origin.x), std::fabs(bounds.upper.x - origin.x));
    const float dy =
        std::max(std::fabs(bounds.lower.y - origin.y), std::fabs(bounds.upper.y - origin.y));
    return std::sqrt(dx * dx + dy * dy) + 1.0f;
}

// A trigger in a crowd touches a few colliders at once (a pea among zombies bunched on a cell):
// two contacts each is room enough, and more only grows the lists the first time.
void PhysicsWorld::ReserveLiveRoom() {
    const std::vector<Collider2D*>& all = Collider2D::All();
    colliders_.reserve(all.size());
    hits_.reserve(colliders_.capacity());
    bodies_.reserve(Rigidbody2D::Count());
    broadPhase_.Reserve(all);
    contacts_.Reserve(kContactsPerCollider * all.size());
    touching_.reserve(kContactsPerCollider * all.size());
}

void PhysicsWorld::Reset() {
    for (Collider2D* collider : colliders_) {
        collider->worldIndex_ = -1;
        collider->proxy_ = -1;
    }
    for (Rigidbody2D* body : bodies_) {
        body->worldIndex_ = -1;
    }
    colliders_.clear();
    bodies_.clear();
    contacts_.Clear();
    broadPhase_.Clear();
    layerMatrix_.Reset();
    gravity_ = kDefaultGravity;
    autoSyncTransforms_ = true;
    stale_ = true;
    syncedLayers_ = 0;
    worldBoundsStale_ = true;
}

}  // namespace engine
