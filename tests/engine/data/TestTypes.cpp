/*
 * Registers the test types under the names that content files use, so the store can create them
 * and fill their fields from JSON. Mood and SpawnInfo come ahead of the types whose fields use
 * them.
 */
#include "TestTypes.h"

#include <fstream>
#include <sstream>

#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"

namespace lawnkeep::testing {

void RegisterTestTypes() {
    using engine::Reflect;
    engine::ReflectEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    Reflect<SpawnInfo>("SpawnInfo")
        .Field("key", &SpawnInfo::key)
        .Field("weight", &SpawnInfo::weight);
    // The recorded awake values are left out, so a file cannot set them. Scale goes through its
    // setter instead of a member pointer, which turns a value such as -2 into 0.
    Reflect<Walker>("Walker")
        .Field("hitPoints", &Walker::hitPoints)
        .Field("speed", &Walker::speed)
        .Field("armoured", &Walker::armoured)
        .Field("label", &Walker::label)
        .Field("mood", &Walker::mood)
        .Field("offset", &Walker::offset)
        .Field("target", &Walker::target)
        .Field("tint", &Walker::tint)
        .Field("mask", &Walker::mask)
        .Field("curve", &Walker::curve)
        .Field("spawns", &Walker::spawns)
        .Field("numbers", &Walker::numbers)
        .Field("head", &Walker::head)
        .Field("buddy", &Walker::buddy)
        .Field("parts", &Walker::parts)
        .Field("prefab", &Walker::prefab)
        .Field("note", &Walker::note)
        .Property("scale", &Walker::scale, &Walker::SetScale);
    Reflect<TestLevelSO>("TestLevelSO")
        .Field("levelIndex", &TestLevelSO::levelIndex)
        .Field("levelName", &TestLevelSO::levelName)
        .Field("battleMusicKey", &TestLevelSO::battleMusicKey)
        .Field("zombies", &TestLevelSO::zombies)
        .Field("growth", &TestLevelSO::growth)
        .Field("prefab", &TestLevelSO::prefab)
        .Field("prefabHandle", &TestLevelSO::prefabHandle);
    Reflect<OtherSO>("OtherSO").Field("count", &OtherSO::count);
    // Note is not read field by field: its loader builds it from the raw text of a ".txt" file.
    engine::AssetStore::RegisterLoader<Note>(
        "Note", {".txt"}, [](engine::ReadContext& context) -> std::unique_ptr<Note> {
            std::optional<std::string> text = context.ReadText();
            // No text at all ends the load with null, before the optional is dereferenced.
            if (!text) {
                return nullptr;
            }
            // An empty file was read successfully, so it needs an error of its own here.
            if (text->empty()) {
                context.Error("", "an empty note");
                return nullptr;
            }
            return std::make_unique<Note>(Note{*text});
        });
}

}  // namespace lawnkeep::testing
