/*
 * Flattens the active canvases into one back-to-front list of graphics, each with the alpha,
 * clipping and input state gathered on the way down to it. Collect sorts the canvases that draw in
 * their own turn and walks the tree of each; Raycast then reads the finished list backwards. The
 * list holds plain pointers, so it must be collected again before use once a listed widget has
 * been destroyed.
 */
#include "engine/ui/UiElementList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectMath.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The upright box around all four corners, since a rotated rectangle has no fixed lowest or
// leftmost corner. A square of side 100 turned by 45 degrees gives a box about 141 wide.
Rect ScreenBounds(RectTransform& rect) {
    auto corners = rect.GetWorldCorners();
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x);
    float y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax());
    float y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give a size of zero rather than a negative one: spans 0 to 10
    // and 20 to 30 would otherwise have width -10.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// What one object adds to the state it passes down.
void Apply(GameObject& object, UiDrawState& state) {
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->isActiveAndEnabled()) {
        state.alpha *= group->alpha();
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts();
        state.interactable = state.interactable && group->interactable();
    }
    if (auto* mask = object.GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled()) {
        if (auto* rect = object.GetComponent<RectTransform>()) {
            Rect bounds = ScreenBounds(*rect);
            // The first mask sets the clip outright, as the default rectangle means nothing until
            // clipped is true; later masks can only narrow it.
            state.clip = state.clipped ? Intersect(state.clip, bounds) : bounds;
            state.clipped = true;
        }
    }
}

// The state a nested canvas starts from: everything its ancestors add.
UiDrawState Inherited(const GameObject& object) {
    std::vector<GameObject*> chain;
    for (Transform* t = object.transform()->parent(); t != nullptr; t = t->parent()) {
        chain.push_back(t->gameObject());
    }
    UiDrawState state;
    // The chain was gathered from the nearest parent upwards, so it is read in reverse to apply
    // the root first, as Walk does. The object itself is left out because Walk applies it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Apply(**it, state);
    }
    return state;
}

// The state is taken by value, so what one child adds reaches its own subtree but not its
// siblings.
void Walk(GameObject& object, const Canvas* batch, UiDrawState state,
          std::vector<UiElementList::Element>& out) {
    if (!object.activeInHierarchy()) {
        return;
    }
    // The canvas being walked must be let through here, or its own batch would end at once. A
    // nested canvas that does not override sorting is drawn in place with its parent.
    if (auto* canvas = object.GetComponent<Canvas>();
        canvas != nullptr && canvas != batch && canvas->isActiveAndEnabled() &&
        (canvas->overrideSorting() || canvas->isRootCanvas())) {
        return;  // drawn in its own turn
    }
    // Applied before the object's own graphics are listed, so a group or mask also affects
    // graphics on the same object. Children follow their parent and so draw over it.
    Apply(object, state);
    for (const auto& component : object.components()) {
        auto* graphic = ComponentCast<Graphic>(component.get());
        if (graphic != nullptr && graphic->isActiveAndEnabled()) {
            out.push_back({graphic, state});
        }
    }
    for (Transform* child : object.transform()->children()) {
        Walk(*child->gameObject(), batch, state, out);
    }
}

}  // namespace

void UiElementList::Collect() {
    elements_.clear();
    batches_.clear();
    for (Canvas* canvas : Canvas::active()) {
        if (canvas->isRootCanvas() || canvas->overrideSorting()) {
            batches_.push_back(canvas);
        }
    }
    // An insertion sort: stable like std::stable_sort, which takes a buffer from the heap.
    for (size_t i = 1; i < batches_.size(); ++i) {
        Canvas* canvas = batches_[i];
        size_t j = i;
        // The strict comparison keeps canvases of equal order as they were: orders 0, 1, 0 become
        // the first 0, the second 0, then 1.
        for (; j > 0 && canvas->sortingOrder() < batches_[j - 1]->sortingOrder(); --j) {
            batches_[j] = batches_[j - 1];
        }
        batches_[j] = canvas;
    }
    for (Canvas* canvas : batches_) {
        // A nested canvas with its own sorting leaves its parent's drawing turn but still takes on
        // the groups and masks above it.
        UiDrawState state =
            canvas->isRootCanvas() ? UiDrawState() : Inherited(*canvas->gameObject());
        Walk(*canvas->gameObject(), canvas, state, elements_);
    }
}

// Hits are appended and the vector is not cleared here. The interactable state is not tested, so a
// locked widget still catches the point.
void UiElementList::Raycast(Vector2 screenPoint, std::vector<Graphic*>& hits) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const UiDrawState& state = it->state;
        Graphic* graphic = it->graphic;
        if (!graphic->raycastTarget() || !state.blocksRaycasts) {
            continue;
        }
        if (state.clipped && !RectContains(state.clip, screenPoint.x, screenPoint.y)) {
            continue;
        }
        RectTransform* rect = graphic->rectTransform();
        if (rect != nullptr && rect->ContainsWorldPoint(screenPoint)) {
            hits.push_back(graphic);
        }
    }
}

}  // namespace engine
