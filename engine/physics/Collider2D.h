#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/physics/ColliderShape.h"

namespace engine {

// Where a collider's object stands in the world: what its shape is placed by.
struct ColliderPose {
    Vector2 position;
    float rotation = 0.0f;  // degrees about z
    Vector2 scale = Vector2::one();

    bool operator==(const ColliderPose&) const = default;
};

// Base of the 2D colliders. A collider takes part in queries and trigger contacts while it is
// enabled on an active object of a running scene, and follows its object's transform. Queries
// return colliders in ascending creation order (GetInstanceID).
class Collider2D : public Component {
public:
    Collider2D();
    Collider2D(const Collider2D& other);  // the copy is not in the physics world yet
    ~Collider2D() override;

    // Every collider in existence, in the world or asleep outside it: what the world makes
    // room for ahead of play.
    static const std::vector<Collider2D*>& All();

    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    // A trigger reports contacts (OnTriggerEnter2D / OnTriggerExit2D) to the behaviours of
    // both objects; two non-triggers never do.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger) { isTrigger_ = isTrigger; }

    // The shape where the transform puts it right now.
    ColliderShape WorldShape() const;
    ColliderShape ShapeAt(const ColliderPose& pose) const;

protected:
    // The shape centred on `center` (the offset already applied), sized by the pose's scale
    // and turned by its rotation.
    virtual ColliderShape ShapeAround(Vector2 center, const ColliderPose& pose) const = 0;
    // Size, radius and offset setters call this so the world re-reads the shape.
    void MarkShapeChanged();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class TriggerContacts;

    void OnDestroyRequested() override;
    void Enrol();
    ColliderPose ReadPose() const;
    // The offset as the pose's rotation and scale place it.
    Vector2 OffsetAt(const ColliderPose& pose) const;
    // The shape at the pose, its placed offset kept: a move that neither turns nor scales
    // shifts the shape by position alone.
    ColliderShape PlaceAt(const ColliderPose& pose);

    Vector2 offset_;
    bool isTrigger_ = false;

    // Kept by the physics world while the collider is in it.
    int worldIndex_ = -1;
    int proxy_ = -1;
    uint32_t entries_ = 0;  // how many times it entered the world; tells old pairs from new
    int contactCount_ = 0;
    bool shapeChanged_ = true;
    ColliderPose pose_;  // the shape itself lives in the broad phase
    Vector2 placedOffset_;
    size_t censusIndex_ = 0;  // in All()
};

}  // namespace engine
