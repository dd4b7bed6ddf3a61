/*
 * Serves runs without a display: opening records the requested size in Screen and succeeds, while
 * a screenshot logs an error and fails.
 */
#include "engine/render/NullBackend.h"

#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace engine {

bool NullBackend::Open(const WindowSettings& settings) {
    Screen::SetSize(settings.width, settings.height);
    return true;
}

bool NullBackend::SaveScreenshot(const std::string& filePath) {
    Log::Error("Screenshot {0}: the headless backend has no picture", filePath);
    return false;
}

}  // namespace engine
