#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Inactive children are skipped; the root is rebuilt even while hidden, so a panel can be
// filled before it is shown.
void RebuildTree(GameObject& object) {
    if (auto* grid = object.GetComponent<GridLayoutGroup>(); grid && grid->enabled()) {
        grid->Rebuild();
    }
    for (Transform* child : object.transform()->children()) {
        if (child->gameObject()->activeSelf()) {
            RebuildTree(*child->gameObject());
        }
    }
}

}  // namespace

void LayoutRebuilder::RebuildImmediate(RectTransform* root) {
    if (root != nullptr && root->gameObject() != nullptr) {
        RebuildTree(*root->gameObject());
    }
}

void LayoutRebuilder::RebuildAll() {
    for (Canvas* canvas : Canvas::active()) {
        if (canvas->isRootCanvas()) {
            RebuildCanvas(*canvas);
        }
    }
}

void LayoutRebuilder::RebuildCanvas(Canvas& canvas) {
    RebuildTree(*canvas.gameObject());
}

}  // namespace engine
