#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::RunCaptured;
using ::testing::HasSubstr;

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A number of the summary line ("sun=200"); -1 when it is missing.
int SummaryValue(const std::string& summary, const std::string& key) {
    const size_t at = summary.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::stoi(summary.substr(at + key.size() + 2));
}

// Plays the first level of the real content headless with a committed input script: the taps go
// through the engine's input as a player's would, on the seed bank's first card (the shooter)
// and then on cell (2, 2). With seed 17 the first zombie walks down row 2.
class PlantingScriptTest : public ::testing::Test {
protected:
    static constexpr int kStartingSun = 300;
    static constexpr int kShooterCost = 100;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-planting-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The seed selection's first card (the shooter) and start, nothing planted.
    static constexpr const char* kNoPlanting = "../choose-first-card.json";

    // Each run starts from its own data folder holding a balance of kStartingSun.
    Outcome Play(const std::string& script, const std::string& until) const {
        const fs::path data = dir_ / ("data-" + std::to_string(runs_++));
        fs::create_directories(data);
        std::ofstream(data / "prefs.json")
            << R"({"int": {"Resource_Sunlight": )" << kStartingSun << "}}";
        std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(LAWNKEEP_EXECUTABLE) +
            "' --headless --level 1 --seed 17" + " --until " + until + " --content '" +
            LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" + data.string() + "'";
        command += " --script '" + std::string(LAWNKEEP_PLANTING_FIXTURES) + "/" + script + "'";
        return RunCaptured(command, dir_);
    }

    fs::path dir_;
    mutable int runs_ = 0;
};

TEST_F(PlantingScriptTest, TappingTheCardThenACellPlantsAShooterThatHoldsItsRow) {
    // Before any zombie comes near: the same sky sun falls with and without the planting.
    const Outcome idle = Play(kNoPlanting, "12");
    const Outcome planted = Play("plant-shooter-row2.json", "12");
    ASSERT_EQ(0, planted.exitCode) << planted.err;
    EXPECT_THAT(planted.err, HasSubstr("开始拖动植物: 连珠草"));
    EXPECT_THAT(planted.err, HasSubstr("开始 连珠草 的种植流程"));
    EXPECT_THAT(planted.err, HasSubstr("植物 连珠草 成功放置在格子 (2, 2)"));
    EXPECT_THAT(planted.err, HasSubstr("种植过程已取消"));
    EXPECT_EQ(SummaryValue(idle.out, "sun") - kShooterCost, SummaryValue(planted.out, "sun"))
        << idle.out << planted.out;

    // Undefended, the level is lost with nobody defeated; the shooter kills the zombie of its
    // row (it shoots along row 2 only) before another row's zombie reaches the house.
    const Outcome lost = Play(kNoPlanting, "defeat");
    const Outcome defended = Play("plant-shooter-row2.json", "defeat");
    EXPECT_EQ(0, SummaryValue(lost.out, "defeated")) << lost.out;
    EXPECT_EQ(1, SummaryValue(defended.out, "defeated")) << defended.out << defended.err;
}

TEST_F(PlantingScriptTest, APressOnTheTakenCellIsRefusedAndCostsNothing) {
    const Outcome idle = Play(kNoPlanting, "15");
    const Outcome twice = Play("plant-shooter-row2-twice.json", "15");
    ASSERT_EQ(0, twice.exitCode) << twice.err;
    EXPECT_THAT(twice.err, HasSubstr("无法在此处放置植物"));
    // One planting paid for: the second shooter went back with the secondary button.
    EXPECT_EQ(SummaryValue(idle.out, "sun") - kShooterCost, SummaryValue(twice.out, "sun"))
        << idle.out << twice.out;
    EXPECT_EQ(1, Occurrences(twice.err, "成功放置在格子")) << twice.err;
}

}  // namespace

#endif
