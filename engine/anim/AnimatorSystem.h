#pragma once

#include <vector>

#include "engine/render/InstanceCount.h"

namespace engine {

class Animator;

// Every active animator, stepped once a frame in the animation phase on scaled game time.
class AnimatorSystem {
public:
    static void Add(Animator* animator);
    static void Remove(Animator* animator);  // leaves a hole until the next step
    // Steps every animator that was active when the step began.
    static void StepAll(float deltaTime);
    static int count();
    // The frame's animation phase: every animator on scaled game time.
    static void Step();
    static void Reset();
    // Every animator in existence, twice: one leaving and back within a step takes two places.
    static void ReserveLiveRoom() { Items().reserve(2 * InstanceCount<Animator>::Count()); }

private:
    static void Compact();
    static std::vector<Animator*>& Items();
    static inline bool holes_ = false;
};

}  // namespace engine
