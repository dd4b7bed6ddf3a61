/*
 * Checks that a game killed in the middle of saving leaves a preference file that is whole and
 * loadable. A reference run first supplies the integer values a full run writes and the length of
 * the kill window. Worker threads then take attempt numbers from a shared counter. For one
 * attempt, a worker starts the game in an emptied folder, kills it after a random delay, inspects
 * prefs.json and starts the game again on the same folder. Counts gather in a shared atomic tally
 * and faults in a vector with one slot per attempt, which the main thread reports after joining
 * the workers.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/support/Run.h"

extern char** environ;

namespace {

using lawnkeep::testing::ReadFile;

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kTrials = 300;  // kills that land while the game runs
// Caps the attempts at 1200, so the test still ends when many runs finish before their kill.
constexpr int kMostAttempts = 4 * kTrials;
// Floor of the shrinking delay window, so that it cannot close to zero.
constexpr int kShortestWindowMs = 50;
constexpr int kWorkers = 8;

// Starts the game with its output in `log`; returns its pid.
pid_t Start(const std::vector<std::string>& arguments, const fs::path& log) {
    // These pointers reach into the strings of `arguments`, which must stay alive and unchanged
    // until the spawn. The cast is there because posix_spawn takes pointers to non-const char.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    // The argument array must end in a null pointer, since no length is passed.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Standard error goes to the log, emptied first so that messages of an earlier trial cannot be
    // taken for this one's.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, so zero means success.
    return failed == 0 ? pid : -1;
}

// Gives the exit code, or -1 when a signal ended the process, so comparing with 0 catches crashes
// too.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds the argument list with the executable first, as Start takes the program's path from
// argv[0]. Without a script the option is left out altogether.
std::vector<std::string> Game(const fs::path& data, const std::string& until,
                              const std::string& script = "") {
    std::vector<std::string> arguments{
        LAWNKEEP_EXECUTABLE, "--headless", "--level",    "1",
        "--until",           until,        "--data-dir", data.string()};
    if (!script.empty()) {
        arguments.insert(arguments.end(), {"--script", script});
    }
    return arguments;
}

// Shared by the worker threads, hence the atomics. These are statistics, not faults, though the
// kill count also decides when the workers stop.
struct Tally {
    std::atomic<int> killedWhileRunning{0};
    std::atomic<int> leftATemporary{0};
    std::atomic<int> neverSaved{0};
};

// What a trial found wrong, or nothing.
std::optional<std::string> Trial(const fs::path& data, int delayMs, const Json& savedInts,
                                 Tally& tally) {
    // A worker reuses its folder, so the preferences of its previous trial must go first. The logs
    // lie beside the folder and are not counted among its files.
    fs::remove_all(data);
    fs::create_directories(data);
    const pid_t pid =
        Start(Game(data, "6", std::string(LAWNKEEP_SOAK_FIXTURES) + "/slider-saves.json"),
              data.parent_path() / (data.filename().string() + ".log"));
    if (pid < 0) {
        return "the game did not start";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    int status = 0;
    // With WNOHANG a result of 0 means the game is still running. It has not been reaped yet, so
    // its pid cannot belong to another process when the kill is sent. The second wait then reaps
    // it, and the files are read after it is gone.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ++tally.killedWhileRunning;
    }
    for (const auto& entry : fs::directory_iterator(data)) {
        // A leftover temporary is expected after a kill and is counted without failing the trial.
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            ++tally.leftATemporary;
        }
    }

    const fs::path prefs = data / "prefs.json";
    std::optional<double> volume;
    // No file at all is a valid outcome of an early kill. `volume` stays empty then, but the next
    // start is still tried.
    if (!fs::exists(prefs)) {
        ++tally.neverSaved;
    } else {
        // The last argument turns parse exceptions off; broken text gives a discarded value
        // instead, which is tested below.
        const Json saved = Json::parse(ReadFile(prefs), nullptr, false);
        if (saved.is_discarded()) {
            return "prefs.json is not whole: " + ReadFile(prefs);
        }
        // Volumes are saved from the first slider step, progress and resources key by key as
        // the run ends: every value there must be one the run wrote.
        const Json ints = saved.value("int", Json::object());
        for (const auto& [key, value] : ints.items()) {
            // A key the reference run lacks reads as null here and so differs from a number. Keys
            // missing from the killed run's file are not visited, so a partial set passes.
            if (savedInts.value(key, Json()) != value) {
                return "prefs.json holds a value no save wrote: " + saved.dump();
            }
        }
        // The volume depends on how many slider steps were saved, so it is not compared with the
        // reference; it is kept for the check after the restart.
        const Json floats = saved.value("float", Json::object());
        if (floats.contains("SFXVolume")) {
            volume = floats["SFXVolume"].get<double>();
        }
    }

    // The next start must load what is there, without a word about damage.
    const fs::path log = data.parent_path() / (data.filename().string() + ".next.log");
    // Runs without the script, so no slider input is replayed over the volume that is to be
    // compared.
    if (Wait(Start(Game(data, "0.5"), log)) != 0) {
        return "the next start failed: " + ReadFile(log);
    }
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("PreferenceStore") != std::string::npos &&
            (line.find("[warning]") != std::string::npos ||
             line.find("[error]") != std::string::npos)) {
            return "the next start complained: " + line;
        }
    }
    if (volume) {
        const Json reloaded = Json::parse(ReadFile(prefs), nullptr, false);
        // The default of -2.0 makes a lost key show up as a changed volume.
        if (reloaded.is_discarded() ||
            reloaded.value("float", Json::object()).value("SFXVolume", -2.0) != *volume) {
            return "the next start did not keep the saved volume " + std::to_string(*volume) +
                   ": " + reloaded.dump();
        }
    }
    return std::nullopt;
}

}  // namespace

// SIGKILL at random moments of a run that saves on every slider step: the preference file is
// always one that a save wrote whole, and the next start loads it.
TEST(KillDuringSaveTest, ThePreferenceFileIsAlwaysOneASaveWroteWholeAndTheNextStartLoadsIt) {
    // The process id keeps test processes running at the same time out of one another's folders.
    const fs::path root = fs::temp_directory_path() / ("lawnkeep-kill-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);

    // The ints a finished run saves; a killed run may have fewer, never others.
    const fs::path reference = root / "reference";
    fs::create_directories(reference);
    // Kills land anywhere within a run, however fast this build and this machine run it: the
    // window starts at this run's length and shrinks whenever a run ends before its kill.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(
        Wait(Start(Game(reference, "6", std::string(LAWNKEEP_SOAK_FIXTURES) + "/slider-saves.json"),
                   root / "reference.log")),
        0);
    const auto took = std::chrono::steady_clock::now() - started;
    std::atomic<int> windowMs{
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())};
    const Json finished = Json::parse(ReadFile(reference / "prefs.json"), nullptr, false);
    ASSERT_FALSE(finished.is_discarded());
    const Json savedInts = finished.value("int", Json::object());
    // With no reference integers, the comparison in Trial would have nothing to accept.
    ASSERT_FALSE(savedInts.empty());

    // Printed so that a failing run's random sequence can be identified.
    const unsigned seed = std::random_device{}();
    std::printf("kill trials: %d mid-run kills wanted, seed %u, first window %d ms\n", kTrials,
                seed, windowMs.load());
    Tally tally;
    std::atomic<int> next{0};
    std::vector<std::string> faults(kMostAttempts);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            // The shared increment gives an attempt number to one worker only. Trials already
            // under way when the target is reached still finish, so the count may end above 300.
            for (int attempt = next++;
                 attempt < kMostAttempts && tally.killedWhileRunning.load() < kTrials;
                 attempt = next++) {
                // A generator per attempt makes its random sequence depend on the seed and attempt
                // number, not on which worker takes it. The delay also depends on the current
                // window.
                std::mt19937 random(seed + static_cast<unsigned>(attempt));
                const int delay = std::uniform_int_distribution<int>(0, windowMs.load())(random);
                const fs::path data = root / ("worker" + std::to_string(w));
                const int killedBefore = tally.killedWhileRunning.load();
                if (auto fault = Trial(data, delay, savedInts, tally)) {
                    // No lock is needed: the vector keeps its size and no two workers share an
                    // attempt number.
                    faults[attempt] = "trial " + std::to_string(attempt) + " (killed after " +
                                      std::to_string(delay) + " ms): " + *fault;
                }
                if (tally.killedWhileRunning.load() == killedBefore) {
                    // An early finish at a delay of 400 ms sets the window to 360 ms; one at 40 ms
                    // would give 36, which is raised to 50.
                    windowMs = std::max(kShortestWindowMs, delay * 9 / 10);  // it ended first
                }
            }
        });
    }
    // The vector of faults and the final counts are read after this point, when no worker can
    // change them.
    for (std::thread& worker : workers) {
        worker.join();
    }
    int failed = 0;
    for (const std::string& fault : faults) {
        if (!fault.empty()) {
            ADD_FAILURE() << fault;
            ++failed;
        }
    }
    // The counter runs past the cap when workers fetch a number and find no work left, hence the
    // minimum.
    std::printf(
        "kill trials: %d run, %d killed while running, %d left a half-written "
        "temporary, %d before the first save, %d failed\n",
        std::min(next.load(), kMostAttempts), tally.killedWhileRunning.load(),
        tally.leftATemporary.load(), tally.neverSaved.load(), failed);
    EXPECT_GE(tally.killedWhileRunning.load(), kTrials) << "too few kills landed mid-run";
    fs::remove_all(root);
}
