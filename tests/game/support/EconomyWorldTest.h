#pragma once

#include <memory>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Vector3.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "game/Collectibles/Sunlight.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ResourceManager.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep::testing {

// A sun token template (a tap collider and a Sunlight with the defaults), the pool and resource
// services, and the sun counter at (5, 1). Tests tune `sunSettings()` before tokens are made.
class EconomyWorldTest : public PreferenceWorldTest {
protected:
    using ResourceType = ResourceManager::ResourceType;

    void SetUp() override {
        PreferenceWorldTest::SetUp();
        engine::Random::InitState(7);
        templates_ = std::make_unique<engine::Scene>("Templates", false);
        sunTemplate = engine::GameObject::Create(*templates_, "Sun");
        sunTemplate->SetTag("Sun");
        sunTemplate->AddComponent<engine::CircleCollider2D>()->SetRadius(0.35f);
        sunTemplate->AddComponent<Sunlight>();
    }
    void TearDown() override {
        PreferenceWorldTest::TearDown();
        templates_.reset();
    }

    Sunlight* sunSettings() const { return sunTemplate->GetComponent<Sunlight>(); }

    void StartServices() {
        pools = engine::GameObject::Create("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
        resources = engine::GameObject::Create("ResourceManager")->AddComponent<ResourceManager>();
        counter = engine::GameObject::Create("SunCounter");
        counter->SetTag(Sunlight::SUN_DISPLAY_TAG);
        counter->transform()->SetPosition({5.0f, 1.0f, 0.0f});
    }
    // A strip on the "Ground" layer whose top edge is at y = top.
    static engine::GameObject* CreateGround(float top) {
        engine::GameObject* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(engine::LayerMask::NameToLayer(Sunlight::GROUND_LAYER));
        ground->transform()->SetPosition({0.0f, top - 0.2f, 0.0f});
        ground->AddComponent<engine::BoxCollider2D>()->SetSize({20.0f, 0.4f});
        return ground;
    }
    // A token handed out by the pool and set up the way the generator does it.
    Sunlight* TakeToken(const engine::Vector3& at, bool shouldFall) const {
        engine::GameObject* object = pools->GetObjectFromPool(sunTemplate);
        auto* sun = object->GetComponent<Sunlight>();
        sun->SetupSunlight(at, shouldFall);
        sun->collectPoint = counter->transform();
        return sun;
    }

    int32_t Sun() const { return resources->GetResourceAmount(ResourceType::Sunlight); }
    static void RunSeconds(float seconds) {
        engine::FrameLoop::Run(static_cast<int>(seconds / engine::Time::kFixedStep + 0.5f));
    }
    static bool InPool(const Sunlight* sun) {
        return !sun->gameObject()->activeSelf() && !sun->gameObject()->IsDestroyed();
    }

    engine::GameObject* sunTemplate = nullptr;
    ObjectPoolManager* pools = nullptr;
    ResourceManager* resources = nullptr;
    engine::GameObject* counter = nullptr;

private:
    std::unique_ptr<engine::Scene> templates_;
};

}  // namespace lawnkeep::testing
