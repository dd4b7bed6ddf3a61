#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// Position, rotation about z (degrees, counter-clockwise) and scale, relative to the parent.
class Transform final : public Component {
public:
    // Writes the local values of the transforms it claims late, when something first reads or
    // writes one of them or looks through one from below: a pose nobody looks at then costs no
    // visit to its transforms. The values seen are those an immediate write would have left.
    class Poser {
    public:
        Poser() = default;
        Poser(const Poser&) = delete;
        Poser& operator=(const Poser&) = delete;

    protected:
        ~Poser() = default;
        // False when the transform is on the UI or another poser holds it: write it at once.
        bool Claim(Transform& transform);
        void Unclaim(Transform& transform);
        // Counts as a change at once, so a cache of world positions looks again.
        void DeferPose() {
            posePending_ = true;
            ++changeCount_;
        }
        // Not counted again: the change was counted when it was deferred, and a cache that
        // looked since read through the accessors, which wrote every pose it depends on.
        // Counting it again would have such a cache read everything anew for nothing.
        void SettlePose() {
            if (posePending_) {
                posePending_ = false;
                const uint64_t counted = changeCount_;
                WritePose();
                changeCount_ = counted;
            }
        }

    private:
        friend class Transform;
        virtual void WritePose() = 0;
        virtual void Forget(Transform& transform) = 0;  // it is going away
        virtual void StopDeferring() = 0;               // it joined the UI

        bool posePending_ = false;
    };

    Transform() = default;
    Transform(const Transform& other);
    ~Transform() override;

    Vector3 localPosition() const {
        SettleOwnPose();
        return localPosition_;
    }
    void SetLocalPosition(const Vector3& p) {
        SettleOwnPose();
        NoteUiChange(!(p == localPosition_));
        const bool leftAsIs = !children_.empty() && LeavesAsIs();
        localPosition_ = p;
        ++changeCount_;
        if (!children_.empty()) {
            NoteAsIsChange(leftAsIs);
        }
    }
    float localRotation() const {
        SettleOwnPose();
        return localRotation_;
    }
    void SetLocalRotation(float degrees) {
        SettleOwnPose();
        NoteUiChange(degrees != localRotation_);
        const bool leftAsIs = !children_.empty() && LeavesAsIs();
        localRotation_ = degrees;
        ++changeCount_;
        if (!children_.empty()) {
            NoteAsIsChange(leftAsIs);
        }
    }
    Vector3 localScale() const {
        SettleOwnPose();
        return localScale_;
    }
    void SetLocalScale(const Vector3& s) {
        SettleOwnPose();
        NoteUiChange(!(s == localScale_));
        const bool leftAsIs = !children_.empty() && LeavesAsIs();
        localScale_ = s;
        ++changeCount_;
        if (!children_.empty()) {
            NoteAsIsChange(leftAsIs);
        }
    }

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    float rotation() const;
    void SetRotation(float degrees);
    // Product of the scales up the hierarchy.
    Vector3 lossyScale() const;

    void Translate(const Vector3& delta);
    // Translate(TransformDirection(local)), to the bit, in one look at the parents: the step of
    // a walker's root motion every frame.
    void TranslateInOwnFrame(const Vector3& local);
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;  // rotation only
    Vector2 right() const;
    Vector2 up() const;

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world position, rotation and scale; otherwise the local
    // values stay and the world ones change with the new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
    const std::vector<Transform*>& children() const { return children_; }
    // Room for `count` children, so that objects put under this one later (a pool's stock
    // woken in play) do not grow the list then.
    void ReserveChildren(size_t count) { children_.reserve(count); }
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A descendant by path of names, "Head/Eye"; null when there is none.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    // True when every parent sits at the origin, unturned, of scale 1 (to the bit) and no
    // animator poses any of them: its world values are then its local ones plus zero. Kept
    // until a parent changes in one of those ways or the hierarchy above changes, so the
    // walkers under their folders ask it each frame without walking up.
    bool ParentsPlain() const { return plainKnown_ ? parentsPlain_ : LearnParentsPlain(); }

    std::unique_ptr<Component> Clone() const override;

    // Grows whenever any transform anywhere changes, so a cache of world positions (the
    // physics broad phase) can tell in O(1) that nothing has moved since it last looked.
    static uint64_t ChangeCount() { return changeCount_; }

    // Grows whenever something the UI's layout or hit list depends on may have changed: a
    // transform at or above a UI rectangle moving or re-parenting, a component there switching
    // on or off, a widget setting. Unchanged, the last layout and the last hit list still hold.
    static uint64_t UiChangeCount() { return uiChangeCount_; }
    // The count as of the last such change in this transform's whole hierarchy: a canvas
    // unchanged since its last layout shows the same stamp.
    uint64_t UiStampOfRoot() const;
    static void NoteUiChanged(const Transform* where);
    // Set by a UI rectangle on its transform and every transform above it.
    void MarkAsUi();
    bool isUi() const { return isUi_; }

private:
    static inline uint64_t changeCount_ = 0;
    static inline uint64_t uiChangeCount_ = 0;
    friend class GameObject;
    friend class SceneManager;
    void Detach();
    void OrphanChildren();  // their parent is going away
    // The remembered answers of ParentsPlain: forgotten for the transforms below this one when
    // this one changes between leaving as is and not, or gains or loses an animator, and for
    // this one too when its parent changes. An answer is only kept while its parent's is, so
    // forgetting stops at the first transform that has none.
    bool LearnParentsPlain() const;
    void ForgetPlain() const;
    void ForgetPlainBelow() const;
    void NoteAsIsChange(bool leftAsIs) const {
        if (leftAsIs != LeavesAsIs()) {
            ForgetPlainBelow();
        }
    }
    // A late pose of this transform, written now: before it is read or written, or before it
    // is marked destroyed and its poser can no longer reach it.
    void SettleOwnPose() const {
        if (poser_ != nullptr) {
            poser_->SettlePose();
        }
    }
    // This transform's and its parents' late poses; inline for the common case of none above.
    void SettleUpwards() const {
        SettleOwnPose();
        if (parent_ != nullptr && !ParentsPlain()) {
            SettleAbove();
        }
    }
    void SettleAbove() const;
    Vector3 WorldPoint(const Vector3& local) const;
    Vector3 LocalPoint(const Vector3& world) const;
    float WorldRotation() const;
    Vector3 WorldScale() const;
    // Pool folders sit at the origin, unturned, of scale 1 (to the bit: +0, not -0), and most
    // walkers are under three or four of them. On finite points their arithmetic comes to the
    // point plus zero going up, and to the point itself coming down unless it holds a -0 (whose
    // sign the turn by -0 decides); on an angle, to the angle plus zero. Those cases skip it.
    bool LeavesAsIs() const {
        return IsPositiveZero(localPosition_.x) && IsPositiveZero(localPosition_.y) &&
               IsPositiveZero(localPosition_.z) && IsPositiveZero(localRotation_) &&
               localScale_ == Vector3::one();
    }
    static bool IsPositiveZero(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof(v));
        return bits == 0;
    }
    bool ParentsLeaveAsIs() const;
    void NoteUiChange(bool changed) const {
        if (isUi_ && changed) {
            NoteUiChanged(this);
        }
    }

    Vector3 localPosition_;
    float localRotation_ = 0.0f;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    Poser* poser_ = nullptr;
    std::vector<Transform*> children_;
    bool isUi_ = false;
    mutable uint64_t uiStamp_ = 0;  // on a root, for its hierarchy
    mutable bool plainKnown_ = false;
    mutable bool parentsPlain_ = false;
};

}  // namespace engine
