/*
 * Plays a controller's states on a game object and its children. Each Step tests the transitions,
 * may enter one new state, then advances the clip: root motion, transforms, sprites and events, in
 * that order. Play, Rebind and Take all go through EnterState, which binds the clip's curves to
 * transforms, claims those if the pose can be deferred, and poses at once. A deferred pose is
 * computed from the current state and time when it is written, so it is settled before the state,
 * the controller or the bindings change.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSpriteSetter.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using ParamType = AnimatorControllerParameterType;

const char* TypeName(ParamType type) {
    switch (type) {
        case ParamType::Float:
            return "Float";
        case ParamType::Bool:
            return "Bool";
        case ParamType::Trigger:
            return "Trigger";
    }
    return "?";
}

// Writes one component and keeps the others as they are now, so separate curves for x and y of one
// object add up.
void SetChannel(Transform& t, TransformProperty property, float value) {
    Vector3 p = t.localPosition();
    Vector3 s = t.localScale();
    switch (property) {
        case TransformProperty::PositionX:
            t.SetLocalPosition({value, p.y, p.z});
            break;
        case TransformProperty::PositionY:
            t.SetLocalPosition({p.x, value, p.z});
            break;
        case TransformProperty::Rotation:
            t.SetLocalRotation(value);
            break;
        case TransformProperty::ScaleX:
            t.SetLocalScale({value, s.y, s.z});
            break;
        case TransformProperty::ScaleY:
            t.SetLocalScale({s.x, value, s.z});
            break;
    }
}

}  // namespace

// A clone has room for its parameters and the bindings of its largest clip, so waking it or
// entering a state in the middle of a game makes none.
Animator::Animator(const Animator& other)
    : ComponentOf(other),
      controller_(other.controller_),
      speed_(other.speed_),
      applyRootMotion_(other.applyRootMotion_),
      keepStateOnDisable_(other.keepStateOnDisable_) {
    // Only the settings above are copied. The current state, parameter values and bindings belong
    // to the original's own play.
    if (controller_ == nullptr) {
        return;
    }
    // Takes the largest count over all states, not the sum, as one clip is bound at a time: clips
    // with 3 and 7 transform curves reserve 7.
    size_t transforms = 0;
    size_t sprites = 0;
    for (const auto& state : controller_->states) {
        if (state.clip) {
            transforms = std::max(transforms, state.clip->transformCurves.size());
            sprites = std::max(sprites, state.clip->spriteCurves.size());
        }
    }
    transformBindings_.reserve(transforms);
    spriteBindings_.reserve(sprites);
    claimed_.reserve(transforms);
    values_.reserve(controller_->parameters.size());
}

// A destroyed animator still steps to the end of its frame.
Animator::~Animator() {
    SettlePose();
    UnclaimAll();
    AnimatorSystem::Remove(this);
}

// Starts over in the default state with default parameter values, even when given the same
// controller again.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    SettlePose();  // of the old controller's state
    controller_ = std::move(controller);
    Rebind();
}

// The static empty list gives the returned reference something to refer to when there is no
// controller.
const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
    static const std::vector<AnimatorControllerParameter> kNone;
    return controller_ ? controller_->parameters : kNone;
}

// Says nothing about the type and logs nothing, so it suits a test before setting a parameter that
// may be absent.
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

// Logs and returns -1 for a missing controller, an unknown name or a wrong type. The setters then
// do nothing, and the getters return false or 0.
int Animator::ParameterIndex(std::string_view name, ParamType type) const {
    if (!controller_) {
        Log::Warning("Animator on {0}: no controller to set parameter \"{1}\" on", this->name(),
                     name);
        return -1;
    }
    const int index = controller_->FindParameter(name);
    if (index < 0) {
        Log::Warning("Animator on {0}: parameter \"{1}\" does not exist", this->name(), name);
        return -1;
    }
    const ParamType actual = controller_->parameters[static_cast<size_t>(index)].type;
    if (actual != type) {
        Log::Warning("Animator on {0}: parameter \"{1}\" is a {2}, not a {3}", this->name(), name,
                     TypeName(actual), TypeName(type));
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParameterIndex(name, ParamType::Bool); i >= 0) {
        values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
        // A changed parameter may satisfy conditions that failed before, so the setters all clear
        // this flag. Without that, TryTransition would go on skipping its tests.
        transitionsFailed_ = false;
    }
}

bool Animator::GetBool(std::string_view name) const {
    int i = ParameterIndex(name, ParamType::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = ParameterIndex(name, ParamType::Float); i >= 0) {
        values_[static_cast<size_t>(i)] = value;
        transitionsFailed_ = false;
    }
}

float Animator::GetFloat(std::string_view name) const {
    int i = ParameterIndex(name, ParamType::Float);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

// The trigger stays set until a transition that has it as a condition is taken, ResetTrigger is
// called or the animator is rebound.
void Animator::SetTrigger(std::string_view name) {
    if (int i = ParameterIndex(name, ParamType::Trigger); i >= 0) {
        values_[static_cast<size_t>(i)] = 1.0f;
        transitionsFailed_ = false;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParameterIndex(name, ParamType::Trigger); i >= 0) {
        values_[static_cast<size_t>(i)] = 0.0f;
        transitionsFailed_ = false;
    }
}

// `normalizedTime` is in clip lengths: 0.5 on a clip of 2 seconds starts at second 1, and negative
// values start at 0. An unknown state leaves the current one playing.
bool Animator::Play(std::string_view stateName, float normalizedTime) {
    const int state = controller_ ? controller_->FindState(stateName) : -1;
    if (state < 0) {
        Log::Warning("Animator on {0}: no state \"{1}\" to play", name(), stateName);
        return false;
    }
    // Has to come before state_ changes, because WritePose finds its clip through the current
    // state.
    SettlePose();
    state_ = state;  // Length() reads the new state's clip
    EnterState(state, std::max(0.0f, normalizedTime) * Length());
    return true;
}

void Animator::Rebind() {
    SettlePose();
    Unbind();
    values_.clear();
    state_ = -1;
    transitionsFailed_ = false;
    if (!controller_ || controller_->states.empty()) {
        return;
    }
    // Filled in the controller's order, so a parameter's index is also its index in values_.
    // Triggers start unset.
    for (const AnimatorControllerParameter& p : controller_->parameters) {
        values_.push_back(p.type == ParamType::Trigger ? 0.0f : p.defaultValue);
    }
    EnterState(controller_->defaultState, 0.0);
}

// Null without a controller or before a state is entered. The pointer goes into the controller and
// is good only as long as that is held.
const AnimatorState* Animator::CurrentState() const {
    return controller_ && state_ >= 0 ? &controller_->states[static_cast<size_t>(state_)] : nullptr;
}

// A state without a clip counts as 1 second long, so its normalized time equals its seconds and
// exit times still work.
double Animator::Length() const {
    const AnimatorState* state = CurrentState();
    return state != nullptr && state->clip ? state->clip->length : 1.0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    const AnimatorState* state = CurrentState();
    if (state == nullptr) {
        return {};
    }
    // Normalized time is not wrapped: 2.5 means two full passes and half of the third. It passes 1
    // for states that do not loop as well.
    return {state->name, static_cast<float>(stateTime_ / Length()), static_cast<float>(Length()),
            state->loop};
}

bool Animator::IsInState(std::string_view stateName) const {
    const AnimatorState* state = CurrentState();
    return state != nullptr && state->name == stateName;
}

void Animator::OnEnable() {
    AnimatorSystem::Add(this);
    // With keepStateOnDisable_ the animator resumes where it stopped, but one that has not entered
    // a state still needs the Rebind.
    if (!keepStateOnDisable_ || state_ < 0) {
        Rebind();
    }
}

// State, time and parameters stay as they are, for OnEnable to keep or reset.
void Animator::OnDisable() {
    AnimatorSystem::Remove(this);
}

void Animator::Step(float deltaTime) {
    const AnimatorState* state = CurrentState();
    // A negative animator speed counts as 0 and freezes the animator; clips do not run backwards.
    const double scaled = static_cast<double>(deltaTime) * std::max(speed_, 0.0f);
    if (state == nullptr || scaled <= 0.0) {
        return;  // frozen: no transitions, no clip time, no events, no motion
    }
    // Transitions come first and see the time reached by the previous step. At most one is taken
    // per step, and the new state then gets this step's whole time.
    if (TryTransition()) {
        state = CurrentState();
    }
    // A state speed of 0 stops the clip only: the transitions above have still been tested.
    Advance(*state, scaled * std::max(state->speed, 0.0f));
}

// Conditions alone hang on the parameters and the state: once they have all failed, they fail
// again until one of those changes. Transitions waiting for an exit time are looked at anew.
bool Animator::TryTransition() {
    if (transitionsFailed_) {
        return false;
    }
    bool timed = false;
    // Any-state transitions go before the state's own, and within each list the first one that is
    // ready wins. Without canTransitionToSelf, a condition that stays true would restart its
    // target state on each step.
    for (const AnimatorStateTransition& t : controller_->anyStateTransitions) {
        timed = timed || t.hasExitTime;
        if ((t.canTransitionToSelf || t.destination != state_) && Ready(t)) {
            Take(t);
            return true;
        }
    }
    for (const AnimatorStateTransition& t : CurrentState()->transitions) {
        timed = timed || t.hasExitTime;
        if (Ready(t)) {
            Take(t);
            return true;
        }
    }
    // Remembers the failure only if no transition looked at has an exit time, since such a one can
    // become ready by time alone.
    transitionsFailed_ = !timed;
    return false;
}

// All conditions must hold, together with the exit time if there is one.
bool Animator::Ready(const AnimatorStateTransition& transition) const {
    if (transition.hasExitTime && !ExitTimeReached(transition.exitTime)) {
        return false;
    }
    for (const AnimatorCondition& c : transition.conditions) {
        // The controller's reader resolved the index against its own parameter list.
        LAWNKEEP_ASSERT(c.parameter >= 0 && static_cast<size_t>(c.parameter) < values_.size());
        const float value = values_[static_cast<size_t>(c.parameter)];
        // Bools and triggers are stored as 0 or 1, so If and IfNot test against 0. Greater and
        // Less are strict: a value equal to the threshold satisfies neither.
        const bool holds = c.mode == AnimatorConditionMode::If        ? value != 0.0f
                           : c.mode == AnimatorConditionMode::IfNot   ? value == 0.0f
                           : c.mode == AnimatorConditionMode::Greater ? value > c.threshold
                                                                      : value < c.threshold;
        if (!holds) {
            return false;
        }
    }
    return true;
}

// A looping state with an exit time below 1 exits at that point of whichever pass it is in,
// so the time must have crossed it during the last advance; otherwise reaching it is enough.
bool Animator::ExitTimeReached(float exitTime) const {
    const double now = stateTime_ / Length();
    // At 1 or more the exit time counts whole passes, so 2 waits for the end of the second one.
    if (!CurrentState()->loop || exitTime >= 1.0f) {
        return now >= exitTime;
    }
    // The floor goes up by one where time crosses the exit point. With exit time 0.5, moving from
    // 1.4 to 1.6 gives floor(1.1) = 1 against floor(0.9) = 0, a crossing; from 1.6 to 1.8 gives 1
    // and 1, none.
    return std::floor(now - exitTime) > std::floor(lastNormalized_ - exitTime);
}

// Uses up the triggers this transition tested. Other triggers stay set and may fire a transition
// of the next state.
void Animator::Take(const AnimatorStateTransition& transition) {
    for (const AnimatorCondition& c : transition.conditions) {
        if (controller_->parameters[static_cast<size_t>(c.parameter)].type == ParamType::Trigger) {
            values_[static_cast<size_t>(c.parameter)] = 0.0f;
        }
    }
    EnterState(transition.destination, 0.0);
}

// Fires no events itself. An event at time 0 fires in the first Advance, whose range includes its
// start.
void Animator::EnterState(int state, double clipTime) {
    LAWNKEEP_ASSERT(state >= 0 && static_cast<size_t>(state) < controller_->states.size());
    SettlePose();
    Unbind();
    state_ = state;
    transitionsFailed_ = false;
    stateTime_ = clipTime;
    // Equal to the current normalized time, so no exit point counts as crossed until the state has
    // advanced.
    lastNormalized_ = clipTime / Length();
    // Counts entries rather than comparing states, so FireEvents also notices when a handler
    // replays the same state.
    ++entries_;
    if (const auto& clip = CurrentState()->clip) {
        Bind(*clip);
        // Must follow Bind, whose bindings it claims, and precede Pose, which reads deferPose_.
        ClaimTargets();
        Pose(*clip);
    }
}

// The claims go back before the bindings they were made for are dropped.
void Animator::Unbind() {
    UnclaimAll();
    deferPose_ = false;
    transformBindings_.clear();
    spriteBindings_.clear();
}

void Animator::Bind(const AnimationClip& clip) {
    Transform* self = transform();
    if (self == nullptr) {
        return;
    }
    // A path that leads to no child leaves its curve unbound while the rest of the clip plays.
    // Only the first such path is logged for an animator.
    auto resolve = [&](const std::string& path) -> Transform* {
        if (path.empty()) {
            return self;
        }
        Transform* found = self->Find(path);
        if (found == nullptr && !warnedMissingPath_) {
            warnedMissingPath_ = true;
            Log::Warning("Animator on {0}: clip \"{1}\" keys \"{2}\", which is not a child", name(),
                         clip.name, path);
        }
        return found;
    };
    for (size_t i = 0; i < clip.transformCurves.size(); ++i) {
        if (Transform* target = resolve(clip.transformCurves[i].path)) {
            BindTransformCurve(static_cast<int>(i), target);
        }
    }
    for (size_t i = 0; i < clip.spriteCurves.size(); ++i) {
        if (Transform* target = resolve(clip.spriteCurves[i].path)) {
            spriteBindings_.push_back({target, static_cast<int>(i)});
        }
    }
}

// The curves of one object stay together, in the clip's order, so a pose looks each object
// up once; curves of different objects touch different transforms, whatever their order.
void Animator::BindTransformCurve(int curve, Transform* target) {
    // Searches from the back, so `last` is the final binding of this object's group and
    // last.base() is the place just after it. Curves Arm x, Leg x, Arm y are thus stored as Arm x,
    // Arm y, Leg x.
    auto last = std::find_if(transformBindings_.rbegin(), transformBindings_.rend(),
                             [&](const Binding& b) { return b.target.Get() == target; });
    if (last == transformBindings_.rend()) {
        transformBindings_.push_back({target, curve});
        return;
    }
    // The closing `true` sets sharesTarget, which tells WriteTransforms to reuse the transform of
    // the binding before it.
    transformBindings_.insert(last.base(), {target, curve, -1, 0, true});
}

// Each target is claimed once: the first binding of its group.
void Animator::ClaimTargets() {
    const Transform* self = transform();
    // Deferring is all or nothing, and only for objects that are not UI. If one target refuses the
    // claim, those already claimed are given back and the pose is written directly.
    deferPose_ = !transformBindings_.empty() && self != nullptr && !self->isUi();
    for (const Binding& b : transformBindings_) {
        if (!deferPose_) {
            break;
        }
        if (Transform* target = b.sharesTarget ? nullptr : b.target.Get()) {
            if (Claim(*target)) {
                claimed_.push_back(target);
            } else {
                deferPose_ = false;
            }
        }
    }
    if (!deferPose_) {
        UnclaimAll();
    }
}

void Animator::UnclaimAll() {
    for (Transform* target : claimed_) {
        Unclaim(*target);
    }
    claimed_.clear();
}

// Drops the transform from the list without calling Unclaim on it.
void Animator::Forget(Transform& transform) {
    std::erase(claimed_, &transform);
}

void Animator::StopDeferring() {
    // The held pose is written first, while the claims still stand. Later poses are written
    // directly until the next state entry decides again.
    SettlePose();
    UnclaimAll();
    deferPose_ = false;
}

// Nothing here hands the animator another state before the events: the state stays valid.
void Animator::Advance(const AnimatorState& state, double clipDelta) {
    // Times run on past the clip's length without wrapping; LocalTime and FireEvents work out the
    // pass from them.
    const double from = stateTime_;
    const double to = from + clipDelta;
    const AnimationClip* clip = state.clip.get();
    if (clip == nullptr) {
        lastNormalized_ = from;  // over a length of 1
        stateTime_ = to;
        return;
    }
    lastNormalized_ = from / clip->length;
    // Before the time moves on: moving a posed object writes the pose it had until now.
    ApplyRootMotion(*clip, state.loop, from, to);
    stateTime_ = to;
    Pose(*clip);
    if (!clip->events.empty()) {
        // Held: a handler may hand the animator another controller.
        const std::shared_ptr<const AnimationClip> held = state.clip;
        FireEvents(*held, from, to);
    }
}

void Animator::ApplyRootMotion(const AnimationClip& clip, bool loop, double from, double to) {
    if (!applyRootMotion_ || (clip.rootVelocity.x == 0.0f && clip.rootVelocity.y == 0.0f)) {
        return;
    }
    const double length = clip.length;
    // A clip that has played out stands still.
    const double moving = loop ? to - from : std::min(to, length) - std::min(from, length);
    if (moving <= 0.0) {
        return;
    }
    transform()->TranslateInOwnFrame({static_cast<float>(clip.rootVelocity.x * moving),
                                      static_cast<float>(clip.rootVelocity.y * moving), 0.0f});
}

// Sprites change now: what they show is no transform's value.
void Animator::Pose(const AnimationClip& clip) {
    if (deferPose_) {
        DeferPose();
    } else {
        WriteTransforms(clip);
    }
    if (!spriteBindings_.empty()) {
        ShowSprites(clip);
    }
}

// Evaluates the curves at the present stateTime_; no pose values are stored for it.
void Animator::WritePose() {
    const AnimatorState* state = CurrentState();
    if (state != nullptr && state->clip) {
        WriteTransforms(*state->clip);
    }
}

// The state's time within the clip.
float Animator::LocalTime(const AnimationClip& clip) const {
    const double length = clip.length;
    // Looping time wraps: at 2.25 a clip of length 1 is read at 0.25. Otherwise time stops at the
    // length, so the last pose holds.
    if (CurrentState()->loop) {
        return static_cast<float>(length > 0.0 ? std::fmod(stateTime_, length) : 0.0);
    }
    return static_cast<float>(std::min(stateTime_, length));
}

void Animator::WriteTransforms(const AnimationClip& clip) {
    const float local = LocalTime(clip);
    Transform* target = nullptr;
    for (Binding& b : transformBindings_) {
        // Only the first binding of a group looks its object up. If that object is gone, the null
        // carries over and skips the whole group, which is why groups must stay together.
        if (!b.sharesTarget) {
            target = b.target.Get();
        }
        if (target != nullptr) {
            const TransformCurve& curve = clip.transformCurves[static_cast<size_t>(b.curve)];
            SetChannel(*target, curve.property, curve.Evaluate(local, b.keyHint));
        }
    }
}

void Animator::ShowSprites(const AnimationClip& clip) {
    const float local = LocalTime(clip);
    for (Binding& b : spriteBindings_) {
        const SpriteCurve& curve = clip.spriteCurves[static_cast<size_t>(b.curve)];
        const int key = curve.KeyIndexAt(local, b.keyHint);
        Transform* target = b.target.Get();
        // The setter is called only when the key changes. Before the first key the index is -1,
        // and the sprite already showing stays.
        if (key != b.shownKey && key >= 0 && target != nullptr) {
            b.shownKey = key;
            AnimationSpriteSetter::Apply(*target->gameObject(),
                                         curve.keys[static_cast<size_t>(key)].sprite);
        }
    }
}

// Each event fires once per pass whose event time falls in [from, to), so a long frame that
// steps over an event still fires it, and a frame that ends on it leaves it to the next one.
void Animator::FireEvents(const AnimationClip& clip, double from, double to) {
    if (clip.events.empty()) {
        return;
    }
    const double length = clip.length;
    const bool loop = CurrentState()->loop && length > 0.0;
    // With length 1 and a step from 0.9 to 2.5, passes 0 to 2 are tried: an event at 0.4 falls at
    // 0.4, 1.4 and 2.4, and the last two fire. A state that does not loop has pass 0 only.
    const double firstPass = loop ? std::floor(from / length) : 0.0;
    const double lastPass = loop ? std::floor(to / length) : 0.0;
    const uint32_t entry = entries_;
    for (double pass = firstPass; pass <= lastPass; pass += 1.0) {
        for (const AnimationEvent& event : clip.events) {
            const double at = pass * length + event.time;
            if (at >= from && at < to) {
                // The remaining events belong to a state that has been left, so they are dropped.
                if (!SendEvent(event) || entry != entries_) {
                    return;  // stopped, or a handler moved the animator to another state
                }
            }
        }
    }
}

bool Animator::SendEvent(const AnimationEvent& event) {
    GameObject* object = gameObject();
    // By index: a handler may add components; destroyed ones stay in place until the sweep.
    const auto& components = object->components();
    // The size is read anew each round, so a behaviour added by a handler gets this event too.
    for (size_t i = 0; i < components.size(); ++i) {
        auto* behaviour = dynamic_cast<Behaviour*>(components[i].get());
        if (behaviour != nullptr && behaviour->isActiveAndEnabled()) {
            behaviour->OnAnimationEvent(event.functionName);
            // Tested after each handler, as it may have disabled or destroyed the animator or its
            // object. Entering another state does not stop this loop: the other behaviours still
            // get the current event.
            if (!isActiveAndEnabled() || IsDestroyed() || object->IsDestroyed()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace engine
