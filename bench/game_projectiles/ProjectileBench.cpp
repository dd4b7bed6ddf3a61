#include <benchmark/benchmark.h>

#include "app/ContentTypes.h"
#include "bench/support/FrameMeasure.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ProjectileManager.h"
#include "game/Projectiles/Projectile.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;

constexpr int kLanes = 5;

// N peas of the real content in the air over an empty lawn: every frame one more is fired
// through the catalogue and the one fired N frames before runs out its lifetime and goes back
// to its pool, so each frame moves N bullets, fires one and recycles one.
void BM_BulletsInFlight(benchmark::State& state) {
    const int bullets = static_cast<int>(state.range(0));
    FrameLoop::Reset();
    lawnkeep::RegisterContentTypes();
    engine::AssetStore& store = engine::AssetStore::Initialize(LAWNKEEP_BENCH_CONTENT_DIR);
    GameObject* pea = store.Load<GameObject>("Prefabs/Projectiles/Pea");
    if (pea == nullptr) {
        state.SkipWithError("no pea in the content");
        return;
    }
    // Set before the pools are warmed, so every pooled pea has it.
    pea->GetComponent<lawnkeep::Projectile>()->lifeTime =
        (static_cast<float>(bullets) - 0.5f) * engine::Time::kFixedStep;
    GameObject::Create("Pools")->AddComponent<lawnkeep::ObjectPoolManager>();
    auto* catalogue =
        GameObject::Create("Projectiles")->AddComponent<lawnkeep::ProjectileManager>();
    FrameLoop::Step();

    int shot = 0;
    auto frame = [&] {
        const float lane = static_cast<float>(shot++ % kLanes) - 3.0f;
        catalogue->FireProjectile("pea", {-4.0f, lane, 0.0f}, 0.0f);
        FrameLoop::Step();
    };
    for (int i = 0; i < 2 * bullets; ++i) {
        frame();  // the pool grows to its working size
    }
    lawnkeep::bench::MeasureFrames(state, bullets, frame, "ns_per_bullet");
    state.counters["in_flight"] =
        static_cast<double>(engine::FindObjectsOfType<lawnkeep::Projectile>().size());
    FrameLoop::Reset();
    engine::AssetStore::Shutdown();
}
BENCHMARK(BM_BulletsInFlight)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
