#pragma once

#include "engine/core/Event.h"

namespace engine {

// The application's lifecycle as the game sees it: the host reports that the app went to the
// background (or lost focus) and came back, and that it is about to end; the game asks to quit.
// Observers save what must not be lost; a killed background app never gets another chance.
class Application {
public:
    // True when the app pauses, false when it resumes; raised only on a change.
    static Event<void(bool paused)>& OnPause();
    // Raised once, before the app ends.
    static Event<void()>& OnQuit();

    // Host side.
    static void NotifyPause(bool paused);
    static void NotifyQuit();
    static bool isPaused() { return paused_; }

    // Game side: the host ends the run after the current frame.
    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }

    // A new world: no observers, running, no quit asked for.
    static void Reset();

private:
    static inline bool paused_ = false;
    static inline bool quitNotified_ = false;
    static inline bool quitRequested_ = false;
};

}  // namespace engine
