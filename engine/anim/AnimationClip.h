#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {

// The transform channels a clip can key on the object or its children (cut-out animation).
enum class TransformProperty { PositionX, PositionY, Rotation, ScaleX, ScaleY };

struct FloatKey {
    float time = 0.0f;
    float value = 0.0f;
};

// Linear between keys, held flat before the first and after the last.
struct TransformCurve {
    std::string path;  // child path from the animated object, "" for the object itself
    TransformProperty property = TransformProperty::PositionX;
    std::vector<FloatKey> keys;  // ascending time

    float Evaluate(float time) const;
    // The same, trying first the keys around `hint` (where the last call found the time) and
    // leaving there where this one does: a playing clip moves on by a key at most per frame.
    float Evaluate(float time, size_t& hint) const;
};

struct SpriteKey {
    float time = 0.0f;
    std::string sprite;  // asset path of the sprite
};

// Sprite frames: each key holds until the next one.
struct SpriteCurve {
    std::string path;
    std::vector<SpriteKey> keys;  // ascending time

    // The key in force at the time, -1 before the first.
    int KeyIndexAt(float time) const;
    int KeyIndexAt(float time, size_t& hint) const;  // as TransformCurve::Evaluate's hint
};

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;  // sent to the object's behaviours as OnAnimationEvent(name)
};

// One animation: keyed sprites and transforms, events and root motion, over `length` seconds.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = true;
    // Root motion as a steady velocity in the object's own axes, world units per clip second:
    // a walk moves its object by velocity x clip time, whatever the frame steps.
    Vector2 rootVelocity;
    std::vector<TransformCurve> transformCurves;
    std::vector<SpriteCurve> spriteCurves;
    std::vector<AnimationEvent> events;  // ascending time
};

}  // namespace engine
