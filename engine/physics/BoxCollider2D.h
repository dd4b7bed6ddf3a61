#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

// A box of the given size around the object's position plus the offset; it turns with the
// object and scales with its lossy scale.
class BoxCollider2D final : public ComponentOf<BoxCollider2D, Collider2D> {
public:
    Vector2 size() const { return size_; }
    // Negative sizes are taken as their magnitude.
    void SetSize(Vector2 size);

protected:
    ColliderShape ShapeAround(Vector2 center, const ColliderPose& pose) const override;

private:
    Vector2 size_ = Vector2::one();
};

}  // namespace engine
