/*
 * Sets up what the fuzz targets share: the registered types and a temporary folder for input
 * files. A target calls RegisterTypes before it reads anything, then writes its bytes with
 * WriteInput and opens a store on Root.
 */
#include "fuzz/support/FuzzTypes.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ContentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"

namespace lawnkeep::fuzz {
void RegisterTypes() {
    engine::Log::SetPrintLevel(engine::LogLevel::Error);
    // The game's types come first, then the synthetic ones, so one call lets an input name either.
    RegisterContentTypes();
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
}

const std::filesystem::path& Root() {
    // Made on the first call and kept, so every later caller gets the same folder.
    static const std::filesystem::path root = [] {
        // mkdtemp fills in the X's in place, hence the writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "lawnkeep-fuzz-XXXXXX");
        std::filesystem::path made = mkdtemp(pattern.data());
        std::filesystem::create_directories(made / "Scenes");
        // A template that inputs may refer to.
        std::ofstream(made / "Other.json") << R"({"name": "Other", "children": [{"name": "C"}]})";
        return made;
    }();
    // A static of its own, so the removal is registered once. That happens after root is built, so
    // at exit the handler runs first and Root() still returns a live path.
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(Root(), error);
        });
        return true;
    }();
    static_cast<void>(removedAtExit);
    return root;
}

// Truncates, so no tail of a longer earlier input remains, and closes the file before returning.
void WriteInput(const std::filesystem::path& relative, const std::string& input) {
    std::ofstream(Root() / relative, std::ios::binary | std::ios::trunc) << input;
}

}  // namespace lawnkeep::fuzz
