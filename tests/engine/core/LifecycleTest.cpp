/*
 * Checks the order in which behaviours get their lifecycle calls as objects are created, switched
 * on and off, and destroyed. A Recorder writes its label and the name of the call to one shared
 * journal, and tests compare the journal with an exact list, so a missing, extra or misplaced call
 * fails. FrameLoop::Step runs one frame; the journal is cleared between steps to look at one
 * stretch at a time. The last test checks the frame's systems in the same way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using ::testing::ElementsAre;

// Shared by all recorders and outside the fixture, so it still exists when objects are destroyed
// during tear-down.
std::vector<std::string> journal;

class Recorder : public ComponentOf<Recorder, Behaviour> {
public:
    // The label comes in through the constructor because on an active object Awake runs inside
    // AddComponent, before the caller could set a field.
    explicit Recorder(std::string label_, bool spawnChild = false)
        : label(std::move(label_)), spawnChildInAwake(spawnChild) {}
    std::string label;
    bool spawnChildInAwake;

protected:
    void Awake() override {
        journal.push_back(label + ".Awake");
        if (spawnChildInAwake) {
            GameObject* child = GameObject::Create("child", transform());
            // The child is made with spawnChild false, so the nesting stops at one level.
            child->AddComponent<Recorder>("child");
            // Marks the point where the creator carries on, which shows whether the child's calls
            // came before or after it.
            journal.push_back(label + ".Awake.end");
        }
    }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override { journal.push_back(label + ".Update"); }
    void LateUpdate() override { journal.push_back(label + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

Recorder* AddRecorder(GameObject* object, const std::string& label, bool spawnChild = false) {
    return object->AddComponent<Recorder>(label, spawnChild);
}

class LifecycleTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        journal.clear();
    }
};

TEST_F(LifecycleTest, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
    AddRecorder(GameObject::Create("a"), "a");
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable"));
    journal.clear();
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
    journal.clear();
    // A second frame shows that Start is not repeated.
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, ObjectCreatedInsideAwakeIsAwakeBeforeTheCreatorContinues) {
    AddRecorder(GameObject::Create("boot"), "boot", true);
    // The creator's own OnEnable waits until its Awake has returned, so it comes after both of the
    // child's calls.
    EXPECT_THAT(journal, ElementsAre("boot.Awake", "child.Awake", "child.OnEnable",
                                     "boot.Awake.end", "boot.OnEnable"));
}

TEST_F(LifecycleTest, InactiveParentDefersAwakeOfTheWholeTree) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent->transform());
    // Added before the parent's recorder, yet woken after it: the order follows the tree from the
    // top down, not the order of adding.
    child->AddComponent<Recorder>("child");
    parent->AddComponent<Recorder>("parent");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    // One object gets both Awake and OnEnable before the walk moves on to its child.
    EXPECT_THAT(journal,
                ElementsAre("parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"));
    journal.clear();
    parent->SetActive(false);
    EXPECT_THAT(journal, ElementsAre("parent.OnDisable", "child.OnDisable"));
}

TEST_F(LifecycleTest, DisabledComponentIsAwakeButNotEnabledAndGetsNoUpdate) {
    GameObject* object = GameObject::Create("a");
    object->SetActive(false);
    auto* recorder = object->AddComponent<Recorder>("a");
    // Switched off while the object is still inactive, so it is already disabled when Awake comes.
    recorder->SetEnabled(false);
    object->SetActive(true);
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("a.Awake"));
    journal.clear();
    recorder->SetEnabled(true);
    FrameLoop::Step();
    // Start was held back along with the updates and comes in the first frame after enabling,
    // without a second Awake.
    EXPECT_THAT(journal, ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"));
}

// Wakes its target in its first update, after the target's turn in the frame has passed.
class Waker : public ComponentOf<Waker, Behaviour> {
public:
    GameObject* target = nullptr;

protected:
    void Update() override {
        // The target is cleared after use, so later frames do not switch it on again.
        if (target != nullptr) {
            target->SetActive(true);
            target = nullptr;
        }
    }
};

// Frames where nothing went live skip the search for behaviours to start; a behaviour that
// goes live later, between frames or in the middle of one, still starts before its first update.
TEST_F(LifecycleTest, BehaviourGoingLiveAfterQuietFramesStartsBeforeItsFirstUpdate) {
    GameObject* sleeper = GameObject::Create("sleeper");
    sleeper->SetActive(false);
    AddRecorder(sleeper, "sleeper");
    GameObject* napper = GameObject::Create("napper");
    napper->SetActive(false);
    AddRecorder(napper, "napper");
    // Added last, so its Update comes after napper's place in the frame; napper wakes in this
    // frame but has to wait for the next to start.
    GameObject::Create("waker")->AddComponent<Waker>()->target = napper;
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("napper.Awake", "napper.OnEnable"));
    journal.clear();
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("napper.Start", "napper.Update", "napper.LateUpdate"));

    FrameLoop::Step();  // nothing goes live
    sleeper->SetActive(true);
    journal.clear();
    FrameLoop::Step();
    // Sleeper woke last but was created first, and its updates come before napper's.
    EXPECT_THAT(journal, ElementsAre("sleeper.Start", "sleeper.Update", "napper.Update",
                                     "sleeper.LateUpdate", "napper.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyCallsDisableThenDestroyAtTheEndOfTheFrame) {
    GameObject* parent = GameObject::Create("parent");
    AddRecorder(parent, "parent");
    AddRecorder(GameObject::Create("child", parent->transform()), "child");
    FrameLoop::Step();
    journal.clear();

    // Destroy only marks the tree: nothing is called until the next Step, and the marked objects
    // get no Update in that frame.
    engine::Object::Destroy(parent);
    EXPECT_TRUE(journal.empty());
    FrameLoop::Step();
    // The parent is disabled and destroyed in full before its child is touched.
    EXPECT_THAT(journal, ElementsAre("parent.OnDisable", "parent.OnDestroy", "child.OnDisable",
                                     "child.OnDestroy"));
    EXPECT_EQ(GameObject::Find("parent"), nullptr);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
}

// Systems stay registered for the whole run, so this one keeps its state in statics.
TEST_F(LifecycleTest, SystemAddedDuringAFrameRunsFromTheNextFrame) {
    static int runs = 0;
    static bool added = false;
    FrameLoop::AddSystem(engine::FramePhase::Input, "adder", [] {
        // The adder itself runs again each frame, so without this guard it would register another
        // counter every time and runs would climb faster.
        if (!added) {
            added = true;
            FrameLoop::AddSystem(engine::FramePhase::Input, "counter", [] { ++runs; });
        }
    });
    FrameLoop::Step();
    // The counter joined the phase that was running at the time and still had to wait for the next
    // frame.
    EXPECT_EQ(runs, 0);
    FrameLoop::Step();
    EXPECT_EQ(runs, 1);
}

}  // namespace
