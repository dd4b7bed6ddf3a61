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

// How far apart the boxes are along the normals of a's edges: the larger gap between a's
// extent and b's shadow on either of them.
float Separation(const ColliderShape& a, const ColliderShape& b) {
    const Vector2 d = a.ToOwnFrame(b.center);
    const float c = std::fabs(a.axis.x * b.axis.x + a.axis.y * b.axis.y);
    const float s = std::fabs(a.axis.x * b.axis.y - a.axis.y * b.axis.x);
    const float shadowX = c * b.halfExtents.x + s * b.halfExtents.y;
    const float shadowY = s * b.halfExtents.x + c * b.halfExtents.y;
    return std::max(std::fabs(d.x) - a.halfExtents.x - shadowX,
                    std::fabs(d.y) - a.halfExtents.y - shadowY);
}

bool DistanceWithinTolerance(const ColliderShape& a, const ColliderShape& b) {
    PlacedShape placedA(a);
    PlacedShape placedB(b);
    b2DistanceInput input;
    input.proxyA.Set(placedA.shape, 0);
    input.proxyB.Set(placedB.shape, 0);
    input.transformA = placedA.transform;
    input.transformB = placedB.transform;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance <= ColliderShape::kContactTolerance;
}

}  // namespace

Vector2 TurnedRight(float degrees) {
    // Most boxes stand straight: their cosine and sine are known without a call, to the bit
    // (the sine of -0 is -0).
    const float radians = degrees * Mathf::Deg2Rad;
    if (radians == 0.0f) {
        return {1.0f, radians};
    }
    return {std::cos(radians), std::sin(radians)};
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
    shape.axis = TurnedRight(degrees);
    return shape;
}

Vector2 ColliderShape::Reach() const {
    Vector2 reach{radius, radius};
    if (kind == Kind::Box) {
        const float cx = std::fabs(axis.x);
        const float sy = std::fabs(axis.y);
        reach = {cx * halfExtents.x + sy * halfExtents.y, sy * halfExtents.x + cx * halfExtents.y};
    }
    return reach;
}

// A gap along an edge normal is a lower bound of the distance: beyond the tolerance (and the
// rounding of the separations) the boxes are apart; below zero by as much they overlap.
// Between the two the distance itself decides, as corners may be nearer along no normal.
bool ColliderShape::BoxesOverlap(const ColliderShape& a, const ColliderShape& b) {
    constexpr float kRounding = kContactTolerance;
    const float gap = std::max(Separation(a, b), Separation(b, a));
    if (gap > kContactTolerance + kRounding) {
        return false;
    }
    if (gap <= -kRounding) {
        return true;
    }
    return DistanceWithinTolerance(a, b);
}

bool ColliderShape::Contains(Vector2 point) const {
    if (kind == Kind::Circle) {
        const float reach = radius + kContactTolerance;
        return (point - center).sqrMagnitude() <= reach * reach;
    }
    const Vector2 local = ToOwnFrame(point);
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
