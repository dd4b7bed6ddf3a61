#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class AnimatorControllerParameterType { Float, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
    float defaultValue = 0.0f;  // bools: 0 or 1; triggers start unset
};

enum class AnimatorConditionMode {
    If,       // a bool is true, or a trigger is set
    IfNot,    // a bool is false
    Greater,  // a float is above the threshold
    Less,     // a float is below the threshold
};

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

// Taken when every condition holds and, with an exit time, once the state's normalized time
// has reached it. There is no cross-fade: cut-out animation switches on the spot.
struct AnimatorStateTransition {
    int destination = 0;  // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized: 1 = the end of the clip's first pass
    // Any-state transitions only: whether the destination may restart itself.
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // null: an empty state that only waits
    float speed = 1.0f;
    bool loop = true;
    std::vector<AnimatorStateTransition> transitions;  // tried in order
};

// A state machine asset shared by every animator that plays it.
struct AnimatorController {
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;  // tried before the state's own
    int defaultState = 0;

    // -1 when absent.
    int FindParameter(std::string_view parameterName) const;
    int FindState(std::string_view stateName) const;
};

}  // namespace engine
