#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ContentTypes.h"
#include "bench/support/FrameMeasure.h"
#include "engine/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/LayerCollisionList.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Managers/EffectManager.h"
#include "game/Managers/GridManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Managers/ShaderSystem/ShaderManager.h"
#include "game/Plants/BasePlant.h"
#include "game/Projectiles/Projectile.h"
#include "game/Zombies/BaseZombie.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr int32_t kEndless = 1 << 30;  // hit points that no fight of a benchmark wears down
constexpr float kQueueLength = 12.0f;  // zombies wait in line over this stretch right of the lawn
constexpr float kPeaHeight = 0.5f;     // above a lane's standing point: zombie body height
constexpr int kWarmupFrames = 600;     // past the first shots and bites, buffers at their peak

// What stands on the lawn's cells.
enum class Planting {
    Shooters,              // a shooter on every cell
    ElectricAndAbsorbers,  // an electric plant on every cell and a bullet absorber beside it
};

// The lawn as the game scene lays it out, with the shipped plant, zombie and pea templates:
// plants on each of the 5 x 9 cells, zombies of one pool walking in along the lanes and
// eating the last column, and peas taken from their pool flying from the house to the zombies.
class Lawn {
public:
    // False, with the reason given to the benchmark, when the content lacks a template.
    bool Build(benchmark::State& state, int zombieCount, int bulletCount,
               Planting planting = Planting::Shooters) {
        FrameLoop::Reset();
        lawnkeep::RegisterContentTypes();
        engine::AssetStore& store = engine::AssetStore::Initialize(LAWNKEEP_BENCH_CONTENT_DIR);
        std::vector<GameObject*> plants;
        if (planting == Planting::Shooters) {
            plants = {store.Load<GameObject>("Prefabs/Plants/Shooter")};
        } else {
            plants = {store.Load<GameObject>("Prefabs/Plants/ElectricRangePlant"),
                      store.Load<GameObject>("Prefabs/Plants/Absorber")};
        }
        zombiePrefab_ = store.Load<GameObject>("Prefabs/Zombies/NormalZombie");
        GameObject* pea = store.Load<GameObject>("Prefabs/Projectiles/Pea");
        const auto* layerPairs =
            store.Load<engine::LayerCollisionList>(engine::LayerCollisionList::kAssetPath);
        if (std::count(plants.begin(), plants.end(), nullptr) > 0 || zombiePrefab_ == nullptr ||
            pea == nullptr || layerPairs == nullptr || !layerPairs->Apply()) {
            state.SkipWithError("the content lacks a plant, the zombie, the pea or the layers");
            return false;
        }
        // Hits and bites never kill: the lawn keeps its population from frame to frame.
        zombiePrefab_->GetComponent<lawnkeep::BaseZombie>()->hitPoints = kEndless;
        bulletTarget_ = bulletCount;

        GameObject* eye = GameObject::Create("Main Camera");
        eye->SetTag(engine::Camera::kMainCameraTag);
        eye->transform()->SetPosition({0.0f, 0.0f, -10.0f});
        eye->AddComponent<engine::Camera>()->SetOrthographicSize(4.0f);
        GameObject* lawn = GameObject::Create("Grid");
        lawn->transform()->SetPosition({-4.75f, -3.5f, 0.0f});
        grid_ = lawn->AddComponent<lawnkeep::GridManager>();
        pools_ = GameObject::Create("Pools")->AddComponent<lawnkeep::ObjectPoolManager>();
        projectiles_ =
            GameObject::Create("Projectiles")->AddComponent<lawnkeep::ProjectileManager>();
        // The zaps' flashes and the hit glows come from their services, as in the game.
        GameObject::Create("Effects")->AddComponent<lawnkeep::EffectManager>();
        auto* shaders = GameObject::Create("Shaders")->AddComponent<lawnkeep::ShaderManager>();
        FrameLoop::Step();
        // Sized for the fight before it starts: one batch at creation, the rest taken and given
        // back at once.
        const int peas = bulletCount + kSpareBullets;
        pools_->CreatePool(pea, std::min(peas, lawnkeep::ObjectPoolManager::kMaxBatch), 0, 0, true);
        std::vector<GameObject*> taken;
        for (int i = 0; i < peas; ++i) {
            taken.push_back(pools_->GetObjectFromPool(pea));
        }
        for (GameObject* bullet : taken) {
            pools_->ReturnObjectToPool(bullet);
        }
        // Effects for every pea and every zombie at once, as many as a pool may reserve: the
        // electric plants, planted together, zap in step, and each hit's splat lives two seconds.
        lawnkeep::EffectManager::Instance()->ReserveEveryEffect(
            std::min(peas + zombieCount, lawnkeep::ObjectPoolManager::kMaxBatch));
        // Every zombie's sprites may glow at once under the zaps.
        std::vector<engine::SpriteRenderer*> sprites;
        zombiePrefab_->GetComponentsInChildren(sprites, true);
        shaders->ReserveGlows(zombieCount * static_cast<int>(sprites.size()));
        pools_->CreatePool(zombiePrefab_,
                           std::min(zombieCount, lawnkeep::ObjectPoolManager::kMaxBatch), 0, 0,
                           true);

        for (int row = 0; row < grid_->rows; ++row) {
            for (int column = 0; column < grid_->columns; ++column) {
                const Vector2 cell = grid_->GridToWorldPosition({column, row});
                // The first plant holds the cell; a second one stands beside it.
                for (size_t kind = 0; kind < plants.size(); ++kind) {
                    const float beside = 0.3f * static_cast<float>(kind);
                    GameObject* plant =
                        GameObject::Instantiate(*plants[kind], {cell.x + beside, cell.y, 0.0f});
                    plant->GetComponent<lawnkeep::BasePlant>()->hitPoints = kEndless;
                    if (kind == 0 && !grid_->PlacePlant({column, row}, plant)) {
                        state.SkipWithError("a plant could not be planted");
                        return false;
                    }
                }
            }
        }
        front_ = grid_->GridToWorldPosition({grid_->columns - 1, 0}).x + 0.4f;
        for (int i = 0; i < zombieCount; ++i) {
            GameObject* zombie = pools_->GetObjectFromPool(zombiePrefab_);
            const float x =
                front_ + kQueueLength * static_cast<float>(i) / static_cast<float>(zombieCount);
            zombie->transform()->SetPosition({x, Lane(i % grid_->rows), 0.0f});
            zombies_.push_back(zombie->GetComponent<lawnkeep::BaseZombie>());
        }
        // As a level does once it is laid out: room for all there is to be live at once.
        engine::Engine::ReserveLiveRoom();
        peaPool_ = pools_->PoolContainer()->Find("PeaPool");
        return peaPool_ != nullptr;
    }

    // One frame of the fight: the bench tops the peas in flight up to the target, the frame
    // runs, and a few zombies that have eaten a while go back to the end of the line.
    void Frame() {
        const int idle = pools_->IdleCount("Pea");
        const int inFlight = peaPool_->childCount() - idle;
        for (int i = inFlight; i < bulletTarget_ && i < inFlight + kShotsPerFrame; ++i) {
            const int row = shots_++ % grid_->rows;
            projectiles_->FireProjectile("pea", {LeftOfLawn(), Lane(row) + kPeaHeight, 0.0f}, 0.0f);
        }
        FrameLoop::Step();
        inFlightSum_ += inFlight;
        ++frames_;
        const size_t checks = zombies_.size() / kFramesToCheckEveryZombie + 1;
        for (size_t i = 0; i < checks; ++i) {
            lawnkeep::BaseZombie* zombie = zombies_[cursor_++ % zombies_.size()];
            const Vector3 p = zombie->transform()->position();
            eatingSum_ += zombie->isAttacking ? 1 : 0;
            ++eatingChecks_;
            if (zombie->isAttacking || p.x < front_ - 1.0f) {
                zombie->transform()->SetPosition({front_ + kQueueLength, p.y, p.z});
            }
        }
    }

    void Report(benchmark::State& state) const {
        int64_t hits = 0;
        for (const lawnkeep::BaseZombie* zombie : zombies_) {
            hits += kEndless - zombie->hitPoints;
        }
        const double frames = static_cast<double>(frames_);
        state.counters["bullets_in_flight"] = static_cast<double>(inFlightSum_) / frames;
        state.counters["hits_per_frame"] = static_cast<double>(hits) / kPeaDamage / frames;
        state.counters["pea_pool"] = peaPool_->childCount();
        state.counters["eating_share"] =
            static_cast<double>(eatingSum_) / static_cast<double>(eatingChecks_);
    }

    ~Lawn() {
        FrameLoop::Reset();
        engine::AssetStore::Shutdown();
    }

private:
    static constexpr int kSpareBullets = 200;  // the shooters' own shots on top
    static constexpr int kShotsPerFrame = 40;  // the top-up reaches its target in a second
    static constexpr size_t kFramesToCheckEveryZombie = 600;
    static constexpr double kPeaDamage = 20.0;  // the shipped pea's

    float Lane(int row) const { return grid_->GridToWorldPosition({0, row}).y; }
    float LeftOfLawn() const { return grid_->GridToWorldPosition({0, 0}).x - grid_->cellWidth; }

    GameObject* zombiePrefab_ = nullptr;
    lawnkeep::GridManager* grid_ = nullptr;
    lawnkeep::ObjectPoolManager* pools_ = nullptr;
    lawnkeep::ProjectileManager* projectiles_ = nullptr;
    engine::Transform* peaPool_ = nullptr;
    std::vector<lawnkeep::BaseZombie*> zombies_;
    float front_ = 0.0f;
    int bulletTarget_ = 0;
    int shots_ = 0;
    size_t cursor_ = 0;
    int64_t frames_ = 0;
    int64_t inFlightSum_ = 0;
    int64_t eatingSum_ = 0;
    int64_t eatingChecks_ = 0;
};

// Frames of the fight on a lawn planted so, after a warm-up; items are zombies.
void MeasureLawn(benchmark::State& state, Planting planting) {
    Lawn lawn;
    if (!lawn.Build(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    planting)) {
        return;
    }
    for (int i = 0; i < kWarmupFrames; ++i) {
        lawn.Frame();
    }
    lawnkeep::bench::MeasureFrames(
        state, state.range(0), [&lawn] { lawn.Frame(); }, "ns_per_zombie");
    lawn.Report(state);
}

// Whole frames of the full lawn: 45 shooters firing, zombies walking in and eating, and peas
// flying and hitting. Items are zombies, so the sweep shows how the cost per zombie grows.
void BM_LawnFrame(benchmark::State& state) {
    MeasureLawn(state, Planting::Shooters);
}
BENCHMARK(BM_LawnFrame)
    ->ArgNames({"zombies", "bullets"})
    ->Args({500, 1000})
    ->Args({100, 1000})
    ->Args({250, 1000})
    ->Args({1000, 1000})
    ->Args({2000, 1000})
    ->Args({500, 250})
    ->Args({500, 2000})
    ->Unit(benchmark::kMicrosecond);

// The full wave against the area plants: 45 electric plants zapping every zombie in reach and 45
// absorbers catching the peas and sending them on, 500 zombies and 1,000 peas.
void BM_LawnFrameElectricAndAbsorbers(benchmark::State& state) {
    MeasureLawn(state, Planting::ElectricAndAbsorbers);
}
BENCHMARK(BM_LawnFrameElectricAndAbsorbers)
    ->ArgNames({"zombies", "bullets"})
    ->Args({500, 1000})
    ->Unit(benchmark::kMicrosecond);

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
    prefab->GetComponent<lawnkeep::BaseZombie>()->hitPoints = kEndless;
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
        const Vector2 lane = grid->GridToWorldPosition({8, i % grid->rows});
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
            const Vector2 cell = grid->GridToWorldPosition(
                {frameNumber / kFramesPerExplosion % grid->columns, frameNumber % grid->rows});
            effects->PlayExplosion({cell.x, cell.y, 0.0f});
        }
        ++frameNumber;
        FrameLoop::Step();
        // Walkers that reached the house side start again at the far end.
        for (lawnkeep::BaseZombie* zombie : zombies) {
            Vector3 p = zombie->transform()->position();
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
