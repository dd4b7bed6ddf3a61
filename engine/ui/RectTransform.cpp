/*
 * Computes a UI rectangle from its anchors, pivot, size and anchored position, and keeps the
 * object's Transform in step with it. Sizes derive from the parent rectangle; SyncSelf reconciles
 * one element with its Transform, and SyncChildren carries that down the tree. The anchor, pivot,
 * size and inset setters go through Change, which syncs, edits, syncs again and, when nothing else
 * can be affected, lets the root canvas keep its layout. placed_ and lastLocal_ remember the
 * position last written, which is how a direct move of the Transform is noticed.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectMath.h"

namespace engine {

RectTransform* RectTransform::ParentRect() const {
    const Transform* t = transform();
    // Only the immediate parent counts: a plain object in between leaves the element without a
    // parent rectangle.
    if (t == nullptr || t->parent() == nullptr) {
        return nullptr;
    }
    return t->parent()->gameObject()->GetComponent<RectTransform>();
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    // The pivot is the local origin, so a 200 by 100 element with a centred pivot spans from -100,
    // -50.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::size() const {
    const RectTransform* parent = ParentRect();
    // Recurses up through the parent rectangles, so the cost grows with depth. Without a parent
    // rectangle the size is just sizeDelta_.
    return SizeWithin(parent != nullptr ? parent->size() : Vector2::zero());
}

Vector2 RectTransform::SizeWithin(Vector2 parentSize) const {
    // Anchors 0 to 1 with a delta of -20 in a parent 300 wide give 280; equal anchors give the
    // delta itself.
    return {(anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x,
            (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y};
}

std::optional<Rect> RectTransform::ParentBox() const {
    const RectTransform* parent = ParentRect();
    return parent != nullptr ? std::optional<Rect>(parent->rect()) : std::nullopt;
}

// Where the anchored position is measured from, in the parent's space.
Vector2 RectTransform::AnchorReference(const std::optional<Rect>& parentBox) const {
    if (!parentBox) {
        return Vector2::zero();
    }
    const Rect& box = *parentBox;
    Vector2 low{box.x + anchorMin_.x * box.width, box.y + anchorMin_.y * box.height};
    Vector2 high{box.x + anchorMax_.x * box.width, box.y + anchorMax_.y * box.height};
    // The point between the two anchors at the pivot's fraction. In a parent from -150 to 150,
    // anchors 0.5 and 1 lie at 0 and 150, and a pivot of 0.5 gives 75.
    return {low.x + (high.x - low.x) * pivot_.x, low.y + (high.y - low.y) * pivot_.y};
}

Vector2 RectTransform::anchoredPosition() const {
    const Transform* t = transform();
    // The Transform was moved since the last sync, so the answer comes from where it is now;
    // storing it is left to SyncSelf.
    if (t != nullptr && placed_ && !(t->localPosition() == lastLocal_)) {
        return Vector2(t->localPosition()) - AnchorReference(ParentBox());
    }
    return anchored_;
}

void RectTransform::SyncSelf(const std::optional<Rect>& parentBox) {
    Transform* t = transform();
    if (t == nullptr) {
        return;
    }
    Vector3 local = t->localPosition();
    // Until the first placement the Transform's own x and y are ignored and the anchored position
    // wins; z is kept either way.
    if (placed_ && !(local == lastLocal_)) {
        anchored_ = Vector2(local) - AnchorReference(parentBox);  // moved directly: follow it
    } else {
        Vector2 p = anchored_ + AnchorReference(parentBox);
        local = {p.x, p.y, local.z};
        t->SetLocalPosition(local);
    }
    lastLocal_ = local;
    placed_ = true;
}

// The children all measure from this object's rectangle: it is worked out once for them, and
// each child's own size is handed down, instead of every rectangle walking up to the canvas.
void RectTransform::SyncChildren(const Vector2* knownSize) {
    const Transform* t = transform();
    if (t == nullptr) {
        return;
    }
    std::optional<Rect> box;
    bool boxKnown = false;
    for (Transform* child : t->children()) {
        // A child without a RectTransform is passed over together with everything below it.
        if (auto* rect = child->gameObject()->GetComponent<RectTransform>()) {
            if (!boxKnown) {
                // The children's parent rectangle: this one, unless it is on its way out.
                const RectTransform* owner = gameObject()->GetComponent<RectTransform>();
                if (owner != nullptr) {
                    // The size handed down belongs to this component, so another owner has to work
                    // out its own.
                    Vector2 s = owner == this && knownSize != nullptr ? *knownSize : owner->size();
                    box = Rect{-owner->pivot_.x * s.x, -owner->pivot_.y * s.y, s.x, s.y};
                }
                boxKnown = true;
            }
            rect->SyncSelf(box);
            const Vector2 childSize =
                rect->SizeWithin(box ? Vector2{box->width, box->height} : Vector2::zero());
            rect->SyncChildren(&childSize);
        }
    }
}

void RectTransform::Sync() {
    SyncSelf();
    SyncChildren();
}

namespace {

// Tests the object itself first, then everything below it, hidden children included.
bool AnyInTree(const GameObject& object, bool (*holds)(const GameObject&)) {
    if (holds(object)) {
        return true;
    }
    for (const Transform* child : object.transform()->children()) {
        if (AnyInTree(*child->gameObject(), holds)) {
            return true;
        }
    }
    return false;
}

bool HoldsGrid(const GameObject& object) {
    return object.GetComponent<GridLayoutGroup>() != nullptr;
}

bool HoldsMask(const GameObject& object) {
    return object.GetComponent<RectMask2D>() != nullptr;
}

// The root canvas over the transform when its layout holds now: laying it out again would
// change nothing.
Canvas* LaidOutCanvasOver(const Transform& transform) {
    Canvas* canvas = transform.gameObject()->GetComponentInParent<Canvas>();
    if (canvas == nullptr) {
        return nullptr;
    }
    canvas = canvas->rootCanvas();
    // A canvas that still needs laying out gives null, so Change cannot mark a stale layout as
    // current.
    return canvas->LaidOutFor(Screen::viewRect()) ? canvas : nullptr;
}

}  // namespace

bool RectTransform::ResizesAlone() const {
    // Starts at the object itself. A grid here or above may place this element, a grid below would
    // have to lay out again, and a mask in the subtree changes what is clipped.
    for (const Transform* t = transform(); t != nullptr; t = t->parent()) {
        if (HoldsGrid(*t->gameObject())) {
            return false;
        }
    }
    return !AnyInTree(*gameObject(),
                      [](const GameObject& o) { return HoldsGrid(o) || HoldsMask(o); });
}

void RectTransform::NoteResizedAlone(uint64_t before, uint64_t after) {
    // Joins back-to-back edits into one span. Counts 10 to 12 and then 12 to 13 become 10 to 13;
    // if something else raised the count to 14 in between, the next edit starts a new span there.
    if (aloneTo_ != before || aloneFrom_ == kNever) {
        aloneFrom_ = before;
    }
    aloneTo_ = after;
}

bool RectTransform::OnlyResizedSince(uint64_t count) {
    // With a span of 10 to 13 and the count still at 13, a caller who last looked at 11 gets true.
    // One who looked at 9 gets false, as does everyone once the count moves on.
    return aloneFrom_ != kNever && aloneFrom_ <= count && count <= aloneTo_ &&
           Transform::UiChangeCount() == aloneTo_;
}

// A change here lays out this rectangle and what it holds at once. Everything else stays where
// it was, so a canvas whose layout held before still holds after (a slider's fill moving every
// frame is not a layout of the whole canvas), unless a grid places something here or below, or
// this is the canvas's own rectangle.
template <class F>
void RectTransform::Change(F change) {
    // Both are read before the edit, since the change it reports would make the layout look out of
    // date.
    const uint64_t changesBefore = Transform::UiChangeCount();
    Canvas* laidOut = gameObject() != nullptr ? LaidOutCanvasOver(*transform()) : nullptr;
    // Folds a direct move of the Transform into anchored_ first; otherwise the sync after the edit
    // would take that move as newer and overwrite an edited position.
    SyncSelf();
    auto shape = [this] {
        return std::array<Vector2, 5>{anchorMin_, anchorMax_, pivot_, sizeDelta_, anchored_};
    };
    const auto before = shape();
    change();
    // Writing the values already held reports nothing, so a grid can place its children again
    // without marking the UI changed here.
    if (shape() != before) {
        Transform::NoteUiChanged(transform());
    }
    SyncSelf();
    SyncChildren();
    if (const uint64_t after = Transform::UiChangeCount();
        after != changesBefore && gameObject() != nullptr && ResizesAlone()) {
        NoteResizedAlone(changesBefore, after);
        // A root canvas's own rectangle is fitted to the view by its layout.
        if (laidOut != nullptr && laidOut->gameObject() != gameObject()) {
            laidOut->NoteLaidOut(transform()->UiStampOfRoot(), Screen::viewRect());
        }
    }
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    Change([&] { anchorMin_ = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    Change([&] { anchorMax_ = anchor; });
}

void RectTransform::SetPivot(Vector2 pivot) {
    Change([&] { pivot_ = pivot; });
}

void RectTransform::SetSizeDelta(Vector2 size) {
    Change([&] { sizeDelta_ = size; });
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    // Bypasses Change because a move alters no size, and the children's positions are relative to
    // this element, so none of them needs a sync.
    if (!(position == anchored_)) {
        Transform::NoteUiChanged(transform());
    }
    anchored_ = position;
    if (Transform* t = transform()) {
        Vector2 p = anchored_ + AnchorReference(ParentBox());
        // Recorded exactly as written, so the next sync does not mistake it for an outside move.
        lastLocal_ = {p.x, p.y, t->localPosition().z};
        t->SetLocalPosition(lastLocal_);
        placed_ = true;
    }
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    Change([&] {
        const bool horizontal = edge == Edge::Left || edge == Edge::Right;
        const bool far = edge == Edge::Right || edge == Edge::Top;
        const float anchor = far ? 1.0f : 0.0f;
        // Both anchors meet on the chosen edge, which makes sizeDelta_ the size itself; the other
        // axis is untouched. With inset 10, size 100 and a centred pivot, Left gives 60 and Right
        // gives -60.
        if (horizontal) {
            anchorMin_.x = anchorMax_.x = anchor;
            sizeDelta_.x = size;
            anchored_.x = far ? -inset - size * (1.0f - pivot_.x) : inset + size * pivot_.x;
        } else {
            anchorMin_.y = anchorMax_.y = anchor;
            sizeDelta_.y = size;
            anchored_.y = far ? -inset - size * (1.0f - pivot_.y) : inset + size * pivot_.y;
        }
    });
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    // Positions may be stale after a parent was resized or moved, so they are settled before
    // measuring. The corners run bottom left, top left, top right, bottom right.
    Sync();
    Rect r = rect();
    std::array<Vector3, 4> corners{Vector3{r.x, r.y}, Vector3{r.x, r.yMax()},
                                   Vector3{r.xMax(), r.yMax()}, Vector3{r.xMax(), r.y}};
    if (const Transform* t = transform()) {
        for (Vector3& corner : corners) {
            corner = t->TransformPoint(corner);
        }
    }
    return corners;
}

bool RectTransform::ContainsWorldPoint(Vector2 point) {
    const Transform* t = transform();
    if (t == nullptr) {
        return false;
    }
    Sync();
    Vector3 scale = t->lossyScale();
    if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) {
        return false;  // a collapsed element covers nothing
    }
    // The point is given the element's own depth, so only x and y decide.
    Vector3 local = t->InverseTransformPoint(Vector3(point.x, point.y, t->position().z));
    return RectContains(rect(), local.x, local.y);
}

void RectTransform::Awake() {
    Sync();
}

void RectTransform::OnAttached() {
    transform()->MarkAsUi();
}

}  // namespace engine
