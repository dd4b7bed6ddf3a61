#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/FrameMeasure.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/Managers/ObjectPoolManager.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using lawnkeep::ObjectPoolManager;

// A pooled kind that resets itself on the way out and back, as bullets and zombies do.
class Pooled : public ComponentOf<Pooled, Behaviour> {
public:
    int flights = 0;

protected:
    void OnEnable() override { ++flights; }
    void OnDisable() override { benchmark::DoNotOptimize(flights); }
};

// Per frame: take every object of the pool, give every one back, run the frame.
void BM_TakeAndReturnPerFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FrameLoop::Reset();
    engine::Scene templates("Templates", false);
    GameObject* prefab = GameObject::Create(templates, "Bullet");
    prefab->AddComponent<Pooled>();
    auto* pools = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
    FrameLoop::Step();
    pools->CreatePool(prefab, count, 0, 0, true);

    std::vector<GameObject*> taken(static_cast<size_t>(count));
    auto frame = [&] {
        for (GameObject*& object : taken) {
            object = pools->GetObjectFromPool(prefab);
        }
        for (GameObject* object : taken) {
            pools->ReturnObjectToPool(object);
        }
        FrameLoop::Step();
    };
    lawnkeep::bench::MeasureFrames(state, count, frame, "ns_per_object", 3);
    FrameLoop::Reset();
}
BENCHMARK(BM_TakeAndReturnPerFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
