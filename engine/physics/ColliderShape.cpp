#include "engine/physics/ColliderShape.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {
namespace {

b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}

// Box2D shapes in a local frame plus the transform that places them.
struct PlacedShape {
    b2CircleShape circle;
    b2PolygonShape box;
    b2Transform transform;
    const b2Shape* shape = nullptr;

    explicit PlacedShape(const ColliderShape& source) {
        transform.p = ToB2(source.center);
        transform.q.c = source.axis.x;
        transform.q.s = source.axis.y;
        if (source.kind == ColliderShape::Kind::Circle) {
            circle.m_p.SetZero();
            circle.m_radius = source.radius;
            shape = &circle;
        } else {
            box.SetAsBox(source.halfExtents.x, source.halfExtents.y);
            box.m_radius = 0.0f;  // no skin: a box is exactly its size
            shape = &box;
        }
    }
};

// The point in the box's own frame.
Vector2 ToBoxFrame(const ColliderShape& box, Vector2 point) {
    Vector2 d = point - box.center;
    return {d.x * box.axis.x + d.y * box.axis.y, -d.x * box.axis.y + d.y * box.axis.x};
}

}  // namespace

Aabb Aabb::Union(const Aabb& other) const {
    return {{std::min(lower.x, other.lower.x), std::min(lower.y, other.lower.y)},
            {std::max(upper.x, other.upper.x), std::max(upper.y, other.upper.y)}};
}

ColliderShape ColliderShape::Circle(Vector2 center, float radius) {
    ColliderShape shape;
    shape.kind = Kind::Circle;
    shape.center = center;
    shape.radius = std::fabs(radius);
    return shape;
}

ColliderShape ColliderShape::Box(Vector2 center, Vector2 size, float degrees) {
    ColliderShape shape;
    shape.kind = Kind::Box;
    shape.center = center;
    shape.halfExtents = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    const float radians = degrees * Mathf::Deg2Rad;
    shape.axis = {std::cos(radians), std::sin(radians)};
    return shape;
}

Aabb ColliderShape::Bounds() const {
    Vector2 reach{radius, radius};
    if (kind == Kind::Box) {
        const float cx = std::fabs(axis.x);
        const float sy = std::fabs(axis.y);
        reach = {cx * halfExtents.x + sy * halfExtents.y, sy * halfExtents.x + cx * halfExtents.y};
    }
    return {center - reach, center + reach};
}

bool ColliderShape::Overlaps(const ColliderShape& other) const {
    if (kind == Kind::Circle && other.kind == Kind::Circle) {
        const float reach = radius + other.radius + kContactTolerance;
        return (center - other.center).sqrMagnitude() <= reach * reach;
    }
    // Circles against boxes are the common query and trigger case: closest point on the box.
    if (kind == Kind::Circle || other.kind == Kind::Circle) {
        const ColliderShape& circle = kind == Kind::Circle ? *this : other;
        const ColliderShape& box = kind == Kind::Circle ? other : *this;
        const Vector2 local = ToBoxFrame(box, circle.center);
        const float dx = std::max(std::fabs(local.x) - box.halfExtents.x, 0.0f);
        const float dy = std::max(std::fabs(local.y) - box.halfExtents.y, 0.0f);
        const float reach = circle.radius + kContactTolerance;
        return dx * dx + dy * dy <= reach * reach;
    }
    PlacedShape a(*this);
    PlacedShape b(other);
    b2DistanceInput input;
    input.proxyA.Set(a.shape, 0);
    input.proxyB.Set(b.shape, 0);
    input.transformA = a.transform;
    input.transformB = b.transform;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance <= kContactTolerance;
}

bool ColliderShape::Contains(Vector2 point) const {
    if (kind == Kind::Circle) {
        const float reach = radius + kContactTolerance;
        return (point - center).sqrMagnitude() <= reach * reach;
    }
    const Vector2 local = ToBoxFrame(*this, point);
    return std::fabs(local.x) <= halfExtents.x + kContactTolerance &&
           std::fabs(local.y) <= halfExtents.y + kContactTolerance;
}

bool ColliderShape::RayCast(Vector2 from, Vector2 to, float& fraction, Vector2& normal) const {
    const Vector2 delta = to - from;
    const float length = delta.magnitude();
    if (!(length > 0.0f)) {
        return false;
    }
    // Start next to the shape and work relative to its centre: a far-off origin would cost the
    // solver its precision (b = |s|^2 - r^2 loses r for |s| in the hundreds).
    const Vector2 unit = delta / length;
    const float reach = (kind == Kind::Circle ? radius : halfExtents.magnitude()) + 1.0f;
    const float skip = std::max(0.0f, Vector2::Dot(center - from, unit) - reach);
    if (skip >= length) {
        return false;
    }
    ColliderShape local = *this;
    local.center = Vector2::zero();
    PlacedShape placed(local);
    b2RayCastInput input;
    input.p1 = ToB2(from + unit * skip - center);
    input.p2 = ToB2(to - center);
    input.maxFraction = 1.0f;
    b2RayCastOutput output;
    if (!placed.shape->RayCast(&output, input, placed.transform, 0)) {
        return false;
    }
    fraction = (skip + output.fraction * (length - skip)) / length;
    normal = {output.normal.x, output.normal.y};
    return true;
}

}  // namespace engine
