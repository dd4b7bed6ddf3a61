/*
 * Checks how a template file that names a "base" is merged onto the template it extends. Every
 * test writes JSON files into a content folder, opens an AssetStore on it and compares the loaded
 * tree, or the logged errors, with what the merge must give. The fixture registers the component
 * types and writes the shared body first, because the derived files refer to both by name.
 * Expected values differ between base, derived file and type defaults, so a wrong result shows
 * which of them it came from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentFolder.h"
#include "TestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/data/AssetStore.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AssetStore;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Object;
using lawnkeep::testing::ContentFolder;
using lawnkeep::testing::Walker;

// A body with a reference into its own tree, a nested child and an inactive one.
constexpr const char* kBody = R"({
    "name": "Body", "layer": "Zombie", "tag": "Enemy",
    "components": [{"type": "Walker", "hitPoints": 200, "speed": 2, "head": "Neck/Head",
                    "numbers": [1, 2]}],
    "children": [
        {"name": "Neck", "transform": {"position": [0, 1]}, "children": [
            {"name": "Head", "transform": {"position": [0, 0.5]},
             "components": [{"type": "Walker", "hitPoints": 5}]}]},
        {"name": "Tail", "active": false}
    ]
})";

class TemplateBaseTest : public lawnkeep::testing::WorldTest {
protected:
    // The base class sets up first. Walker has to be registered before a load, since kBody and the
    // derived files name it as a component type.
    void SetUp() override {
        WorldTest::SetUp();
        lawnkeep::testing::RegisterTestTypes();
        content_.Write("Prefabs/Body.json", kBody);
    }

    // Lists direct children only, in sibling order, so a comparison with the result checks the
    // order as well as the names.
    static std::vector<std::string> ChildNames(const GameObject& object) {
        std::vector<std::string> names;
        for (engine::Transform* child : object.transform()->children()) {
            names.push_back(child->gameObject()->name());
        }
        return names;
    }
    // Goes through the transform hierarchy with a path such as "Neck/Head", relative to root, and
    // gives null when nothing is there.
    static GameObject* Find(GameObject& root, const char* path) {
        engine::Transform* found = root.transform()->Find(path);
        return found != nullptr ? found->gameObject() : nullptr;
    }

    // Outlives the stores, which are locals of the test bodies: the fixture is destroyed after the
    // body has returned.
    ContentFolder content_;
};

// Neck and Head exist in the base and are matched by name at their own level; Hat and Extra match
// nothing and are added. Tail is not mentioned and must survive as it was.
TEST_F(TemplateBaseTest, ChildrenAndComponentsAreOverriddenByNameAndTheRestAdded) {
    content_.Write("Prefabs/Cone.json", R"({
        "base": "Prefabs/Body", "name": "Cone",
        "components": [{"type": "Walker", "hitPoints": 370, "numbers": [9]}, {"type": "Walker"}],
        "children": [
            {"name": "Neck", "children": [
                {"name": "Head", "transform": {"position": [0, 0.75]}},
                {"name": "Hat"}]},
            {"name": "Extra"}
        ]
    })");
    AssetStore store(content_.root());
    LogCapture log;
    GameObject* cone = store.Load<GameObject>("Prefabs/Cone");
    ASSERT_NE(cone, nullptr);
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());

    EXPECT_EQ(cone->name(), "Cone");
    EXPECT_EQ(cone->tag(), "Enemy");
    EXPECT_EQ(cone->layer(), engine::LayerMask::NameToLayer("Zombie"));
    // Inherited children keep the base's order and new ones follow, so Tail stays ahead of Extra
    // although only Extra is listed in the file.
    EXPECT_EQ(ChildNames(*cone), (std::vector<std::string>{"Neck", "Tail", "Extra"}));
    GameObject* neck = Find(*cone, "Neck");
    EXPECT_EQ(ChildNames(*neck), (std::vector<std::string>{"Head", "Hat"}));
    // The derived Neck has no transform, so the base's [0, 1] stays, with z filled in as 0.
    EXPECT_EQ(neck->transform()->localPosition(), engine::Vector3(0, 1, 0));
    GameObject* head = Find(*cone, "Neck/Head");
    EXPECT_EQ(head->transform()->localPosition(), engine::Vector3(0, 0.75f, 0));
    // The derived Head lists no components, which keeps the base's Walker rather than removing it.
    EXPECT_EQ(head->GetComponent<Walker>()->hitPoints, 5);
    EXPECT_FALSE(Find(*cone, "Tail")->activeSelf());

    // The listed fields are read into the inherited component; a second one is new.
    ASSERT_EQ(cone->components().size(), 2u);
    // Taken by index, because GetComponent could not tell the two Walkers apart. The first entry
    // in the file pairs with the base's only Walker.
    auto* walker = static_cast<Walker*>(cone->components()[0].get());
    EXPECT_EQ(walker->hitPoints, 370);
    // Speed is absent from the derived entry, so this is the base's 2 and not the type's default
    // of 1.
    EXPECT_FLOAT_EQ(walker->speed, 2.0f);
    EXPECT_EQ(walker->numbers, std::vector<int32_t>{9});  // a list is replaced, not extended
    EXPECT_EQ(walker->head.Get(), head) << "the reference follows the copy";
    // The base has no second Walker to pair with, so this one starts from the type's default of
    // 100, not from 200 or 370.
    EXPECT_EQ(static_cast<Walker*>(cone->components()[1].get())->hitPoints, 100);

    // Asked of the same store after the derived load, so a merge that wrote into the base's own
    // objects would show here as 370 hit points or a Hat under Neck.
    GameObject* body = store.Load<GameObject>("Prefabs/Body");
    EXPECT_EQ(body->GetComponent<Walker>()->hitPoints, 200) << "the base is left alone";
    EXPECT_EQ(ChildNames(*Find(*body, "Neck")), std::vector<std::string>{"Head"});

    // The reference has to move again, from the template's tree into the copy's. The value
    // recorded by Awake shows that the merged 370 was in place before the copy woke.
    GameObject* copy = Object::Instantiate(*cone);
    EXPECT_EQ(copy->GetComponent<Walker>()->head.Get(), Find(*copy, "Neck/Head"));
    EXPECT_EQ(copy->GetComponent<Walker>()->awakeHitPoints, 370);
}

// Follows one Walker through three files: Body gives 200 hit points, speed 2 and the head
// reference, Cone raises the hit points to 370, and BigCone sets the speed to 0.5. Hat is new in
// Cone but an override in BigCone.
TEST_F(TemplateBaseTest, ABaseMayItselfExtendAnother) {
    content_.Write("Prefabs/Cone.json", R"({"base": "Prefabs/Body",
        "components": [{"type": "Walker", "hitPoints": 370}],
        "children": [{"name": "Neck", "children": [{"name": "Hat"}]}]})");
    content_.Write("Prefabs/BigCone.json", R"({"base": "Prefabs/Cone",
        "components": [{"type": "Walker", "speed": 0.5}],
        "children": [{"name": "Neck", "children": [{"name": "Hat", "active": false}]}]})");
    AssetStore store(content_.root());
    GameObject* big = store.Load<GameObject>("Prefabs/BigCone");
    ASSERT_NE(big, nullptr);
    const Walker* walker = big->GetComponent<Walker>();
    EXPECT_EQ(walker->hitPoints, 370);
    EXPECT_FLOAT_EQ(walker->speed, 0.5f);
    EXPECT_EQ(walker->head.Get(), Find(*big, "Neck/Head"));
    EXPECT_EQ(ChildNames(*Find(*big, "Neck")), (std::vector<std::string>{"Head", "Hat"}));
    EXPECT_FALSE(Find(*big, "Neck/Hat")->activeSelf());
    // BigCone switched off its own Hat only; the one in Cone stays active.
    EXPECT_TRUE(Find(*store.Load<GameObject>("Prefabs/Cone"), "Neck/Hat")->activeSelf());
}

// Heir sets nothing and inherits the inactive flag but not the name; Awake sets the flag and the
// layer itself.
TEST_F(TemplateBaseTest, TheRootKeepsTheBasesFlagsUnlessTheFileSetsThem) {
    content_.Write("Prefabs/Sleeping.json", R"({"name": "Sleeping", "active": false})");
    content_.Write("Prefabs/Heir.json", R"({"base": "Prefabs/Sleeping"})");
    content_.Write("Prefabs/Awake.json",
                   R"({"base": "Prefabs/Sleeping", "active": true, "layer": "Plant",
                       "components": [{"type": "Walker", "head": "."}]})");
    AssetStore store(content_.root());
    GameObject* heir = store.Load<GameObject>("Prefabs/Heir");
    GameObject* awake = store.Load<GameObject>("Prefabs/Awake");
    ASSERT_NE(heir, nullptr);
    ASSERT_NE(awake, nullptr);
    EXPECT_EQ(heir->name(), "Heir") << "without a name of its own, the file's";
    EXPECT_FALSE(heir->activeSelf());
    EXPECT_TRUE(awake->activeSelf());
    EXPECT_EQ(awake->layer(), engine::LayerMask::NameToLayer("Plant"));
    // The path "." means the object that holds the component, here the derived root.
    EXPECT_EQ(awake->GetComponent<Walker>()->head.Get(), awake);
}

// A wrong base is the derived file's error at "/base", once; the file is skipped.
TEST_F(TemplateBaseTest, ABaseThatCannotBeUsedIsRefusedByNameAtTheBaseField) {
    struct Case {
        const char* label;
        const char* json;
        const char* error;  // after "<file>: "
    };
    const Case cases[] = {
        {"missing base", R"({"base": "Prefabs/Nobody"})",
         "/base: cannot extend \"Prefabs/Nobody\": there is no such template"},
        {"not a name", R"({"base": 3})", "/base: expected a string"},
        {"path out of the folder", R"({"base": "../Body"})",
         "/base: cannot extend \"../Body\": the path leaves the content folder"},
        {"a data asset", R"({"base": "config/Level"})",
         "/base: cannot extend \"config/Level\": it is a TestLevelSO, not a template"},
        {"a broken base", R"({"base": "Prefabs/Broken"})",
         "/base: cannot extend \"Prefabs/Broken\": it has errors of its own"},
        {"base of a child", R"({"children": [{"name": "A", "base": "Prefabs/Body"}]})",
         "/children/0/base: only a root object can extend a base template"},
    };
    // Targets for two of the cases: Level is a valid asset of another kind, while Broken fails by
    // itself on an unknown key.
    content_.Write("config/Level.json", R"({"type": "TestLevelSO"})");
    content_.Write("Prefabs/Broken.json", R"({"colour": 1})");
    for (const Case& c : cases) {
        // Every case overwrites the same file, so each needs a new store that holds no result from
        // the case before.
        content_.Write("Prefabs/Derived.json", c.json);
        AssetStore store(content_.root());
        // Its own error comes first, alone.
        ASSERT_EQ(store.Load<GameObject>("Prefabs/Broken"), nullptr);
        // Starts after Broken has logged its own error, so that the exact comparison below sees
        // only what Derived adds.
        LogCapture log;
        EXPECT_EQ(store.Load<GameObject>("Prefabs/Derived"), nullptr) << c.label;
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{content_.Shown("Prefabs/Derived.json") + ": " + c.error})
            << c.label;
    }
}

// Loading A needs B, and B needs A again, so the cycle closes in B and that file gets the "lead
// back" error. A then fails only because its base did, which is why B's message comes first. Self
// is the shortest cycle, with one file.
TEST_F(TemplateBaseTest, ACycleOfBasesIsRefusedWhereItClosesAndReportedOnce) {
    content_.Write("Prefabs/A.json", R"({"base": "Prefabs/B"})");
    content_.Write("Prefabs/B.json", R"({"base": "Prefabs/A"})");
    content_.Write("Prefabs/Self.json", R"({"base": "Prefabs/Self"})");
    AssetStore store(content_.root());
    LogCapture log;
    const std::vector<std::string> problems = store.ValidateAll();
    const std::vector<std::string> expected = {
        content_.Shown("Prefabs/B.json") +
            ": /base: cannot extend \"Prefabs/A\": its bases lead back to it",
        content_.Shown("Prefabs/A.json") +
            ": /base: cannot extend \"Prefabs/B\": it has errors of its own",
        content_.Shown("Prefabs/Self.json") +
            ": /base: cannot extend \"Prefabs/Self\": its bases lead back to it",
    };
    EXPECT_EQ(problems, expected);
    // The failure is remembered: loading B again gives null, and the log still holds just the
    // three messages.
    EXPECT_EQ(store.Load<GameObject>("Prefabs/B"), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error), expected) << "a later load reports nothing new";
}

}  // namespace
