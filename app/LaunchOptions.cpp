/*
 * Turns the command line into a LaunchOptions value or a single error message. One table maps
 * plain flags to the booleans they set, another maps options with a value to setters that check
 * and store it. The loop walks the arguments through both tables, and the rules about which
 * options go together are tested afterwards, so the order on the command line does not matter to
 * them. The first fault ends the parse, and no half-filled options are returned.
 */
#include "app/LaunchOptions.h"

#include <fmt/core.h>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "game/Managers/GameManager.h"

namespace lawnkeep {

// Ranges and defaults are typed out by hand here, so a change to a check in ParseLaunchOptions, or
// to the game speed limits it reads from GameManager, has to be made in this text too.
const char* const kUsage = R"(usage:
  lawnkeep [--level N] [--speed S] [--seed N] [--data-dir DIR] [--content DIR] [--fullscreen]
           [--record FILE] [--script FILE] [--autoplay] [--monkey]
           [--until victory|defeat|SECONDS] [--unlock-all]
  lawnkeep --headless [--script FILE] [--until victory|defeat|SECONDS] [--seed N] ...
  lawnkeep --validate [--content DIR]
  lawnkeep --balance [--levels A-B] [--seeds N] [--json FILE] [--content DIR]
  lawnkeep --screenshot FILE [--after SECONDS] ...

  --headless          simulate without a display, as fast as possible
  --script FILE       replay the timed input events of a JSON script
  --autoplay          let the bot play: it picks the seed cards, taps sun, cards and cells
  --monkey            random taps, drags and key presses (soak runs; the seed replays them)
  --autoplay-idle     the bot picks the seed cards and starts, then plants nothing
  --balance           play every level headless with the bot and without defence over
                      seeds 1 to N, in parallel, and print a table per level
  --levels A-B        with --balance: only levels A to B (or one level: A)
  --seeds N           with --balance: seeds 1 to N (default 20)
  --json FILE         with --balance: write the table as JSON too
  --demo-after S      the title's idle demo starts after S seconds without input (a window
                      has it after 30 s; a headless run only with this option)
  --until WHAT        end the run at victory, at defeat, or after SECONDS of frames
                      (60 frames a second, whatever the game speed; a time plays on
                      past the level's end)
  --seed N            seed of the game's random numbers (0 to 4294967295)
  --seed-range A-B    headless with --level: the games of seeds A to B one after another,
                      a summary line each (the balance report's games)
  --speed S           game speed, from 1 to 3
  --level N           start level N from the level menu, from 1 (without it: the title)
  --data-dir DIR      where preferences are kept; without it a headless or autoplay run
                      keeps them in memory and leaves the player's progress alone
  --content DIR       the content folder
  --fullscreen        start in full screen (F11 toggles it)
  --unlock-all        every plant can be chosen in this run; the player's unlocks are not
                      changed and nothing of it is saved
  --record FILE       write the player's input as a script when the game closes
  --validate          load and check every asset, then exit
  --screenshot FILE   save a PNG of the window after --after SECONDS of frames, then exit
  --help              show this text
exit codes: 0 victory or the time limit reached, 1 defeat (or the outcome asked for did not
come), 2 bad arguments, content or data folder; --balance: 0 once every game was played, 2
when one could not be
)";

namespace {

// The whole text has to be a number: "12x", "" and " 12" all give nothing, as does a value too
// large for long long. A leading minus is accepted, so callers check the lower bound themselves.
std::optional<long long> ParseInteger(const std::string& text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> ParseNumber(const std::string& text) {
    // from_chars for floats is missing from older standard libraries; strtof skips leading
    // blanks, which an argument should not have.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // Stopping short of the end means trailing characters, as in "1.5s". The finite check refuses
    // "inf" and "nan", which strtof reads, and numbers too large for a float.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Options given twice take the last value, since each setter overwrites the one before. --help is
// only noted like any other flag, and the arguments around it still have to be valid.
ParseResult ParseLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchOptions o;
    bool afterGiven = false;
    bool balancePartGiven = false;
    using Setter = std::function<std::string(const std::string&)>;  // error or ""
    // The pointers lead into the local o, which therefore has to stay in place while the table is
    // in use; the result takes a copy at the end.
    const std::map<std::string, bool*> flags = {
        {"--help", &o.help},
        {"--headless", &o.headless},
        {"--validate", &o.validate},
        {"--fullscreen", &o.fullscreen},
        {"--autoplay", &o.autoplay},
        {"--autoplay-idle", &o.autoplayIdle},
        {"--balance", &o.balance},
        {"--monkey", &o.monkey},
        {"--unlock-all", &o.unlockAll},
    };
    // Each setter returns an empty string on success. In the short ones the comma operator stores
    // the value first and then yields that empty string. The captures are references to locals, so
    // the table must not outlive this call.
    const std::map<std::string, Setter> valued = {
        {"--script", [&](const std::string& v) { return o.scriptFile = v, std::string(); }},
        {"--record", [&](const std::string& v) { return o.recordFile = v, std::string(); }},
        {"--screenshot", [&](const std::string& v) { return o.screenshotFile = v, std::string(); }},
        {"--data-dir", [&](const std::string& v) { return o.dataDir = v, std::string(); }},
        {"--content", [&](const std::string& v) { return o.contentDir = v, std::string(); }},
        {"--after",
         [&](const std::string& v) {
             auto seconds = ParseNumber(v);
             if (!seconds || *seconds < 0.0f) {
                 return std::string("expects seconds, 0 or more");
             }
             o.screenshotAfter = *seconds;
             // Noted separately so that --after is noticed later whatever number it was given, 0
             // included.
             afterGiven = true;
             return std::string();
         }},
        {"--until",
         [&](const std::string& v) {
             // The two words are tried first; anything else has to be a number above 0, so "0" and
             // a misspelt word get the same message.
             if (v == "victory") {
                 o.until = LaunchOptions::Until::Victory;
             } else if (v == "defeat") {
                 o.until = LaunchOptions::Until::Defeat;
             } else if (auto seconds = ParseNumber(v); seconds && *seconds > 0.0f) {
                 o.until = LaunchOptions::Until::Seconds;
                 o.untilSeconds = *seconds;
             } else {
                 return std::string("expects victory, defeat or a number of seconds above 0");
             }
             return std::string();
         }},
        {"--seed",
         [&](const std::string& v) {
             auto seed = ParseInteger(v);
             // The range is checked while the value is still 64 bits wide: 4294967296 would
             // otherwise wrap to 0 in the cast.
             if (!seed || *seed < 0 || *seed > 0xFFFFFFFFLL) {
                 return std::string("expects a whole number from 0 to 4294967295");
             }
             o.seed = static_cast<uint32_t>(*seed);
             return std::string();
         }},
        {"--speed",
         [&](const std::string& v) {
             // Beyond the slider's range bullets pass through zombies between two steps.
             auto speed = ParseNumber(v);
             if (!speed || *speed < GameManager::MIN_GAME_SPEED ||
                 *speed > GameManager::MAX_GAME_SPEED) {
                 return fmt::format("expects a game speed from {0} to {1}",
                                    GameManager::MIN_GAME_SPEED, GameManager::MAX_GAME_SPEED);
             }
             o.speed = *speed;
             return std::string();
         }},
        {"--seed-range",
         [&](const std::string& v) {
             // Both ends are needed: "3-7" gives 3 and 7, while "5" has no dash and leaves last
             // empty. A leading minus is itself taken as the dash, so "-3-7" fails on an empty
             // first part. As first is no more than last, the upper limit on last covers both
             // casts.
             const size_t dash = v.find('-');
             auto first = ParseInteger(v.substr(0, dash));
             auto last =
                 dash == std::string::npos ? std::nullopt : ParseInteger(v.substr(dash + 1));
             if (!first || !last || *first < 0 || *last < *first || *last > 0xFFFFFFFFLL) {
                 return std::string("expects seeds A-B, A no more than B");
             }
             o.seedRange =
                 std::make_pair(static_cast<uint32_t>(*first), static_cast<uint32_t>(*last));
             return std::string();
         }},
        {"--demo-after",
         [&](const std::string& v) {
             auto seconds = ParseNumber(v);
             if (!seconds || *seconds <= 0.0f) {
                 return std::string("expects seconds above 0");
             }
             o.demoAfter = *seconds;
             return std::string();
         }},
        {"--json",
         [&](const std::string& v) {
             balancePartGiven = true;
             return o.jsonFile = v, std::string();
         }},
        {"--levels",
         [&](const std::string& v) {
             const size_t dash = v.find('-');
             auto first = ParseInteger(v.substr(0, dash));
             // Unlike --seed-range, a single number stands for both ends: "4" means levels 4 to 4.
             // "4-" does have a dash, so its empty second part is refused.
             auto last = dash == std::string::npos ? first : ParseInteger(v.substr(dash + 1));
             if (!first || !last || *first < 1 || *last < *first || *last > 9999) {
                 return std::string("expects levels A-B, from 1, A no more than B");
             }
             balancePartGiven = true;
             o.balanceLevels =
                 std::make_pair(static_cast<int32_t>(*first), static_cast<int32_t>(*last));
             return std::string();
         }},
        {"--seeds",
         [&](const std::string& v) {
             auto seeds = ParseInteger(v);
             if (!seeds || *seeds < 1 || *seeds > 10000) {
                 return std::string("expects a number of seeds from 1 to 10000");
             }
             balancePartGiven = true;
             // At most 10000 by the check above, so the cast to int loses nothing.
             o.balanceSeeds = static_cast<int>(*seeds);
             return std::string();
         }},
        {"--level",
         [&](const std::string& v) {
             auto level = ParseInteger(v);
             // Levels start at 1, which leaves 0 free of meaning as a level number.
             if (!level || *level < 1 || *level > 9999) {
                 return std::string("expects a level number from 1");
             }
             o.level = static_cast<int>(*level);
             return std::string();
         }},
    };

    // The one way out on a fault: no options, and the message with the program's name in front and
    // a pointer to --help behind.
    auto fail = [](std::string message) {
        return ParseResult{std::nullopt, "lawnkeep: " + message + " (see --help)"};
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (auto flag = flags.find(name); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        auto option = valued.find(name);
        if (option == valued.end()) {
            return fail(fmt::format("unknown option {0}", name));
        }
        // Tested before the index moves on, so an option at the very end is reported instead of
        // reading past the list.
        if (i + 1 >= arguments.size()) {
            return fail(fmt::format("{0} needs a value", name));
        }
        // The next argument is the value whatever it looks like, even with leading dashes, and
        // advancing i keeps the loop from reading it again as an option.
        const std::string& value = arguments[++i];
        if (std::string error = option->second(value); !error.empty()) {
            return fail(fmt::format("{0} {1}: {2}", name, value, error));
        }
    }
    // From here on the rules look at the options together, which is only possible once all of them
    // have been read.
    if (afterGiven && o.screenshotFile.empty()) {
        return fail("--after needs --screenshot FILE");
    }
    if (balancePartGiven && !o.balance) {
        return fail("--levels, --seeds and --json go with --balance");
    }
    // The range supplies the seeds itself, so a single --seed would contradict it. Script and
    // record files are refused as well, since each belongs to one game and a range plays several.
    if (o.seedRange &&
        (!o.headless || !o.level || o.seed || !o.scriptFile.empty() || !o.recordFile.empty())) {
        return fail(
            "--seed-range needs --headless and --level, and no --seed, --script or --record");
    }
    // A bot or a start level would both take the run away from the title, where the idle demo
    // belongs.
    if (o.demoAfter && (o.autoplay || o.autoplayIdle || o.level)) {
        return fail("--demo-after is for the title; leave out --autoplay and --level");
    }
    if (o.autoplay && o.autoplayIdle) {
        return fail("choose --autoplay or --autoplay-idle");
    }
    // Holds for the idle bot too, although the message names only --autoplay: script and bot would
    // both be giving input.
    if ((o.autoplay || o.autoplayIdle) && !o.scriptFile.empty()) {
        return fail("--autoplay plays by itself; leave out --script");
    }
    // Bot, script and monkey are three sources of input. Together with the two checks above, this
    // leaves at most one of them in a run.
    if (o.monkey && (o.autoplay || o.autoplayIdle || !o.scriptFile.empty())) {
        return fail("--monkey plays by itself; leave out --autoplay and --script");
    }
    if (!o.screenshotFile.empty() && o.headless) {
        return fail("--screenshot needs a window; leave out --headless");
    }
    return ParseResult{o, {}};
}

}  // namespace lawnkeep
