// Arbitrary bytes as a template and as a scene, read with the game's own types: nothing may
// crash or trip a sanitizer; errors are the expected outcome.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetStore.h"
#include "fuzz/support/FuzzTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (lawnkeep::fuzz::RegisterTypes(), true);
    static_cast<void>(registered);
    const std::string input(reinterpret_cast<const char*>(data), size);
    lawnkeep::fuzz::WriteInput("Input.json", input);
    lawnkeep::fuzz::WriteInput("Scenes/Input.json", input);
    engine::AssetStore templates(lawnkeep::fuzz::Root());
    if (engine::GameObject* object = templates.Load<engine::GameObject>("Input")) {
        static_cast<void>(object->transform()->childCount());
    }
    engine::AssetStore scenes(lawnkeep::fuzz::Root());
    engine::Scene scene("Input", false);
    scenes.BuildScene("Input", scene);
    return 0;
}
