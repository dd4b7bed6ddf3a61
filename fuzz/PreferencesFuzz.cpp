// Arbitrary bytes as the preference file: a bad file is moved aside or its bad entries are
// dropped, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/PreferenceStore.h"
#include "fuzz/support/FuzzTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (lawnkeep::fuzz::RegisterTypes(), true);
    static_cast<void>(registered);
    // A fresh data dir each time: a bad file is moved aside, and those copies must not pile up.
    const std::filesystem::path dir = lawnkeep::fuzz::Root() / "data";
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    std::filesystem::create_directories(dir, error);
    std::ofstream(dir / engine::PreferenceStore::kFileName, std::ios::binary)
        << std::string(reinterpret_cast<const char*>(data), size);
    engine::PreferenceStore prefs(dir);
    static_cast<void>(prefs.GetInt("Resource_Sunlight"));
    static_cast<void>(prefs.GetFloat("MusicVolume"));
    static_cast<void>(prefs.GetString("Player"));
    return 0;
}
