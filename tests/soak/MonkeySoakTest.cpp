/*
 * Plays the shipped levels with random input in separate game processes and collects the runs that
 * crash, draw a sanitizer report or lack their result line. Worker threads take run numbers from a
 * shared counter, and the run number fixes both level and seed. Each worker has its own data
 * folder and output files, while the failure list is shared under a lock. The main thread reports
 * the failures after joining the workers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/support/Run.h"

namespace {

using lawnkeep::testing::ReadFile;

namespace fs = std::filesystem;

// Total over the levels together, not per level.
constexpr int kRuns = 240;
constexpr int kWorkers = 8;
// Kept as text because it is pasted into the command line.
constexpr const char* kPlaySeconds = "150";

// The shipped levels, by their number.
std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    const std::regex name("Level_([0-9]+)\\.json");
    for (const auto& entry :
         fs::directory_iterator(fs::path(LAWNKEEP_CONTENT_DIR) / "config/Level")) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        // The whole file name must match, so "Level_12.json" gives 12 and "Level_12.json.bak" is
        // skipped.
        if (std::regex_match(file, match, name)) {
            levels.push_back(std::stoi(match[1]));
        }
    }
    // Directory order is unspecified; sorting makes a run number pick the same level on different
    // machines.
    std::sort(levels.begin(), levels.end());
    return levels;
}

// Also used for the replay text in a failure, so what is reported has the same options as what
// ran. The quotes let paths contain spaces, but a path must not contain a single quote.
std::string Command(int level, int seed, const fs::path& data) {
    return std::string("'") + LAWNKEEP_EXECUTABLE + "' --headless --monkey --level " +
           std::to_string(level) + " --seed " + std::to_string(seed) + " --until " + kPlaySeconds +
           " --data-dir '" + data.string() + "'";
}

// Matches the names the sanitizers print in their reports, such as AddressSanitizer, and the
// "runtime error:" wording of the undefined behaviour one.
bool SanitizerSpoke(const std::string& log) {
    return log.find("Sanitizer") != std::string::npos ||
           log.find("runtime error:") != std::string::npos;
}

}  // namespace

// Random taps, drags and keys over every level, many seeds each: no crash, no sanitizer
// report, and every run ends with its summary line.
TEST(MonkeySoakTest, RandomInputOverTheCampaignNeverBreaksTheGame) {
    const std::vector<int> levels = ShippedLevels();
    ASSERT_FALSE(levels.empty());
    const fs::path root =
        fs::temp_directory_path() / ("lawnkeep-monkey-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);

    std::atomic<int> next{0};
    std::atomic<int> sanitizerReports{0};
    std::mutex failuresLock;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // The worker number is captured by value because the loop variable changes; the other
        // captures are references, which stay valid until the join.
        workers.emplace_back([&, w] {
            const fs::path data = root / ("data" + std::to_string(w));
            const fs::path out = root / ("out" + std::to_string(w));
            const fs::path log = root / ("log" + std::to_string(w));
            for (int run = next++; run < kRuns; run = next++) {
                // With 20 levels, run 45 plays the level at index 5 with seed 46, and run 65 plays
                // it again with seed 66.
                const int level = levels[static_cast<size_t>(run) % levels.size()];
                const int seed = 1 + run;
                // Starting from an empty folder keeps progress saved by an earlier run from
                // affecting this one, so a replay needs only level and seed.
                fs::remove_all(data);
                fs::create_directories(data);
                const int status = std::system((Command(level, seed, data) + " >'" + out.string() +
                                                "' 2>'" + log.string() + "'")
                                                   .c_str());
                const std::string errors = ReadFile(log);
                const bool spoke = SanitizerSpoke(errors);
                sanitizerReports += spoke ? 1 : 0;
                // A shell reports a command killed by a signal as 128 plus the signal number, such
                // as 139 for a segmentation fault. If the shell itself is killed, the code is -1;
                // both fall outside the accepted range.
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // Exit codes 0 and 1 both count as a proper end. Searching backwards from position
                // 0 tests whether the output begins with "result: ".
                if (spoke || code < 0 || code > 1 || ReadFile(out).rfind("result: ", 0) != 0) {
                    const std::lock_guard<std::mutex> hold(failuresLock);
                    failures.push_back(
                        "level " + std::to_string(level) + " seed " + std::to_string(seed) +
                        " (exit " + std::to_string(code) +
                        "), replay: " + Command(level, seed, "/tmp/replay") + "\n" +
                        errors.substr(errors.size() > 4000 ? errors.size() - 4000 : 0));
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Failures are raised here, on the main thread, with the list no longer changing.
    for (const std::string& failure : failures) {
        ADD_FAILURE() << failure;
    }
    std::printf(
        "monkey soak: %d levels played over %zu shipped levels, %zu failed, %d sanitizer "
        "reports\n",
        kRuns, levels.size(), failures.size(), sanitizerReports.load());
    fs::remove_all(root);
}
