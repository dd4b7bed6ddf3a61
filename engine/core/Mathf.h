/*
 * Small numeric helpers for clamping, interpolation, comparison and rounding. Lerp and InverseLerp
 * both go through Clamp01, so neither runs past its end points.
 */
#pragma once

#include <cmath>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;

constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero, so they give 0. Reversed ends work: from 10 to 0, a value
    // of 2.5 gives 0.75.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline bool Approximately(float a, float b) {
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    // The tolerance grows with the larger magnitude, about 0.001 near 1000, with a floor near
    // 9.5e-7 for values around zero.
    return std::fabs(a - b) < std::fmax(1e-6f * scale, 1.1920929e-7f * 8.0f);
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

// Nearest integer with halves going to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace engine::Mathf
