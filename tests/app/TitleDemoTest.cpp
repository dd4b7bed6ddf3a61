#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/support/Run.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;
using lawnkeep::testing::Outcome;
using lawnkeep::testing::ReadFile;
using lawnkeep::testing::RunCaptured;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kBegins = "lawnkeep: the title's demo begins";
constexpr const char* kEnds = "lawnkeep: the title's demo ends";
// A player who has got on: sun to spend, level 2 open, the music turned down.
constexpr const char* kProgress =
    R"({"int": {"Resource_Sunlight": 777, "Level_Unlocked_2": 1}, "float": {"MusicVolume": 0.25},
        "string": {}})";
// On the title: the start button; on the lawn the demo plays on: a tap anywhere.
constexpr const char* kStart =
    R"({"pointer": [0.5, 0.38], "space": "viewport", "press": "primary"})";
constexpr const char* kAnywhere =
    R"({"pointer": [0.5, 0.9], "space": "viewport", "press": "primary"})";

// The game's own title, headless, on a data folder that holds a player's progress.
class TitleDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-demo-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "prefs.json") << kProgress;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Taps (JSON events without their time) at the times given.
    Outcome Play(const std::string& arguments,
                 std::initializer_list<std::pair<float, const char*>> taps) const {
        std::string script = "[";
        for (const auto& [time, tap] : taps) {
            script += (script.size() > 1 ? "," : "") + std::string(R"({"t": )") +
                      std::to_string(time) + ", " + std::string(tap).substr(1);
        }
        std::ofstream(dir_ / "taps.json") << script + "]";
        const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                    std::string(LAWNKEEP_EXECUTABLE) + "' --headless --content '" +
                                    LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" +
                                    (dir_ / "data").string() + "' --script '" +
                                    (dir_ / "taps.json").string() + "' " + arguments;
        return RunCaptured(command, dir_);
    }
    nlohmann::json Stored() const {
        return nlohmann::json::parse(ReadFile(dir_ / "data" / "prefs.json"));
    }

    fs::path dir_;
};

// After the idle time the bot plays level 1 behind the title; a tap ends it, and nothing it did
// reached the player's file.
TEST_F(TitleDemoTest, TheBotPlaysUntilATapAndThePlayersFileIsUntouched) {
    const Outcome run = Play("--demo-after 3 --until 15", {{14.0f, kAnywhere}});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const size_t begins = run.err.find(kBegins);
    const size_t planted = run.err.find("成功放置在格子");
    const size_t ends = run.err.find(kEnds);
    ASSERT_NE(std::string::npos, begins) << run.err;
    ASSERT_NE(std::string::npos, ends);
    EXPECT_LT(begins, planted);
    EXPECT_LT(planted, ends) << "the bot planted during the demo";
    EXPECT_EQ(nlohmann::json::parse(kProgress), Stored());
}

// The level menu after the demo is the player's: the sun, the open level and the settings.
TEST_F(TitleDemoTest, AfterTheDemoTheGameIsThePlayersAgain) {
    const Outcome run = Play("--demo-after 3 --until 17", {{14.0f, kAnywhere}, {15.0f, kStart}});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_THAT(run.out, HasSubstr(" sun=777 "));
    const nlohmann::json stored = Stored();
    EXPECT_EQ(777, stored["int"]["Resource_Sunlight"]);
    EXPECT_EQ(1, stored["int"]["Level_Unlocked_2"]);
    EXPECT_EQ(0.25, stored["float"]["MusicVolume"]);
}

// A player tapping on the title keeps the demo away.
TEST_F(TitleDemoTest, APlayerOnTheTitleKeepsTheDemoAway) {
    const char* empty = R"({"pointer": [0.1, 0.1], "space": "viewport", "press": "primary"})";
    const Outcome run =
        Play("--demo-after 3 --until 9", {{2.0f, empty}, {4.5f, empty}, {7.0f, empty}});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr(kBegins)));
}

}  // namespace

#endif
