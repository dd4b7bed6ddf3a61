#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Never freed: colliders torn down as the process ends still leave it.
std::vector<Collider2D*>& Census() {
    static auto& all = *new std::vector<Collider2D*>();
    return all;
}

}  // namespace

Collider2D::Collider2D() {
    Enrol();
}

Collider2D::Collider2D(const Collider2D& other)
    : Component(other), offset_(other.offset_), isTrigger_(other.isTrigger_) {
    Enrol();
}

Collider2D::~Collider2D() {
    std::vector<Collider2D*>& all = Census();
    Collider2D* last = all.back();
    all[censusIndex_] = last;
    last->censusIndex_ = censusIndex_;
    all.pop_back();
}

void Collider2D::Enrol() {
    censusIndex_ = Census().size();
    Census().push_back(this);
}

const std::vector<Collider2D*>& Collider2D::All() {
    return Census();
}

void Collider2D::MarkShapeChanged() {
    shapeChanged_ = true;
    PhysicsWorld::Get().MarkStale();
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    MarkShapeChanged();
}

namespace {

// A parent at the origin, straight and of scale 1 (to the bit: +0, not -0) moves, turns and
// scales nothing, except that it turns a -0 into +0 as it adds its own zeros.
bool IsPositiveZero(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof(v));
    return bits == 0;
}

bool LeavesAsIs(const Transform& t) {
    const Vector3 position = t.localPosition();
    const Vector3 scale = t.localScale();
    return IsPositiveZero(position.x) && IsPositiveZero(position.y) &&
           IsPositiveZero(t.localRotation()) && scale.x == 1.0f && scale.y == 1.0f;
}

bool IsFinite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// The world rereads every pose before each query, so the common cases are kept cheap: no
// parent, or parents that leave the pose as it is (pool and lane folders), whose arithmetic
// gives the local values plus zero, to the bit, for finite values.
ColliderPose Collider2D::ReadPose() const {
    const Transform* t = transform();
    if (t->parent() == nullptr) {
        return {Vector2(t->localPosition()), t->localRotation(), Vector2(t->localScale())};
    }
    const Vector2 local(t->localPosition());
    bool asIs = IsFinite(local);
    // The transform's remembered answer is the stricter one (it looks at depth too) and
    // holds no late pose above: when it says yes, the walk would too.
    const bool known = asIs && t->ParentsPlain();
    for (const Transform* up = t->parent(); asIs && !known && up != nullptr; up = up->parent()) {
        asIs = LeavesAsIs(*up);
    }
    if (asIs) {
        return {
            {local.x + 0.0f, local.y + 0.0f}, t->localRotation() + 0.0f, Vector2(t->localScale())};
    }
    return {Vector2(t->position()), t->rotation(), Vector2(t->lossyScale())};
}

ColliderShape Collider2D::WorldShape() const {
    return ShapeAt(ReadPose());
}

ColliderShape Collider2D::ShapeAt(const ColliderPose& pose) const {
    return ShapeAround(pose.position + OffsetAt(pose), pose);
}

// The offset scales and turns with the object, so a mirrored sprite mirrors its collider.
Vector2 Collider2D::OffsetAt(const ColliderPose& pose) const {
    const Vector2 scaled{offset_.x * pose.scale.x, offset_.y * pose.scale.y};
    const Vector2 turn = TurnedRight(pose.rotation);
    return {scaled.x * turn.x - scaled.y * turn.y, scaled.x * turn.y + scaled.y * turn.x};
}

ColliderShape Collider2D::PlaceAt(const ColliderPose& pose) {
    placedOffset_ = OffsetAt(pose);
    return ShapeAround(pose.position + placedOffset_, pose);
}

void Collider2D::OnEnable() {
    PhysicsWorld::Get().Add(this);
}

void Collider2D::OnDisable() {
    PhysicsWorld::Get().Remove(this);
}

// Destroy takes effect at the end of the frame; queries and contacts forget the collider now.
void Collider2D::OnDestroyRequested() {
    PhysicsWorld::Get().Remove(this);
}

}  // namespace engine
