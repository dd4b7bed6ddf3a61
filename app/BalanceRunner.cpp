/*
 * Plays each chosen level many times in child processes and prints how the bot fares against no
 * defence. Run lists the levels, splits the seeds into jobs and starts the worker threads. In Work
 * a thread claims a job, Play runs it as a headless child and reads its output files, and Record
 * adds the games to the shared report. mutex_ guards the job counter and the results while threads
 * run; after the join Run reads them without it. The job list, levels_, gamesLeft_ and workDir_
 * must be complete before the first thread starts.
 */
#include "app/BalanceRunner.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fmt/core.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; RunChild hands it on so a child gets the same
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace lawnkeep {
namespace {

constexpr int kExitFailed = 2;
// The log line of a plant eaten or crushed; a mine that goes off is not lost.
const char* const kPlantLost = "植物死亡，已清除格子";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log of one game of a child that played several: from its seed's line to the next game's.
std::string LogOfSeed(const std::string& log, uint32_t seed) {
    const std::string marker = "lawnkeep: seed ";
    // The newline closes the number, so seed 1 does not match the line of seed 12.
    const size_t start = log.find(marker + std::to_string(seed) + "\n");
    if (start == std::string::npos) {
        return {};
    }
    // The search starts past the marker just found, or it would stop there; the last game has no
    // next marker and runs to the end of the log.
    const size_t end = log.find(marker, start + marker.size());
    return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Runs the program with its output and its log in files; its exit status, -1 when it could
// not start or did not exit by itself.
int RunChild(const std::vector<std::string>& arguments, const fs::path& out, const fs::path& err) {
    // argv borrows the strings of arguments, which outlive the spawn, and must end with a null
    // pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Descriptors 1 and 2 are redirected in the child only, so games running side by side do not
    // mix their text and the parent keeps its own output.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    // waitpid blocks this worker until its child ends; it is not called when no child was started.
    if (spawned != 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The cores this process may use (a taskset narrows them), at least one.
unsigned Cores() {
#ifndef __EMSCRIPTEN__  // the browser's libc has no affinity
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

BalanceRunner::BalanceRunner(LaunchOptions options, fs::path executable, fs::path contentRoot)
    : options_(std::move(options)),
      executable_(std::move(executable)),
      contentRoot_(std::move(contentRoot)) {}

std::vector<int32_t> BalanceRunner::LevelsIn(const fs::path& contentRoot,
                                             std::optional<std::pair<int32_t, int32_t>> range) {
    std::vector<int32_t> levels;
    // At most four digits, so stoi cannot overflow: Level_12.json gives 12, Level_12345.json is
    // skipped.
    const std::regex name("Level_([0-9]{1,4})\\.json");
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception, and Run
    // reports that there is no level.
    for (const auto& entry : fs::directory_iterator(contentRoot / "config" / "Level", error)) {
        std::smatch match;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, match, name)) {
            continue;
        }
        const int32_t level = std::stoi(match[1]);
        if (!range || (level >= range->first && level <= range->second)) {
            levels.push_back(level);
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// One child plays all seeds of the job. The result has one slot per seed, left empty when that
// game gave no usable summary. dir must belong to this job alone, as the data and both output
// files go there.
std::vector<std::optional<BalanceGame>> BalanceRunner::Play(const Job& job,
                                                            const fs::path& dir) const {
    fs::create_directories(dir / "data");
    std::vector<std::string> arguments = {executable_.string(),
                                          "--headless",
                                          "--content",
                                          contentRoot_.string(),
                                          "--data-dir",
                                          (dir / "data").string(),
                                          "--level",
                                          std::to_string(job.level),
                                          "--seed-range",
                                          fmt::format("{0}-{1}", job.firstSeed, job.lastSeed),
                                          "--speed",
                                          fmt::format("{0}", kGameSpeed),
                                          job.bot ? "--autoplay" : "--autoplay-idle",
                                          "--until",
                                          job.bot ? "victory" : "defeat"};
    const int code = RunChild(arguments, dir / "out.txt", dir / "err.txt");
    std::vector<std::optional<BalanceGame>> games(job.lastSeed - job.firstSeed + 1);
    // Exit codes 0 and 1 both have their output read; a child that did not start, was killed or
    // gave another code leaves every slot empty.
    if (code < 0 || code > 1) {
        return games;
    }
    const std::string log = ReadFile(dir / "err.txt");
    std::istringstream lines(ReadFile(dir / "out.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        std::optional<BalanceGame> game = BalanceReport::ParseSummary(line);
        if (!game || game->seed < job.firstSeed || game->seed > job.lastSeed) {
            continue;
        }
        game->bot = job.bot;
        game->plantsLost = Occurrences(LogOfSeed(log, game->seed), kPlantLost);
        // Slots go by seed, not by line order: in a job for seeds 11 to 20, seed 13 lands in slot
        // 2.
        games[game->seed - job.firstSeed] = game;
    }
    return games;
}

void BalanceRunner::Work(const std::vector<Job>& jobs) {
    for (;;) {
        size_t index = 0;
        {
            // Held only for the claim, so games run side by side, and released before Record,
            // which takes the same mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            if (next_ >= jobs.size()) {
                return;
            }
            index = next_++;
        }
        const Job& job = jobs[index];
        // The index is unique to the job, so no two workers share a folder.
        Record(job, Play(job, workDir_ / std::to_string(index)));
        std::error_code ignored;
        fs::remove_all(workDir_ / std::to_string(index), ignored);
    }
}

void BalanceRunner::Record(const Job& job, const std::vector<std::optional<BalanceGame>>& games) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < games.size(); ++i) {
        if (games[i]) {
            report_.Add(*games[i]);
        } else {
            failures_.push_back(fmt::format("level {0} seed {1} {2}", job.level, job.firstSeed + i,
                                            job.bot ? "with the bot" : "without defence"));
        }
    }
    // gamesLeft_ runs parallel to levels_, so a level's position in one is its index in the other.
    // Failed games are taken off too, or a level with a failure would never reach zero and print
    // its line.
    const auto place = std::find(levels_.begin(), levels_.end(), job.level) - levels_.begin();
    gamesLeft_[static_cast<size_t>(place)] -= static_cast<int>(games.size());
    if (gamesLeft_[static_cast<size_t>(place)] > 0) {
        return;
    }
    const auto found = report_.levels().find(job.level);
    // A level whose games all failed has no entry in the report and is printed with zeros.
    const BalanceReport::Level none;
    const BalanceReport::Level& level = found != report_.levels().end() ? found->second : none;
    fmt::print("level {0}: the bot won {1}/{2}, no defence lost {3}/{4}\n", job.level,
               level.bot.wins, options_.balanceSeeds, level.idle.defeats, options_.balanceSeeds);
    std::fflush(stdout);
}

// An empty file name means no JSON was asked for and counts as success. Run has already tried the
// path in append mode, which keeps old content; this open replaces it.
bool BalanceRunner::WriteJson() const {
    if (options_.jsonFile.empty()) {
        return true;
    }
    nlohmann::json json = report_.Json();
    json["seeds"] = options_.balanceSeeds;
    json["gameSpeed"] = kGameSpeed;
    std::ofstream out(options_.jsonFile);
    out << json.dump(2) << "\n";
    return static_cast<bool>(out);
}

int BalanceRunner::Run() {
    levels_ = LevelsIn(contentRoot_, options_.balanceLevels);
    if (levels_.empty()) {
        fmt::print(stderr, "balance: no level to play in {0}\n", contentRoot_.string());
        return kExitFailed;
    }
    // Find out now, not after every game, that the report cannot be kept.
    if (!options_.jsonFile.empty() && !std::ofstream(options_.jsonFile, std::ios::app)) {
        fmt::print(stderr, "balance: cannot write {0}\n", options_.jsonFile);
        return kExitFailed;
    }
    // mkdtemp fills in the six X in place, so it needs a writable string, which then holds the new
    // folder's name.
    std::string pattern = (fs::temp_directory_path() / "lawnkeep-balance-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        fmt::print(stderr, "balance: cannot make a folder for the games\n");
        return kExitFailed;
    }
    workDir_ = pattern;
    std::vector<Job> jobs;
    for (int32_t level : levels_) {
        // Both ends of a range are included. If kSeedsPerChild were 10, 25 seeds would give 1-10,
        // 11-20 and 21-25, each queued once with the bot and once without.
        for (int first = 1; first <= options_.balanceSeeds; first += kSeedsPerChild) {
            const int last = std::min(options_.balanceSeeds, first + kSeedsPerChild - 1);
            for (bool bot : {true, false}) {
                jobs.push_back(
                    {level, static_cast<uint32_t>(first), static_cast<uint32_t>(last), bot});
            }
        }
        // Each seed is played both ways, so 20 seeds make 40 games to wait for.
        gamesLeft_.push_back(options_.balanceSeeds * 2);
    }
    fmt::print("balance: {0} levels x {1} seeds, with the bot and without defence\n",
               levels_.size(), options_.balanceSeeds);
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    const unsigned workers = Cores();
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::min<size_t>(workers, jobs.size()); ++i) {
        threads.emplace_back([this, &jobs] { Work(jobs); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::error_code ignored;
    fs::remove_all(workDir_, ignored);

    fmt::print("\n{0}\n", report_.Table());
    const bool written = WriteJson();
    for (const std::string& failure : failures_) {
        fmt::print(stderr, "balance: the game {0} did not finish with a summary\n", failure);
    }
    if (!written) {
        fmt::print(stderr, "balance: cannot write {0}\n", options_.jsonFile);
    }
    fmt::print("{0}\n", report_.SummaryLine(took.count()));
    // Defeats do not fail the run: the status is 0 when every game gave a summary and the JSON, if
    // asked for, was written.
    return failures_.empty() && written ? 0 : kExitFailed;
}

}  // namespace lawnkeep
