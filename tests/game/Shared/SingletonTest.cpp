/*
 * Checks who owns a Singleton instance through registration, duplicates, scene loads, destruction
 * and a world reset. Two small behaviours claim the instance in Awake: one uses the default rules,
 * the other is bound to its scene and loses just the component when it is a duplicate. The tests
 * create objects in a live world and then read Instance(), which has to turn null as soon as its
 * owner is destroyed.
 */
#include "game/Shared/Singleton.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::SceneManager;
using lawnkeep::Singleton;
using lawnkeep::SingletonDuplicate;
using lawnkeep::SingletonLifetime;

class Kept : public ComponentOf<Kept, Behaviour>, public Singleton<Kept> {
public:
    // How many copies got past the rule: a duplicate must stop in Awake.
    static inline int initialised = 0;

protected:
    void Awake() override {
        // ClaimInstance returns false for a duplicate, so setup work belongs inside this branch;
        // outside it, a copy about to be destroyed would run that work too.
        if (ClaimInstance()) {
            ++initialised;
        }
    }
};

class SceneBound : public ComponentOf<SceneBound, Behaviour>,
                   public Singleton<SceneBound, SingletonLifetime::SceneOnly,
                                    SingletonDuplicate::DestroyComponent> {
protected:
    void Awake() override { ClaimInstance(); }
};

class SingletonTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The counter is static and outlives a test, so without this reset the expected count of 1
        // would depend on which tests ran before.
        Kept::initialised = 0;
        // LoadScene("Next") needs a builder under that name; this one adds no objects, so an
        // instance found after the load can only have survived from before.
        SceneManager::RegisterBuilder("Next",
                                      [](const std::string&, engine::Scene&) { return true; });
    }
};

TEST_F(SingletonTest, FirstRegistersAndADuplicateDestroysItsWholeObject) {
    Kept* first = GameObject::Create("first")->AddComponent<Kept>();
    GameObject* second = GameObject::Create("second");
    // The child holds no singleton itself; it shows that the default rule takes down the hierarchy
    // below the duplicate as well.
    GameObject* child = GameObject::Create("child", second->transform());
    second->AddComponent<Kept>();

    EXPECT_EQ(Kept::Instance(), first);
    EXPECT_EQ(Kept::initialised, 1);
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_TRUE(child->IsDestroyed());
}

TEST_F(SingletonTest, ComponentRuleKeepsTheDuplicatesObject) {
    SceneBound* first = GameObject::Create("first")->AddComponent<SceneBound>();
    GameObject* second = GameObject::Create("second");
    SceneBound* duplicate = second->AddComponent<SceneBound>();

    EXPECT_EQ(SceneBound::Instance(), first);
    EXPECT_TRUE(duplicate->IsDestroyed());
    EXPECT_FALSE(second->IsDestroyed());
}

TEST_F(SingletonTest, LifetimeDecidesWhetherTheInstanceSurvivesASceneLoad) {
    GameObject::Create("kept")->AddComponent<Kept>();
    GameObject::Create("bound")->AddComponent<SceneBound>();

    SceneManager::LoadScene("Next");

    EXPECT_NE(Kept::Instance(), nullptr);
    EXPECT_EQ(SceneBound::Instance(), nullptr);
}

TEST_F(SingletonTest, InstanceReadsNullOnceDestroyedAndANewOneCanTakeOver) {
    Kept* first = GameObject::Create("first")->AddComponent<Kept>();
    engine::Object::Destroy(first->gameObject());
    // Read before the next frame step, so destruction alone has to be enough to make the instance
    // null.
    EXPECT_EQ(Kept::Instance(), nullptr);

    FrameLoop::Step();
    Kept* next = GameObject::Create("next")->AddComponent<Kept>();
    EXPECT_EQ(Kept::Instance(), next);
}

TEST_F(SingletonTest, AWorldResetLeavesNoInstance) {
    GameObject::Create("kept")->AddComponent<Kept>();
    FrameLoop::Reset();
    EXPECT_EQ(Kept::Instance(), nullptr);
}

TEST_F(SingletonTest, ATemplateThatNeverRunsDoesNotRegister) {
    engine::Scene templates("Templates", false);
    // The component is added in a scene built with false, and it must not take the slot, or the
    // live object below would be treated as the duplicate.
    GameObject::Create(templates, "template")->AddComponent<Kept>();
    EXPECT_EQ(Kept::Instance(), nullptr);

    Kept* live = GameObject::Create("live")->AddComponent<Kept>();
    EXPECT_EQ(Kept::Instance(), live);
}

}  // namespace
