#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/support/AllocationCounter.h"

namespace lawnkeep::bench {

// Runs `frame` a few times to warm up, then once per benchmark iteration, and reports the time
// per item (under `perItemName`) and the heap allocations per frame after warm-up.
template <class Frame>
void MeasureFrames(benchmark::State& state, int64_t itemsPerFrame, Frame frame,
                   const char* perItemName = "ns_per_item", int warmupFrames = 10) {
    for (int i = 0; i < warmupFrames; ++i) {
        frame();
    }
    const uint64_t before = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const uint64_t allocations = AllocationCount() - before;
    state.SetItemsProcessed(frames * itemsPerFrame);
    state.counters[perItemName] =
        benchmark::Counter(static_cast<double>(frames * itemsPerFrame),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames > 0 ? frames : 1);
}

}  // namespace lawnkeep::bench
