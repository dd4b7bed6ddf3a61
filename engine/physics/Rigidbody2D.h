#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

enum class RigidbodyType2D : int32_t {
    Dynamic = 0,    // moves by its velocity and falls with gravity
    Kinematic = 1,  // moves by its velocity only
    Static = 2,     // never moves
};

// Moves its object every fixed step by its velocity, on scaled game time (a time scale of 0
// freezes it). There is no collision response: bodies pass through each other, and contacts
// are only reported to triggers.
class Rigidbody2D final : public ComponentOf<Rigidbody2D, Component> {
public:
    Rigidbody2D();
    Rigidbody2D(const Rigidbody2D& other);  // the copy is not in the physics world yet
    ~Rigidbody2D() override;

    // Bodies in existence, in the world or asleep outside it.
    static size_t Count() { return count_; }

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type) { bodyType_ = type; }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 velocity) { velocity_ = velocity; }
    // Degrees per second, counter-clockwise.
    float angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(float degreesPerSecond) { angularVelocity_ = degreesPerSecond; }
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale) { gravityScale_ = scale; }
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze) { freezeRotation_ = freeze; }

    // The object's world position and rotation, through the body.
    Vector2 position() const;
    void SetPosition(Vector2 position);
    float rotation() const;
    void SetRotation(float degrees);

    // One integration step of dt seconds under the given gravity.
    void Integrate(float dt, Vector2 gravity);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    void OnDestroyRequested() override;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    Vector2 velocity_;
    float angularVelocity_ = 0.0f;
    float gravityScale_ = 1.0f;
    bool freezeRotation_ = false;
    int worldIndex_ = -1;
    static inline size_t count_ = 0;
};

}  // namespace engine
