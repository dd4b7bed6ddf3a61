/*
 * Sizes a circle collider from its radius and the pose's scale, and flags a radius change so the
 * world re-reads the shape.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    radius_ = std::fabs(radius);
    MarkShapeChanged();
}

ColliderShape CircleCollider2D::ShapeAround(Vector2 center, const ColliderPose& pose) const {
    // Magnitudes, so mirroring keeps the size: scale (-2, 1) turns radius 0.5 into 1.
    const float scale = std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.y));
    return ColliderShape::Circle(center, radius_ * scale);
}

}  // namespace engine
