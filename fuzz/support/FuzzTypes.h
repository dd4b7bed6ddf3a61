#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Vector3.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/DataAsset.h"

namespace lawnkeep::fuzz {

// Synthetic types with every kind of reflected field.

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

// Quiet logs, the game's own content types and a few synthetic ones that use every kind of
// reflected field (enums, curves, handles, nested lists, template references), so a reader
// is driven past what the shipped content happens to use. Once per process.
void RegisterTypes();

// A folder of its own for the process, removed at exit; the input goes into it as a file.
const std::filesystem::path& Root();
void WriteInput(const std::filesystem::path& relative, const std::string& input);

}  // namespace lawnkeep::fuzz
