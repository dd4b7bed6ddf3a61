// Arbitrary bytes as an input script or recording: refused with its place, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/InputScript.h"
#include "fuzz/support/FuzzTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (lawnkeep::fuzz::RegisterTypes(), true);
    static_cast<void>(registered);
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (auto script = engine::InputScript::Parse(input, "Input.json")) {
        for (const engine::ScriptEvent& event : script->events()) {
            static_cast<void>(engine::InputScript::FrameOf(event.t));
        }
    }
    return 0;
}
