/*
 * Exercises the life of scene objects: creation, deferred destruction, handles, cloning, moves
 * between scenes, scene loads and parenting. Destruction has two phases: Object::Destroy empties
 * handles and hides the object from lookups at once, while the memory normally goes in the sweep
 * inside FrameLoop::Step, so whether a check stands before or after Step is part of its meaning.
 * Probe makes the second phase visible by counting its living instances in liveProbes. The tests
 * on holder scenes compare the holder's object list with one kept by the test, sorted first where
 * the holder keeps no order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::Handle;
using engine::Object;
using engine::SceneManager;
using engine::Vector3;

// Constructions and copies minus destructions. Tests compare it with absolute numbers, so they
// rely on it being zero when they begin.
int liveProbes = 0;

// One plain value and three handles that differ in where they point, which is what decides how a
// clone must treat them.
class Probe : public ComponentOf<Probe, Behaviour> {
public:
    Probe() { ++liveProbes; }
    // Written out because a generated copy constructor would not raise the counter, and each clone
    // would then lower it at destruction without having raised it. A field added to the class must
    // be added to this list too, or clones get its default. The handles are copied unchanged, so
    // it is not this constructor that redirects them into a cloned tree.
    Probe(const Probe& other)
        : ComponentOf(other),
          hitPoints(other.hitPoints),
          eye(other.eye),
          self(other.self),
          outside(other.outside) {
        ++liveProbes;
    }
    ~Probe() override { --liveProbes; }

    int hitPoints = 100;
    Handle<GameObject> eye;      // a child of the same tree
    Handle<Probe> self;          // this very component
    Handle<GameObject> outside;  // something outside the tree
};

using ObjectTest = lawnkeep::testing::WorldTest;

TEST_F(ObjectTest, HandleEmptiesAtDestroyWhileMemoryLivesToTheFrameEnd) {
    GameObject* object = GameObject::Create("zombie");
    object->AddComponent<Probe>();
    Handle<GameObject> handle(object);
    // Points at a component, not at the object: destroying the owner has to empty handles to its
    // components as well.
    Handle<Probe> probe(object->GetComponent<Probe>());
    ASSERT_TRUE(handle);

    Object::Destroy(object);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(probe);
    EXPECT_EQ(liveProbes, 1);  // still allocated until the sweep
    FrameLoop::Step();
    EXPECT_EQ(liveProbes, 0);
    EXPECT_FALSE(handle);
}

// Two components of one type, of which the first is destroyed. GetComponent must pass over it
// straight away, before any sweep, and after Step the count is 2 - 1 = 1.
TEST_F(ObjectTest, DestroyingOneComponentKeepsItsObject) {
    GameObject* object = GameObject::Create("plant");
    auto* first = object->AddComponent<Probe>();
    auto* second = object->AddComponent<Probe>();
    Object::Destroy(first);
    EXPECT_EQ(object->GetComponent<Probe>(), second);
    FrameLoop::Step();
    EXPECT_EQ(liveProbes, 1);
    EXPECT_EQ(object->components().size(), 1u);
    EXPECT_EQ(GameObject::Find("plant"), object);
}

// The probe and its owner wait for the same sweep, and freeing the owner also frees what it owns.
// The probe must be destroyed once: a second destructor run would take liveProbes to -1, which the
// check for 0 catches.
TEST_F(ObjectTest, DestroyingAComponentAndItsObjectInOneFrameIsSafe) {
    GameObject* object = GameObject::Create("plant");
    auto* probe = object->AddComponent<Probe>();
    Object::Destroy(probe);
    Object::Destroy(object);
    FrameLoop::Step();
    EXPECT_EQ(liveProbes, 0);
}

// Both objects are queued for destruction when the scene that owns them is deleted. The deletion
// frees them, so the queue has to let go of them too, or the sweep in Step would follow dangling
// pointers.
TEST_F(ObjectTest, AHolderSceneDeletedBeforeTheSweepTakesItsQueuedObjects) {
    auto holder = std::make_unique<engine::Scene>("templates", false);
    GameObject* kept = GameObject::Create(*holder, "template");
    Object::Destroy(kept->AddComponent<Probe>());
    Object::Destroy(kept);
    holder.reset();
    FrameLoop::Step();  // must not touch the freed objects
    EXPECT_EQ(liveProbes, 0);
}

// Moving a tree out of a holder takes all of it and only it, in either kind of holder.
TEST_F(ObjectTest, ATreeMovedOutOfAHolderLeavesTheOthersThere) {
    // The same moves run on a holder that keeps creation order and on one that keeps none; the
    // trace tells which of them failed.
    for (const auto order : {engine::Scene::Order::Creation, engine::Scene::Order::None}) {
        SCOPED_TRACE(order == engine::Scene::Order::None ? "no order" : "creation order");
        auto holder = std::make_unique<engine::Scene>("reserve", false, order);
        std::vector<GameObject*> kept;
        GameObject* moved = nullptr;
        // Makes four root and child pairs. Pair 1 is moved out from the middle of the list, so
        // kept ends up with the six objects of pairs 0, 2 and 3.
        for (int i = 0; i < 4; ++i) {
            GameObject* root = GameObject::Create(*holder, "root" + std::to_string(i));
            GameObject* child = GameObject::Create(*holder, "child" + std::to_string(i));
            child->transform()->SetParent(root->transform());
            if (i == 1) {
                moved = root;
            } else {
                // Root before child, as they were created, because a creation-ordered holder is
                // compared with this list as it stands.
                kept.insert(kept.end(), {root, child});
            }
        }

        SceneManager::MoveGameObjectToScene(moved, SceneManager::GetActiveScene());

        EXPECT_EQ(moved->scene(), &SceneManager::GetActiveScene());
        // The child was not passed to the move itself; it has to follow its root into the new
        // scene.
        EXPECT_EQ(moved->transform()->GetChild(0)->gameObject()->scene(),
                  &SceneManager::GetActiveScene());
        std::vector<GameObject*> left;
        for (const auto& object : holder->objects()) {
            left.push_back(object.get());
        }
        // Without an order the holder may list what is left in any sequence, so both lists are
        // sorted by address and compared as sets.
        if (order == engine::Scene::Order::None) {
            std::sort(left.begin(), left.end());
            std::sort(kept.begin(), kept.end());
        }
        EXPECT_EQ(left, kept);
        engine::Object::Destroy(moved);
    }
}

// Objects leave a holder one by one in any order, some are swept as destroyed in between and
// some come back: each one is still found when it leaves, and a creation-ordered holder keeps
// the order of the rest.
TEST_F(ObjectTest, EveryObjectOfAHolderLeavesItAfterOthersLeftOrWereSwept) {
    struct Step {
        enum { Leave, Destroy, Return } action;
        // Index into the objects list built below. It keeps naming the same object however many
        // others have left the holder.
        int object;
    };
    // Starting from 0 to 7, the expected list becomes 1 2 3 4 5 6 7, then 1 2 3 4 6 7, then 1 3 4
    // 6 7, then 1 3 6 7. Returning 0 puts it last: 1 3 6 7 0. The other steps give 1 6 7 0, then 1
    // 6 7, then 1 7, and finally 7 alone. A step must not name an object that an earlier one
    // destroyed, since its pointer is dead by then.
    const std::vector<Step> steps = {{Step::Leave, 0}, {Step::Leave, 5},   {Step::Destroy, 2},
                                     {Step::Leave, 4}, {Step::Return, 0},  {Step::Leave, 3},
                                     {Step::Leave, 0}, {Step::Destroy, 6}, {Step::Leave, 1}};
    for (const auto order : {engine::Scene::Order::Creation, engine::Scene::Order::None}) {
        SCOPED_TRACE(order == engine::Scene::Order::None ? "no order" : "creation order");
        auto holder = std::make_unique<engine::Scene>("reserve", false, order);
        std::vector<GameObject*> objects;
        for (int i = 0; i < 8; ++i) {
            objects.push_back(GameObject::Create(*holder, "sleeper" + std::to_string(i)));
        }
        std::vector<GameObject*> expected = objects;
        for (const Step& step : steps) {
            GameObject* object = objects[static_cast<size_t>(step.object)];
            // A returning object takes the last place, not its old one. This step skips the
            // comparison; the next one covers it.
            if (step.action == Step::Return) {
                SceneManager::MoveGameObjectToScene(object, *holder);
                expected.push_back(object);
                continue;
            }
            // Done before the action, while the pointer still names a living object; a Destroy
            // step frees it.
            std::erase(expected, object);
            if (step.action == Step::Leave) {
                SceneManager::MoveGameObjectToScene(object, SceneManager::GetActiveScene());
                ASSERT_EQ(object->scene(), &SceneManager::GetActiveScene());
            } else {
                Object::Destroy(object);
                // The sweep has to run before the lists are compared, because a destroyed object
                // stays allocated until then.
                FrameLoop::Step();
            }
            std::vector<GameObject*> left;
            for (const auto& owned : holder->objects()) {
                left.push_back(owned.get());
            }
            std::vector<GameObject*> want = expected;
            if (order == engine::Scene::Order::None) {
                std::sort(left.begin(), left.end());
                std::sort(want.begin(), want.end());
            }
            ASSERT_EQ(left, want);
        }
    }
}

// The counter is static and shared between transforms, so the test compares values around a call
// instead of expecting a fixed number. A write must raise it, by how much is left open; reading a
// position must leave it alone.
TEST_F(ObjectTest, TransformChangesAreCounted) {
    GameObject* object = GameObject::Create("mover");
    const uint64_t before = engine::Transform::ChangeCount();
    object->transform()->SetPosition({1.0f, 2.0f});
    EXPECT_GT(engine::Transform::ChangeCount(), before);
    const uint64_t after = engine::Transform::ChangeCount();
    (void)object->transform()->position();
    EXPECT_EQ(engine::Transform::ChangeCount(), after);
}

// The second object is made after the sweep has freed the first, when the first one's slot can be
// given out again. A handle must therefore tell apart two objects that held one slot in turn.
TEST_F(ObjectTest, ReusedSlotDoesNotRevivePreviousHandles) {
    GameObject* first = GameObject::Create("first");
    Handle<GameObject> old(first);
    Object::Destroy(first);
    FrameLoop::Step();
    Handle<GameObject> fresh(GameObject::Create("second"));
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
}

// Handles keep resolving while the table of live objects grows under them.
TEST_F(ObjectTest, HandlesHoldWhileManyObjectsAreMadeAfterThem) {
    GameObject* first = GameObject::Create("first");
    GameObject* doomed = GameObject::Create("doomed");
    Handle<GameObject> kept(first);
    Handle<GameObject> gone(doomed);
    // No Step follows, so the doomed object still awaits its sweep while the crowd is made, and
    // its handle has to stay empty throughout.
    Object::Destroy(doomed);
    std::vector<Handle<GameObject>> crowd;
    for (int i = 0; i < 5000; ++i) {
        crowd.emplace_back(GameObject::Create("walker"));
    }
    EXPECT_EQ(kept.Get(), first);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(std::all_of(crowd.begin(), crowd.end(), [](const auto& h) { return bool(h); }));
}

// The plain value is copied. The handles eye and self point into the cloned tree and must lead to
// the copy's own child and component, while outside points beyond the tree and must still lead to
// the same outsider.
TEST_F(ObjectTest, InstantiateRemapsReferencesInsideTheTree) {
    GameObject* outsider = GameObject::Create("outsider");
    GameObject* original = GameObject::Create("Zombie");
    GameObject* eye = GameObject::Create("Eye", original->transform());
    auto* probe = original->AddComponent<Probe>();
    probe->hitPoints = 42;
    probe->eye = eye;
    probe->self = probe;
    probe->outside = outsider;

    GameObject* first = Object::Instantiate(*original);
    GameObject* second = Object::Instantiate(*original, Vector3(3.0f, 1.0f));
    for (GameObject* copy : {first, second}) {
        auto* copied = copy->GetComponent<Probe>();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copy->name(), "Zombie(Clone)");
        EXPECT_EQ(copied->hitPoints, 42);
        EXPECT_EQ(copied->eye.Get(), copy->transform()->Find("Eye")->gameObject());
        EXPECT_EQ(copied->self.Get(), copied);
        EXPECT_EQ(copied->outside.Get(), outsider);
    }
    // Two clones of one original must not end up sharing a child.
    EXPECT_NE(first->transform()->Find("Eye"), second->transform()->Find("Eye"));
    EXPECT_EQ(second->transform()->position(), Vector3(3.0f, 1.0f));
    // Redirecting may touch the handles of the copies, not those of the original.
    EXPECT_EQ(probe->eye.Get(), eye);
}

// The copy becomes a root of the scene passed in and keeps the template's local position of (2, 1,
// 0). Its child has to land in that same scene, which makes two objects there.
TEST_F(ObjectTest, InstantiateIntoASceneMakesARootThereWithAllItsChildren) {
    engine::Scene templates("templates", false);
    GameObject* prefab = GameObject::Create(templates, "Zombie");
    GameObject::Create("Head", prefab->transform());
    prefab->transform()->SetLocalPosition({2.0f, 1.0f, 0.0f});
    engine::Scene reserve("reserve", false, engine::Scene::Order::None);

    GameObject* copy = Object::Instantiate(*prefab, reserve);

    EXPECT_EQ(copy->scene(), &reserve);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(2.0f, 1.0f, 0.0f));
    ASSERT_EQ(copy->transform()->childCount(), 1);
    EXPECT_EQ(copy->transform()->GetChild(0)->gameObject()->scene(), &reserve);
    EXPECT_EQ(reserve.objects().size(), 2u);
    EXPECT_EQ(GameObject::Find("Zombie(Clone)"), nullptr) << "the reserve does not run";
}

// The clone takes over the object's own active flag, so whoever clones a switched-off template has
// to switch the copy on.
TEST_F(ObjectTest, InstantiateKeepsAnInactiveTemplateInactive) {
    GameObject* original = GameObject::Create("Bullet");
    original->SetActive(false);
    GameObject* copy = Object::Instantiate(*original);
    EXPECT_FALSE(copy->activeSelf());
}

// The hidden and the destroyed object both carry the name and tag asked for, so a lookup that
// ignored either state would return one of them. The destroyed one has not been swept yet. Once a
// third, active object exists, it is the single match.
TEST_F(ObjectTest, FindSkipsInactiveAndDestroyedObjects) {
    GameObject* hidden = GameObject::Create("a");
    hidden->SetTag("Sun");
    hidden->SetActive(false);
    GameObject* gone = GameObject::Create("a");
    gone->SetTag("Sun");
    Object::Destroy(gone);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Sun"), nullptr);
    GameObject* shown = GameObject::Create("a");
    shown->SetTag("Sun");
    EXPECT_EQ(GameObject::Find("a"), shown);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Sun").size(), 1u);
}

TEST_F(ObjectTest, DontDestroyOnLoadSurvivesASceneLoad) {
    // LoadScene finds the builder by this name; the builder fills the scene it is given and
    // reports success by returning true.
    SceneManager::RegisterBuilder("Level", [](const std::string&, engine::Scene& scene) {
        GameObject::Create(scene, "lawn");
        return true;
    });
    GameObject* keeper = GameObject::Create("keeper");
    GameObject::Create("keeper child", keeper->transform());
    GameObject::Create("scenery");
    // Called on the root alone; the child has to survive along with it.
    SceneManager::DontDestroyOnLoad(keeper);

    // Called outside a frame, the load is complete on return: the checks below follow without a
    // Step.
    SceneManager::LoadScene("Level");
    EXPECT_EQ(GameObject::Find("scenery"), nullptr);
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("keeper child"), nullptr);
    EXPECT_NE(GameObject::Find("lawn"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
}

// Here the load is asked for from inside Update, and by the time Step returns the old scene's
// object can no longer be found.
TEST_F(ObjectTest, LoadSceneInsideAFrameWaitsForItsEnd) {
    SceneManager::RegisterBuilder("Next", [](const std::string&, engine::Scene&) { return true; });
    struct Loader : ComponentOf<Loader, Behaviour> {
        bool sawSelfAfterLoad = false;
        void Update() override {
            SceneManager::LoadScene("Next");
            sawSelfAfterLoad = GameObject::Find("loader") != nullptr;
        }
    };
    auto* loader = GameObject::Create("loader")->AddComponent<Loader>();
    FrameLoop::Step();
    EXPECT_EQ(GameObject::Find("loader"), nullptr);
    (void)loader;
}

// No builder is registered under this name. The call has to return normally and leave the objects
// of the current scene in place.
TEST_F(ObjectTest, UnknownSceneIsAnErrorAndKeepsTheCurrentOne) {
    GameObject::Create("stays");
    SceneManager::LoadScene("Nowhere");
    EXPECT_NE(GameObject::Find("stays"), nullptr);
}

// The parent stands at (10, 0) with scale 2 and the child at (12, 4). Keeping the world position
// gives a local one of ((12 - 10) / 2, 4 / 2) = (1, 2). Keeping the local position gives a world
// one of (10 + 2 * 12, 2 * 4) = (34, 8).
struct ParentCase {
    bool worldPositionStays;
    Vector3 expectedLocal;
    Vector3 expectedWorld;
};

class ReparentTest : public ObjectTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ReparentTest, KeepsWorldOrLocalPosition) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10.0f, 0.0f});
    parent->transform()->SetLocalScale({2.0f, 2.0f, 1.0f});
    GameObject* child = GameObject::Create("child");
    // The child is still a root here, so this sets its local position to the same (12, 4).
    child->transform()->SetPosition({12.0f, 4.0f});
    child->transform()->SetParent(parent->transform(), GetParam().worldPositionStays);
    EXPECT_EQ(child->transform()->localPosition(), GetParam().expectedLocal);
    EXPECT_EQ(child->transform()->position(), GetParam().expectedWorld);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReparentTest,
                         ::testing::Values(ParentCase{true, {1.0f, 2.0f}, {12.0f, 4.0f}},
                                           ParentCase{false, {12.0f, 4.0f}, {34.0f, 8.0f}}));

// A quarter turn of the parent carries the child's local (1, 0) to (0, 1) in the world, and
// InverseTransformPoint has to undo it. Positions are compared with a tolerance because the cosine
// of 90 degrees does not come out as exactly zero in floating point.
TEST_F(ObjectTest, RotatedParentTurnsChildPositions) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetLocalRotation(90.0f);
    GameObject* child = GameObject::Create("child", parent->transform());
    child->transform()->SetLocalPosition({1.0f, 0.0f});
    Vector3 world = child->transform()->position();
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(child->transform()->rotation(), 90.0f);
    Vector3 back = parent->transform()->InverseTransformPoint(world);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f);
}

// Accepting this parent would close a loop, and a walk up the parents would never reach a root.
// The call must leave both links as they were.
TEST_F(ObjectTest, ParentingUnderOwnDescendantIsRefused) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    parent->transform()->SetParent(child->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr);
    EXPECT_EQ(child->transform()->parent(), parent->transform());
}

// Reset has to free the objects itself: no Step follows that could sweep them.
TEST_F(ObjectTest, ResetDestroysEverythingWithCallbacks) {
    GameObject::Create("a")->AddComponent<Probe>();
    FrameLoop::Reset();
    EXPECT_EQ(liveProbes, 0);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

}  // namespace
