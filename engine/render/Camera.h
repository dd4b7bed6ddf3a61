#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/render/Rect.h"

namespace engine {

// An orthographic view of the world through the letterboxed screen view. The camera looks along
// +z from its object's position and does not rotate. Screen points are pixels from the window's
// bottom-left corner; viewport points run 0..1 across the view; the z of a screen or viewport
// point is the depth from the camera, so world z = camera z + depth and back.
class Camera final : public ComponentOf<Camera, Component> {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float orthographicSize() const { return orthographicSize_; }
    // Half the view height in world units; values at or below zero are ignored.
    void SetOrthographicSize(float size);
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& color) { backgroundColor_ = color; }

    // The first active camera tagged "MainCamera", else the first active camera; null when none.
    static Camera* main();

    float aspect() const;
    // The part of the window this camera draws into, in screen points.
    Rect pixelRect() const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float orthographicSize_ = 5.0f;
    Color backgroundColor_{0.19f, 0.30f, 0.47f, 1.0f};
};

}  // namespace engine
