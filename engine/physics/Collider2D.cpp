#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider2D::Collider2D(const Collider2D& other)
    : Component(other), offset_(other.offset_), isTrigger_(other.isTrigger_) {}

void Collider2D::MarkShapeChanged() {
    shapeChanged_ = true;
    PhysicsWorld::Get().MarkStale();
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    MarkShapeChanged();
}

ColliderPose Collider2D::ReadPose() const {
    const Transform* t = transform();
    if (t->parent() == nullptr) {
        // The common case, kept cheap: the world rereads every pose before each query.
        return {Vector2(t->localPosition()), t->localRotation(), Vector2(t->localScale())};
    }
    return {Vector2(t->position()), t->rotation(), Vector2(t->lossyScale())};
}

ColliderShape Collider2D::WorldShape() const {
    return ShapeAt(ReadPose());
}

ColliderShape Collider2D::ShapeAt(const ColliderPose& pose) const {
    // The offset scales and turns with the object, so a mirrored sprite mirrors its collider.
    const Vector2 scaled{offset_.x * pose.scale.x, offset_.y * pose.scale.y};
    const float radians = pose.rotation * Mathf::Deg2Rad;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vector2 turned{scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c};
    return ShapeAround(pose.position + turned, pose);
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
