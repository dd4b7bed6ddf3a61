/*
 * Builds the objects and colliders that physics tests stand in the world. Place() creates an
 * object and poses it, AddBox() and AddCircle() give it a collider, and BoxAt() and CircleAt() do
 * both for objects that are neither turned nor scaled. The functions are inline so that several
 * test files can include this header without defining them twice.
 */
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"

namespace lawnkeep::testing {

// Where a test object stands.
struct Pose {
    // Relative to the parent when there is one, like the rotation and scale.
    engine::Vector2 position;
    // In degrees, counter-clockwise: 90 takes (1, 0) to (0, 1).
    float rotation = 0.0f;
    engine::Vector2 scale = engine::Vector2::one();
};

inline engine::GameObject* Place(const std::string& name, const Pose& pose, int layer = 0,
                                 engine::Transform* parent = nullptr) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->SetLayer(layer);
    object->transform()->SetLocalPosition(pose.position);
    object->transform()->SetLocalRotation(pose.rotation);
    // A pose is flat, so depth keeps a scale of one.
    object->transform()->SetLocalScale({pose.scale.x, pose.scale.y, 1.0f});
    return object;
}

inline engine::BoxCollider2D* AddBox(engine::GameObject* object, engine::Vector2 size,
                                     engine::Vector2 offset = {}) {
    auto* box = object->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetOffset(offset);
    return box;
}

// The radius is in the object's own space; the larger of its scale axes multiplies it.
inline engine::CircleCollider2D* AddCircle(engine::GameObject* object, float radius,
                                           engine::Vector2 offset = {}) {
    auto* circle = object->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(radius);
    circle->SetOffset(offset);
    return circle;
}

// Giving only the position leaves the pose's rotation at 0 and its scale at one.
inline engine::BoxCollider2D* BoxAt(const std::string& name, engine::Vector2 position,
                                    engine::Vector2 size = engine::Vector2::one(), int layer = 0) {
    return AddBox(Place(name, {position}, layer), size);
}

inline engine::CircleCollider2D* CircleAt(const std::string& name, engine::Vector2 position,
                                          float radius = 0.5f, int layer = 0) {
    return AddCircle(Place(name, {position}, layer), radius);
}

}  // namespace lawnkeep::testing
