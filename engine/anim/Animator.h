#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/render/InstanceCount.h"

namespace engine {

struct AnimatorStateInfo {
    std::string_view name;        // empty without a controller
    float normalizedTime = 0.0f;  // passes of the clip so far: 2.25 = a quarter into the third
    float length = 0.0f;          // clip seconds
    bool loop = false;
};

// Plays a controller on its object: parameters drive the transitions between states, the
// current state's clip poses the object and its children, moves the object by root motion and
// sends the clip's events to the object's behaviours. Time is scaled game time times `speed`;
// a speed of 0 freezes all of it. The pose is written when something first looks at a posed
// transform, unless the UI or another animator shares them.
class Animator final : public ComponentOf<Animator, Component>, public Transform::Poser {
public:
    Animator() = default;
    Animator(const Animator& other);  // the settings; the copy starts from the default state
    ~Animator() override;

    const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const {
        return controller_;
    }
    // Starts the controller afresh: default state, default parameter values.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }  // negative speeds count as 0
    bool applyRootMotion() const { return applyRootMotion_; }
    void SetApplyRootMotion(bool apply) { applyRootMotion_ = apply; }
    // Off: re-enabling the animator (a pooled object handed out again) starts it afresh.
    bool keepStateOnDisable() const { return keepStateOnDisable_; }
    void SetKeepStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

    // The controller's parameters; empty without one.
    const std::vector<AnimatorControllerParameter>& parameters() const;
    bool HasParameter(std::string_view name) const;

    // Unknown names and wrong types are logged and change nothing.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // Stays set until a transition that tests it is taken, or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Jumps to a state; false (logged) when the controller has none of that name.
    [[nodiscard]] bool Play(std::string_view stateName, float normalizedTime = 0.0f);
    // Back to the default state with default parameter values.
    void Rebind();
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    bool IsInState(std::string_view stateName) const;

    // One frame of `deltaTime` game seconds: at most one transition, then the clip advances.
    // The animation system calls this every frame for every active animator.
    void Step(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorSystem;

    // A curve of the current clip with the object it drives.
    struct Binding {
        Handle<Transform> target;
        int curve = 0;
        int shownKey = -1;          // sprite curves: the key on screen
        size_t keyHint = 0;         // where the curve's key search starts
        bool sharesTarget = false;  // drives the object of the binding before it
    };

    const AnimatorState* CurrentState() const;
    int ParameterIndex(std::string_view name, AnimatorControllerParameterType type) const;
    bool TryTransition();
    bool Ready(const AnimatorStateTransition& transition) const;
    bool ExitTimeReached(float exitTime) const;
    void Take(const AnimatorStateTransition& transition);
    void EnterState(int state, double clipTime);
    void Bind(const AnimationClip& clip);
    void BindTransformCurve(int curve, Transform* target);
    void ClaimTargets();
    void UnclaimAll();
    void Unbind();
    void Advance(const AnimatorState& state, double clipDelta);  // the current state
    void ApplyRootMotion(const AnimationClip& clip, bool loop, double from, double to);
    void Pose(const AnimationClip& clip);  // at the state's time
    float LocalTime(const AnimationClip& clip) const;
    void WriteTransforms(const AnimationClip& clip);
    void ShowSprites(const AnimationClip& clip);
    void WritePose() override;
    void Forget(Transform& transform) override;
    void StopDeferring() override;
    void FireEvents(const AnimationClip& clip, double from, double to);
    bool SendEvent(const AnimationEvent& event);  // false once the animator stopped running
    double Length() const;

    std::shared_ptr<const AnimatorController> controller_;
    float speed_ = 1.0f;
    bool applyRootMotion_ = true;
    bool keepStateOnDisable_ = false;

    std::vector<float> values_;  // per parameter; bools and triggers as 0 / 1
    int state_ = -1;
    double stateTime_ = 0.0;       // clip seconds since the state was entered
    double lastNormalized_ = 0.0;  // normalized time before the last advance
    uint32_t entries_ = 0;         // counts state entries, so events notice a jump
    std::vector<Binding> transformBindings_;
    std::vector<Binding> spriteBindings_;
    std::vector<Transform*> claimed_;  // the targets, while their pose is written late
    bool deferPose_ = false;
    bool transitionsFailed_ = false;  // and nothing they test has changed since
    bool warnedMissingPath_ = false;
    int systemIndex_ = -1;
    InstanceCount<Animator> counted_;  // what AnimatorSystem makes room for
};

}  // namespace engine
