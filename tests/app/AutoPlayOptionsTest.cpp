/*
 * Feeds argument lists to ParseLaunchOptions and checks the options or the error that come back.
 * Accepted lists are read through the parsed options, where a setting that was not given stays
 * unset, empty or at its default. Refused lists must yield no options and an error that points to
 * the help. No game is started, so each test depends on its own arguments alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LaunchOptions.h"

namespace {

using lawnkeep::ParseLaunchOptions;

TEST(AutoPlayOptionsTest, ReadsTheBalanceRun) {
    auto parsed =
        ParseLaunchOptions({"--balance", "--levels", "2-5", "--seeds", "7", "--json", "out.json"});
    // An assertion, not an expectation: it ends the test before the lines below read options that
    // a failed parse does not hold.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->balance);
    EXPECT_EQ(std::make_pair(2, 5), parsed.options->balanceLevels.value());
    EXPECT_EQ(7, parsed.options->balanceSeeds);
    EXPECT_EQ("out.json", parsed.options->jsonFile);
}

TEST(AutoPlayOptionsTest, DefaultsToEveryLevelAndTwentySeeds) {
    auto parsed = ParseLaunchOptions({"--balance"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_FALSE(parsed.options->balanceLevels);
    EXPECT_EQ(20, parsed.options->balanceSeeds);
    EXPECT_TRUE(parsed.options->jsonFile.empty());
}

TEST(AutoPlayOptionsTest, OneLevelIsARangeOfOne) {
    auto parsed = ParseLaunchOptions({"--balance", "--levels", "3"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(std::make_pair(3, 3), parsed.options->balanceLevels.value());
}

TEST(AutoPlayOptionsTest, RefusesWhatCannotBeBalanced) {
    // The rows cover malformed or out-of-range level ranges, bad seed counts, balance settings
    // given without --balance, and bot modes that exclude each other or a script.
    const std::vector<std::vector<std::string>> cases = {
        {"--balance", "--levels", "5-2"},
        {"--balance", "--levels", "0-2"},
        {"--balance", "--levels", "1-"},
        {"--balance", "--levels", "-2"},
        {"--balance", "--levels", "a-b"},
        {"--balance", "--levels", "1-10000"},
        {"--balance", "--seeds", "0"},
        {"--balance", "--seeds", "10001"},
        {"--balance", "--seeds", "2.5"},
        {"--seeds", "20"},
        {"--levels", "1-2"},
        {"--json", "out.json"},
        {"--autoplay", "--autoplay-idle"},
        {"--autoplay-idle", "--script", "s.json"},
    };
    for (const auto& arguments : cases) {
        auto parsed = ParseLaunchOptions(arguments);
        // Joined so that a failure in the loop names the arguments that caused it.
        std::string line;
        for (const std::string& argument : arguments) {
            line += argument + " ";
        }
        EXPECT_FALSE(parsed.options) << line;
        EXPECT_NE(std::string::npos, parsed.error.find("(see --help)")) << line;
    }
}

TEST(AutoPlayOptionsTest, ReadsASeedRange) {
    auto parsed = ParseLaunchOptions({"--headless", "--level", "2", "--seed-range", "3-7"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    // The expected pair is unsigned here, while the level range above is compared as signed ints.
    EXPECT_EQ(std::make_pair(3u, 7u), parsed.options->seedRange.value());
}

TEST(AutoPlayOptionsTest, ReadsTheDemoDelay) {
    auto parsed = ParseLaunchOptions({"--demo-after", "2.5", "--headless"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_FLOAT_EQ(2.5f, parsed.options->demoAfter.value());
    // Even an empty list must parse, and it leaves the delay unset, not zero.
    EXPECT_FALSE(ParseLaunchOptions({}).options->demoAfter) << "the title's default";
}

// Without a player at the controls the run keeps its preferences in memory.
TEST(AutoPlayOptionsTest, TheIdleBotSimulatesPlay) {
    auto parsed = ParseLaunchOptions({"--autoplay-idle"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->autoplayIdle);
    EXPECT_TRUE(parsed.options->SimulatesPlay());
}

}  // namespace
