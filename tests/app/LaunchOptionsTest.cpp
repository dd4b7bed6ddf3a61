/*
 * Passes argument lists, without a program name, to ParseLaunchOptions and checks its two-part
 * result: options when the list is accepted, an error text when it is refused. Accepted lists are
 * checked field by field, and refused ones run through a table of expected messages. The tests
 * share no state and start no game.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lawnkeep::LaunchOptions;
using lawnkeep::ParseLaunchOptions;

TEST(LaunchOptionsTest, ReadsEveryOption) {
    auto parsed =
        ParseLaunchOptions({"--headless", "--script", "play.json", "--until", "12.5", "--seed",
                            "4294967295", "--speed", "2", "--level", "3", "--data-dir", "/tmp/d",
                            "--content", "c", "--fullscreen", "--record", "out.json"});
    // This must be a fatal check, because the next line dereferences the options. The parser's own
    // error text is printed when they are absent.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const LaunchOptions& o = *parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ("play.json", o.scriptFile);
    EXPECT_EQ(LaunchOptions::Until::Seconds, o.until);
    EXPECT_FLOAT_EQ(12.5f, o.untilSeconds);
    // 4294967295 is 2^32 - 1, the largest seed accepted; the table of bad arguments holds
    // 4294967296, one more, which is refused.
    EXPECT_EQ(4294967295u, o.seed.value());
    EXPECT_FLOAT_EQ(2.0f, o.speed);
    EXPECT_EQ(3, o.level);
    EXPECT_EQ("/tmp/d", o.dataDir);
    EXPECT_EQ("c", o.contentDir);
    EXPECT_EQ("out.json", o.recordFile);
}

TEST(LaunchOptionsTest, DefaultsAndOutcomes) {
    auto none = ParseLaunchOptions({});
    ASSERT_TRUE(none.options);
    EXPECT_FALSE(none.options->headless);
    // The seed is an optional, so this checks that none was given, which differs from a seed of 0.
    EXPECT_FALSE(none.options->seed);
    EXPECT_FALSE(none.options->level) << "no level: the title";
    EXPECT_EQ(LaunchOptions::Until::Outcome, none.options->until);
    EXPECT_EQ(LaunchOptions::Until::Victory,
              ParseLaunchOptions({"--until", "victory"}).options->until);
    EXPECT_EQ(LaunchOptions::Until::Defeat,
              ParseLaunchOptions({"--until", "defeat"}).options->until);
    // Zero seconds is a valid delay, while -1 is refused in the table of bad arguments.
    auto shot = ParseLaunchOptions({"--screenshot", "a.png", "--after", "0"});
    ASSERT_TRUE(shot.options);
    EXPECT_EQ("a.png", shot.options->screenshotFile);
    EXPECT_TRUE(ParseLaunchOptions({"--validate"}).options->validate);
    EXPECT_TRUE(ParseLaunchOptions({"--help"}).options->help);
    EXPECT_FALSE(none.options->unlockAll);
    EXPECT_TRUE(ParseLaunchOptions({"--unlock-all"}).options->unlockAll);
}

// A bot or a simulation must never spend the player's sun: without --data-dir both keep the
// preferences in memory; only a window with a player at it reads the player's own.
TEST(LaunchOptionsTest, TheBotAndHeadlessRunsSimulatePlay) {
    // Either flag alone is enough to count as simulated play, and both together give the same
    // answer; an empty command line does not count.
    const struct {
        std::vector<std::string> arguments;
        bool simulates;
    } cases[] = {
        {{}, false},
        {{"--headless"}, true},
        {{"--autoplay"}, true},
        {{"--headless", "--autoplay"}, true},
    };
    for (const auto& c : cases) {
        auto parsed = ParseLaunchOptions(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(c.simulates, parsed.options->SimulatesPlay()) << c.arguments.size();
    }
    EXPECT_TRUE(ParseLaunchOptions({"--autoplay"}).options->autoplay);
}

// A refused argument list with a piece of the message it must produce. The piece may stop early,
// as in "--until 0: expects", so the rest of the wording can change without breaking the case.
struct Bad {
    std::vector<std::string> arguments;
    const char* error;
};

// Beyond 3 a bullet can pass a zombie between two steps.
TEST(LaunchOptionsTest, TheSpeedRangeIncludesBothEnds) {
    // The same text serves as the argument and, through std::stof, as the expected value.
    for (const char* speed : {"1", "3"}) {
        auto parsed = ParseLaunchOptions({"--speed", speed});
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_FLOAT_EQ(std::stof(speed), parsed.options->speed);
    }
}

TEST(LaunchOptionsTest, BadArgumentsGiveOneClearLine) {
    // Several values sit just outside a limit: 0.99 and 3.01 around the speeds 1 to 3, and
    // 4294967296 above the largest seed. Others are texts that the standard number functions would
    // take at least in part: 12abc begins with a number, and " 2" and inf convert whole. The
    // double space in "--speed  2" is right: one separates the option from its value, the other
    // belongs to the value.
    const Bad cases[] = {
        {{"--frobnicate"}, "lawnkeep: unknown option --frobnicate (see --help)"},
        {{"headless"}, "unknown option headless"},
        {{"--script"}, "--script needs a value"},
        {{"--until", "forever"}, "--until forever: expects victory, defeat or a number"},
        {{"--until", "0"}, "--until 0: expects"},
        {{"--until", "-3"}, "--until -3: expects"},
        {{"--seed", "-1"}, "--seed -1: expects a whole number"},
        {{"--seed", "4294967296"}, "--seed 4294967296: expects"},
        {{"--seed", "12abc"}, "--seed 12abc: expects"},
        {{"--speed", "0"}, "--speed 0: expects a game speed from 1 to 3"},
        {{"--speed", "0.99"}, "--speed 0.99: expects a game speed from 1 to 3"},
        {{"--speed", "3.01"}, "--speed 3.01: expects"},
        {{"--speed", "300"}, "--speed 300: expects"},
        {{"--speed", "1e30"}, "--speed 1e30: expects"},
        {{"--speed", "-1"}, "--speed -1: expects"},
        {{"--speed", "fast"}, "--speed fast: expects"},
        {{"--speed", " 2"}, "--speed  2: expects"},
        {{"--speed", "inf"}, "--speed inf: expects"},
        {{"--level", "0"}, "--level 0: expects a level number"},
        {{"--level", "2.5"}, "--level 2.5: expects"},
        {{"--after", "3"}, "--after needs --screenshot FILE"},
        {{"--screenshot", "a.png", "--after", "-1"}, "--after -1: expects seconds"},
        {{"--screenshot", "a.png", "--headless"}, "--screenshot needs a window"},
        {{"--autoplay", "--script", "a.json"}, "--autoplay plays by itself; leave out --script"},
        {{"--monkey", "--autoplay"}, "--monkey plays by itself"},
        {{"--monkey", "--script", "a.json"}, "--monkey plays by itself"},
    };
    for (const Bad& c : cases) {
        auto parsed = ParseLaunchOptions(c.arguments);
        EXPECT_FALSE(parsed.options) << c.arguments[0];
        // The expected text may stand anywhere in the message, so the leading program name can be
        // left out, as all cases but the first do.
        EXPECT_NE(std::string::npos, parsed.error.find(c.error)) << parsed.error;
        EXPECT_EQ(std::string::npos, parsed.error.find('\n')) << "one line";
    }
}

}  // namespace
