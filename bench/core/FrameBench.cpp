#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/schedule/FrameLoop.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::Routine;
using engine::WaitForSeconds;
using lawnkeep::bench::AllocationCount;

class Idle : public ComponentOf<Idle, Behaviour> {
protected:
    void Update() override { benchmark::ClobberMemory(); }
};

class Sleeper : public ComponentOf<Sleeper, Behaviour> {
public:
    Routine Sleep() {
        for (;;) {
            co_await WaitForSeconds{3600.0f};
        }
    }
};

// Runs frames after warm-up and reports time per item and heap allocations per frame.
template <class Body>
void MeasureFrames(benchmark::State& state, int items, Body populate) {
    FrameLoop::Reset();
    populate();
    FrameLoop::Run(10);
    const uint64_t before = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        FrameLoop::Step();
        ++frames;
    }
    const uint64_t allocations = AllocationCount() - before;
    state.SetItemsProcessed(frames * items);
    state.counters["ns_per_item"] =
        benchmark::Counter(static_cast<double>(frames * items),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames > 0 ? frames : 1);
    FrameLoop::Reset();
}

void BM_FrameOfIdleBehaviours(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MeasureFrames(state, count, [count] {
        for (int i = 0; i < count; ++i) {
            GameObject::Create("idle")->AddComponent<Idle>();
        }
    });
}
BENCHMARK(BM_FrameOfIdleBehaviours)->Arg(10000);

void BM_FrameOfWaitingRoutines(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    MeasureFrames(state, count, [count] {
        auto* sleeper = GameObject::Create("sleeper")->AddComponent<Sleeper>();
        for (int i = 0; i < count; ++i) {
            sleeper->StartCoroutine(sleeper->Sleep());
        }
    });
}
BENCHMARK(BM_FrameOfWaitingRoutines)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
