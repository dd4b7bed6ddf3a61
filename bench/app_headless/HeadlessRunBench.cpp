#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Where the runs' preferences go. A level saves them at every change of sun (and flushes them
// to the disk each time), so on a disk the figure is the disk's as much as the game's.
enum class Storage { Memory, Disk };

fs::path ScratchBase(Storage storage) {
    std::error_code ignored;
    if (storage == Storage::Memory && fs::is_directory("/dev/shm", ignored)) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

// A scratch folder for the runs' preferences and output, gone with the benchmark.
struct Scratch {
    explicit Scratch(Storage storage = Storage::Memory) {
        dir = ScratchBase(storage) / ("lawnkeep_headless_bench_" + std::to_string(getpid()));
        fs::create_directories(dir / "data");
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

// The number after `key=` in the run's summary line; 0 when it is not there.
double SummaryValue(const std::string& out, const std::string& key) {
    const size_t line = out.rfind("result: ");
    const size_t at = line == std::string::npos ? line : out.find(" " + key + "=", line);
    return at == std::string::npos ? 0.0 : std::stod(out.substr(at + key.size() + 2));
}

struct Run {
    double seconds = 0.0;
    double peakMegabytes = 0.0;  // the most resident memory the process had
};

// Runs the game with the arguments and waits for it; its stdout in `out`.
Run RunGame(const Scratch& scratch, std::vector<std::string> arguments, std::string& out) {
    const fs::path outFile = scratch.dir / "out.txt";
    arguments.insert(arguments.begin(), LAWNKEEP_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    rusage usage{};
    if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        wait4(child, &status, 0, &usage);
    }
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&files);
    std::ifstream in(outFile);
    out.assign(std::istreambuf_iterator<char>(in), {});
    return {std::chrono::duration<double>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

std::vector<std::string> Headless(const Scratch& scratch, std::vector<std::string> more) {
    std::vector<std::string> arguments = {"--headless", "--content", LAWNKEEP_BENCH_CONTENT_DIR,
                                          "--data-dir", (scratch.dir / "data").string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Each iteration one process; the manual time is its wall time.
void Measure(benchmark::State& state, const std::vector<std::string>& arguments,
             bool realTimeFactor) {
    Scratch scratch;
    std::string out;
    double wall = 0.0;
    double played = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        const Run run = RunGame(scratch, arguments, out);
        state.SetIterationTime(run.seconds);
        wall += run.seconds;
        played += SummaryValue(out, "time");
        peak = std::max(peak, run.peakMegabytes);
    }
    state.counters["peak_rss_MB"] = peak;
    if (realTimeFactor) {
        if (played <= 0.0) {
            state.SkipWithError("the run printed no summary");
            return;
        }
        state.counters["x_real_time"] = played / wall;
        state.counters["spawned"] = SummaryValue(out, "spawned");
    }
}

// Loading the executable and its libraries, nothing of the game: the floor of every start.
void BM_ProcessFloor(benchmark::State& state) {
    Measure(state, {"--help"}, false);
}
BENCHMARK(BM_ProcessFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start-up to the first frames of level 1: content, scene, managers, level load.
void MeasureStartUp(benchmark::State& state, Storage storage) {
    Scratch scratch(storage);
    Measure(state, Headless(scratch, {"--level", "1", "--until", "0.02"}), false);
}

void BM_HeadlessStartUp(benchmark::State& state) {
    MeasureStartUp(state, Storage::Memory);
}
BENCHMARK(BM_HeadlessStartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same with the preferences on the disk: a start that saves what its file already holds
// pays for the disk's syncs.
void BM_HeadlessStartUpSavingToDisk(benchmark::State& state) {
    MeasureStartUp(state, Storage::Disk);
}
BENCHMARK(BM_HeadlessStartUpSavingToDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

// Level 1 played to victory by the bot, process start to exit.
void MeasureWholeLevel(benchmark::State& state, Storage storage) {
    Scratch scratch(storage);
    Measure(state,
            Headless(scratch, {"--level", "1", "--autoplay", "--until", "victory", "--seed", "1"}),
            true);
}

void BM_HeadlessWholeLevel(benchmark::State& state) {
    MeasureWholeLevel(state, Storage::Memory);
}
BENCHMARK(BM_HeadlessWholeLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the preferences on the disk of the temporary folder.
void BM_HeadlessWholeLevelSavingToDisk(benchmark::State& state) {
    MeasureWholeLevel(state, Storage::Disk);
}
BENCHMARK(BM_HeadlessWholeLevelSavingToDisk)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The shipped content with level 1 turned into one wave of 1,000 zombies sent in 20 s, left
// unanswered for 30 s: the lawn holds hundreds to a thousand walkers most of the run.
void BM_HeadlessThousandZombies(benchmark::State& state) {
    Scratch scratch;
    const fs::path content = scratch.dir / "content";
    fs::copy(LAWNKEEP_BENCH_CONTENT_DIR, content, fs::copy_options::recursive);
    std::ofstream(content / "config/Level/Level_1.json") << R"({
  "type": "LevelConfigSO", "levelIndex": 1, "levelName": "千尸", "totalZombies": 1000,
  "totalWaves": 1, "zombies": [{"zombieKey": "NormalZombie", "spawnWeight": 1}],
  "zombieIncreaseCurve": [[0, 1], [1, 1]], "wavePauseTime": 0,
  "zombieSpawnInterval": [0.02, 0.02]})";
    // The first card chosen and the level started; nothing planted.
    const fs::path script = scratch.dir / "start.json";
    std::ofstream(script) << R"([
  {"t": 1.7, "pointer": [0.3333, 0.5574], "space": "viewport", "press": "primary"},
  {"t": 2.4, "pointer": [0.6849, 0.1806], "space": "viewport", "press": "primary"}])";
    std::vector<std::string> arguments = Headless(
        scratch, {"--level", "1", "--until", "30", "--seed", "1", "--script", script.string()});
    arguments[2] = content.string();
    Measure(state, arguments, true);
}
BENCHMARK(BM_HeadlessThousandZombies)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A window under SDL's software renderer with the bot playing level 1 at speed 3 for 30 s of
// frames, drawing every frame: the memory a windowed game holds in play.
void BM_WindowedPlayMemory(benchmark::State& state) {
    Scratch scratch;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    Measure(state,
            {"--content", LAWNKEEP_BENCH_CONTENT_DIR, "--data-dir", (scratch.dir / "data").string(),
             "--level", "1", "--autoplay", "--seed", "1", "--speed", "3", "--until", "30"},
            false);
}
BENCHMARK(BM_WindowedPlayMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
