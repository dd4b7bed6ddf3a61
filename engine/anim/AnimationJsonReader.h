#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

// Reads clip and controller assets from JSON. A malformed asset is logged with its source and
// the JSON pointer of the fault, and read as null. A root "type" field (the asset store's
// kind marker) is allowed and not read here.
//
// Clip:       {"length": 1, "loop": true, "rootMotion": [-0.5, 0],
//              "events": [{"time": 0.4, "function": "Shoot"}],
//              "sprites": [{"path": "Head", "keys": [{"time": 0, "sprite": "art/head_0"}]}],
//              "curves": [{"path": "Arm", "property": "localRotation", "keys": [[0, 0], [0.5,
//              20]]}]}
// Controller: {"parameters": [{"name": "IsAttacking", "type": "Bool", "default": false}],
//              "defaultState": "Walk",
//              "states": [{"name": "Walk", "clip": "Animations/Walk" or {inline clip},
//                          "speed": 1, "loop": true,
//                          "transitions": [{"to": "Eat", "exitTime": 0.9, "conditions":
//                                           [{"parameter": "IsAttacking", "mode": "If"}]}]}],
//              "anyState": [{"to": "Die", "canTransitionToSelf": false, "conditions": [...]}]}
class AnimationJsonReader {
public:
    // Finds a clip asset by path; null when there is none.
    using ClipLookup = std::function<std::shared_ptr<const AnimationClip>(const std::string&)>;
    // Where a fault goes instead of the log (an asset store's read context).
    using Report = std::function<void(const std::string& pointer, const std::string& message)>;

    static std::shared_ptr<AnimationClip> ReadClip(const nlohmann::json& json,
                                                   std::string_view source, std::string name,
                                                   const Report& report = {});
    static std::shared_ptr<AnimatorController> ReadController(const nlohmann::json& json,
                                                              std::string_view source,
                                                              std::string name,
                                                              const ClipLookup& clips,
                                                              const Report& report = {});
};

}  // namespace engine
