#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Where a module's per-frame work runs, in this order each frame.
enum class FramePhase {
    Input,       // read the pointer and keys
    Physics,     // integrate bodies, sync colliders, trigger enter / exit
    Tweens,      // after Update and routines, so a tween started this frame moves next frame
    Animation,   // animators, their events and root motion
    EndOfFrame,  // bookkeeping before the destroy sweep
};

// One simulation frame: time, input, Start, physics, Update, routines, tweens, animation,
// LateUpdate, end-of-frame work, the destroy sweep and a pending scene load. The host calls
// Step once per fixed step (a desktop loop, a test, or a browser's animation frame).
class FrameLoop {
public:
    // Systems are added once for the run (the engine's by Engine::InstallSystems); within a
    // phase they run in the order they were added. Reset clears the system's state for a new
    // world.
    static void AddSystem(FramePhase phase, std::string name, std::function<void()> step,
                          std::function<void()> reset = {});
    // The names of the systems, in the order they were added.
    static std::vector<std::string> SystemNames();
    static void Step();
    static void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
        }
    }
    // Runs frames until the predicate holds or the limit passes; true when it held.
    [[nodiscard]] static bool RunUntil(const std::function<bool()>& done, int maxFrames);
    static bool InFrame() { return inFrame_; }
    // Drops every object, routine and module state, and sets time back to zero.
    static void Reset();

private:
    static void RunSystems(FramePhase phase);
    static inline bool inFrame_ = false;
};

}  // namespace engine
