#include "app/web/WebLoop.h"

#include <emscripten.h>

#include "app/DesktopLoop.h"
#include "app/RunLimit.h"
#include "engine/core/Application.h"
#include "engine/data/PreferenceStore.h"

namespace lawnkeep {
namespace {

struct Running {
    std::unique_ptr<RunLimit> limit;
    DesktopLoop loop;
    bool shown = false;
};

}  // namespace

void WebLoop::Run(std::unique_ptr<RunLimit> limit) {
    engine::PreferenceStore::Main().SetAfterSave(CopySavesToBrowserStorage);
    // On the heap and never freed: the caller's stack is given up once the browser takes over.
    RunLimit& limitRef = *limit;
    auto* running = new Running{std::move(limit), DesktopLoop(limitRef, 0)};
    // 0 frames per second: the browser's own refresh rate.
    emscripten_set_main_loop_arg(Frame, running, 0, 1);
}

void WebLoop::Frame(void* arg) {
    auto* running = static_cast<Running*>(arg);
    if (running->loop.Advance()) {
        if (!running->shown) {
            running->shown = true;
            EM_ASM({
                if (Module.lawnkeepFirstFrame)
                    Module.lawnkeepFirstFrame();
            });
        }
        return;
    }
    emscripten_cancel_main_loop();
    engine::Application::NotifyQuit();
    EM_ASM({
        if (Module.lawnkeepStopped)
            Module.lawnkeepStopped();
    });
}

void WebLoop::CopySavesToBrowserStorage() {
    EM_ASM({
        if (Module.lawnkeepSyncSaves)
            Module.lawnkeepSyncSaves();
    });
}

}  // namespace lawnkeep
