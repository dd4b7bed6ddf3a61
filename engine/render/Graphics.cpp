/*
 * Holds the one render backend and builds each frame for it. BuildFrame refills the shared draw
 * list with the sorted renderers as the main camera sees them, then lets the overlays add theirs
 * on top. Render and RenderScreenshot both go through DrawCurrent and then present; they check for
 * a backend first, because DrawCurrent does not.
 */
#include "engine/render/Graphics.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

struct State {
    std::unique_ptr<RenderBackend> backend;
    std::vector<std::pair<uint64_t, Graphics::Overlay>> overlays;
    uint64_t nextToken = 0;
    DrawList list;
    std::vector<const Renderer*> sorted;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

bool Graphics::SetBackend(std::unique_ptr<RenderBackend> backend, const WindowSettings& settings) {
    // The new backend is opened before the old one is let go, so a failure leaves the current one
    // in place.
    if (!backend || !backend->Open(settings)) {
        return false;
    }
    S().backend = std::move(backend);
    return true;
}

RenderBackend* Graphics::backend() {
    return S().backend.get();
}

void Graphics::Shutdown() {
    // Overlays and their tokens stay; Render does nothing until another backend is set.
    S().backend.reset();
}

uint64_t Graphics::AddOverlay(Overlay overlay) {
    // Incremented first, so tokens start at 1 and a caller may use 0 for no overlay.
    uint64_t token = ++S().nextToken;
    S().overlays.emplace_back(token, std::move(overlay));
    return token;
}

void Graphics::RemoveOverlay(uint64_t token) {
    std::erase_if(S().overlays, [token](const auto& entry) { return entry.first == token; });
}

void Graphics::BuildFrame(DrawList& list, Frame& frame) {
    list.Clear();
    frame.view = Screen::viewRect();
    frame.background = Color::black();
    // The frame only points to the list, which must outlive it.
    frame.drawList = &list;
    if (const Camera* camera = Camera::main()) {
        frame.background = camera->backgroundColor();
        Renderer::CollectSorted(S().sorted);
        for (const Renderer* renderer : S().sorted) {
            renderer->Draw(*camera, list);
        }
    }
    // Overlays run in the order they were added, with or without a camera. One that adds or
    // removes overlays while running would invalidate this loop.
    for (const auto& [token, overlay] : S().overlays) {
        overlay(list);
    }
}

void Graphics::DrawCurrent() {
    Frame frame;
    BuildFrame(S().list, frame);
    S().backend->Draw(frame);
}

void Graphics::Render() {
    if (!S().backend) {
        return;
    }
    DrawCurrent();
    S().backend->Present();
}

bool Graphics::RenderScreenshot(const std::string& filePath) {
    if (!S().backend) {
        Log::Error("Screenshot {0}: nothing is drawing yet", filePath);
        return false;
    }
    DrawCurrent();
    // Saved after drawing and before Present, while the backend still holds this frame; it is
    // presented even if saving fails.
    bool saved = S().backend->SaveScreenshot(filePath);
    S().backend->Present();
    return saved;
}

}  // namespace engine
