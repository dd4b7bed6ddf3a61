/*
 * Measures whole frames of the engine loop under two loads: many behaviours with an almost empty
 * update, and many coroutines that are waiting. Both fill a freshly reset loop and hand its step
 * to the shared measuring helper.
 */
#include <benchmark/benchmark.h>

#include "bench/support/FrameMeasure.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::Routine;
using engine::WaitForSeconds;

class Idle : public ComponentOf<Idle, Behaviour> {
protected:
    // The memory barrier keeps the otherwise empty update from being optimized away.
    void Update() override { benchmark::ClobberMemory(); }
};

class Sleeper : public ComponentOf<Sleeper, Behaviour> {
public:
    Routine Sleep() {
        for (;;) {
            // An hour's wait leaves the routine suspended in nearly every frame; should it end,
            // the loop waits again.
            co_await WaitForSeconds{3600.0f};
        }
    }
};

template <class Body>
void MeasureFrames(benchmark::State& state, int items, Body populate) {
    FrameLoop::Reset();
    // Must follow the reset, which would otherwise clear the new objects.
    populate();
    lawnkeep::bench::MeasureFrames(state, items, [] { FrameLoop::Step(); });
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
            // One behaviour owns all the routines, so the cost of extra objects stays out.
            sleeper->StartCoroutine(sleeper->Sleep());
        }
    });
}
BENCHMARK(BM_FrameOfWaitingRoutines)->Arg(1000);

}  // namespace
