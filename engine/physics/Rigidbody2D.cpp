/*
 * Moves an object's transform by its body's velocities and keeps the body in the physics world's
 * list while it is enabled. The body holds no pose of its own: position and rotation go through
 * the transform, which colliders reread once the world has integrated all bodies.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody2D::Rigidbody2D() {
    ++count_;
}

// The world index keeps its default of -1; a copied index would make removing the copy take the
// original out of the list.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : ComponentOf(other),
      bodyType_(other.bodyType_),
      velocity_(other.velocity_),
      angularVelocity_(other.angularVelocity_),
      gravityScale_(other.gravityScale_),
      freezeRotation_(other.freezeRotation_) {
    ++count_;
}

Rigidbody2D::~Rigidbody2D() {
    --count_;
}

Vector2 Rigidbody2D::position() const {
    return Vector2(transform()->position());
}

void Rigidbody2D::SetPosition(Vector2 position) {
    const float z = transform()->position().z;
    transform()->SetPosition({position.x, position.y, z});
}

float Rigidbody2D::rotation() const {
    return transform()->rotation();
}

void Rigidbody2D::SetRotation(float degrees) {
    transform()->SetRotation(degrees);
}

void Rigidbody2D::Integrate(float dt, Vector2 gravity) {
    if (bodyType_ == RigidbodyType2D::Static || dt <= 0.0f) {
        return;
    }
    // Velocity changes before it is used: from rest, with gravity -9.81, scale 1 and dt 0.02, it
    // becomes -0.1962 and the body already moves -0.003924 in this step.
    if (bodyType_ == RigidbodyType2D::Dynamic) {
        velocity_ += gravity * (gravityScale_ * dt);
    }
    if (velocity_ != Vector2::zero()) {
        transform()->Translate(Vector3(velocity_ * dt));
    }
    if (!freezeRotation_ && angularVelocity_ != 0.0f) {
        SetRotation(rotation() + angularVelocity_ * dt);
    }
}

void Rigidbody2D::OnEnable() {
    PhysicsWorld::Get().Add(this);
}

void Rigidbody2D::OnDisable() {
    PhysicsWorld::Get().Remove(this);
}

// Removing a body that has already left does nothing, so this and OnDisable may both run, in
// either order.
void Rigidbody2D::OnDestroyRequested() {
    PhysicsWorld::Get().Remove(this);
}

}  // namespace engine
