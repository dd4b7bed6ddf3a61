/*
 * Keeps a list of enabled cameras and converts points between world, viewport and screen. The
 * viewport is the middle step: world to screen and back are each two conversions chained. Both
 * world conversions use the same view size, twice orthographicSize_ high and that times the aspect
 * wide, so they undo each other.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// Built on first use, so it is ready whenever the first camera is enabled. The pointers are not
// owned.
std::vector<Camera*>& Live() {
    static std::vector<Camera*> live;
    return live;
}

}  // namespace

void Camera::SetOrthographicSize(float size) {
    // Keeps the view height above zero, since WorldToViewportPoint divides by it; NaN fails the
    // test too.
    if (size > 0.0f) {
        orthographicSize_ = size;
    }
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* camera : Live()) {
        if (camera->IsDestroyed()) {
            continue;
        }
        if (camera->CompareTag(kMainCameraTag)) {
            return camera;
        }
        // Remembers the camera enabled longest ago, while the search goes on for a tagged one.
        first = first != nullptr ? first : camera;
    }
    return first;
}

void Camera::OnEnable() {
    Live().push_back(this);
}

void Camera::OnDisable() {
    std::erase(Live(), this);
}

float Camera::aspect() const {
    return Screen::kAspect;
}

Rect Camera::pixelRect() const {
    return Screen::viewRect();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 eye = transform()->position();
    float height = 2.0f * orthographicSize_;
    float width = height * aspect();
    // With a size of 5 the view is 10 units high, so a point 2.5 above the camera gets y = 2.5 /
    // 10 + 0.5 = 0.75.
    return {(world.x - eye.x) / width + 0.5f, (world.y - eye.y) / height + 0.5f, world.z - eye.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    Vector3 eye = transform()->position();
    float height = 2.0f * orthographicSize_;
    float width = height * aspect();
    return {eye.x + (viewport.x - 0.5f) * width, eye.y + (viewport.y - 0.5f) * height,
            eye.z + viewport.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    Rect view = pixelRect();
    return {view.x + viewport.x * view.width, view.y + viewport.y * view.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    Rect view = pixelRect();
    return {(screen.x - view.x) / view.width, (screen.y - view.y) / view.height, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

}  // namespace engine
