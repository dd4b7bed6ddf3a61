#include "app/TapTarget.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"

namespace lawnkeep {

engine::GameObject* TapTargetAt(engine::Vector2 worldPoint) {
    const std::vector<engine::Collider2D*> hits = engine::Physics2D::OverlapPointAll(worldPoint);
    if (hits.empty()) {
        return nullptr;
    }
    if (hits.size() > 1) {
        // Taps are rare, so sorting the frame's renderers here costs nothing that matters.
        std::vector<const engine::Renderer*> drawn;
        engine::Renderer::CollectSorted(drawn);
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            const engine::Transform* picture = (*it)->transform();
            for (engine::Collider2D* hit : hits) {
                if (picture->IsChildOf(hit->transform())) {
                    return hit->gameObject();
                }
            }
        }
    }
    return hits.back()->gameObject();  // ascending creation order: the newest is last
}

}  // namespace lawnkeep
