// Arbitrary bytes as each kind of data asset the game reads (levels, plants) and as a
// synthetic one with every kind of field: errors are the expected outcome, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/data/AssetStore.h"
#include "fuzz/support/FuzzTypes.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/PlantDataSO.h"

namespace {

template <typename T>
void LoadAs() {
    engine::AssetStore store(lawnkeep::fuzz::Root());
    static_cast<void>(store.Load<T>("Input"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (lawnkeep::fuzz::RegisterTypes(), true);
    static_cast<void>(registered);
    lawnkeep::fuzz::WriteInput("Input.json",
                               std::string(reinterpret_cast<const char*>(data), size));
    LoadAs<lawnkeep::LevelConfigSO>();
    LoadAs<lawnkeep::PlantDataSO>();
    LoadAs<lawnkeep::fuzz::FuzzSO>();
    return 0;
}
