#include <benchmark/benchmark.h>

#include "engine/Engine.h"

// Every benchmark measures the engine as the app sets it up.
int main(int argc, char** argv) {
    engine::Engine::InstallSystems();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
