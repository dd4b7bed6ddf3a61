// Feeds arbitrary bytes to the JSON asset readers: as a template, as a data asset and as a
// scene. Nothing may crash or trip a sanitizer; errors are the expected outcome.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/AssetStore.h"
#include "engine/data/DataAsset.h"
#include "engine/data/Reflect.h"

namespace {

enum class Kind : int32_t { Small = 0, Large = 1 };

struct Entry {
    std::string key;
    float weight = 0.0f;
    std::vector<int32_t> counts;
};

class FuzzComponent : public engine::ComponentOf<FuzzComponent, engine::Behaviour> {
public:
    int32_t number = 0;
    float amount = 0.0f;
    bool flag = false;
    std::string text;
    Kind kind = Kind::Small;
    engine::Vector3 position;
    engine::Color colour;
    engine::LayerMask mask;
    engine::AnimationCurve curve;
    std::vector<Entry> entries;
    engine::Handle<engine::GameObject> other;
    engine::Handle<FuzzComponent> peer;
    engine::GameObject* prefab = nullptr;
};

class FuzzSO : public engine::DataAsset {
public:
    int32_t index = 0;
    std::vector<Entry> entries;
    engine::AnimationCurve curve;
    engine::GameObject* prefab = nullptr;
};

std::filesystem::path Setup() {
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    engine::ReflectEnum<Kind>("Kind", {{"Small", Kind::Small}, {"Large", Kind::Large}});
    engine::Reflect<Entry>("Entry")
        .Field("key", &Entry::key)
        .Field("weight", &Entry::weight)
        .Field("counts", &Entry::counts);
    engine::Reflect<FuzzComponent>("FuzzComponent")
        .Field("number", &FuzzComponent::number)
        .Field("amount", &FuzzComponent::amount)
        .Field("flag", &FuzzComponent::flag)
        .Field("text", &FuzzComponent::text)
        .Field("kind", &FuzzComponent::kind)
        .Field("position", &FuzzComponent::position)
        .Field("colour", &FuzzComponent::colour)
        .Field("mask", &FuzzComponent::mask)
        .Field("curve", &FuzzComponent::curve)
        .Field("entries", &FuzzComponent::entries)
        .Field("other", &FuzzComponent::other)
        .Field("peer", &FuzzComponent::peer)
        .Field("prefab", &FuzzComponent::prefab);
    engine::Reflect<FuzzSO>("FuzzSO")
        .Field("index", &FuzzSO::index)
        .Field("entries", &FuzzSO::entries)
        .Field("curve", &FuzzSO::curve)
        .Field("prefab", &FuzzSO::prefab);
    std::string pattern = (std::filesystem::temp_directory_path() / "lawnkeep-fuzz-XXXXXX");
    static const std::filesystem::path root = mkdtemp(pattern.data());
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    });
    std::filesystem::create_directories(root / "Scenes");
    std::ofstream(root / "Other.json") << R"({"name": "Other", "children": [{"name": "C"}]})";
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = Setup();
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const char* file : {"Input.json", "Scenes/Input.json"}) {
        std::ofstream(root / file, std::ios::binary | std::ios::trunc) << input;
    }
    engine::AssetStore store(root);
    if (engine::GameObject* object = store.Load<engine::GameObject>("Input")) {
        (void)object->GetComponent<FuzzComponent>();
    }
    engine::AssetStore data_store(root);
    if (FuzzSO* asset = data_store.Load<FuzzSO>("Input")) {
        (void)asset->curve.Evaluate(0.5f);
    }
    engine::AssetStore scene_store(root);
    engine::Scene scene("Input", false);
    scene_store.BuildScene("Input", scene);
    return 0;
}
