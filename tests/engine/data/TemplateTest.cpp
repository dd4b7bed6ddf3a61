/*
 * Checks how template and scene files become objects, from plain trees and references to scene
 * loads and refused input. Template tests open a local AssetStore on the content folder, while
 * scene tests initialize the static one, because SceneManager::LoadScene takes only a name. Errors
 * are read through a LogCapture created before the load under test. Walker copies its fields in
 * Awake, and its recorded values tell whether an object woke and what was in place at that moment.
 */
#include <gtest/gtest.h>

#include "ContentFolder.h"
#include "TestTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/data/AssetStore.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AssetStore;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Object;
using engine::SceneManager;
using lawnkeep::testing::ContentFolder;
using lawnkeep::testing::Walker;

class TemplateTest : public lawnkeep::testing::WorldTest {
protected:
    // Registration comes before any load, since files name component types and their fields as
    // text.
    void SetUp() override {
        WorldTest::SetUp();
        lawnkeep::testing::RegisterTestTypes();
    }
    // Shuts the static store down while the world still exists. It runs after every test,
    // including those that never called Initialize, so Shutdown has to cope with both.
    void TearDown() override {
        AssetStore::Shutdown();
        WorldTest::TearDown();
    }

    // Destroyed only after TearDown, so the folder is still there while the static store shuts
    // down.
    ContentFolder content_;
};

// Covers the different ways of writing a value: a layer by name or by number, and a position as a
// list or as an object with only some axes.
TEST_F(TemplateTest, ReadsTheObjectTree) {
    content_.Write("Prefabs/Zombies/Cone.json", R"({
        "name": "ConeZombie", "tag": "Enemy", "layer": "Zombie",
        "transform": {"position": [1, 2], "rotation": 90, "scale": [2, 3]},
        "components": [{"type": "Walker", "enabled": false, "hitPoints": 370}],
        "children": [{"name": "Head", "active": false, "layer": 7,
                      "transform": {"position": {"y": 0.5}}}]
    })");
    AssetStore store(content_.root());
    GameObject* cone = store.Load<GameObject>("Prefabs/Zombies/Cone");
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->name(), "ConeZombie");
    EXPECT_EQ(cone->tag(), "Enemy");
    EXPECT_EQ(cone->layer(), engine::LayerMask::NameToLayer("Zombie"));
    EXPECT_TRUE(cone->activeSelf());
    // Two numbers fill x and y and leave z at its default, which is 0 for a position but 1 for the
    // scale below.
    EXPECT_EQ(cone->transform()->localPosition(), engine::Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(cone->transform()->localRotation(), 90.0f);
    EXPECT_EQ(cone->transform()->localScale(), engine::Vector3(2, 3, 1));
    Walker* walker = cone->GetComponent<Walker>();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->hitPoints, 370);
    EXPECT_FALSE(walker->enabled());
    // A template never wakes.
    EXPECT_EQ(walker->awakeHitPoints, -1);
    // The template lives in a scene that is not running, apart from the one that copies wake in.
    EXPECT_FALSE(cone->scene()->running());
    // Asserted, because the next line takes child 0 without a check.
    ASSERT_EQ(cone->transform()->childCount(), 1);
    GameObject* head = cone->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(head->name(), "Head");
    EXPECT_FALSE(head->activeSelf());
    EXPECT_EQ(head->layer(), 7);
    // Only "y" was given, so x and z keep 0.
    EXPECT_EQ(head->transform()->localPosition(), engine::Vector3(0, 0.5f, 0));
}

// The name comes from the last part of the path without its extension: "Prefabs/Sun.json" gives
// "Sun".
TEST_F(TemplateTest, ANameDefaultsToTheFileName) {
    content_.Write("Prefabs/Sun.json", "{}");
    AssetStore store(content_.root());
    ASSERT_NE(store.Load<GameObject>("Prefabs/Sun"), nullptr);
    EXPECT_EQ(store.Load<GameObject>("Prefabs/Sun")->name(), "Sun");
}

// Each bad file gives exactly its one error and is skipped; the good file beside it loads.
TEST_F(TemplateTest, EachKindOfBadInputGivesOneErrorAndSkipsTheAsset) {
    struct Case {
        const char* label;
        const char* json;
        const char* error;  // after "<file>: "
    };
    // Errors start with a JSON Pointer to the value, in which a slash inside a key is written
    // "~1", so "a/b" becomes "a~1b". Malformed text gives a line and column instead: the cut-off
    // text here has 13 characters, and the error is at column 14, just past its end.
    const Case cases[] = {
        {"unknown component type", R"({"components": [{"type": "Nope"}]})",
         "/components/0/type: unknown component type \"Nope\""},
        {"component without type", R"({"components": [{"hitPoints": 1}]})",
         "/components/0: a component needs a \"type\" name"},
        {"unknown field", R"({"components": [{"type": "Walker", "hitPonits": 3}]})",
         "/components/0/hitPonits: unknown field \"hitPonits\" of Walker"},
        {"unknown object key", R"({"colour": 1})", "/colour: unknown key \"colour\" of an object"},
        {"wrong value type",
         R"({"components": [{"type": "Walker"}, {"type": "Walker"},
                            {"type": "Walker", "hitPoints": "many"}]})",
         "/components/2/hitPoints: expected an integer"},
        {"wrong type in a child",
         R"({"children": [{"name": "A"}, {"components": [{"type": "Walker", "speed": true}]}]})",
         "/children/1/components/0/speed: expected a number"},
        {"dangling reference",
         R"({"components": [{"type": "Walker", "head": "Hed"}], "children": [{"name": "Head"}]})",
         "/components/0/head: no object at \"Hed\""},
        {"reference to a missing component",
         R"({"components": [{"type": "Walker", "buddy": "Head"}], "children": [{"name": "Head"}]})",
         "/components/0/buddy: \"Head\" has no Walker"},
        {"missing asset", R"({"components": [{"type": "Walker", "prefab": "Prefabs/Missing"}]})",
         "/components/0/prefab: no template at \"Prefabs/Missing\""},
        {"malformed JSON", "{\"name\": \"X\",", "malformed JSON at line 1, column 14"},
        {"not an object", "[1, 2]", "expected an object"},
        {"key with a slash", R"({"components": [{"type": "Walker", "a/b": 1}]})",
         "/components/0/a~1b: unknown field \"a/b\" of Walker"},
    };
    for (const Case& c : cases) {
        // A folder and a store for each case, so neither files nor remembered failures carry over
        // to the next one.
        ContentFolder content;
        content.Write("Prefabs/Zombies/Bad.json", c.json);
        // Has no name of its own, so it loads as "Good", the name checked below.
        content.Write("Prefabs/Zombies/Good.json", R"({"components": [{"type": "Walker"}]})");
        AssetStore store(content.root());
        LogCapture log;
        EXPECT_EQ(store.Load<GameObject>("Prefabs/Zombies/Bad"), nullptr) << c.label;
        const std::vector<std::string> expected = {content.Shown("Prefabs/Zombies/Bad.json") +
                                                   ": " + c.error};
        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        // A missing asset is also reported by the store itself, before the field's error.
        EXPECT_EQ(errors.back(), expected.back()) << c.label;
        // The label becomes a string_view because comparing two const char pointers with == would
        // compare addresses, not text.
        EXPECT_EQ(errors.size(), std::string_view(c.label) == "missing asset" ? 2u : 1u) << c.label;
        // The broken file is left out of the result, without a null in its place, and does not
        // stop the folder from loading.
        std::vector<GameObject*> all = store.LoadAll<GameObject>("Prefabs/Zombies");
        ASSERT_EQ(all.size(), 1u) << c.label;
        EXPECT_EQ(all[0]->name(), "Good") << c.label;
    }
}

// One bad value does not end the reading: four problems in one file give four errors. The 1.5 is
// refused as an integer rather than cut to 1.
TEST_F(TemplateTest, EveryProblemOfAFileIsReported) {
    content_.Write("Prefabs/Bad.json", R"({"layer": "Nowhere", "components": [
        {"type": "Walker", "hitPoints": 1.5, "mood": "Sleepy", "head": "Missing"}]})");
    AssetStore store(content_.root());
    LogCapture log;
    EXPECT_EQ(store.Load<GameObject>("Prefabs/Bad"), nullptr);
    const std::string file = content_.Shown("Prefabs/Bad.json");
    // The order is part of the check. The layer error follows those of the component fields
    // although "layer" stands first in the file, and the dangling reference comes last because
    // paths can be looked up only once the tree is built.
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  file + ": /components/0/hitPoints: expected an integer",
                  file + ": /components/0/mood: unknown Mood \"Sleepy\"",
                  file + ": /layer: unknown layer \"Nowhere\"",
                  file + ": /components/0/head: no object at \"Missing\"",
              }));
    // The store keeps the same problems in its own list, besides logging them.
    EXPECT_EQ(store.errors().size(), 4u);
}

// Paths are relative to the object that holds the component, go up with "..", or start at the
// root's name after a slash. All of them must lead into the copy after Instantiate, not back into
// the template.
TEST_F(TemplateTest, AnInternalReferencePointsAtEachCopysOwnChild) {
    content_.Write("Prefabs/Body.json", R"({
        "name": "Body",
        "components": [{"type": "Walker", "head": "Neck/Head", "buddy": "Neck/Head",
                        "parts": [".", "Neck", "Neck/Head", "/Body/Neck"],
                        "prefab": "Prefabs/Other"}],
        "children": [{"name": "Neck", "children": [
            {"name": "Head", "components": [{"type": "Walker", "head": "../.."}]}]}]
    })");
    content_.Write("Prefabs/Other.json", R"({"name": "Other"})");
    AssetStore store(content_.root());
    GameObject* body = store.Load<GameObject>("Prefabs/Body");
    ASSERT_NE(body, nullptr);
    GameObject* other = store.Load<GameObject>("Prefabs/Other");

    // Two copies, since with one alone a reference shared between copies would go unnoticed.
    GameObject* first = Object::Instantiate(*body);
    GameObject* second = Object::Instantiate(*body);
    for (GameObject* copy : {first, second}) {
        GameObject* neck = copy->transform()->Find("Neck")->gameObject();
        GameObject* head = copy->transform()->Find("Neck/Head")->gameObject();
        Walker* walker = copy->GetComponent<Walker>();
        EXPECT_EQ(walker->head.Get(), head);
        EXPECT_EQ(walker->buddy.Get(), head->GetComponent<Walker>());
        ASSERT_EQ(walker->parts.size(), 4u);
        EXPECT_EQ(walker->parts[0].Get(), copy);
        EXPECT_EQ(walker->parts[1].Get(), neck);
        EXPECT_EQ(walker->parts[2].Get(), head);
        // "/Body/Neck" starts from the root by name and reaches the same child as "Neck" does.
        EXPECT_EQ(walker->parts[3].Get(), neck);
        // From Head, "../.." climbs over Neck to the root, so a child's reference to its ancestor
        // is redirected too.
        EXPECT_EQ(head->GetComponent<Walker>()->head.Get(), copy);
        // A reference to another template stays on the template.
        EXPECT_EQ(walker->prefab, other);
        // Instantiated into the running scene, the copy wakes with its fields in place.
        EXPECT_EQ(walker->awakeHitPoints, 100);
        // Recorded inside Awake, so it proves the reference already pointed at this copy's child
        // when the copy woke, not just afterwards.
        EXPECT_EQ(walker->awakeHead, head);
    }
    EXPECT_NE(first->GetComponent<Walker>()->head.Get(),
              second->GetComponent<Walker>()->head.Get());
}

// Manager refers to Board's child, which comes later in the file. That works only if all objects
// are built first, then references are resolved, and Awake runs last.
TEST_F(TemplateTest, LoadSceneBuildsTheSceneFileBeforeAnythingWakes) {
    content_.Write("Scenes/Level.json", R"({"type": "Scene", "objects": [
        {"name": "Manager", "components": [{"type": "Walker", "hitPoints": 7,
                                            "head": "/Board/Cell"}]},
        {"name": "Board", "children": [{"name": "Cell"}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Walker"}]}]})");
    // LoadScene looks in this static store, where the name "Level" stands for Scenes/Level.json.
    AssetStore::Initialize(content_.root());
    SceneManager::LoadScene("Level");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
    GameObject* manager = GameObject::Find("Manager");
    ASSERT_NE(manager, nullptr);
    Walker* walker = manager->GetComponent<Walker>();
    EXPECT_EQ(walker->awakeHitPoints, 7);
    EXPECT_EQ(walker->awakeHead, GameObject::Find("Cell"));
    // Find passes over inactive objects, so null alone does not show that Hidden was built; the
    // root count of 3 does.
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), 3u);
}

// First is valid and listed before the bad object, so it would wake if objects were woken one by
// one as they are read.
TEST_F(TemplateTest, ABrokenSceneWakesNothingAndIsReported) {
    content_.Write("Scenes/Broken.json", R"({"type": "Scene", "objects": [
        {"name": "First", "components": [{"type": "Walker"}]},
        {"name": "Second", "components": [{"type": "Walker", "hitPoints": "x"}]}]})");
    AssetStore::Initialize(content_.root());
    LogCapture log;
    SceneManager::LoadScene("Broken");
    EXPECT_TRUE(log.Contains(content_.Shown("Scenes/Broken.json") +
                             ": /objects/1/components/0/hitPoints: expected an integer"));
    EXPECT_TRUE(log.Contains("SceneManager: scene \"Broken\" could not be built"));
    EXPECT_EQ(GameObject::Find("First"), nullptr);
    // Objects that were already built may still be in the scene's list, but each must be marked
    // destroyed and must never have run Awake.
    for (const auto& object : SceneManager::GetActiveScene().objects()) {
        EXPECT_TRUE(object->IsDestroyed());
        for (const auto& component : object->components()) {
            // The cast relies on the file listing no component type but Walker.
            EXPECT_EQ(static_cast<Walker*>(component.get())->awakeHitPoints, -1);
        }
    }
}

// The file really exists one level above Scenes, so the null result below comes from refusing the
// path and not from a missing file. A name that is merely absent gets a different message.
TEST_F(TemplateTest, SceneNamesCannotLeaveTheScenesFolder) {
    content_.Write("Secret.json", R"({"type": "Scene", "objects": [{"name": "Leak"}]})");
    AssetStore::Initialize(content_.root());
    LogCapture log;
    SceneManager::LoadScene("../Secret");
    EXPECT_TRUE(
        log.Contains("AssetStore: refused scene \"../Secret\": the path leaves the "
                     "content folder"));
    EXPECT_EQ(GameObject::Find("Leak"), nullptr);
    SceneManager::LoadScene("Missing");
    EXPECT_TRUE(log.Contains("AssetStore: no scene at \"Scenes/Missing\""));
}

// Builds 100 nested objects, past the limit of 64. Each opening adds one object with a child list
// and each closing ends one, so the innermost list is empty; a single round would give
// {"children": []}.
TEST_F(TemplateTest, DeeplyNestedChildrenAreRefused) {
    std::string json;
    for (int i = 0; i < 100; ++i) {
        json += R"({"children": [)";
    }
    for (int i = 0; i < 100; ++i) {
        json += "]}";
    }
    content_.Write("Prefabs/Deep.json", json);
    AssetStore store(content_.root());
    LogCapture log;
    EXPECT_EQ(store.Load<GameObject>("Prefabs/Deep"), nullptr);
    // One error for the whole file, not one for every level beyond the limit.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("objects nested deeper than 64"));
}

}  // namespace
