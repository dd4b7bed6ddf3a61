/*
 * Projects a world point through the main camera, dropping the depth, and averages a widget's
 * corners.
 */
#include "app/ScreenPoints.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace lawnkeep {

std::optional<engine::Vector2> ScreenPointOf(const engine::Vector3& world) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) {
        return std::nullopt;
    }
    const engine::Vector3 screen = camera->WorldToScreenPoint(world);
    return engine::Vector2{screen.x, screen.y};
}

engine::Vector2 CentreOf(engine::RectTransform* rect) {
    // Corners 0 and 2 are taken as opposite: (10, 20) and (50, 40) give (30, 30).
    const auto corners = rect->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2.0f, (corners[0].y + corners[2].y) / 2.0f};
}

}  // namespace lawnkeep
