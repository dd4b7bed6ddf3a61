/*
 * Turns local positions, rotations and scales into world ones and back by walking the chain of
 * parents, and keeps the links between parents and children. World reads and writes first settle
 * late poses upwards; the World and Local helpers then read the raw fields and rely on that. Where
 * the parents are known to change nothing, shortcuts skip the walk and give the same bits. That
 * knowledge is remembered per transform, so a change of link, poser or as-is state has to forget
 * it for the transforms below.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Kept out of line so that Rotate, inlined in its callers, carries only the test and a call.
[[gnu::noinline]] Vector2 CosineAndSine(float radians) {
    return {std::cos(radians), std::sin(radians)};
}

// Most transforms are not turned (pool folders, bullets, walkers): their cosine and sine are
// known without a call, to the bit (the sine of -0 is -0).
inline Vector2 Rotate(Vector2 v, float degrees) {
    const float radians = degrees * Mathf::Deg2Rad;
    const Vector2 turn = radians == 0.0f ? Vector2{1.0f, radians} : CosineAndSine(radians);
    // Counter-clockwise: {1, 0} turned by 90 degrees gives about {0, 1}.
    return {v.x * turn.x - v.y * turn.y, v.x * turn.y + v.y * turn.x};
}

// A scale of zero cannot be undone: a divisor within 1e-12 of zero gives 0 instead of an infinity
// or NaN.
float SafeDivide(float v, float by) {
    return std::fabs(by) > 1e-12f ? v / by : 0.0f;
}

bool IsNegativeZero(float v) {
    return v == 0.0f && std::signbit(v);
}

// Only x and y go through the turn, where an infinity times a zero sine becomes NaN; z is just
// scaled and shifted.
bool IsFiniteInPlane(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Adding +0 turns -0 into +0 and leaves other values alone, as the walk through parents that leave
// as is would.
Vector3 PlusZero(const Vector3& v) {
    return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
}

}  // namespace

// A poser above makes ParentsPlain false but does not rule this out, so the walk then looks at the
// values themselves. It reads raw fields: late poses above must be settled before the call.
bool Transform::ParentsLeaveAsIs() const {
    if (ParentsPlain()) {
        return true;
    }
    for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
        if (!t->LeavesAsIs()) {
            return false;
        }
    }
    return true;
}

// The parent's answer is asked first, so an answer is never kept above a forgotten one.
bool Transform::LearnParentsPlain() const {
    // A posed parent is refused even when it leaves as is, because a pending pose may not be in
    // its fields yet.
    parentsPlain_ = parent_ == nullptr || (parent_->ParentsPlain() && parent_->poser_ == nullptr &&
                                           parent_->LeavesAsIs());
    plainKnown_ = true;
    return parentsPlain_;
}

void Transform::ForgetPlain() const {
    if (plainKnown_) {
        plainKnown_ = false;
        ForgetPlainBelow();
    }
}

// A tree being deleted is left alone: its children may already be gone.
void Transform::ForgetPlainBelow() const {
    const GameObject* owner = gameObject();
    if (owner != nullptr && owner->finalized_) {
        return;
    }
    for (const Transform* child : children_) {
        child->ForgetPlain();
    }
}

// Hierarchy links are not copied: the copy starts unparented, and unposed.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition()),
      localRotation_(other.localRotation()),
      localScale_(other.localScale()) {}

// The poser has to hear of this now, or a later pose could be written to a transform that is gone.
// The links are not touched here; Detach and OrphanChildren see to those.
Transform::~Transform() {
    if (poser_ != nullptr) {
        poser_->Forget(*this);
    }
}

// A second claim by the same poser succeeds and changes nothing. The first one forgets the answers
// below, since a posed parent is not plain.
bool Transform::Poser::Claim(Transform& transform) {
    if (transform.isUi_ || (transform.poser_ != nullptr && transform.poser_ != this)) {
        return false;
    }
    if (transform.poser_ == nullptr) {
        transform.poser_ = this;
        transform.ForgetPlainBelow();
    }
    return true;
}

// A poser that does not hold the transform changes nothing. The transform's own answer stays, as
// it speaks only of its parents.
void Transform::Poser::Unclaim(Transform& transform) {
    if (transform.poser_ == this) {
        transform.poser_ = nullptr;
        transform.ForgetPlainBelow();
    }
}

// World values hang on every local value above: a late pose anywhere up there is written first.
void Transform::SettleAbove() const {
    for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
        t->SettleOwnPose();
    }
}

// The copy constructor reads through the accessors, so a pending pose is written before its values
// are copied.
std::unique_ptr<Component> Transform::Clone() const {
    return std::make_unique<Transform>(*this);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    SettleUpwards();
    return WorldPoint(local);
}

// Scales, turns and moves, then hands the result to the parent. With position {10, 0, 0}, rotation
// 90, scale 2 and no parent, local {1, 0, 0} becomes {2, 0}, then {0, 2}, then about {10, 2, 0}.
Vector3 Transform::WorldPoint(const Vector3& local) const {
    Vector2 scaled{local.x * localScale_.x, local.y * localScale_.y};
    Vector2 moved = Rotate(scaled, localRotation_) + Vector2(localPosition_);
    Vector3 result{moved.x, moved.y, local.z * localScale_.z + localPosition_.z};
    return parent_ != nullptr ? parent_->WorldPoint(result) : result;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    SettleUpwards();
    return LocalPoint(world);
}

Vector3 Transform::LocalPoint(const Vector3& world) const {
    // The parents are undone first, from the root down, the reverse of WorldPoint. In its example,
    // {10, 2, 0} moves back to {0, 2}, turns back to {2, 0} and divides to about {1, 0, 0}.
    Vector3 p = parent_ != nullptr ? parent_->LocalPoint(world) : world;
    Vector2 unrotated = Rotate(Vector2(p) - Vector2(localPosition_), -localRotation_);
    return {SafeDivide(unrotated.x, localScale_.x), SafeDivide(unrotated.y, localScale_.y),
            SafeDivide(p.z - localPosition_.z, localScale_.z)};
}

Vector3 Transform::TransformDirection(const Vector3& local) const {
    Vector2 turned = Rotate(Vector2(local), rotation());
    return {turned.x, turned.y, local.z};
}

Vector3 Transform::position() const {
    SettleUpwards();
    if (parent_ == nullptr) {
        return localPosition_;
    }
    // A point that is not finite takes the walk, which can spread the damage: for {infinity, 1}
    // even a turn by 0 makes y infinity * 0 + 1, a NaN.
    if (IsFiniteInPlane(localPosition_) && ParentsLeaveAsIs()) {
        return PlusZero(localPosition_);
    }
    return parent_->WorldPoint(localPosition_);
}

void Transform::SetPosition(const Vector3& world) {
    SettleUpwards();
    // Under such parents the long way stores world {-0, 1} with x as +0 but {-0, -1} with x as -0,
    // so a point holding a -0 is not stored directly.
    if (parent_ == nullptr || (IsFiniteInPlane(world) && !IsNegativeZero(world.x) &&
                               !IsNegativeZero(world.y) && ParentsLeaveAsIs())) {
        SetLocalPosition(world);
        return;
    }
    SetLocalPosition(parent_->LocalPoint(world));
}

// Up and back down in one look at the parents: the point plus zero plus `delta` holds no -0.
void Transform::Translate(const Vector3& delta) {
    SettleUpwards();
    if (parent_ != nullptr && IsFiniteInPlane(localPosition_) && ParentsLeaveAsIs()) {
        const Vector3 moved = PlusZero(localPosition_) + delta;
        // A sum that overflowed to infinity falls through to the general way, whose arithmetic may
        // store something else.
        if (IsFiniteInPlane(moved)) {
            SetLocalPosition(moved);
            return;
        }
    }
    SetPosition(position() + delta);
}

// Translate's shortcut and TransformDirection's rotation share the one answer about the parents.
void Transform::TranslateInOwnFrame(const Vector3& local) {
    SettleUpwards();
    const bool plainAbove = parent_ != nullptr && ParentsLeaveAsIs();
    const float degrees = parent_ == nullptr ? localRotation_
                          : plainAbove       ? localRotation_ + 0.0f
                                             : parent_->WorldRotation() + localRotation_;
    const Vector2 turned = Rotate(Vector2(local), degrees);
    const Vector3 delta{turned.x, turned.y, local.z};
    if (plainAbove && IsFiniteInPlane(localPosition_)) {
        const Vector3 moved = PlusZero(localPosition_) + delta;
        if (IsFiniteInPlane(moved)) {
            SetLocalPosition(moved);
            return;
        }
    }
    SetPosition(position() + delta);
}

float Transform::rotation() const {
    SettleUpwards();
    return WorldRotation();
}

// Angles add up without wrapping: 200 under a parent at 200 gives 400. Adding 0 in the shortcut
// turns a local -0 into +0, as adding it to the parents' +0 would.
float Transform::WorldRotation() const {
    if (parent_ == nullptr) {
        return localRotation_;
    }
    return ParentsLeaveAsIs() ? localRotation_ + 0.0f : parent_->WorldRotation() + localRotation_;
}

// For a world angle of 90 under a parent at 30, the local angle stored is 60.
void Transform::SetRotation(float degrees) {
    SetLocalRotation(parent_ != nullptr ? degrees - parent_->rotation() : degrees);
}

Vector3 Transform::lossyScale() const {
    SettleUpwards();
    return WorldScale();
}

// Multiplies axis by axis and ignores rotation: {3, 1, 1} under {2, 1, 1} gives {6, 1, 1}, even
// when this transform is turned by 90 degrees.
Vector3 Transform::WorldScale() const {
    if (parent_ == nullptr) {
        return localScale_;
    }
    Vector3 p = parent_->WorldScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vector2 Transform::right() const {
    return Rotate(Vector2::right(), rotation());
}

Vector2 Transform::up() const {
    return Rotate(Vector2::up(), rotation());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return;
    }
    // A loop in the chain would keep the walks to the root from ending.
    if (parent == this || (parent != nullptr && parent->IsChildOf(this))) {
        Log::Error("Transform.SetParent: {0} cannot become a child of its own descendant", name());
        return;
    }
    // Read before the link changes, since they depend on the old parents. Reading them also writes
    // this transform's late pose.
    const Vector3 worldPosition = position();
    const float worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    if (isUi_ || (parent_ != nullptr && parent_->isUi_)) {
        NoteUiChanged(this);  // the hierarchy it leaves
    }
    Detach();
    ++changeCount_;
    parent_ = parent;
    // Detach forgets only when there was a parent; this covers a transform that was a root.
    ForgetPlain();
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        if (isUi_) {
            parent_->MarkAsUi();
        }
    }
    if (isUi_ || (parent_ != nullptr && parent_->isUi_)) {
        NoteUiChanged(this);
    }
    if (worldPositionStays) {
        Vector3 parentScale = parent_ != nullptr ? parent_->lossyScale() : Vector3::one();
        // A world scale of 2 under a parent of scale 4 is stored as 0.5. The field is written
        // directly because the answers below are already forgotten and SetRotation counts the
        // change.
        localScale_ = {SafeDivide(worldScale.x, parentScale.x),
                       SafeDivide(worldScale.y, parentScale.y),
                       SafeDivide(worldScale.z, parentScale.z)};
        SetRotation(worldRotation);
        SetPosition(worldPosition);
    }
    GameObject* self = gameObject();
    if (self == nullptr) {
        return;
    }
    // A child follows its parent's scene; one that becomes a root stays in the scene it is in.
    Scene* target = parent_ != nullptr ? parent_->gameObject()->scene() : nullptr;
    if (target != nullptr && self->scene() != nullptr && target != self->scene()) {
        self->MoveToScene(target);
    }
    self->RefreshHierarchy();
}

// Only the root is stamped, and UiStampOfRoot reads it there for the whole tree. A null start
// raises the count and stamps nothing.
void Transform::NoteUiChanged(const Transform* where) {
    ++uiChangeCount_;
    for (const Transform* t = where; t != nullptr; t = t->parent_) {
        if (t->parent_ == nullptr) {
            t->uiStamp_ = uiChangeCount_;
        }
    }
}

uint64_t Transform::UiStampOfRoot() const {
    const Transform* root = this;
    while (root->parent_ != nullptr) {
        root = root->parent_;
    }
    return root->uiStamp_;
}

// The UI's change stamps must see every write to it as it happens.
void Transform::MarkAsUi() {
    // Can stop at the first marked transform: marking runs on to the root, and SetParent extends
    // it to a new parent's chain.
    for (Transform* t = this; t != nullptr && !t->isUi_; t = t->parent_) {
        if (t->poser_ != nullptr) {
            t->poser_->StopDeferring();
        }
        t->isUi_ = true;
    }
    // Runs even if the loop found nothing to mark, so each call counts as a UI change.
    NoteUiChanged(this);
}

// Does not raise changeCount_; SetParent does that itself.
void Transform::Detach() {
    if (parent_ != nullptr) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
        ForgetPlain();
    }
}

// The list keeps its entries, so this suits only a parent that is not used again.
void Transform::OrphanChildren() {
    for (Transform* child : children_) {
        child->parent_ = nullptr;
        child->ForgetPlain();
    }
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) {
        t = t->parent_;
    }
    return t;
}

// A root answers 0, the same as a first child.
int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) {
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

// Sibling order does not enter into world values, so only the UI count is raised, and only when
// the parent is on the UI.
void Transform::SetAsLastSibling() {
    if (parent_ != nullptr) {
        parent_->NoteUiChange(true);
        std::erase(parent_->children_, this);
        parent_->children_.push_back(this);
    }
}

void Transform::SetAsFirstSibling() {
    if (parent_ != nullptr) {
        parent_->NoteUiChange(true);
        std::erase(parent_->children_, this);
        parent_->children_.insert(parent_->children_.begin(), this);
    }
}

// The path starts below this transform. Siblings may share a name: when "Eye" is not under the
// first "Head", the next "Head" is tried.
Transform* Transform::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->name() == head) {
            if (slash == std::string_view::npos) {
                return child;
            }
            if (Transform* found = child->Find(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

// A transform counts as a child of itself, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
