/*
 * Feeds hand-written JSON to AnimationJsonReader and AnimationAssets and checks both what they
 * build and how they fail. The first two tests read a clip and a controller from memory, with a
 * lambda answering the clip lookup. The parameterised test passes one faulty controller at a time
 * and expects null plus a single error naming the place. The last group writes real files below a
 * temporary folder, which brings in path handling, sharing of loaded assets and parse errors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationAssets.h"
#include "engine/anim/AnimationJsonReader.h"
#include "engine/core/Log.h"

namespace {

using engine::AnimationAssets;
using engine::AnimationJsonReader;
using engine::AnimatorConditionMode;
using engine::LogCapture;
using engine::LogLevel;
using engine::TransformProperty;
using nlohmann::json;
using ::testing::HasSubstr;

// The events stand in the JSON with 0.8 before 0.4, so the order check below passes only if the
// reader sorts them.
TEST(AnimationJsonReaderTest, ReadsAClipWithEveryKindOfKey) {
    auto clip = AnimationJsonReader::ReadClip(json::parse(R"({
      "length": 1.2, "loop": false, "rootMotion": [-0.5, 0],
      "events": [{"time": 0.8, "function": "B"}, {"time": 0.4, "function": "A"}],
      "sprites": [{"path": "Head", "keys": [{"time": 0, "sprite": "art/head"}]}],
      "curves": [{"path": "Arm", "property": "localScale.y", "keys": [[0, 1], [1.2, 2]]}]
    })"),
                                              "walk.json", "Walk");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "Walk");
    EXPECT_FLOAT_EQ(clip->length, 1.2f);
    EXPECT_FALSE(clip->loop);
    EXPECT_FLOAT_EQ(clip->rootVelocity.x, -0.5f);
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].functionName, "A") << "events are kept in time order";
    EXPECT_EQ(clip->spriteCurves.at(0).keys.at(0).sprite, "art/head");
    EXPECT_EQ(clip->transformCurves.at(0).property, TransformProperty::ScaleY);
    // Time 0.6 is halfway between the keys at 0 and 1.2, so a linear blend of 1 and 2 gives 1.5.
    EXPECT_FLOAT_EQ(clip->transformCurves[0].Evaluate(0.6f), 1.5f);
}

TEST(AnimationJsonReaderTest, ReadsAControllerAndLooksUpClipsByPath) {
    auto walk = std::make_shared<engine::AnimationClip>();
    walk->name = "Walk";
    // State A writes no loop of its own, so this false has to come through to the state; a fixed
    // default of true would fail below.
    walk->loop = false;
    auto controller = AnimationJsonReader::ReadController(
        json::parse(R"({
          "parameters": [{"name": "On", "type": "Bool", "default": true},
                         {"name": "Go", "type": "Trigger"}],
          "defaultState": "B",
          "states": [{"name": "A", "clip": "Anim/Walk",
                      "transitions": [{"to": "B", "conditions": [{"parameter": "On", "mode": "IfNot"}]}]},
                     {"name": "B", "speed": 2,
                      "transitions": [{"to": "A", "exitTime": 0.5}]}],
          "anyState": [{"to": "A", "canTransitionToSelf": true,
                        "conditions": [{"parameter": "Go", "mode": "If"}]}]
        })"),
        "zombie.json", "Zombie",
        [&](const std::string& path) { return path == "Anim/Walk" ? walk : nullptr; });
    ASSERT_NE(controller, nullptr);
    // The default state is kept as an index, not a name: "B" is second in the list, hence 1.
    EXPECT_EQ(controller->defaultState, 1);
    EXPECT_EQ(controller->states[0].clip, walk);
    EXPECT_FALSE(controller->states[0].loop) << "a state loops like its clip unless told";
    EXPECT_FLOAT_EQ(controller->parameters[0].defaultValue, 1.0f);
    EXPECT_EQ(controller->states[0].transitions[0].conditions[0].mode,
              AnimatorConditionMode::IfNot);
    EXPECT_TRUE(controller->states[1].transitions[0].hasExitTime);
    EXPECT_TRUE(controller->anyStateTransitions[0].canTransitionToSelf);
}

struct BadAsset {
    const char* json;
    const char* pointer;
    const char* reason;
};

class BadControllerTest : public ::testing::TestWithParam<BadAsset> {};

// Each fault is named by the file and the JSON pointer, and the asset reads as null.
TEST_P(BadControllerTest, IsRefusedWithTheFaultsLocation) {
    LogCapture log;
    // The lookup knows no clips, so a clip given as a path fails for that reason, while a clip
    // written inline is still read and can show faults of its own.
    auto controller = AnimationJsonReader::ReadController(
        json::parse(GetParam().json), "bad.json", "Bad",
        [](const std::string&) { return std::shared_ptr<const engine::AnimationClip>(); });
    EXPECT_EQ(controller, nullptr);
    // A reader that went on after the first fault and reported more would fail here. The assert
    // also keeps the [0] below from indexing an empty list.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string line = log.Messages(LogLevel::Error)[0];
    EXPECT_THAT(line, HasSubstr("bad.json"));
    // The quotes are part of the match, so an expected /states/0/transitions/0 is not satisfied by
    // /states/0/transitions/0/to.
    EXPECT_THAT(line, HasSubstr(std::string("\"") + GetParam().pointer + "\""));
    EXPECT_THAT(line, HasSubstr(GetParam().reason));
}

// The pointer goes down to the smallest faulty part. Keys [[0.5, 0], [0.2, 1]] blame keys/1, since
// 0.2 falls behind 0.5, and keys/0/1 is the value of the first key, its time being index 0. A
// transition with neither condition nor exit time is named as a whole, as no single field is
// wrong.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadControllerTest,
    ::testing::Values(
        BadAsset{R"({"states": []})", "/states", "at least one state"},
        BadAsset{R"({"states": [{"name": "A"}], "extra": 1})", "/extra", "unknown field"},
        BadAsset{R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name", "second state"},
        BadAsset{R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})",
                 "/states/0/transitions/0/to", "no state \"B\""},
        BadAsset{R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})",
                 "/states/0/transitions/0", "a condition or an exit time"},
        BadAsset{R"({"parameters": [{"name": "T", "type": "Trigger"}],
                     "states": [{"name": "A"}],
                     "anyState": [{"to": "A", "conditions": [{"parameter": "T", "mode": "IfNot"}]}]})",
                 "/anyState/0/conditions/0/mode", "does not fit"},
        BadAsset{R"({"parameters": [{"name": "P", "type": "Int"}], "states": [{"name": "A"}]})",
                 "/parameters/0/type", "unknown parameter type"},
        BadAsset{R"({"states": [{"name": "A", "clip": "Anim/Missing"}]})", "/states/0/clip",
                 "no clip"},
        BadAsset{R"({"states": [{"name": "A", "clip": {"length": 1,
                     "events": [{"time": 1.5, "function": "Late"}]}}]})",
                 "/states/0/clip/events/0/time", "outside the clip"},
        BadAsset{R"({"states": [{"name": "A", "clip": {"length": 1, "curves": [
                     {"property": "localRotation", "keys": [[0.5, 0], [0.2, 1]]}]}}]})",
                 "/states/0/clip/curves/0/keys/1", "ascending"},
        BadAsset{R"({"states": [{"name": "A", "clip": {"curves": [
                     {"property": "color", "keys": [[0, 0]]}]}}]})",
                 "/states/0/clip/curves/0/property", "unknown property"},
        BadAsset{R"({"states": [{"name": "A", "clip": {"length": 0}}]})", "/states/0/clip/length",
                 "longer than 0"},
        // Beyond float's range: refused, never narrowed.
        BadAsset{R"({"states": [{"name": "A", "speed": 1e39}]})", "/states/0/speed",
                 "number out of range"},
        BadAsset{R"({"states": [{"name": "A", "clip": {"length": 1, "curves": [
                     {"property": "localRotation", "keys": [[0, -1e300]]}]}}]})",
                 "/states/0/clip/curves/0/keys/0/1", "number out of range"}));

class AnimationAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this suite do not see each
        // other's files.
        root =
            std::filesystem::temp_directory_path() /
            ("lawnkeep_anim_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This makes root along with Animations. An ofstream does not create missing folders, so
        // without it Write would leave no file.
        std::filesystem::create_directories(root / "Animations");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // Takes an asset path without its extension, as the Load calls do. The temporary stream closes
    // at the end of the statement, so the text is written out before anything loads it.
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(root / (path + ".json")) << text;
    }
    std::filesystem::path root;
};

// Sharing is checked by comparing pointers: two states naming one path and a later direct load
// must yield the same clip object, and a second load of the controller the same controller while
// the first is still held.
TEST_F(AnimationAssetsTest, ControllerLoadsItsClipsOnceAndSharesThem) {
    Write("Animations/Walk", R"({"length": 2, "rootMotion": [-0.5, 0]})");
    Write("Animations/Zombie", R"({"states": [{"name": "Walk", "clip": "Animations/Walk"},
                                            {"name": "Again", "clip": "Animations/Walk"}]})");
    AnimationAssets assets(root);
    auto controller = assets.LoadController("Animations/Zombie");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->name, "Zombie");
    EXPECT_EQ(controller->states[0].clip, controller->states[1].clip);
    EXPECT_EQ(controller->states[0].clip, assets.LoadClip("Animations/Walk"));
    EXPECT_EQ(controller->states[0].clip->name, "Walk");
    EXPECT_EQ(assets.LoadController("Animations/Zombie"), controller);
}

TEST_F(AnimationAssetsTest, ANumberBeyondADoubleIsAnErrorWithItsPlace) {
    Write("Animations/Huge", "{\"length\": 1,\n \"rootMotion\": [1e400, 0]}");
    AnimationAssets assets(root);
    LogCapture log;
    EXPECT_EQ(assets.LoadClip("Animations/Huge"), nullptr);
    EXPECT_EQ(
        log.Messages(LogLevel::Error),
        std::vector<std::string>{"Animation asset " + (root / "Animations/Huge.json").string() +
                                 ": number out of range at line 2, column 21"});
}

TEST_F(AnimationAssetsTest, UnsafeMissingAndBrokenFilesReadAsNull) {
    Write("Animations/Broken", "{ not json");
    // This file exists and holds a readable clip, so the null for ../outside must come from the
    // path itself. It lies beside root, where TearDown does not reach, hence the removal at the
    // end.
    std::ofstream(root.parent_path() / "outside.json") << R"({"length": 1})";
    AnimationAssets assets(root);
    LogCapture log;
    EXPECT_EQ(assets.LoadClip("../outside"), nullptr);
    EXPECT_EQ(assets.LoadClip((root / "Animations/Broken").string()), nullptr);
    EXPECT_EQ(assets.LoadClip("Animations/Nothing"), nullptr);
    EXPECT_EQ(assets.LoadClip("Animations/Broken"), nullptr);
    // One error for each load, in call order: the path leaving root, the absolute path, the
    // missing file and the broken JSON.
    EXPECT_EQ(log.Count(LogLevel::Error), 4);
    EXPECT_THAT(log.Messages(LogLevel::Error)[0], HasSubstr("refused"));
    EXPECT_THAT(log.Messages(LogLevel::Error)[1], HasSubstr("refused"));
    std::filesystem::remove(root.parent_path() / "outside.json");
}

}  // namespace
