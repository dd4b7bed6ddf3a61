#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/ContentTypes.h"
#include "bench/support/FrameMeasure.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ShaderSystem/ShaderManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Plants/PlantShooter.h"
#include "game/Zombies/BaseZombie.h"

namespace {

using engine::AnimatorCondition;
using engine::AnimatorConditionMode;
using engine::FrameLoop;
using engine::GameObject;
using ParameterType = engine::AnimatorControllerParameterType;

constexpr float kLawnEnd = 10.5f;      // just out of biting reach of the last column
constexpr float kQueueLength = 20.0f;  // zombies walk in over this stretch right of the lawn

std::shared_ptr<const engine::AnimatorController> ZombieController() {
    auto walk = std::make_shared<engine::AnimationClip>();
    walk->name = "Walk";
    walk->rootVelocity = {-0.5f, 0.0f};
    auto eat = std::make_shared<engine::AnimationClip>();
    eat->name = "Eat";
    eat->events.push_back({0.5f, lawnkeep::BaseZombie::BITE_EVENT});
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->parameters = {{"IsAttacking", ParameterType::Bool, 0.0f},
                              {"Die", ParameterType::Trigger, 0.0f},
                              {"CharredDie", ParameterType::Trigger, 0.0f}};
    controller->states = {
        {"Walk", walk, 1.0f, true, {{1, {AnimatorCondition{0, AnimatorConditionMode::If}}}}},
        {"Eat", eat, 1.0f, true, {{0, {AnimatorCondition{0, AnimatorConditionMode::IfNot}}}}}};
    return controller;
}

std::shared_ptr<const engine::AnimatorController> ShooterController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->parameters = {{"IsAttacking", ParameterType::Bool, 0.0f}};
    controller->states = {{"Idle", nullptr, 1.0f, true, {}}};
    return controller;
}

// A 5 x 9 lawn full of shooters scanning (circle, the widest query) and zombies taken from
// their pool walking in; a zombie that reaches the lawn's edge is sent back to the queue, so
// every frame has the same work.
void BM_LawnFrame(benchmark::State& state) {
    const int zombieCount = static_cast<int>(state.range(0));
    FrameLoop::Reset();
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->transform()->SetPosition({8.0f, 3.0f, -10.0f});
    eye->AddComponent<engine::Camera>()->SetOrthographicSize(4.5f);
    auto* grid = GameObject::Create("Grid")->AddComponent<lawnkeep::GridManager>();
    auto* pools = GameObject::Create("Pools")->AddComponent<lawnkeep::ObjectPoolManager>();
    FrameLoop::Step();

    for (int row = 0; row < grid->rows; ++row) {
        for (int column = 0; column < grid->columns; ++column) {
            GameObject* plant = GameObject::Create("Peashooter");
            plant->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
            plant->AddComponent<engine::Animator>()->SetController(ShooterController());
            plant->AddComponent<lawnkeep::BasePlant>();
            plant->AddComponent<lawnkeep::PlantShooter>()->detectionRange = 10.0f;
            if (!grid->PlacePlant({column, row}, plant)) {
                state.SkipWithError("a shooter could not be planted");
                return;
            }
        }
    }

    engine::Scene templates("Templates", false);
    GameObject* prefab = GameObject::Create(templates, "NormalZombie");
    prefab->AddComponent<engine::CircleCollider2D>()->SetRadius(0.3f);
    prefab->AddComponent<engine::Animator>()->SetController(ZombieController());
    prefab->AddComponent<lawnkeep::BaseZombie>();
    pools->CreatePool(prefab, zombieCount, zombieCount, 0, true);
    std::vector<engine::Transform*> zombies;
    for (int i = 0; i < zombieCount; ++i) {
        GameObject* zombie = pools->GetObjectFromPool(prefab);
        const float x =
            kLawnEnd + kQueueLength * static_cast<float>(i) / static_cast<float>(zombieCount);
        const engine::Vector2 lane = grid->GridToWorldPosition({0, i % grid->rows});
        zombie->transform()->SetPosition({x, lane.y, 0.0f});
        zombie->GetComponent<lawnkeep::BaseZombie>()->ResetZombie();
        zombies.push_back(zombie->transform());
    }

    auto frame = [&] {
        FrameLoop::Step();
        for (engine::Transform* zombie : zombies) {
            engine::Vector3 p = zombie->position();
            if (p.x < kLawnEnd) {
                zombie->SetPosition({p.x + kQueueLength, p.y, p.z});
            }
        }
    };
    lawnkeep::bench::MeasureFrames(state, zombieCount, frame, "ns_per_zombie");
    FrameLoop::Reset();
}
BENCHMARK(BM_LawnFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

constexpr int kHitsPerFrame = 5;
constexpr int kFramesPerExplosion = 20;
constexpr int kEffectWarmupFrames = 240;  // past every effect's timed return, pools at size

// The fight as it looks: N zombies of the real content walking in, every frame a few of them
// hit (a glow fading on every sprite and a pea splat), and an explosion now and then, all
// taken from and given back to their pools.
void BM_LawnFightWithEffects(benchmark::State& state) {
    const int zombieCount = static_cast<int>(state.range(0));
    FrameLoop::Reset();
    lawnkeep::RegisterContentTypes();
    engine::AssetStore& store = engine::AssetStore::Initialize(LAWNKEEP_BENCH_CONTENT_DIR);
    GameObject* prefab = store.Load<GameObject>("Prefabs/Zombies/NormalZombie");
    if (prefab == nullptr) {
        state.SkipWithError("no zombie in the content");
        return;
    }
    prefab->GetComponent<lawnkeep::BaseZombie>()->hitPoints = 1 << 30;  // hits never kill
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>()->SetOrthographicSize(4.0f);
    auto* grid = GameObject::Create("Grid")->AddComponent<lawnkeep::GridManager>();
    auto* pools = GameObject::Create("Pools")->AddComponent<lawnkeep::ObjectPoolManager>();
    auto* effects = GameObject::Create("Effects")->AddComponent<lawnkeep::EffectManager>();
    auto* glow = GameObject::Create("Shaders")->AddComponent<lawnkeep::ShaderManager>();
    FrameLoop::Step();
    if (!effects->HasEffect("pea_splat") || !effects->HasEffect("explosion")) {
        state.SkipWithError("the content lacks the fight's effects");
        return;
    }

    pools->CreatePool(prefab, zombieCount, zombieCount, 0, true);
    std::vector<lawnkeep::BaseZombie*> zombies;
    for (int i = 0; i < zombieCount; ++i) {
        GameObject* zombie = pools->GetObjectFromPool(prefab);
        const engine::Vector2 lane = grid->GridToWorldPosition({8, i % grid->rows});
        zombie->transform()->SetPosition({lane.x, lane.y, 0.0f});
        auto* behaviour = zombie->GetComponent<lawnkeep::BaseZombie>();
        behaviour->ResetZombie();
        zombies.push_back(behaviour);
    }

    int frameNumber = 0;
    auto frame = [&] {
        for (int hit = 0; hit < kHitsPerFrame; ++hit) {
            lawnkeep::BaseZombie* zombie =
                zombies[static_cast<size_t>((frameNumber * kHitsPerFrame + hit) % zombieCount)];
            zombie->TakeDamage(1, true);
            effects->PlayEffect("pea_splat", zombie->GetEffectMountPosition());
        }
        if (frameNumber % kFramesPerExplosion == 0) {
            const engine::Vector2 cell = grid->GridToWorldPosition(
                {frameNumber / kFramesPerExplosion % grid->columns, frameNumber % grid->rows});
            effects->PlayExplosion({cell.x, cell.y, 0.0f});
        }
        ++frameNumber;
        FrameLoop::Step();
        // Walkers that reached the house side start again at the far end.
        for (lawnkeep::BaseZombie* zombie : zombies) {
            engine::Vector3 p = zombie->transform()->position();
            if (p.x < grid->GridToWorldPosition({2, 0}).x) {
                zombie->transform()->SetPosition({grid->GridToWorldPosition({8, 0}).x, p.y, p.z});
            }
        }
    };
    for (int i = 0; i < kEffectWarmupFrames; ++i) {
        frame();
    }
    lawnkeep::bench::MeasureFrames(state, zombieCount, frame, "ns_per_zombie");
    state.counters["glowing_sprites"] = static_cast<double>(glow->activeMaterialEffectCount());
    state.counters["particle_systems"] =
        static_cast<double>(engine::FindObjectsOfType<engine::ParticleSystem>().size());
    FrameLoop::Reset();
    engine::AssetStore::Shutdown();
}
BENCHMARK(BM_LawnFightWithEffects)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
