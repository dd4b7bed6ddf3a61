#pragma once

#include "engine/core/Vector2.h"

namespace engine {

class Collider2D;

// The first collider a ray meets; empty (false) on a miss. A ray that starts inside a
// collider hits it at distance 0, at the origin, with the normal facing back along the ray.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
