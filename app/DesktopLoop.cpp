#include "app/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>

#include "app/RunLimit.h"
#include "engine/core/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/input/SdlEventPump.h"
#include "engine/render/Graphics.h"
#include "engine/render/SdlBackend.h"

namespace lawnkeep {

DesktopLoop::DesktopLoop(RunLimit& limit, int refreshRate)
    : limit_(limit), pacer_(refreshRate), lastCounter_(SDL_GetPerformanceCounter()) {}

int DesktopLoop::DisplayRefreshRate() {
    auto* window = dynamic_cast<engine::SdlBackend*>(engine::Graphics::backend());
    SDL_DisplayMode mode{};
    if (window == nullptr || window->window() == nullptr ||
        SDL_GetWindowDisplayMode(window->window(), &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

double DesktopLoop::Seconds(uint64_t counter) {
    return static_cast<double>(counter) / static_cast<double>(SDL_GetPerformanceFrequency());
}

bool DesktopLoop::Frame() {
    const uint64_t frameStart = SDL_GetPerformanceCounter();
    if (!Advance()) {
        return false;
    }
    RestUntilNextFrame(frameStart);
    return true;
}

bool DesktopLoop::Advance() {
    const uint64_t frameStart = SDL_GetPerformanceCounter();
    engine::WindowRequests requests = engine::SdlEventPump::Poll();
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
    accumulated_ = std::min(accumulated_ + elapsed, step * kMaxStepsPerFrame);
    while (accumulated_ >= step) {
        accumulated_ -= step;
        engine::FrameLoop::Step();
        if (limit_.Reached()) {
            engine::Graphics::Render();
            return false;
        }
    }
    engine::Graphics::Render();
    return true;
}

// Whole milliseconds: SDL sleeps no finer, and waking a little early costs nothing.
void DesktopLoop::RestUntilNextFrame(uint64_t frameStart) const {
    const double wait = pacer_.WaitAfter(Seconds(frameStart), Seconds(SDL_GetPerformanceCounter()));
    const auto milliseconds = static_cast<Uint32>(wait * 1000.0);
    if (milliseconds > 0) {
        SDL_Delay(milliseconds);
    }
}

}  // namespace lawnkeep
