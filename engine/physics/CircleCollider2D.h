#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

// A circle around the object's position plus the offset. A non-uniform scale stretches it by
// the larger of the two axes, so it always covers the scaled sprite.
class CircleCollider2D final : public ComponentOf<CircleCollider2D, Collider2D> {
public:
    float radius() const { return radius_; }
    // A negative radius is taken as its magnitude.
    void SetRadius(float radius);

protected:
    ColliderShape ShapeAround(Vector2 center, const ColliderPose& pose) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
