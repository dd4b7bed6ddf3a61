// Arbitrary bytes as an animation clip: errors are the expected outcome, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/anim/AnimationJsonReader.h"
#include "engine/data/JsonText.h"
#include "fuzz/support/FuzzTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (lawnkeep::fuzz::RegisterTypes(), true);
    static_cast<void>(registered);
    std::string error;
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (std::optional<nlohmann::json> json = engine::JsonText::Parse(input, error)) {
        static_cast<void>(engine::AnimationJsonReader::ReadClip(*json, "Input.json", "Input"));
    }
    return 0;
}
