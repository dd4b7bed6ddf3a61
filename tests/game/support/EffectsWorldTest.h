/*
 * Extends the zombie fixture with a content folder and an EffectManager. SetUp is the inherited
 * one, so effects stays null until the test calls StartEffects, which writes the prefabs and then
 * opens the store.
 */
#pragma once

#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/data/AssetStore.h"
#include "engine/render/RenderTypes.h"
#include "game/GameTypes.h"
#include "game/Managers/EffectManager.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep::testing {

// The zombie world with the visual effect service up and one particle template per name given.
class EffectsWorldTest : public ZombieWorldTest {
protected:
    void TearDown() override {
        engine::FrameLoop::Reset();
        engine::AssetStore::Shutdown();
        ZombieWorldTest::TearDown();
    }

    void StartEffects(std::initializer_list<const char*> names) {
        engine::RegisterRenderTypes();
        RegisterGameTypes();
        for (const char* name : names) {
            // The name serves as both file name and object name: "Puff" gives Puff.json holding
            // "name": "Puff". It goes in unescaped, so a quote inside it would break the JSON.
            content.Write(std::string("Prefabs/Effects/") + name + ".json",
                          std::string(R"({"name": ")") + name +
                              R"(", "components": [{"type": "ParticleSystem",
                                  "settings": {"rateOverTime": 10, "burstCount": 2}}]})");
        }
        engine::AssetStore::Initialize(content.root());
        effects = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
        engine::FrameLoop::Step();
    }

    ContentFolder content;
    EffectManager* effects = nullptr;
};

}  // namespace lawnkeep::testing
