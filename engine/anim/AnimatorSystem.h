#pragma once

#include <vector>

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

private:
    static void EnsureRegistered();
    static void Compact();
    static void Clear();
    static std::vector<Animator*>& Items();
    static inline bool holes_ = false;
};

}  // namespace engine
