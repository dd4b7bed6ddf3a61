#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/App.h"
#include "app/LaunchOptions.h"
#include "bench/support/AllocationCounter.h"
#include "engine/core/FrameLoop.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"

namespace {

// What the heap did in the frames of a level in play, spawning and fighting included; the
// frames before the first wave (menus, seed selection) and after the end are left out. In play
// means the waves are running and the game is playing: the level director alone stays on after
// a victory, through the menus and the seed selection of the next level in the same process. The
// game's own part of a frame runs from the end of the input phase to the end-of-frame phase,
// where the bot comes after the probe: the bot's thinking and the taps it delivers are counted
// apart, since a player brings neither.
bool InPlay() {
    const lawnkeep::LevelManager* level = lawnkeep::LevelManager::Instance();
    const lawnkeep::GameManager* game = lawnkeep::GameManager::Instance();
    return level != nullptr && level->IsGameActive() && game != nullptr &&
           game->CurrentGameState() == lawnkeep::GameManager::GameState::Playing;
}

struct PlayAllocations {
    int64_t frames = 0;
    int64_t allocations = 0;
    int64_t allocationsWithBot = 0;
    int64_t framesThatAllocated = 0;
    int64_t mostInOneFrame = 0;
    uint64_t frameStart = 0;
    uint64_t lastEnd = 0;

    void StartOfFrame() { frameStart = lawnkeep::bench::AllocationCount(); }

    void EndOfFrame() {
        const uint64_t now = lawnkeep::bench::AllocationCount();
        if (InPlay()) {
            const auto made = static_cast<int64_t>(now - frameStart);
            ++frames;
            allocations += made;
            allocationsWithBot += static_cast<int64_t>(now - lastEnd);
            framesThatAllocated += made > 0 ? 1 : 0;
            mostInOneFrame = std::max(mostInOneFrame, made);
        }
        lastEnd = now;
    }
};

PlayAllocations& Probe() {
    static PlayAllocations probe;
    static const bool installed = [] {
        // After the engine's input system, which Engine::InstallSystems put first.
        engine::FrameLoop::AddSystem(
            engine::FramePhase::Input, "allocation probe start", [] { Probe().StartOfFrame(); },
            [] {});
        engine::FrameLoop::AddSystem(
            engine::FramePhase::EndOfFrame, "allocation probe", [] { Probe().EndOfFrame(); },
            [] {});
        return true;
    }();
    (void)installed;
    return probe;
}

// A whole level played headless by the bot, from the level menu to its outcome, as
// `lawnkeep --headless --autoplay --level N --seed 7` plays it: preferences stay in memory.
void BM_LevelInPlay(benchmark::State& state) {
    PlayAllocations& probe = Probe();
    probe = {};
    int outcome = 0;
    for (auto _ : state) {
        lawnkeep::LaunchOptions options;
        options.headless = true;
        options.autoplay = true;
        options.level = static_cast<int>(state.range(0));
        options.seed = 7;
        options.contentDir = LAWNKEEP_BENCH_CONTENT_DIR;
        probe.lastEnd = lawnkeep::bench::AllocationCount();
        outcome = lawnkeep::App(options, "").Run();
    }
    if (probe.frames == 0) {
        state.SkipWithError("the level never came into play");
        return;
    }
    const double frames = static_cast<double>(probe.frames);
    state.counters["frames_in_play"] = frames / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(probe.allocations) / frames;
    state.counters["allocs_per_frame_with_bot"] =
        static_cast<double>(probe.allocationsWithBot) / frames;
    state.counters["frames_that_allocated"] =
        static_cast<double>(probe.framesThatAllocated) / static_cast<double>(state.iterations());
    state.counters["most_allocs_in_a_frame"] = static_cast<double>(probe.mostInOneFrame);
    state.counters["victory"] = outcome == 0 ? 1.0 : 0.0;
}
BENCHMARK(BM_LevelInPlay)
    ->ArgName("level")
    ->DenseRange(1, 12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
