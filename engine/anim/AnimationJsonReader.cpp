/*
 * Turns parsed JSON into an AnimationClip or an AnimatorController, checking shapes, ranges and
 * names on the way. Small helpers take a value with its JSON pointer and either return it checked
 * or throw a Fault, so the first fault ends the read. Clip() builds a clip from them;
 * ControllerReader works in a fixed order, parameters, state names, state bodies, any-state
 * transitions, because names become indices into what has been read so far. The public functions
 * catch the Fault, pass it to the report or the log and return null, so a half-read asset never
 * gets out.
 */
#include "engine/anim/AnimationJsonReader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

using nlohmann::json;
using Pointer = json::json_pointer;

// Thrown inside the reader only; the public functions turn it into a log line.
struct Fault {
    Pointer where;
    std::string what;
};

// Being [[noreturn]], it lets Property() and ParameterType() end on a call to it without a return
// value.
[[noreturn]] void Fail(const Pointer& where, std::string what) {
    throw Fault{where, std::move(what)};
}

// Refuses fields outside `known`, so a misspelt "lenght" is a fault instead of a silent default. A
// new field has to be added to its caller's list before any file may use it.
const json& Object(const json& j, const Pointer& at, std::initializer_list<const char*> known) {
    if (!j.is_object()) {
        Fail(at, "expected an object");
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
            Fail(at / key, "unknown field");
        }
    }
    return j;
}

const json& Array(const json& j, const Pointer& at) {
    if (!j.is_array()) {
        Fail(at, "expected an array");
    }
    return j;
}

// Integers and floating-point numbers both pass; a string, a boolean or null is a fault.
float Number(const json& j, const Pointer& at) {
    if (!j.is_number()) {
        Fail(at, "expected a number");
    }
    // Checked as a double: narrowing one beyond float's range is undefined.
    const double value = j.get<double>();
    // Written as a negated <= so that NaN, which fails each comparison, is refused along with
    // infinity and values such as 1e39.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) {
        Fail(at, "number out of range");
    }
    return static_cast<float>(value);
}

// The fallback stands in for an absent field only. One that is present but null or of another type
// is still a fault.
float NumberOr(const json& parent, const Pointer& at, const char* key, float fallback) {
    return parent.contains(key) ? Number(parent[key], at / key) : fallback;
}

bool BoolOr(const json& parent, const Pointer& at, const char* key, bool fallback) {
    if (!parent.contains(key)) {
        return fallback;
    }
    if (!parent[key].is_boolean()) {
        Fail(at / key, "expected true or false");
    }
    return parent[key].get<bool>();
}

// A missing field is reported at the place where it should have been, although nothing exists at
// that pointer.
std::string String(const json& parent, const Pointer& at, const char* key) {
    if (!parent.contains(key)) {
        Fail(at / key, "missing");
    }
    if (!parent[key].is_string()) {
        Fail(at / key, "expected a string");
    }
    return parent[key].get<std::string>();
}

// For curve paths the empty result means the animated object itself.
std::string StringOr(const json& parent, const Pointer& at, const char* key) {
    return parent.contains(key) ? String(parent, at, key) : std::string();
}

// An absent list reads as an empty one, but a present value that is not an array is a fault.
// `read` gets each item with a pointer that includes its index, such as /curves/1/keys/0.
template <class Read>
void EachOf(const json& parent, const Pointer& at, const char* key, Read read) {
    if (!parent.contains(key)) {
        return;
    }
    const json& items = Array(parent[key], at / key);
    for (size_t i = 0; i < items.size(); ++i) {
        read(items[i], at / key / i);
    }
}

// Both ends are allowed: with a length of 1, times 0 and 1 pass and 1.01 is refused. The clip's
// length must therefore be read before any of its events or keys.
float KeyTime(const json& j, const Pointer& at, float length) {
    float t = Number(j, at);
    if (t < 0.0f || t > length) {
        Fail(at, "time outside the clip's length");
    }
    return t;
}

// The key search in the curves relies on this order. Equal times pass: keys at 0, 0.5, 0.5 make a
// jump at 0.5, where the later key wins. The fault points at the later key of the offending pair.
template <class Keys>
void CheckAscending(const Keys& keys, const Pointer& at) {
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].time < keys[i - 1].time) {
            Fail(at / i, "keys must be in ascending time");
        }
    }
}

// The texts are part of the file format, so changing one here makes files that use it unreadable.
TransformProperty Property(const json& parent, const Pointer& at) {
    static const std::pair<const char*, TransformProperty> kNames[] = {
        {"localPosition.x", TransformProperty::PositionX},
        {"localPosition.y", TransformProperty::PositionY},
        {"localRotation", TransformProperty::Rotation},
        {"localScale.x", TransformProperty::ScaleX},
        {"localScale.y", TransformProperty::ScaleY},
    };
    const std::string name = String(parent, at, "property");
    for (const auto& [text, property] : kNames) {
        if (name == text) {
            return property;
        }
    }
    Fail(at / "property", "unknown property \"" + name + "\"");
}

// Reads a clip asset and a state's inline clip alike, with `at` as the prefix of its fault
// pointers. `name` is used only when the JSON gives none.
AnimationClip Clip(const json& j, const Pointer& at, std::string name) {
    Object(j, at, {"type", "name", "length", "loop", "rootMotion", "events", "sprites", "curves"});
    AnimationClip clip;
    clip.name = j.contains("name") ? String(j, at, "name") : std::move(name);
    clip.length = NumberOr(j, at, "length", 1.0f);
    // Animator divides by the clip's length to get normalized time, so zero must not get through.
    if (clip.length <= 0.0f) {
        Fail(at / "length", "a clip must be longer than 0 seconds");
    }
    clip.loop = BoolOr(j, at, "loop", true);
    if (j.contains("rootMotion")) {
        const json& v = Array(j["rootMotion"], at / "rootMotion");
        if (v.size() != 2) {
            Fail(at / "rootMotion", "expected [x, y]");
        }
        clip.rootVelocity = {Number(v[0], at / "rootMotion" / 0),
                             Number(v[1], at / "rootMotion" / 1)};
    }
    // A missing "time" becomes a null value here, which KeyTime then refuses as not a number; time
    // is thus required in events and in sprite keys.
    EachOf(j, at, "events", [&](const json& e, const Pointer& p) {
        Object(e, p, {"time", "function"});
        clip.events.push_back(
            {KeyTime(e.value("time", json()), p / "time", clip.length), String(e, p, "function")});
    });
    // Events may be listed in any order, unlike keys. The stable sort keeps events of equal time
    // in file order, which is the order they fire in.
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // A sprite curve may have no keys: its key index is then -1 at any time and no sprite is
    // shown.
    EachOf(j, at, "sprites", [&](const json& c, const Pointer& p) {
        Object(c, p, {"path", "keys"});
        SpriteCurve curve{StringOr(c, p, "path"), {}};
        EachOf(c, p, "keys", [&](const json& k, const Pointer& kp) {
            Object(k, kp, {"time", "sprite"});
            curve.keys.push_back({KeyTime(k.value("time", json()), kp / "time", clip.length),
                                  String(k, kp, "sprite")});
        });
        CheckAscending(curve.keys, p / "keys");
        clip.spriteCurves.push_back(std::move(curve));
    });
    EachOf(j, at, "curves", [&](const json& c, const Pointer& p) {
        Object(c, p, {"path", "property", "keys"});
        TransformCurve curve{StringOr(c, p, "path"), Property(c, p), {}};
        EachOf(c, p, "keys", [&](const json& k, const Pointer& kp) {
            if (!k.is_array() || k.size() != 2) {
                Fail(kp, "expected [time, value]");
            }
            curve.keys.push_back({KeyTime(k[0], kp / 0, clip.length), Number(k[1], kp / 1)});
        });
        // An empty curve would evaluate to 0, and on a scale channel that would flatten its
        // target.
        if (curve.keys.empty()) {
            Fail(p / "keys", "a curve needs at least one key");
        }
        CheckAscending(curve.keys, p / "keys");
        clip.transformCurves.push_back(std::move(curve));
    });
    return clip;
}

AnimatorControllerParameterType ParameterType(const json& j, const Pointer& at) {
    const std::string type = String(j, at, "type");
    if (type == "Bool") {
        return AnimatorControllerParameterType::Bool;
    }
    if (type == "Trigger") {
        return AnimatorControllerParameterType::Trigger;
    }
    if (type == "Float") {
        return AnimatorControllerParameterType::Float;
    }
    Fail(at / "type", "unknown parameter type \"" + type + "\" (Bool, Trigger or Float)");
}

// Good for one Read: it moves the finished controller out. The JSON and the lookup are held by
// reference and must outlive the reader.
class ControllerReader {
public:
    ControllerReader(const json& root, const AnimationJsonReader::ClipLookup& clips)
        : root_(root), clips_(clips) {}

    AnimatorController Read(std::string name) {
        const Pointer at;
        Object(root_, at, {"type", "name", "parameters", "defaultState", "states", "anyState"});
        controller_.name = root_.contains("name") ? String(root_, at, "name") : std::move(name);
        // Parameters come before any transition, since conditions are stored as indices into this
        // list.
        EachOf(root_, at, "parameters", [&](const json& j, const Pointer& p) { Parameter(j, p); });
        // Names first, so transitions may point at states further down.
        EachOf(root_, at, "states", [&](const json& j, const Pointer& p) {
            Object(j, p, {"name", "clip", "speed", "loop", "transitions"});
            AnimatorState state;
            state.name = String(j, p, "name");
            // Transitions name their target, so a duplicate name would leave the second state out
            // of reach.
            if (controller_.FindState(state.name) >= 0) {
                Fail(p / "name", "a second state named \"" + state.name + "\"");
            }
            controller_.states.push_back(std::move(state));
        });
        if (controller_.states.empty()) {
            Fail(at / "states", "a controller needs at least one state");
        }
        // The const lookup needs the key to exist, which the check for at least one state has just
        // proved.
        const json& states = root_["states"];
        // The first pass added one state per item in order, so states[i] is the same state in both
        // lists. No state is added from here on, which keeps the reference handed to State()
        // valid.
        for (size_t i = 0; i < states.size(); ++i) {
            State(states[i], at / "states" / i, controller_.states[i]);
        }
        EachOf(root_, at, "anyState", [&](const json& j, const Pointer& p) {
            controller_.anyStateTransitions.push_back(Transition(j, p, true));
        });
        if (root_.contains("defaultState")) {
            controller_.defaultState = StateIndex(root_, at, "defaultState");
        }
        return std::move(controller_);
    }

private:
    void Parameter(const json& j, const Pointer& at) {
        Object(j, at, {"name", "type", "default"});
        AnimatorControllerParameter p;
        p.name = String(j, at, "name");
        p.type = ParameterType(j, at);
        if (controller_.FindParameter(p.name) >= 0) {
            Fail(at / "name", "a second parameter named \"" + p.name + "\"");
        }
        // Defaults are stored as float whatever the type: true becomes 1 and false 0, the same
        // form Animator keeps its values in.
        if (j.contains("default")) {
            if (p.type == AnimatorControllerParameterType::Float) {
                p.defaultValue = Number(j["default"], at / "default");
            } else if (p.type == AnimatorControllerParameterType::Bool) {
                p.defaultValue = BoolOr(j, at, "default", false) ? 1.0f : 0.0f;
            } else {
                Fail(at / "default", "a trigger has no default");
            }
        }
        controller_.parameters.push_back(std::move(p));
    }

    // Fills in the state whose name the first pass stored; that pass has also checked the field
    // names.
    void State(const json& j, const Pointer& at, AnimatorState& state) {
        if (j.contains("clip")) {
            state.clip = ClipOf(j["clip"], at / "clip", state.name);
        }
        state.speed = NumberOr(j, at, "speed", 1.0f);
        // The state's own "loop" overrides the clip's, and Animator goes by the state's. So two
        // states can share a clip, one looping it and one playing it once. Without a clip the
        // default is true.
        state.loop = BoolOr(j, at, "loop", state.clip ? state.clip->loop : true);
        EachOf(j, at, "transitions", [&](const json& t, const Pointer& p) {
            state.transitions.push_back(Transition(t, p, false));
        });
    }

    // An object is read in place as a clip that takes the state's name unless it has its own. A
    // string goes to the lookup; with no lookup given, any path is a fault.
    std::shared_ptr<const AnimationClip> ClipOf(const json& j, const Pointer& at,
                                                const std::string& stateName) {
        if (j.is_object()) {
            return std::make_shared<const AnimationClip>(Clip(j, at, stateName));
        }
        if (!j.is_string()) {
            Fail(at, "expected a clip path or an inline clip");
        }
        auto clip = clips_ ? clips_(j.get<std::string>()) : nullptr;
        if (!clip) {
            Fail(at, "no clip \"" + j.get<std::string>() + "\"");
        }
        return clip;
    }

    // Only any-state transitions accept "canTransitionToSelf". A state's own transition back to
    // itself needs no such flag, as Animator tests it only for any-state ones.
    AnimatorStateTransition Transition(const json& j, const Pointer& at, bool fromAnyState) {
        if (fromAnyState) {
            Object(j, at, {"to", "conditions", "exitTime", "canTransitionToSelf"});
        } else {
            Object(j, at, {"to", "conditions", "exitTime"});
        }
        AnimatorStateTransition t;
        t.destination = StateIndex(j, at, "to");
        // The presence of the field is what counts; the 1.0 read below when it is absent is not
        // tested.
        t.hasExitTime = j.contains("exitTime");
        t.exitTime = NumberOr(j, at, "exitTime", 1.0f);
        t.canTransitionToSelf = BoolOr(j, at, "canTransitionToSelf", false);
        EachOf(j, at, "conditions",
               [&](const json& c, const Pointer& p) { t.conditions.push_back(Condition(c, p)); });
        // With neither, Ready() would hold at once and the state would be left on the next step.
        if (t.conditions.empty() && !t.hasExitTime) {
            Fail(at, "a transition needs a condition or an exit time");
        }
        return t;
    }

    AnimatorCondition Condition(const json& j, const Pointer& at) {
        using Mode = AnimatorConditionMode;
        using Type = AnimatorControllerParameterType;
        Object(j, at, {"parameter", "mode", "threshold"});
        AnimatorCondition c;
        const std::string name = String(j, at, "parameter");
        c.parameter = controller_.FindParameter(name);
        if (c.parameter < 0) {
            Fail(at / "parameter", "no parameter \"" + name + "\"");
        }
        const Type type = controller_.parameters[static_cast<size_t>(c.parameter)].type;
        const std::string mode = String(j, at, "mode");
        // Accepted pairs are If with Bool or Trigger, IfNot with Bool, and Greater or Less with
        // Float. A wrong pair is refused here because Ready() compares the raw value without
        // looking at the type.
        if (mode == "If" && type != Type::Float) {
            c.mode = Mode::If;
        } else if (mode == "IfNot" && type == Type::Bool) {
            c.mode = Mode::IfNot;
        } else if ((mode == "Greater" || mode == "Less") && type == Type::Float) {
            c.mode = mode == "Greater" ? Mode::Greater : Mode::Less;
        } else {
            Fail(at / "mode", "mode \"" + mode + "\" does not fit parameter \"" + name + "\"");
        }
        // Only Greater and Less use the threshold; the other modes accept the field and ignore it.
        c.threshold = NumberOr(j, at, "threshold", 0.0f);
        return c;
    }

    // Works only once all state names are stored, since FindState searches the controller built so
    // far.
    int StateIndex(const json& j, const Pointer& at, const char* key) {
        const std::string name = String(j, at, key);
        const int index = controller_.FindState(name);
        if (index < 0) {
            Fail(at / key, "no state \"" + name + "\"");
        }
        return index;
    }

    const json& root_;
    const AnimationJsonReader::ClipLookup& clips_;
    AnimatorController controller_;
};

// A given report replaces the log line, and does not receive `source`.
void Deliver(std::string_view source, const Fault& fault,
             const AnimationJsonReader::Report& report) {
    if (report) {
        report(fault.where.to_string(), fault.what);
    } else {
        Log::Error("Animation asset {0} at \"{1}\": {2}", source, fault.where.to_string(),
                   fault.what);
    }
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationJsonReader::ReadClip(const json& json,
                                                             std::string_view source,
                                                             std::string name,
                                                             const Report& report) {
    try {
        // Only a Fault is caught; other exceptions, such as running out of memory, go on to the
        // caller.
        return std::make_shared<AnimationClip>(Clip(json, Pointer(), std::move(name)));
    } catch (const Fault& fault) {
        Deliver(source, fault, report);
    }
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimationJsonReader::ReadController(const json& json,
                                                                        std::string_view source,
                                                                        std::string name,
                                                                        const ClipLookup& clips,
                                                                        const Report& report) {
    try {
        return std::make_shared<AnimatorController>(
            ControllerReader(json, clips).Read(std::move(name)));
    } catch (const Fault& fault) {
        Deliver(source, fault, report);
    }
    return nullptr;
}

}  // namespace engine
