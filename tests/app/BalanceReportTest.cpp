/*
 * Checks the balance report from both ends: parsing one game's summary line into its figures, and
 * turning a set of such games into a table, JSON and a closing line. The parsing tests feed raw
 * text to ParseSummary, which gives nothing when the line is incomplete or malformed. The table
 * tests share one fixture of seven hand-made games, so the expected figures can be worked out by
 * hand, and each test reads them through a different output.
 */
#include "app/BalanceReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lawnkeep {
namespace {

using ::testing::HasSubstr;

BalanceGame Game(int32_t level, bool bot, const std::string& result, double time, int32_t sun,
                 int32_t defeated, int32_t lost) {
    BalanceGame game;
    game.level = level;
    game.bot = bot;
    game.result = result;
    game.time = time;
    game.sun = sun;
    game.defeated = defeated;
    game.plantsLost = lost;
    return game;
}

TEST(BalanceReportTest, ReadsTheSummaryLine) {
    // The line also carries wave and spawned, which have no check here but must not keep the rest
    // from being read.
    auto game = BalanceReport::ParseSummary(
        "result: victory level=3 time=212.50 sun=75 defeated=26 seed=19 wave=4 spawned=26\n");
    ASSERT_TRUE(game);
    EXPECT_EQ("victory", game->result);
    EXPECT_EQ(3, game->level);
    EXPECT_DOUBLE_EQ(212.5, game->time);
    EXPECT_EQ(75, game->sun);
    EXPECT_EQ(26, game->defeated);
    EXPECT_EQ(19u, game->seed);
}

TEST(BalanceReportTest, FindsTheSummaryAmongOtherLines) {
    auto game = BalanceReport::ParseSummary(
        "balance noise\nresult: defeat level=1 time=45.62 sun=0 defeated=0 seed=2 wave=1 "
        "spawned=2\n");
    ASSERT_TRUE(game);
    EXPECT_EQ("defeat", game->result);
    EXPECT_EQ(2u, game->seed);
}

TEST(BalanceReportTest, RefusesAnIncompleteOrBrokenSummary) {
    const std::vector<std::string> cases = {
        "",
        "the level could not start\n",
        "result: victory level=1 sun=50 defeated=3 seed=7\n",               // no time
        "result: victory level=1 time=1x sun=50 defeated=3 seed=7\n",       // not a number
        "result: victory level= time=12.00 sun=50 defeated=3 seed=7\n",     // empty value
        "result: victory level=1 time=12.00 sun=50 defeated=3 seed=-7\n",   // a seed is not signed
        "  result: victory level=1 time=12.00 sun=50 defeated=3 seed=7\n",  // not at line start
    };
    // The cases differ from a good line in one respect each after the first two, so the text
    // printed on failure shows which rule was broken.
    for (const std::string& text : cases) {
        EXPECT_FALSE(BalanceReport::ParseSummary(text)) << text;
    }
}

// Two bot games won, one lost; the times are of the wins, the rest of every bot game.
class BalanceReportTableTest : public ::testing::Test {
protected:
    // Level 2 goes in before level 1, so the row order asserted below cannot come from the order
    // of adding. Its bot figures: win times (100 + 140) / 2 = 120, sun (50 + 150 + 100) / 3 = 100,
    // plants lost (1 + 3 + 5) / 3 = 3, defeated (20 + 20 + 8) / 3 = 16.
    void SetUp() override {
        report.Add(Game(2, true, "victory", 100.0, 50, 20, 1));
        report.Add(Game(2, true, "victory", 140.0, 150, 20, 3));
        report.Add(Game(2, true, "defeat", 60.0, 100, 8, 5));
        report.Add(Game(2, false, "defeat", 40.0, 100, 0, 0));
        report.Add(Game(2, false, "defeat", 50.0, 100, 0, 0));
        report.Add(Game(1, true, "defeat", 30.0, 0, 1, 2));
        report.Add(Game(1, false, "victory", 90.0, 0, 5, 0));
    }
    BalanceReport report;
};

TEST_F(BalanceReportTableTest, OneRowPerLevelInOrder) {
    const std::string table = report.Table();
    EXPECT_THAT(table, HasSubstr("| level | bot wins | mean time | worst time | mean sun left | "
                                 "plants lost | zombies defeated | no defence |"));
    EXPECT_THAT(table,
                HasSubstr("| 2 | 2/3 (67%) | 120.0 s | 140.0 s | 100 | 3.0 | 16.0 | lost 2/2 at "
                          "45.0 s |"));
    // A missing level 1 row fails here too, since find then gives npos, the largest value.
    EXPECT_LT(table.find("| 1 |"), table.find("| 2 |"));
}

// A level the bot never wins has no time to show; a level won without defence says so.
TEST_F(BalanceReportTableTest, ShowsWhatWentWrong) {
    EXPECT_THAT(report.Table(), HasSubstr("| 1 | 0/1 (0%) | - | - | 0 | 2.0 | 1.0 | lost 0/1, "
                                          "won 1 |"));
}

TEST_F(BalanceReportTableTest, TheJsonHoldsTheSameFigures) {
    const nlohmann::json json = report.Json();
    ASSERT_EQ(2u, json["levels"].size());
    // Index 1 is level 2, because the levels are sorted by number.
    const nlohmann::json& two = json["levels"][1];
    EXPECT_EQ(2, two["level"]);
    EXPECT_EQ(3, two["bot"]["runs"]);
    EXPECT_EQ(2, two["bot"]["wins"]);
    EXPECT_NEAR(2.0 / 3.0, two["bot"]["winRate"].get<double>(), 1e-9);
    EXPECT_DOUBLE_EQ(120.0, two["bot"]["meanWinTime"].get<double>());
    EXPECT_DOUBLE_EQ(140.0, two["bot"]["worstWinTime"].get<double>());
    EXPECT_DOUBLE_EQ(3.0, two["bot"]["meanPlantsLost"].get<double>());
    EXPECT_EQ(2, two["noDefence"]["defeats"]);
    // Null rather than 0, which would read as a win in no time at all.
    EXPECT_TRUE(json["levels"][0]["bot"]["worstWinTime"].is_null());
}

TEST_F(BalanceReportTableTest, TheSummaryCountsEveryGame) {
    // Four of the seven games are the bot's, with two wins; of the three without defence, two are
    // lost. The 12.34 seconds are shown with one decimal.
    EXPECT_EQ("balance: 2 levels, 7 games in 12.3 s: the bot won 2/4, no defence lost 2/3",
              report.SummaryLine(12.34));
}

TEST(BalanceReportTest, AnEmptyReportHasAHeaderAndNoRows) {
    BalanceReport report;
    const std::string table = report.Table();
    // A level's row would add a third line end.
    EXPECT_EQ(2, std::count(table.begin(), table.end(), '\n'));
    EXPECT_TRUE(report.Json()["levels"].empty());
}

}  // namespace
}  // namespace lawnkeep
