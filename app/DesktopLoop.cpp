/*
 * Drives the windowed game from real time. Each call to Advance handles window events, turns the
 * time since the last call into fixed steps, and draws. Frame adds a sleep sized by the pacer.
 * Time too short for a step stays in accumulated_ for the next call.
 */
#include "app/DesktopLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/RunLimit.h"
#include "engine/core/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/input/SdlEventPump.h"
#include "engine/platform/Platform.h"
#include "engine/render/Graphics.h"

namespace lawnkeep {

DesktopLoop::DesktopLoop(RunLimit& limit, int refreshRate)
    : limit_(limit), pacer_(refreshRate), lastCounter_(Now()) {}

int DesktopLoop::DisplayRefreshRate() {
    engine::Platform* platform = engine::Platform::Get();
    return platform != nullptr ? platform->DisplayRefreshRate(engine::Graphics::backend()) : 0;
}

uint64_t DesktopLoop::Now() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

double DesktopLoop::Seconds(uint64_t counter) {
    return static_cast<double>(counter) * 1e-9;
}

bool DesktopLoop::Frame() {
    // Taken before Advance, so events, steps and drawing all count towards the frame's period and
    // only the remainder is slept.
    const uint64_t frameStart = Now();
    if (!Advance()) {
        return false;
    }
    RestUntilNextFrame(frameStart);
    return true;
}

bool DesktopLoop::Advance() {
    const uint64_t frameStart = Now();
    // The loop runs once a window is open, so the platform is there.
    engine::Platform* platform = engine::Platform::Get();
    const engine::WindowRequests requests =
        platform != nullptr ? platform->PollEvents() : engine::WindowRequests{.quit = true};
    // Checked before any step, so a closing window runs no further game time.
    if (requests.quit || engine::Application::quitRequested()) {
        return false;
    }
    engine::RenderBackend* backend = engine::Graphics::backend();
    if (backend != nullptr && requests.toggleFullscreen) {
        backend->SetFullscreen(!backend->fullscreen());
    }
    if (backend != nullptr && requests.resized) {
        backend->RefreshSize();
    }

    double elapsed = Seconds(frameStart - lastCounter_);
    lastCounter_ = frameStart;
    const double step = engine::Time::kFixedStep;
    // The cap drops time beyond five steps for good. Below it the remainder carries over: 0.4 of a
    // step left plus 1.3 elapsed makes 1.7, which runs one step and keeps 0.7.
    accumulated_ = std::min(accumulated_ + elapsed, step * kMaxStepsPerFrame);
    while (accumulated_ >= step) {
        accumulated_ -= step;
        engine::FrameLoop::Step();
        // Asked after every step, so the run ends on the exact step even when more are due; the
        // last state is still drawn.
        if (limit_.Reached()) {
            engine::Graphics::Render();
            return false;
        }
    }
    engine::Graphics::Render();
    return true;
}

// Whole milliseconds: waking a little early costs nothing.
void DesktopLoop::RestUntilNextFrame(uint64_t frameStart) const {
    const double wait = pacer_.WaitAfter(Seconds(frameStart), Seconds(Now()));
    const auto milliseconds = static_cast<int64_t>(wait * 1000.0);
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

}  // namespace lawnkeep
