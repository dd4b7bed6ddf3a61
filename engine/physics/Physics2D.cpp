/*
 * Turns static calls into work for the one PhysicsWorld: overlap queries build a ColliderShape and
 * hand it over with the layer mask, while settings and layer pairs are passed straight on. Overlap
 * queries differ mainly in where the matches land: a new vector, the caller's buffer, or a scratch
 * list shared by the single-result and span forms. Picking the oldest or newest match relies on
 * the world returning colliders in ascending creation order.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Returns a list of the caller's own, which later queries leave alone, at the price of an
// allocation when something is found.
std::vector<Collider2D*> All(const ColliderShape& shape, LayerMask mask) {
    std::vector<Collider2D*> found;
    PhysicsWorld::Get().Overlap(shape, mask, found);
    return found;
}

void AllInto(const ColliderShape& shape, LayerMask mask, std::vector<Collider2D*>& results) {
    // Clearing drops the old matches but keeps the capacity, which is what lets a reused buffer
    // stop allocating.
    results.clear();
    PhysicsWorld::Get().Overlap(shape, mask, results);
}

// The single-result and buffer forms share one list, so they allocate nothing once warm.
std::vector<Collider2D*>& ScratchList() {
    // One list for the whole process, without a lock: queries that use it must not run on two
    // threads at once.
    static std::vector<Collider2D*> found;
    return found;
}

// The returned reference is good only until the next call, which overwrites the list; callers here
// copy out what they need before returning.
const std::vector<Collider2D*>& Scratch(const ColliderShape& shape, LayerMask mask) {
    std::vector<Collider2D*>& found = ScratchList();
    found.clear();
    PhysicsWorld::Get().Overlap(shape, mask, found);
    return found;
}

Collider2D* Oldest(const ColliderShape& shape, LayerMask mask) {
    const std::vector<Collider2D*>& found = Scratch(shape, mask);
    return found.empty() ? nullptr : found.front();
}

// A circle of radius 0 still hits a collider up to ColliderShape::kContactTolerance away, as the
// overlap test adds that to the reach.
ColliderShape Point(Vector2 point) {
    return ColliderShape::Circle(point, 0.0f);
}

}  // namespace

Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask) {
    return Oldest(Point(point), mask);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, LayerMask mask) {
    return All(Point(point), mask);
}

Collider2D* Physics2D::TopmostColliderAt(Vector2 point, LayerMask mask) {
    std::vector<Collider2D*> found = All(Point(point), mask);
    // The list ascends by creation, so the newest is at the back; OverlapPoint takes the front of
    // the same matches.
    return found.empty() ? nullptr : found.back();
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, LayerMask mask) {
    return Oldest(ColliderShape::Circle(center, radius), mask);
}

int Physics2D::OverlapCircle(Vector2 center, float radius, std::span<Collider2D*> results,
                             LayerMask mask) {
    const std::vector<Collider2D*>& found = Scratch(ColliderShape::Circle(center, radius), mask);
    // With 5 matches and room for 3, the 3 oldest are written and 3 is returned, so a full buffer
    // may mean more were left out. Slots past the count keep their old contents.
    const size_t count = std::min(found.size(), results.size());
    std::copy_n(found.begin(), count, results.begin());
    return static_cast<int>(count);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, LayerMask mask) {
    return All(ColliderShape::Circle(center, radius), mask);
}

void Physics2D::OverlapCircleAll(Vector2 center, float radius, std::vector<Collider2D*>& results,
                                 LayerMask mask) {
    AllInto(ColliderShape::Circle(center, radius), mask, results);
}

void Physics2D::OverlapCircleAllUnordered(Vector2 center, float radius,
                                          std::vector<Collider2D*>& results, LayerMask mask,
                                          const std::function<bool(int64_t id)>& keep) {
    results.clear();
    PhysicsWorld::Get().OverlapUnordered(ColliderShape::Circle(center, radius), mask, keep,
                                         results);
}

Collider2D* Physics2D::OverlapBox(Vector2 center, Vector2 size, float angle, LayerMask mask) {
    return Oldest(ColliderShape::Box(center, size, angle), mask);
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                                  LayerMask mask) {
    return All(ColliderShape::Box(center, size, angle), mask);
}

void Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                              std::vector<Collider2D*>& results, LayerMask mask) {
    AllInto(ColliderShape::Box(center, size, angle), mask, results);
}

bool Physics2D::AnyOn(LayerMask mask) {
    return PhysicsWorld::Get().AnyOn(mask);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask) {
    return PhysicsWorld::Get().Raycast(origin, direction, distance, mask);
}

void Physics2D::SyncTransforms() {
    PhysicsWorld::Get().SyncTransforms();
}

void Physics2D::ReserveLiveRoom() {
    PhysicsWorld::Get().ReserveLiveRoom();
    // A query can match at most every collider in existence, so this much room suffices until more
    // colliders are created.
    ScratchList().reserve(Collider2D::All().size());
}

bool Physics2D::autoSyncTransforms() {
    return PhysicsWorld::Get().autoSyncTransforms();
}

void Physics2D::SetAutoSyncTransforms(bool sync) {
    PhysicsWorld::Get().SetAutoSyncTransforms(sync);
}

Vector2 Physics2D::gravity() {
    return PhysicsWorld::Get().gravity();
}

void Physics2D::SetGravity(Vector2 gravity) {
    PhysicsWorld::Get().SetGravity(gravity);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The matrix stores which pairs collide, hence the negation here and in
    // GetIgnoreLayerCollision.
    PhysicsWorld::Get().layerMatrix().SetCollides(layerA, layerB, !ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    // A layer outside 0..31 reads as ignored, since Collides is false for it.
    return !PhysicsWorld::Get().layerMatrix().Collides(layerA, layerB);
}

LayerMask Physics2D::GetLayerCollisionMask(int layer) {
    return PhysicsWorld::Get().layerMatrix().MaskOf(layer);
}

void Physics2D::SetLayerCollisionMask(int layer, LayerMask mask) {
    // Replaces the layer's whole row: giving layer 3 a mask of only layer 5 also stops 3 from
    // reporting contacts with itself and every other layer.
    PhysicsWorld::Get().layerMatrix().SetMask(layer, mask);
}

}  // namespace engine
