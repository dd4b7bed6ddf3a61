/*
 * Checks how JSON values become members of reflected types, and how bad values are reported. A
 * test writes JSON into a content folder, an AssetStore loads it, and the test looks at the
 * resulting object or at the errors held by a LogCapture. Component cases go through Read, which
 * wraps a fragment of fields into a template; data assets are written out in full. The types must
 * be registered before a load, which SetUp does.
 */
#include <gtest/gtest.h>

#include "ContentFolder.h"
#include "TestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AssetStore;
using engine::Color;
using engine::GameObject;
using engine::LayerMask;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector2;
using engine::Vector3;
using lawnkeep::testing::ContentFolder;
using lawnkeep::testing::Mood;
using lawnkeep::testing::TestLevelSO;
using lawnkeep::testing::Walker;

class FieldReadingTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        lawnkeep::testing::RegisterTestTypes();
    }

    // The Walker of a one-component template with these fields, or null.
    Walker* Read(const std::string& fields) {
        // The fragment lands right after a comma, so it must hold at least one field and no
        // trailing comma: "speed": 2 gives {"components": [{"type": "Walker", "speed": 2}]}.
        content_.Write("W.json", R"({"components": [{"type": "Walker", )" + fields + "}]}");
        // W.json is overwritten on each call, so a new store is made to read the new text. This
        // destroys the previous store, so a Walker from an earlier Read should not be used past
        // this point.
        store_ = std::make_unique<AssetStore>(content_.root());
        GameObject* object = store_->Load<GameObject>("W");
        return object != nullptr ? object->GetComponent<Walker>() : nullptr;
    }

    ContentFolder content_;
    // Kept in the fixture because tests use the returned Walker after Read has ended. Declared
    // after content_, so it is destroyed first, while the folder object still exists.
    std::unique_ptr<AssetStore> store_;
};

TEST_F(FieldReadingTest, ReadsEveryFieldKind) {
    // The "note" field names this file, so it has to exist before Read loads the template.
    content_.Write("Notes/hello.txt", "hello");
    Walker* w = Read(R"(
        "hitPoints": -5, "speed": 2.5, "armoured": true, "label": "路障僵尸",
        "mood": "Angry", "offset": [1, -2], "target": {"x": 3, "z": 4},
        "tint": "#FF000080", "mask": ["Zombie", "Plant"], "numbers": [1, 2, 3],
        "curve": [[0, 0], {"time": 1, "value": 2, "outTangent": 0}, [2, 5]],
        "spawns": [{"key": "Cone", "weight": 2}, {"key": "Bucket"}],
        "note": "Notes/hello", "scale": 3, "prefab": null)");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->hitPoints, -5);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_TRUE(w->armoured);
    EXPECT_EQ(w->label, "路障僵尸");
    EXPECT_EQ(w->mood, Mood::Angry);
    EXPECT_EQ(w->offset, Vector2(1, -2));
    EXPECT_EQ(w->target, Vector3(3, 0, 4));
    EXPECT_EQ(w->tint, Color(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(w->mask, LayerMask::GetMask({"Zombie", "Plant"}));
    EXPECT_EQ(w->numbers, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(w->curve.length(), 3);
    // The middle key keeps its authored out tangent and gets a smooth in tangent.
    EXPECT_FLOAT_EQ(w->curve.keys()[1].outTangent, 0.0f);
    // The smooth tangent matches the slope between the neighbours: from (0, 0) to (2, 5) it is 5 /
    // 2 = 2.5.
    EXPECT_FLOAT_EQ(w->curve.keys()[1].inTangent, 2.5f);
    EXPECT_FLOAT_EQ(w->curve.keys()[0].outTangent, 0.0f);
    ASSERT_EQ(w->spawns.size(), 2u);
    EXPECT_EQ(w->spawns[0].key, "Cone");
    EXPECT_FLOAT_EQ(w->spawns[0].weight, 2.0f);
    EXPECT_EQ(w->spawns[1].key, "Bucket");
    // The second entry gives no weight and ends up with 0, not with the 2 of the entry before it.
    EXPECT_FLOAT_EQ(w->spawns[1].weight, 0.0f);
    ASSERT_NE(w->note, nullptr);
    EXPECT_EQ(w->note->text, "hello");
    EXPECT_FLOAT_EQ(w->scale(), 3.0f);
    EXPECT_EQ(w->prefab, nullptr);
}

TEST_F(FieldReadingTest, AlternativeSpellingsOfTheSameValues) {
    struct Case {
        const char* fields;
        std::function<bool(const Walker&)> check;
    };
    // Omitted parts depend on the type: {"g": 0} leaves the other tint channels at 1, while {"y":
    // 4} leaves x at 0. A mask can be a number, where 6 sets bits 1 and 2 and -1 sets all of them.
    // 3.0 counts as an integer because it is whole. A negative scale is accepted without an error
    // and reads back as 0.
    const Case cases[] = {
        {R"("mood": 2)", [](const Walker& w) { return w.mood == Mood::Angry; }},
        {R"("hitPoints": 3.0)", [](const Walker& w) { return w.hitPoints == 3; }},
        {R"("hitPoints": 2147483647)", [](const Walker& w) { return w.hitPoints == INT32_MAX; }},
        {R"("tint": [0, 0.5, 1])", [](const Walker& w) { return w.tint == Color(0, 0.5f, 1, 1); }},
        {R"("tint": {"g": 0})", [](const Walker& w) { return w.tint == Color(1, 0, 1, 1); }},
        {R"("tint": "#00ff00")", [](const Walker& w) { return w.tint == Color(0, 1, 0, 1); }},
        {R"("mask": 6)", [](const Walker& w) { return w.mask.value == 6u; }},
        {R"("mask": -1)", [](const Walker& w) { return w.mask == LayerMask::Everything(); }},
        {R"("mask": [])", [](const Walker& w) { return w.mask.value == 0u; }},
        {R"("target": [1, 2])", [](const Walker& w) { return w.target == Vector3(1, 2, 0); }},
        {R"("offset": {"y": 4})", [](const Walker& w) { return w.offset == Vector2(0, 4); }},
        {R"("curve": {"keys": [[0, 1, 5, 5], [1, 1, 0, 0]]})",
         [](const Walker& w) { return w.curve.keys()[0].outTangent == 5.0f; }},
        {R"("scale": -2)", [](const Walker& w) { return w.scale() == 0.0f; }},
        {R"("enabled": false)", [](const Walker& w) { return !w.enabled(); }},
    };
    for (const Case& c : cases) {
        // A capture per case keeps errors of earlier cases out of the count.
        LogCapture log;
        Walker* w = Read(c.fields);
        ASSERT_NE(w, nullptr) << c.fields;
        EXPECT_TRUE(c.check(*w)) << c.fields;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.fields;
    }
}

TEST_F(FieldReadingTest, WrongValuesNameTheirPointer) {
    struct Case {
        const char* fields;
        const char* error;
    };
    // The expected text starts with a JSON pointer to the value at fault, with list positions
    // counted from 0: "Nowhere" is the second mask entry, hence /mask/1. 2147483648 is INT32_MAX +
    // 1, and 4294967296 is 2^32, one more than 32 mask bits can hold. 1e300 is a finite double but
    // too large for a float. A number for mood has to match a declared value, so 1 fails although
    // 2 is accepted above.
    const Case cases[] = {
        {R"("hitPoints": 1.5)", "/components/0/hitPoints: expected an integer"},
        {R"("hitPoints": 2147483648)", "/components/0/hitPoints: integer out of range"},
        {R"("hitPoints": null)", "/components/0/hitPoints: expected an integer"},
        {R"("speed": "fast")", "/components/0/speed: expected a number"},
        {R"("speed": 1e300)", "/components/0/speed: number out of range"},
        {R"("armoured": 1)", "/components/0/armoured: expected true or false"},
        {R"("label": 5)", "/components/0/label: expected a string"},
        {R"("mood": "Sleepy")", "/components/0/mood: unknown Mood \"Sleepy\""},
        {R"("mood": 1)", "/components/0/mood: Mood has no value 1"},
        {R"("mood": [])", "/components/0/mood: expected a Mood name or value"},
        {R"("offset": [1])", "/components/0/offset: expected [x, y]"},
        {R"("offset": [1, 2, 3])", "/components/0/offset: expected [x, y]"},
        {R"("target": {"w": 1})", "/components/0/target: expected [x, y, z]"},
        {R"("tint": "#12345")",
         "/components/0/tint: expected a colour [r, g, b, a] or "
         "\"#RRGGBB\""},
        {R"("mask": ["Zombie", "Nowhere"])", "/components/0/mask/1: unknown layer \"Nowhere\""},
        {R"("mask": [3])", "/components/0/mask/0: expected a layer name"},
        {R"("mask": 4294967296)", "/components/0/mask: mask out of range"},
        {R"("numbers": 3)", "/components/0/numbers: expected a list"},
        {R"("numbers": [1, "2"])", "/components/0/numbers/1: expected an integer"},
        {R"("spawns": [{"key": "a"}, {"wieght": 1}])",
         "/components/0/spawns/1/wieght: unknown field \"wieght\" of SpawnInfo"},
        {R"("spawns": [7])", "/components/0/spawns/0: expected an object for SpawnInfo"},
        {R"("curve": [[0, 0], [0, 1]])", "/components/0/curve: two keys at time 0"},
        {R"("curve": [{"time": 1}])",
         "/components/0/curve/0: a curve key needs a time and a value"},
        {R"("curve": [[0]])",
         "/components/0/curve/0: expected a key [time, value] or [time, value, in, out]"},
        {R"("curve": {"kees": []})", "/components/0/curve/kees: unknown field \"kees\" of a curve"},
        {R"("head": 5)", "/components/0/head: expected an object path, {\"asset\": path} or null"},
        {R"("prefab": 5)", "/components/0/prefab: expected an asset path or null"},
        {R"("note": "Notes/none")", "/components/0/note: no Note at \"Notes/none\""},
        {R"("scale": "big")", "/components/0/scale: expected a number"},
        {R"("enabled": "no")", "/components/0/enabled: expected true or false"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // One bad field makes the whole load give null; no half-read Walker comes back.
        EXPECT_EQ(Read(c.fields), nullptr) << c.fields;
        // Only the last message is compared below, so errors logged before it do not fail the
        // case.
        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        ASSERT_FALSE(errors.empty()) << c.fields;
        EXPECT_EQ(errors.back(), content_.Shown("W.json") + ": " + c.error) << c.fields;
    }
}

TEST_F(FieldReadingTest, DataAssetsReadNestedRecordsAndCurves) {
    content_.Write("config/Level/Level_2.json", R"({"type": "TestLevelSO", "levelIndex": 2,
        "levelName": "前院", "zombies": [{"key": "Normal", "weight": 3}],
        "growth": [{"time": 0, "value": 0.1}, {"time": 1, "value": 0.6}]})");
    content_.Write("config/Level/Level_3.json", R"({"type": "TestLevelSO", "levelIndex": 3})");
    AssetStore store(content_.root());
    TestLevelSO* two = store.Load<TestLevelSO>("config/Level/Level_2");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->levelName, "前院");
    ASSERT_EQ(two->zombies.size(), 1u);
    EXPECT_EQ(two->zombies[0].key, "Normal");
    // Two keys without tangents: flat ends, the same as the default ease-in-out.
    EXPECT_NEAR(two->growth.Evaluate(1.0f / 3.0f), 0.2296f, 5e-5f);
    TestLevelSO* three = store.Load<TestLevelSO>("config/Level/Level_3");
    ASSERT_NE(three, nullptr);
    // This file has no growth, so the type's default curve is evaluated. With flat ends the shape
    // is 3t^2 - 2t^3, which is 20/27 at t = 2/3; running from 0.1 to 0.6 that gives 0.1 + 0.5 *
    // 20/27 = 0.4704. The authored curve above gives 0.1 + 0.5 * 7/27 = 0.2296 at t = 1/3.
    EXPECT_NEAR(three->growth.Evaluate(2.0f / 3.0f), 0.4704f, 5e-5f);
}

TEST_F(FieldReadingTest, UnknownDataAssetTypesAreErrors) {
    content_.Write("a.json", R"({"type": "NoSuchSO"})");
    // Walker is registered, but as a component, so its name does not pass for a data asset type.
    content_.Write("b.json", R"({"type": "Walker"})");
    content_.Write("c.json", R"({"type": 3})");
    AssetStore store(content_.root());
    // One capture spans the three loads, so the list below also fixes their order and that each
    // logs exactly one error.
    LogCapture log;
    EXPECT_EQ(store.Load<TestLevelSO>("a"), nullptr);
    EXPECT_EQ(store.Load<TestLevelSO>("b"), nullptr);
    EXPECT_EQ(store.Load<TestLevelSO>("c"), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  content_.Shown("a.json") + ": /type: unknown data asset type \"NoSuchSO\"",
                  content_.Shown("b.json") + ": /type: unknown data asset type \"Walker\"",
                  content_.Shown("c.json") + ": /type: expected a type name"}));
}

TEST_F(FieldReadingTest, RegisteringAgainKeepsOneSetOfFields) {
    // Taken after SetUp has registered the types, so a repeat that appended fields would show up
    // as a larger number.
    const size_t fields = engine::TypeRegistry::Find<Walker>()->fields().size();
    lawnkeep::testing::RegisterTestTypes();
    EXPECT_EQ(engine::TypeRegistry::Find<Walker>()->fields().size(), fields);
    EXPECT_EQ(engine::TypeRegistry::Find("Walker"), engine::TypeRegistry::Find<Walker>());
    LogCapture log;
    // A local struct is a distinct C++ type, so reflecting it as "Walker" makes two types claim
    // one name.
    struct Impostor {
        int32_t x = 0;
    };
    // After the clash, Field must still be callable on what Reflect returns, and the name must
    // keep leading to the real Walker.
    engine::Reflect<Impostor>("Walker").Field("x", &Impostor::x);
    EXPECT_TRUE(log.Contains("Reflect: the name Walker already belongs to another type"));
    EXPECT_EQ(engine::TypeRegistry::Find("Walker"), engine::TypeRegistry::Find<Walker>());
}

}  // namespace
