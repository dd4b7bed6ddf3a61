#include "app/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>

#include "app/RunLimit.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/input/SdlEventPump.h"
#include "engine/render/Graphics.h"

namespace lawnkeep {

DesktopLoop::DesktopLoop(RunLimit& limit)
    : limit_(limit), lastCounter_(SDL_GetPerformanceCounter()) {}

bool DesktopLoop::Frame() {
    engine::WindowRequests requests = engine::SdlEventPump::Poll();
    if (requests.quit) {
        return false;
    }
    engine::RenderBackend* backend = engine::Graphics::backend();
    if (backend != nullptr && requests.toggleFullscreen) {
        backend->SetFullscreen(!backend->fullscreen());
    }
    if (backend != nullptr && requests.resized) {
        backend->RefreshSize();
    }

    uint64_t now = SDL_GetPerformanceCounter();
    double elapsed = static_cast<double>(now - lastCounter_) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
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
    if (accumulated_ < step * 0.5) {
        SDL_Delay(1);  // without vsync, do not spin while the next step is far off
    }
    return true;
}

}  // namespace lawnkeep
