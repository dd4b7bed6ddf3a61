/*
 * Passes the host's lifecycle reports on to observers, with flags that keep a repeated report from
 * raising its event again.
 */
#include "engine/core/Application.h"

namespace engine {

Event<void(bool)>& Application::OnPause() {
    static Event<void(bool)> event;
    return event;
}

Event<void()>& Application::OnQuit() {
    static Event<void()> event;
    return event;
}

void Application::NotifyPause(bool paused) {
    if (paused == paused_) {
        return;
    }
    // Stored before the event is raised, so an observer that asks isPaused() sees the new state.
    paused_ = paused;
    OnPause().Invoke(paused);
}

void Application::NotifyQuit() {
    if (quitNotified_) {
        return;
    }
    quitNotified_ = true;
    OnQuit().Invoke();
}

void Application::Reset() {
    OnPause().Clear();
    OnQuit().Clear();
    paused_ = false;
    quitNotified_ = false;
    quitRequested_ = false;
}

}  // namespace engine
