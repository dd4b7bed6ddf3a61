#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Vector2.h"

namespace engine {

// An axis-aligned box in world units.
struct Aabb {
    Vector2 lower;
    Vector2 upper;

    bool Overlaps(const Aabb& other) const {
        return lower.x <= other.upper.x && other.lower.x <= upper.x && lower.y <= other.upper.y &&
               other.lower.y <= upper.y;
    }
    Aabb Expanded(float margin) const {
        return {{lower.x - margin, lower.y - margin}, {upper.x + margin, upper.y + margin}};
    }
    Aabb Union(const Aabb& other) const {
        return {{std::min(lower.x, other.lower.x), std::min(lower.y, other.lower.y)},
                {std::max(upper.x, other.upper.x), std::max(upper.y, other.upper.y)}};
    }
    bool operator==(const Aabb&) const = default;
};

// The unit vector along x turned counter-clockwise by the degrees.
Vector2 TurnedRight(float degrees);

// A collider's geometry placed in the world: a circle or a rotated box. Shapes that touch
// overlap; the tolerance absorbs float noise a few units away from the origin.
struct ColliderShape {
    enum class Kind { Circle, Box };

    static constexpr float kContactTolerance = 1e-5f;

    Kind kind = Kind::Circle;
    Vector2 center;
    float radius = 0.0f;              // circles
    Vector2 halfExtents;              // boxes
    Vector2 axis = Vector2::right();  // boxes: the box's own x axis in world space (unit)

    static ColliderShape Circle(Vector2 center, float radius);
    // Size is the full width and height; degrees turn the box counter-clockwise.
    static ColliderShape Box(Vector2 center, Vector2 size, float degrees);

    Aabb Bounds() const { return BoundsAt(center, Reach()); }
    // How far the bounds reach from the centre: the same wherever the shape is moved to.
    Vector2 Reach() const;
    static Aabb BoundsAt(Vector2 center, Vector2 reach) { return {center - reach, center + reach}; }
    // In closed form whenever a circle takes part: the distance from its centre to the other
    // shape (a circle being a box of no size), so a query meets circles and boxes alike with
    // no branch on which it met.
    bool Overlaps(const ColliderShape& other) const {
        if (kind == Kind::Box && other.kind == Kind::Box) {
            return BoxesOverlap(*this, other);
        }
        const ColliderShape& round = kind == Kind::Circle ? *this : other;
        const ColliderShape& box = kind == Kind::Circle ? other : *this;
        const Vector2 local = box.ToOwnFrame(round.center);
        const float dx = std::max(std::fabs(local.x) - box.halfExtents.x, 0.0f);
        const float dy = std::max(std::fabs(local.y) - box.halfExtents.y, 0.0f);
        const float reach = round.radius + box.radius + kContactTolerance;
        return dx * dx + dy * dy <= reach * reach;
    }
    bool Contains(Vector2 point) const;
    // Where the segment from..to first enters the shape, as a fraction of its length, with the
    // outward normal there. A segment that starts inside does not enter and misses.
    bool RayCast(Vector2 from, Vector2 to, float& fraction, Vector2& normal) const;

    // The point in the shape's own frame (a circle's axis stays along x).
    Vector2 ToOwnFrame(Vector2 point) const {
        const Vector2 d = point - center;
        return {d.x * axis.x + d.y * axis.y, -d.x * axis.y + d.y * axis.x};
    }

    // Two turned boxes, by their separation along the four edge normals; the general distance
    // algorithm settles only a gap within the tolerance, where corners decide.
    static bool BoxesOverlap(const ColliderShape& a, const ColliderShape& b);
};

}  // namespace engine
