#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/DataAsset.h"

namespace lawnkeep::testing {

enum class Mood : int32_t { Calm = 0, Angry = 2 };

struct SpawnInfo {
    std::string key;
    float weight = 0.0f;
};

// An asset type of its own, loaded from text files, for loader registration.
struct Note {
    std::string text;
};

// A component with a field of every kind the files can set. Awake records what it saw, to
// show that fields and references are in place before an object wakes.
class Walker : public engine::ComponentOf<Walker, engine::Behaviour> {
public:
    int32_t hitPoints = 100;
    float speed = 1.0f;
    bool armoured = false;
    std::string label;
    Mood mood = Mood::Calm;
    engine::Vector2 offset;
    engine::Vector3 target;
    engine::Color tint;
    engine::LayerMask mask;
    engine::AnimationCurve curve;
    std::vector<SpawnInfo> spawns;
    std::vector<int32_t> numbers;
    engine::Handle<engine::GameObject> head;
    engine::Handle<Walker> buddy;
    std::vector<engine::Handle<engine::GameObject>> parts;
    engine::GameObject* prefab = nullptr;
    Note* note = nullptr;

    float scale() const { return scale_; }
    void SetScale(float scale) { scale_ = scale < 0.0f ? 0.0f : scale; }

    int awakeHitPoints = -1;
    engine::GameObject* awakeHead = nullptr;

protected:
    void Awake() override {
        awakeHitPoints = hitPoints;
        awakeHead = head.Get();
    }

private:
    float scale_ = 1.0f;
};

class TestLevelSO : public engine::DataAsset {
public:
    int32_t levelIndex = 1;
    std::string levelName;
    std::string battleMusicKey = "gameplay";
    std::vector<SpawnInfo> zombies;
    engine::AnimationCurve growth = engine::AnimationCurve::EaseInOut(0.0f, 0.1f, 1.0f, 0.6f);
    engine::GameObject* prefab = nullptr;
    engine::Handle<engine::GameObject> prefabHandle;
};

class OtherSO : public engine::DataAsset {
public:
    int32_t count = 0;
};

// Registers the types above, and the Note loader (".txt"); safe to call in every test.
void RegisterTestTypes();

}  // namespace lawnkeep::testing
