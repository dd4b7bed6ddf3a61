/*
 * Keeps a box's unscaled size and builds its collision shape from a pose on demand.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = {std::fabs(size.x), std::fabs(size.y)};
    MarkShapeChanged();
}

ColliderShape BoxCollider2D::ShapeAround(Vector2 center, const ColliderPose& pose) const {
    // Scaled per axis, apart from the rotation: size (2, 1) at scale (3, 1) gives (6, 1).
    return ColliderShape::Box(center, {size_.x * pose.scale.x, size_.y * pose.scale.y},
                              pose.rotation);
}

}  // namespace engine
