#include "engine/platform/Platform.h"
#include "engine/platform/SdlPlatform.h"

namespace {

// A program that links the platform in has it before main, with no module to look for.
[[maybe_unused]] const bool linked = (engine::Platform::Link(&lawnkeep_platform_create), true);

}  // namespace
