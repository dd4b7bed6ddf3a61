#pragma once

namespace engine {

// Lets the asset store read clip and controller files ({"type": "AnimationClip"} and
// {"type": "AnimatorController"}) and template files set an Animator's fields:
//   {"type": "Animator", "controller": "Animations/Zombie/Zombie", "speed": 1,
//    "applyRootMotion": true, "keepStateOnDisable": false}
// Call once at start-up, like every module's registration.
void RegisterAnimTypes();

}  // namespace engine
