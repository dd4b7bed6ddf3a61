// Feeds arbitrary bytes to every reader of JSON from outside: as a template, a data asset and a
// scene, as an animation clip and controller, as a preference file and as an input script.
// Nothing may crash or trip a sanitizer; errors are the expected outcome.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/AnimationJsonReader.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/AssetStore.h"
#include "engine/data/DataAsset.h"
#include "engine/data/JsonText.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "engine/input/InputScript.h"

namespace {

// Read by name: Setup registers the two names that a file may use.
enum class Kind : int32_t { Small = 0, Large = 1 };

// Element type of the entries lists below. Its own counts list puts a list inside an object inside
// a list, so nested reading is reached too.
struct Entry {
    std::string key;
    float weight = 0.0f;
    std::vector<int32_t> counts;
};

// One member for each kind of value a component can take from a file. A new kind needs both a
// member here and a Field line in Setup, or no input can reach it.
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
    // A handle to a component of the same type, beside the handle to a whole object above.
    engine::Handle<FuzzComponent> peer;
    engine::GameObject* prefab = nullptr;
};

// The data asset counterpart, loaded through Load<FuzzSO>; it repeats the list, the curve and the
// template reference, which are the kinds with the most structure.
class FuzzSO : public engine::DataAsset {
public:
    int32_t index = 0;
    std::vector<Entry> entries;
    engine::AnimationCurve curve;
    engine::GameObject* prefab = nullptr;
};

// Registers the types and makes the working folder. It has to finish before the first Load, which
// the static in the entry point sees to.
std::filesystem::path Setup() {
    // Bad input is the normal case here, so messages below Error are kept from flooding the
    // output.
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
    // mkdtemp writes the generated name over the six X's, so it needs a writable buffer and not a
    // constant string.
    std::string pattern = (std::filesystem::temp_directory_path() / "lawnkeep-fuzz-XXXXXX");
    static const std::filesystem::path root = mkdtemp(pattern.data());
    // Registered after root is built, so at exit it runs before root is destroyed. Root is static
    // because atexit takes a plain function, which cannot capture a local.
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    });
    // Opening an ofstream does not create folders, so Scenes must exist before the first input is
    // written into it.
    std::filesystem::create_directories(root / "Scenes");
    // A valid template with one child, so that an input naming "Other" has something to refer to.
    std::ofstream(root / "Other.json") << R"({"name": "Other", "children": [{"name": "C"}]})";
    return root;
}

// One parse serves both readers, and text that is not JSON reaches neither. The controller's clip
// lookup always answers null, so controllers are read with none of their clips found.
void ReadAsAnimation(const std::string& input) {
    std::string error;
    if (std::optional<nlohmann::json> json = engine::JsonText::Parse(input, error)) {
        (void)engine::AnimationJsonReader::ReadClip(*json, "Input.json", "Input");
        (void)engine::AnimationJsonReader::ReadController(
            *json, "Input.json", "Input",
            [](const std::string&) { return std::shared_ptr<const engine::AnimationClip>(); });
    }
}

// A fresh data dir each time: a bad file is moved aside, and those copies must not pile up.
void ReadAsPreferences(const std::filesystem::path& root, const std::string& input) {
    const std::filesystem::path dir = root / "data";
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    std::filesystem::create_directories(dir, error);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // store below is made.
    std::ofstream(dir / engine::PreferenceStore::kFileName, std::ios::binary) << input;
    engine::PreferenceStore prefs(dir);
    (void)prefs.GetInt("Resource_Sunlight");
}

}  // namespace

// Called over and over in one process, so each run has to overwrite what the last one left on
// disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root = Setup();
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The same bytes go to both places, one for the template and the data asset, one for the
    // scene. Truncating matters: a 10-byte input after a 100-byte one must leave 10 bytes, not 90
    // old ones at the end.
    for (const char* file : {"Input.json", "Scenes/Input.json"}) {
        std::ofstream(root / file, std::ios::binary | std::ios::trunc) << input;
    }
    // Each reading gets a store of its own, so nothing a store may hold under the name "Input" can
    // stand in for the bytes of this run.
    engine::AssetStore store(root);
    if (engine::GameObject* object = store.Load<engine::GameObject>("Input")) {
        (void)object->GetComponent<FuzzComponent>();
    }
    engine::AssetStore data_store(root);
    // Evaluating drives the curve code with whatever keys the input supplied, not just the reading
    // of them.
    if (FuzzSO* asset = data_store.Load<FuzzSO>("Input")) {
        (void)asset->curve.Evaluate(0.5f);
    }
    engine::AssetStore scene_store(root);
    engine::Scene scene("Input", false);
    scene_store.BuildScene("Input", scene);
    ReadAsAnimation(input);
    ReadAsPreferences(root, input);
    // A refused script gives nothing to walk; an accepted one has each event's time turned into a
    // frame, so odd times are tried as well.
    if (auto script = engine::InputScript::Parse(input, "Input.json")) {
        for (const engine::ScriptEvent& event : script->events()) {
            (void)engine::InputScript::FrameOf(event.t);
        }
    }
    return 0;
}
