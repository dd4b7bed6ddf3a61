/*
 * Feeds JSON that is malformed, out of range or of the wrong type to AssetStore and JsonText, and
 * checks for a null or false result with an error that gives a position. Text that cannot be
 * parsed is reported by line and column; text that parses but does not fit a field is reported by
 * its JSON pointer. Later tests cover an exception thrown by a loader and JsonText::Parse on its
 * own.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ContentFolder.h"
#include "TestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetStore.h"
#include "engine/data/JsonText.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AssetStore;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using lawnkeep::testing::ContentFolder;
using lawnkeep::testing::TestLevelSO;

// Files that once ended the process: every one must become one error naming the file and
// where the problem is (a number too large: its last character).
class HostileJsonTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        lawnkeep::testing::RegisterTestTypes();
    }

    ContentFolder content_;
};

struct HostileCase {
    const char* text;
    const char* error;  // after "<file>: "
};

TEST_F(HostileJsonTest, DataAssetsRefuseNumbersAndTypesTheyCannotHold) {
    // In the first text 1e400 fills columns 39 to 43, hence 43. "99999999e9999ty" is reported at
    // the number's last digit, column 13, and not at the letters after it. Whole numbers too big
    // for 64 bits still parse, as the library stores them as doubles, so it is the levelIndex
    // field that refuses them. 1e39 is past the largest float, about 3.4e38.
    const HostileCase cases[] = {
        {R"({"type": "TestLevelSO", "levelIndex": 1e400})",
         "number out of range at line 1, column 43"},
        {"99999999e9999ty", "number out of range at line 1, column 13"},
        {"{\n  \"type\": \"TestLevelSO\",\n  \"levelIndex\": -1e999\n}",
         "number out of range at line 3, column 22"},
        {R"({"type": "TestLevelSO", "levelIndex": 99999999999999999999})",
         "/levelIndex: integer out of range"},
        {R"({"type": "TestLevelSO", "levelIndex": -9223372036854775809})",
         "/levelIndex: integer out of range"},
        {R"({"type": "TestLevelSO", "levelIndex": "1"})", "/levelIndex: expected an integer"},
        {R"({"type": "TestLevelSO", "levelName": 1})", "/levelName: expected a string"},
        {R"({"type": "TestLevelSO", "zombies": [{"key": "a", "weight": 1e300}]})",
         "/zombies/0/weight: number out of range"},
        {R"({"type": "TestLevelSO", "growth": [[0, 1e39]]})", "/growth/0/1: number out of range"},
        {R"({"type": 1e400})", "number out of range at line 1, column 14"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.text);
        content_.Write("config/Level/Level_1.json", c.text);
        AssetStore store(content_.root());
        LogCapture log;
        EXPECT_EQ(store.Load<TestLevelSO>("config/Level/Level_1"), nullptr);
        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), content_.Shown("config/Level/Level_1.json") + ": " + c.error);
    }
}

TEST_F(HostileJsonTest, TemplatesAndScenesRefuseThemToo) {
    content_.Write("Prefabs/W.json", R"({"components": [{"type": "Walker", "speed": 1e400}]})");
    content_.Write("Scenes/S.json",
                   "{\"type\": \"Scene\",\n \"objects\": [{\"name\": \"A\", \"layer\": 9e9999}]}");
    AssetStore store(content_.root());
    LogCapture log;
    EXPECT_EQ(store.Load<GameObject>("Prefabs/W"), nullptr);
    engine::Scene scene("S", false);
    // BuildScene fills a scene the caller made, so failure shows as false and not as null.
    EXPECT_FALSE(store.BuildScene("S", scene));
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  content_.Shown("Prefabs/W.json") + ": number out of range at line 1, column 49",
                  content_.Shown("Scenes/S.json") + ": number out of range at line 2, column 42",
              }));
    // Checking all content reports each file once and goes on.
    LogCapture again;
    // A fresh store has to read the files for itself, and one entry for each bad file makes 2.
    EXPECT_EQ(AssetStore(content_.root()).ValidateAll().size(), 2u);
}

// Serves as the type under which the loader below is registered and looked up.
struct Thrown {};

// A loader of another module that lets a library exception out still costs only its asset.
TEST_F(HostileJsonTest, WhatALoaderThrowsBecomesAnErrorOfTheFile) {
    AssetStore::RegisterLoader<Thrown>("Thrown", {".thrown"}, [](engine::ReadContext& context) {
        // The text is well formed, so the optional holds a value; the failure comes one step
        // later, in the conversion to int.
        std::optional<engine::Json> json = context.ReadJson();
        (void)json->at("count").get<int>();  // a type_error for a string
        // Not reached with this file, as get<int>() throws on the string "many"; it still gives
        // the lambda its return type.
        return std::unique_ptr<Thrown>();
    });
    content_.Write("x.thrown", R"({"count": "many"})");
    AssetStore store(content_.root());
    LogCapture log;
    EXPECT_EQ(store.Load<Thrown>("x"), nullptr);
    const std::vector<std::string> errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // wording inside the brackets open.
    EXPECT_EQ(errors[0].rfind(content_.Shown("x.thrown") + ": cannot be read (", 0), 0u)
        << errors[0];
}

TEST(JsonTextTest, GivesTheDocumentOrWhereItStopped) {
    std::string error;
    std::optional<engine::Json> json = engine::JsonText::Parse(R"({"a": [1, 2.5e3]})", error);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["a"][1].get<double>(), 2500.0);
    EXPECT_TRUE(error.empty());
    // The x is the second character of the third line, after one space.
    EXPECT_FALSE(engine::JsonText::Parse("[1,\n 2,\n x]", error));
    EXPECT_EQ(error, "malformed JSON at line 3, column 2");
    EXPECT_FALSE(engine::JsonText::Parse("", error));
    EXPECT_EQ(error, "malformed JSON at line 1, column 1");
    EXPECT_FALSE(engine::JsonText::Parse("[1] [2]", error)) << "one document only";
}

}  // namespace
