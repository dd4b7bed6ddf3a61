#pragma once

namespace engine {

// The engine's set-up: every module's frame work joins the frame loop here, in one stated
// order, before the first frame. The app calls it at start; tests and benchmarks call it from
// their main.
class Engine {
public:
    // Installs each module's system; a second call does nothing.
    static void InstallSystems();
    // Room in every module's lists of live things (renderers, particle systems, sorting groups,
    // colliders and bodies, animators, behaviours) for all that exist now, awake or asleep, so
    // that waking them in play grows none of them.
    static void ReserveLiveRoom();

private:
    static inline bool installed_ = false;
};

}  // namespace engine
