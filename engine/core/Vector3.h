/*
 * Supplies the value type for 3D points and directions, with arithmetic, interpolation and
 * stepping towards a target. Lengths go through magnitude(), and the compound operators are built
 * on the plain ones, so a change to either carries over. Implicit conversions both ways let
 * Vector2 and Vector3 mix in one expression.
 */
#pragma once

#include <cmath>

#include "engine/core/Vector2.h"

namespace engine {

// A 3D point in world units; z only orders drawing, the game lives in x and y.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // z keeps its default of 0, so a trip through Vector2 and back loses the drawing depth.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y) {}       // NOLINT: implicit like the platform's
    constexpr operator Vector2() const { return {x, y}; }  // NOLINT

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        // A vector of length 1e-5 or less gives zero, which avoids dividing by zero.
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : zero();
    }

    // z counts here: two points that differ only in z are not at distance 0.
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        // Clamped, so a t of 1.5 gives b and a negative t gives a.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return LerpUnclamped(a, b, t);
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 delta = target - current;
        float distance = delta.magnitude();
        // The second test matters for a negative maxDelta, where a distance of 0 would reach the
        // division below.
        if (distance <= maxDelta || distance < 1e-6f) {
            return target;
        }
        // From (0, 0, 0) towards (3, 4, 0) with maxDelta 2, the distance is 5 and the result (1.2,
        // 1.6, 0).
        return current + delta / distance * maxDelta;
    }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

}  // namespace engine
