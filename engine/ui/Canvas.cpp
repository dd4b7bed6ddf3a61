/*
 * Keeps the list of enabled canvases and fits the root ones to the game view. OnEnable adds a
 * canvas and fits it at once if it is a root; RefreshAll refits the roots later. Sorting changes
 * are reported to Transform's UI change tracking, and a remembered stamp and view tell whether an
 * earlier layout still holds.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

std::vector<Canvas*>& Active() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// The search starts at the parent, so a canvas never finds itself.
Canvas* CanvasAbove(const Canvas& canvas) {
    const Transform* parent = canvas.transform()->parent();
    return parent != nullptr ? parent->gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

}  // namespace

// The order canvases draw in is also the order the pointer meets them.
void Canvas::SetSortingOrder(int order) {
    if (sortingOrder_ != order) {
        sortingOrder_ = order;
        Transform::NoteUiChanged(transform());
    }
}

void Canvas::SetOverrideSorting(bool value) {
    if (overrideSorting_ != value) {
        overrideSorting_ = value;
        Transform::NoteUiChanged(transform());
    }
}

bool Canvas::isRootCanvas() const {
    return CanvasAbove(*this) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    while (Canvas* above = CanvasAbove(*root)) {
        root = above;
    }
    return root;
}

float Canvas::scaleFactor() const {
    // Height alone decides: a view 540 high gives 540 / 1080 = 0.5.
    return Screen::viewRect().height / kReferenceResolution.y;
}

void Canvas::FitToView() {
    auto* rect = GetComponent<RectTransform>();
    if (rect != nullptr) {
        rect->SetSizeDelta(kReferenceResolution);
    }
    Transform* t = transform();
    Rect view = Screen::viewRect();
    float scale = scaleFactor();
    // Dividing by the parent's scale cancels it: a wanted 0.5 under a parent scaled 2 becomes a
    // local 0.25. A zero parent scale leaves the value undivided.
    Vector3 parentScale = t->parent() != nullptr ? t->parent()->lossyScale() : Vector3::one();
    auto divide = [](float s, float by) { return by != 0.0f ? s / by : s; };
    t->SetLocalScale({divide(scale, parentScale.x), divide(scale, parentScale.y), 1.0f});
    t->SetRotation(0.0f);
    t->SetPosition({view.x + view.width * 0.5f, view.y + view.height * 0.5f, 0.0f});
    if (rect != nullptr) {
        rect->Sync();  // the rectangle takes the place just given to the transform
    }
}

bool Canvas::LaidOutFor(const Rect& view) const {
    // The stamp dates from the start of the layout, so a change made during it leaves the two
    // unequal and the layout counts as stale.
    return laidOutAt_ == transform()->UiStampOfRoot() && view == laidOutView_;
}

void Canvas::NoteLaidOut(uint64_t stamp, const Rect& view) {
    laidOutAt_ = stamp;
    laidOutView_ = view;
}

void Canvas::RefreshAll() {
    for (Canvas* canvas : Active()) {
        // FitToView would give a nested canvas the full reference size and centre it on the view.
        if (canvas->isRootCanvas()) {
            canvas->FitToView();
        }
    }
}

const std::vector<Canvas*>& Canvas::active() {
    return Active();
}

void Canvas::ResetAll() {
    Active().clear();
}

void Canvas::Awake() {
    if (GetComponent<RectTransform>() == nullptr) {
        gameObject()->AddComponent<RectTransform>();
    }
}

void Canvas::OnEnable() {
    if (std::find(Active().begin(), Active().end(), this) == Active().end()) {
        Active().push_back(this);
    }
    if (isRootCanvas()) {
        FitToView();
    }
}

void Canvas::OnDisable() {
    std::erase(Active(), this);
}

}  // namespace engine
