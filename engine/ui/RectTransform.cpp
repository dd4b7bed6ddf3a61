#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectMath.h"

namespace engine {

RectTransform* RectTransform::ParentRect() const {
    const Transform* t = transform();
    if (t == nullptr || t->parent() == nullptr) {
        return nullptr;
    }
    return t->parent()->gameObject()->GetComponent<RectTransform>();
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::size() const {
    const RectTransform* parent = ParentRect();
    Vector2 parentSize = parent != nullptr ? parent->size() : Vector2::zero();
    return {(anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x,
            (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y};
}

// Where the anchored position is measured from, in the parent's space.
Vector2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (parent == nullptr) {
        return Vector2::zero();
    }
    Rect box = parent->rect();
    Vector2 low{box.x + anchorMin_.x * box.width, box.y + anchorMin_.y * box.height};
    Vector2 high{box.x + anchorMax_.x * box.width, box.y + anchorMax_.y * box.height};
    return {low.x + (high.x - low.x) * pivot_.x, low.y + (high.y - low.y) * pivot_.y};
}

Vector2 RectTransform::anchoredPosition() const {
    const Transform* t = transform();
    if (t != nullptr && placed_ && !(t->localPosition() == lastLocal_)) {
        return Vector2(t->localPosition()) - AnchorReference();
    }
    return anchored_;
}

void RectTransform::SyncSelf() {
    Transform* t = transform();
    if (t == nullptr) {
        return;
    }
    Vector3 local = t->localPosition();
    if (placed_ && !(local == lastLocal_)) {
        anchored_ = Vector2(local) - AnchorReference();  // moved directly: follow it
    } else {
        Vector2 p = anchored_ + AnchorReference();
        local = {p.x, p.y, local.z};
        t->SetLocalPosition(local);
    }
    lastLocal_ = local;
    placed_ = true;
}

void RectTransform::SyncChildren() {
    const Transform* t = transform();
    if (t == nullptr) {
        return;
    }
    for (Transform* child : t->children()) {
        if (auto* rect = child->gameObject()->GetComponent<RectTransform>()) {
            rect->Sync();
        }
    }
}

void RectTransform::Sync() {
    SyncSelf();
    SyncChildren();
}

template <class F>
void RectTransform::Change(F change) {
    SyncSelf();
    change();
    SyncSelf();
    SyncChildren();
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
    anchored_ = position;
    if (Transform* t = transform()) {
        Vector2 p = anchored_ + AnchorReference();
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
    Vector3 local = t->InverseTransformPoint(Vector3(point.x, point.y, t->position().z));
    return RectContains(rect(), local.x, local.y);
}

void RectTransform::Awake() {
    Sync();
}

}  // namespace engine
