/*
 * Checks an ObjectPoolManager that clones templates ahead of time, hands the clones out from a
 * first-in first-out queue per key, and takes them back. The key is the object's name without its
 * "(Clone)" endings, and the pool's objects hang under a parent named after that key. Besides the
 * queue a pool may hold a sleeping stock, made by reserving, which growth and forced takes wake
 * before they clone. The fixture makes the manager and steps one frame so that its container
 * exists; tests then compare idle, asleep and child counts, lifecycle counters and exact log
 * lines.
 */
#include "game/Managers/ObjectPoolManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Behaviour;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Object;
using engine::Transform;
using lawnkeep::ObjectPoolManager;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts the lifecycle calls every pooled clone gets.
class Probe : public ComponentOf<Probe, Behaviour> {
public:
    // Shared by every Probe in the process, so SetUp sets the three totals back to zero before
    // each test.
    static inline int awakes = 0;
    static inline int enables = 0;
    static inline int disables = 0;
    // Kept per copy, so a test can tell that this very clone was enabled once, which the shared
    // totals cannot show.
    int ownEnables = 0;

protected:
    void Awake() override { ++awakes; }
    void OnEnable() override {
        ++enables;
        ++ownEnables;
    }
    void OnDisable() override { ++disables; }
};

class ObjectPoolManagerTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Probe::awakes = Probe::enables = Probe::disables = 0;
        // The template lives in a scene of its own and does not wake there: the counters are
        // zeroed before its Probe is added, yet later tests count only the clones' wake-ups.
        prefab_ = GameObject::Create(templates_, "Bullet");
        prefab_->AddComponent<Probe>();
        pools_ = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
        FrameLoop::Step();  // makes the container
    }

    // Looks the pool's parent up by name under the container, "Bullet" giving "BulletPool", and
    // returns null when there is none. It needs the container, hence the frame stepped in SetUp.
    GameObject* PoolParent(const std::string& key) const {
        Transform* found = pools_->PoolContainer()->Find(key + "Pool");
        return found != nullptr ? found->gameObject() : nullptr;
    }
    // Counts idle objects and those handed out but still under the parent. Sleepers are not
    // children of it, so reserving leaves this number alone.
    int Children(const std::string& key) const {
        GameObject* parent = PoolParent(key);
        return parent != nullptr ? parent->transform()->childCount() : 0;
    }

    engine::Scene templates_{"Templates", false};
    GameObject* prefab_ = nullptr;
    ObjectPoolManager* pools_ = nullptr;
};

TEST_F(ObjectPoolManagerTest, MakesItsContainerBeforeTheFirstFrame) {
    ASSERT_NE(pools_->PoolContainer(), nullptr);
    EXPECT_EQ(pools_->PoolContainer()->name(), "ObjectPools");
    EXPECT_EQ(pools_->PoolContainer()->parent(), pools_->transform());
}

TEST_F(ObjectPoolManagerTest, FirstTakeMakesADefaultPoolAndHandsOutOne) {
    GameObject* bullet = pools_->GetObjectFromPool(prefab_);

    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->activeSelf());
    EXPECT_EQ(bullet->name(), "Bullet");
    EXPECT_EQ(bullet->transform()->parent()->gameObject(), PoolParent("Bullet"));
    // The default pool starts with ten: one is out, nine wait, and all ten remain under the
    // parent.
    EXPECT_EQ(pools_->IdleCount("Bullet"), 9);
    EXPECT_EQ(Children("Bullet"), 10);
    for (Transform* child : PoolParent("Bullet")->transform()->children()) {
        EXPECT_EQ(child->name(), "Bullet");
        EXPECT_EQ(child->gameObject()->activeSelf(), child->gameObject() == bullet);
    }
}

TEST_F(ObjectPoolManagerTest, ClonesWakeWhenMadeAndEnableOnlyWhenHandedOut) {
    // Zero for the maximum or the growth step asks for the defaults, 100 and 5, as the debug
    // report tested further down spells out.
    pools_->CreatePool(prefab_, 4, 0, 0, true);
    EXPECT_EQ(Probe::awakes, 4);
    EXPECT_EQ(Probe::enables, 0);
    EXPECT_EQ(Probe::disables, 0);

    GameObject* bullet = pools_->GetObjectFromPool(prefab_);
    EXPECT_EQ(Probe::enables, 1);
    EXPECT_EQ(bullet->GetComponent<Probe>()->ownEnables, 1);

    pools_->ReturnObjectToPool(bullet);
    EXPECT_EQ(Probe::disables, 1);
    EXPECT_FALSE(bullet->activeSelf());
    EXPECT_EQ(Probe::awakes, 4);  // reuse makes nothing
}

TEST_F(ObjectPoolManagerTest, ADisabledComponentOfTheTemplateStaysDisabled) {
    GameObject* prefab = GameObject::Create(templates_, "Quiet");
    prefab->AddComponent<Probe>()->SetEnabled(false);
    // The first take clones a whole default pool and activates one object, yet no Probe is
    // enabled, since the switch was copied from the template.
    GameObject* object = pools_->GetObjectFromPool(prefab);
    EXPECT_FALSE(object->GetComponent<Probe>()->enabled());
    EXPECT_EQ(Probe::enables, 0);
}

// The first four values go to CreatePool unchanged, zeros included; takes is how many objects are
// then asked for without any being returned.
struct GrowthCase {
    const char* name;
    int size, maxSize, expandSize;
    bool autoExpand;
    int takes;
    int expectedMade;  // clones in the pool's parent after the takes
    int expectedIdle;
    int expectedNulls;  // takes that gave nothing
};

class ObjectPoolGrowthTest : public ObjectPoolManagerTest,
                             public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(ObjectPoolGrowthTest, AnEmptyPoolGrowsByOneStepAtATime) {
    const GrowthCase& c = GetParam();
    pools_->CreatePool(prefab_, c.size, c.maxSize, c.expandSize, c.autoExpand);
    int nulls = 0;
    for (int i = 0; i < c.takes; ++i) {
        nulls += pools_->GetObjectFromPool(prefab_) == nullptr ? 1 : 0;
    }
    EXPECT_EQ(Children("Bullet"), c.expectedMade);
    EXPECT_EQ(pools_->IdleCount("Bullet"), c.expectedIdle);
    EXPECT_EQ(nulls, c.expectedNulls);
}

// A growth step is the smaller of expandSize and maxSize, and happens only when a take finds the
// queue empty. For MaximumCapsEachStep, size 1 with steps of min(5, 2) = 2: the second take makes
// two, the third uses the spare, the fourth makes two more, so five are made and one is idle. In
// MaximumNeverCapsTheTotal the third, fifth and seventh takes each add two to the first two,
// giving eight despite a maximum of 2. Zeros become 10, 100 and 5, so the eleventh take brings the
// count to 15.
INSTANTIATE_TEST_SUITE_P(
    Steps, ObjectPoolGrowthTest,
    ::testing::Values(GrowthCase{"FourthTakeMakesFive", 3, 100, 5, true, 4, 8, 4, 0},
                      GrowthCase{"NextFourMakeNothing", 3, 100, 5, true, 8, 8, 0, 0},
                      GrowthCase{"MaximumCapsEachStep", 1, 2, 5, true, 4, 5, 1, 0},
                      GrowthCase{"MaximumNeverCapsTheTotal", 2, 2, 2, true, 7, 8, 1, 0},
                      GrowthCase{"DefaultsReplaceZeros", 0, 0, 0, true, 11, 15, 4, 0},
                      GrowthCase{"NoAutoExpand", 2, 0, 0, false, 3, 2, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes a piece from another pool when it wakes, as a zombie takes its armour.
class TakesInAwake : public ComponentOf<TakesInAwake, Behaviour> {
public:
    // Static because the clones that read it are made inside the manager, where the test cannot
    // reach them before they wake.
    static inline GameObject* piece = nullptr;
    static inline GameObject* taken = nullptr;

protected:
    // Runs while the manager is still making the wearer's clone, so the manager is entered a
    // second time, for another pool.
    void Awake() override { taken = ObjectPoolManager::Instance()->GetObjectFromPool(piece); }
};

TEST_F(ObjectPoolManagerTest, AnAwakeThatClonesForAnotherPoolLeavesEachClonesSwitchesAlone) {
    GameObject* piece = GameObject::Create(templates_, "Piece");
    piece->AddComponent<Probe>();
    // The piece has its Probes on then off, the wearer off then on. With opposite patterns,
    // switches restored to the wrong clone would show up in the lists compared below.
    piece->AddComponent<Probe>()->SetEnabled(false);
    GameObject* wearer = GameObject::Create(templates_, "Wearer");
    wearer->AddComponent<Probe>()->SetEnabled(false);
    wearer->AddComponent<TakesInAwake>();
    wearer->AddComponent<Probe>();
    // Must be set before CreatePool, since the wearer's clone wakes, and takes its piece, during
    // that call.
    TakesInAwake::piece = piece;

    pools_->CreatePool(wearer, 1, 0, 0, true);
    GameObject* clone = pools_->GetObjectFromPool(wearer);

    ASSERT_NE(TakesInAwake::taken, nullptr);
    // Lists the enabled switches in component order, so the result can be matched against the
    // order in which the Probes were added.
    const auto enabledOf = [](const GameObject* object) {
        std::vector<bool> enabled;
        for (const Probe* probe : object->GetComponents<Probe>()) {
            enabled.push_back(probe->enabled());
        }
        return enabled;
    };
    EXPECT_THAT(enabledOf(clone), ElementsAre(false, true));
    EXPECT_THAT(enabledOf(TakesInAwake::taken), ElementsAre(true, false));
    EXPECT_TRUE(TakesInAwake::taken->activeSelf());
    // The nested take made a default pool of ten for the piece and handed out one.
    EXPECT_EQ(pools_->IdleCount("Piece"), 9);
}

// Counts the live copies of itself, asleep or awake.
class Counted : public ComponentOf<Counted, Behaviour> {
public:
    static inline int alive = 0;
    Counted() { ++alive; }
    // Copies must be counted too: the destructor takes one off for every object, however it was
    // constructed. The template's own component is part of the total.
    Counted(const Counted& other) : ComponentOf(other) { ++alive; }
    ~Counted() override { --alive; }
};

// The field reserved is the total the pool should be able to supply, not a number to add;
// expectedAsleep is what remains to be made, rounded up to whole growth steps.
struct ReserveCase {
    const char* name;
    int created;  // CreatePool size first
    int expandSize;
    int takenFirst;
    int reserved;
    int expectedAsleep;
};

class ObjectPoolReserveTest : public ObjectPoolManagerTest,
                              public ::testing::WithParamInterface<ReserveCase> {};

// Reserving changes nothing the game can see: the queue, its objects and their wake-ups stay
// as they were; only the sleeping stock grows.
TEST_P(ObjectPoolReserveTest, ReservingKeepsAsleepOnlyWhatThePoolLacks) {
    const ReserveCase& c = GetParam();
    pools_->CreatePool(prefab_, c.created, 0, c.expandSize, true);
    for (int i = 0; i < c.takenFirst; ++i) {
        ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    }
    // Read after the first takes and before the reserve, because those takes may themselves grow
    // the pool and wake clones.
    const int children = Children("Bullet");
    const int idle = pools_->IdleCount("Bullet");
    const int awakes = Probe::awakes;

    pools_->Reserve(prefab_, c.reserved);

    EXPECT_EQ(pools_->AsleepCount("Bullet"), c.expectedAsleep);
    EXPECT_EQ(Children("Bullet"), children);
    EXPECT_EQ(pools_->IdleCount("Bullet"), idle);
    EXPECT_EQ(Probe::awakes, awakes);
}

// The shortfall is the reserved total less all the objects made so far. TopsUpByWholeGrowthSteps
// lacks 6 - 3 = 3, which takes two steps of two, so four sleep. CountsObjectsThatAreOut still
// counts the two taken, so it lacks only one. In CountsWhatGrowthMade the second take grows the
// pool from one to six; 8 - 6 = 2 then costs a full step of five.
INSTANTIATE_TEST_SUITE_P(Sizes, ObjectPoolReserveTest,
                         ::testing::Values(ReserveCase{"TopsUpByWholeGrowthSteps", 3, 2, 0, 6, 4},
                                           ReserveCase{"StepsOfOneTopUpExactly", 3, 1, 0, 5, 2},
                                           ReserveCase{"LeavesALargerPool", 6, 2, 0, 4, 0},
                                           ReserveCase{"CountsObjectsThatAreOut", 3, 1, 2, 4, 1},
                                           ReserveCase{"CountsWhatGrowthMade", 1, 5, 3, 8, 5},
                                           ReserveCase{"NothingForZero", 2, 1, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectPoolManagerTest, ReservingForAMissingPoolMakesTheDefaultPoolFirst) {
    // The default pool covers ten of the twelve, and the two lacking are rounded up to one step.
    pools_->Reserve(prefab_, 12);
    EXPECT_EQ(pools_->IdleCount("Bullet"), 10);
    EXPECT_EQ(pools_->AsleepCount("Bullet"), 5) << "one growth step of the default five";
}

// The hook sizes clones ahead of play: it sees each clone the call stages once, before it
// wakes, and the very objects that growth later hands out.
std::vector<GameObject*> staged;
// Overwritten by each hook call, so it holds the wake-up count as of the latest clone staged.
int awakesWhenStaged = 0;
// Reserve is given a bare function, so the results go into the two variables above. They outlive a
// test, which is why the test clears the list first.
void RecordStaged(GameObject& clone) {
    staged.push_back(&clone);
    awakesWhenStaged = Probe::awakes;
}

TEST_F(ObjectPoolManagerTest, TheStagedHookSeesEachNewSleeperOnceBeforeItWakes) {
    staged.clear();
    pools_->CreatePool(prefab_, 1, 0, 2, true);
    const int awakes = Probe::awakes;
    // One object exists and five are wanted, so two steps of two stage four sleepers.
    pools_->Reserve(prefab_, 5, &RecordStaged);
    ASSERT_EQ(staged.size(), 4U);
    EXPECT_EQ(awakesWhenStaged, awakes) << "the hook runs while the clone sleeps";

    // Sleepers count towards the total: one queued and four asleep already make five.
    pools_->Reserve(prefab_, 5, &RecordStaged);
    EXPECT_EQ(staged.size(), 4U) << "a reserve that stages nothing calls nothing";

    // This take uses up the one queued object, so the next must grow the pool and wake a sleeper.
    ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    GameObject* grown = pools_->GetObjectFromPool(prefab_);
    EXPECT_EQ(grown, staged.front()) << "the oldest sleeper, which the hook sized, wakes first";
}

// Sleepers that wake move into the pool's scene, which made room for them all when they were
// reserved, on top of the room it already had.
TEST_F(ObjectPoolManagerTest, WakingEveryReservedSleeperLeavesTheScenesListInPlace) {
    // With a child, every clone brings two objects into the scene, so room counted by clones alone
    // would fall short.
    GameObject::Create("Muzzle", prefab_->transform());
    pools_->CreatePool(prefab_, 1, 0, 1, true);
    pools_->Reserve(prefab_, 4);
    // A second reserve on top of the first: three sleepers, then three more, for which the room
    // must be extended again.
    pools_->Reserve(prefab_, 7);
    const engine::Scene* scene = PoolParent("Bullet")->scene();
    // The address of the list's storage. Outgrowing its room would move the list, so an unchanged
    // address means that waking the six sleepers needed no reallocation.
    const auto* room = scene->objects().data();
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    }
    EXPECT_EQ(pools_->AsleepCount("Bullet"), 0);
    EXPECT_EQ(scene->objects().data(), room);
}

// Growth wakes sleepers where it would have cloned: the same objects come out in the same
// order, none is cloned in play, and they wake at the moment a clone would have.
TEST_F(ObjectPoolManagerTest, GrowthWakesTheOldestSleepersInsteadOfCloning) {
    prefab_->AddComponent<Counted>();
    pools_->CreatePool(prefab_, 1, 0, 2, true);
    pools_->Reserve(prefab_, 5);
    // Taken once the four sleepers exist, so any clone made by the takes below would raise the
    // count.
    const int alive = Counted::alive;
    // The queued object goes out first, and the wake-up count stays at one because no sleeper is
    // needed yet.
    ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    EXPECT_EQ(Probe::awakes, 1);

    LogCapture log;
    GameObject* grown = pools_->GetObjectFromPool(prefab_);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(Probe::awakes, 3) << "a growth step of two woke two";
    EXPECT_EQ(grown->GetComponent<Probe>()->ownEnables, 1);
    EXPECT_EQ(grown->transform()->parent()->gameObject(), PoolParent("Bullet"));
    EXPECT_EQ(pools_->AsleepCount("Bullet"), 2);
    // The second of the two woken in the same step; its higher id shows that the sleepers leave in
    // the order they were made.
    GameObject* next = pools_->GetObjectFromPool(prefab_);
    EXPECT_LT(grown->GetInstanceID(), next->GetInstanceID()) << "made in the order handed out";
    EXPECT_EQ(Counted::alive, alive);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(ObjectPoolManagerTest, AReservedPoolThatRunsOutWarnsOnceAndStillGrows) {
    pools_->CreatePool(prefab_, 1, 0, 2, true);
    LogCapture quiet;
    ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    EXPECT_EQ(quiet.Count(LogLevel::Warning), 0) << "a pool nobody sized grows quietly";

    // Three objects exist by now, two out and one idle. The one lacking is rounded up to a step of
    // two, so the pool can supply five in all.
    pools_->Reserve(prefab_, 4);
    LogCapture log;
    // The first take uses the idle object, the second wakes both sleepers, and the fourth finds
    // nothing left and clones two, which warns. The sixth clones two more without a second
    // warning, making nine; the forced take below makes the tenth.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    }
    ASSERT_NE(pools_->GetObjectFromPoolForceCreate(prefab_), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("对象池 Bullet 超出了预留的数量，在运行中创建新对象"));
    EXPECT_EQ(Children("Bullet"), 10);
}

TEST_F(ObjectPoolManagerTest, AForcedTakeWakesASleeperAndTheQueueStaysAsItWas) {
    pools_->CreatePool(prefab_, 1, 0, 0, true);
    // ReserveNew counts sleepers only: the object already queued is not set against the two, and
    // the number is not rounded up to the default step of five.
    pools_->ReserveNew(prefab_, 2);
    pools_->ReserveNew(prefab_, 1);  // tops up only
    EXPECT_EQ(pools_->AsleepCount("Bullet"), 2);
    EXPECT_EQ(Probe::awakes, 1) << "only the queued one has woken";
    // The sole child is the queued object, as sleepers are kept elsewhere.
    GameObject* queued = PoolParent("Bullet")->transform()->GetChild(0)->gameObject();

    LogCapture log;
    // A forced take passes over the idle object and wakes a sleeper, so the idle count stays at
    // one.
    GameObject* forced = pools_->GetObjectFromPoolForceCreate(prefab_);
    ASSERT_NE(forced, nullptr);
    EXPECT_NE(forced, queued);
    EXPECT_TRUE(forced->activeInHierarchy());
    EXPECT_EQ(forced->name(), "Bullet");
    EXPECT_EQ(forced->transform()->parent()->gameObject(), PoolParent("Bullet"));
    EXPECT_EQ(Probe::awakes, 2);
    EXPECT_EQ(forced->GetComponent<Probe>()->ownEnables, 1);
    EXPECT_EQ(pools_->AsleepCount("Bullet"), 1);
    EXPECT_EQ(pools_->IdleCount("Bullet"), 1);
    EXPECT_THAT(log.lines(), IsEmpty());

    // The forced object joins the back of the queue, so the one that was waiting all along still
    // comes out first.
    pools_->ReturnObjectToPool(forced);
    EXPECT_EQ(pools_->IdleCount("Bullet"), 2);
    EXPECT_EQ(pools_->GetObjectFromPool(prefab_), queued) << "the queue keeps its order";
}

TEST_F(ObjectPoolManagerTest, ClearPoolDestroysTheSleepersToo) {
    GameObject* prefab = GameObject::Create(templates_, "Sun");
    prefab->AddComponent<Counted>();
    // There is no pool yet, so the default ten are made first and two sleepers added. With the
    // template's own component, thirteen copies are alive.
    pools_->ReserveNew(prefab, 2);
    const int reserved = Counted::alive;

    pools_->ClearPool("Sun");
    // The count falls only when destructors run, so a frame is stepped before it is read; the
    // template's copy stays.
    FrameLoop::Step();

    EXPECT_EQ(pools_->AsleepCount("Sun"), 0);
    EXPECT_EQ(Counted::alive, reserved - 2 - 10) << "the queued default ten go as well";
}

TEST_F(ObjectPoolManagerTest, AnEmptyPoolThatMayNotGrowWarnsAlways) {
    // With growth forbidden, both ways of taking from the empty pool give null, and each logs its
    // own warning rather than one for the pool.
    pools_->CreatePool(prefab_, 1, 0, 0, false);
    ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    LogCapture log;
    EXPECT_EQ(pools_->GetObjectFromPool(prefab_), nullptr);
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Bullet"), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("对象池 Bullet 已空，且不允许自动扩展",
                            "对象池 Bullet 已空，且不允许自动扩展"));
}

TEST_F(ObjectPoolManagerTest, DebugModeReportsCreationAndGrowth) {
    pools_->debugMode = true;
    LogCapture log;
    // A maximum of -3 and a growth step of 0 are both replaced by the defaults, so the report
    // reads 100 and 5.
    pools_->CreatePool(prefab_, 1, -3, 0, false);
    // The pool exists, so the new sizes are dropped; the warning about it appears because
    // debugMode is on.
    pools_->CreatePool(prefab_, 7, 7, 7, true);
    GameObject* other = GameObject::Create(templates_, "Spike");
    pools_->CreatePool(other, 1, 0, 2, true);
    // Pool size 1, step 2. The second take grows the pool and leaves a spare, which the first take
    // by key uses; the second take by key grows it again. The two kinds of take word their growth
    // message differently, so both must be reached.
    ASSERT_NE(pools_->GetObjectFromPool(other), nullptr);
    ASSERT_NE(pools_->GetObjectFromPool(other), nullptr);
    ASSERT_NE(pools_->GetObjectFromPoolByKey("Spike"), nullptr);
    ASSERT_NE(pools_->GetObjectFromPoolByKey("Spike"), nullptr);
    ASSERT_NE(pools_->GetObjectFromPoolForceCreate(other), nullptr);

    EXPECT_THAT(
        log.Messages(LogLevel::Info),
        ElementsAre(
            "成功创建对象池 Bullet，初始大小: 1，最大容量: 100，扩展大小: 5，自动扩展: False",
            "成功创建对象池 Spike，初始大小: 1，最大容量: 100，扩展大小: 2，自动扩展: True",
            "对象池 Spike 自动扩展了 2 个对象", "对象池 Spike 已空，自动扩展了 2 个对象",
            "对象池 Spike 强制创建了一个新对象"));
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("对象池 Bullet 已存在，无需重复创建"));
}

TEST_F(ObjectPoolManagerTest, CreatingAnExistingPoolChangesNothingAndIsQuietByDefault) {
    pools_->CreatePool(prefab_, 2, 0, 0, false);
    LogCapture log;
    // Sizes and the permission to grow stay as first given: two children, and a third take that
    // yields null.
    pools_->CreatePool(prefab_, 6, 10, 10, true);

    EXPECT_EQ(Children("Bullet"), 2);
    ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    EXPECT_EQ(pools_->GetObjectFromPool(prefab_), nullptr);  // still no auto-expansion
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("对象池 Bullet 已空，且不允许自动扩展"));
}

// An authored size of two thousand million must not clone that many.
TEST_F(ObjectPoolManagerTest, SizesAboveTheLimitAreErrorsAndTakeTheLimit) {
    LogCapture log;
    // Only the initial size and the growth step are reported, in that order; the huge maximum
    // passes without an error, since both are already limited to 1000.
    pools_->CreatePool(prefab_, 2147483647, 2147483647, 2000000, true);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              (std::vector<std::string>{
                  "对象池 Bullet 的初始大小 2147483647 超出上限 1000，按上限处理",
                  "对象池 Bullet 的扩展大小 2000000 超出上限 1000，按上限处理",
              }));
    EXPECT_EQ(pools_->IdleCount("Bullet"), ObjectPoolManager::kMaxBatch);
    // Runs one time more than the limit: a thousand takes empty the queue, and the last grows it
    // by a thousand and keeps one, leaving 999.
    for (int i = 0; i <= ObjectPoolManager::kMaxBatch; ++i) {
        ASSERT_NE(pools_->GetObjectFromPool(prefab_), nullptr);
    }
    EXPECT_EQ(pools_->IdleCount("Bullet"), ObjectPoolManager::kMaxBatch - 1)
        << "one growth step of the limit";
}

TEST_F(ObjectPoolManagerTest, TakesAreFirstInFirstOut) {
    pools_->CreatePool(prefab_, 2, 0, 0, true);
    GameObject* a = pools_->GetObjectFromPool(prefab_);
    GameObject* b = pools_->GetObjectFromPool(prefab_);
    // Both objects are out, so the queue holds just these two returns, and b, returned first, must
    // come out first.
    pools_->ReturnObjectToPool(b);
    pools_->ReturnObjectToPool(a);
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Bullet"), b);
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Bullet"), a);
}

TEST_F(ObjectPoolManagerTest, AHandedOutObjectKeepsWhereItWasLeft) {
    // A pool of one, so the second take must give back the same object. Its place and rotation are
    // not reset, and whoever takes an object has to set them.
    pools_->CreatePool(prefab_, 1, 0, 0, true);
    GameObject* bullet = pools_->GetObjectFromPool(prefab_);
    bullet->transform()->SetPosition({4.0f, 2.0f, 0.0f});
    bullet->transform()->SetRotation(30.0f);
    pools_->ReturnObjectToPool(bullet);

    GameObject* again = pools_->GetObjectFromPool(prefab_);
    EXPECT_EQ(again->transform()->position(), engine::Vector3(4.0f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(again->transform()->rotation(), 30.0f);
}

TEST_F(ObjectPoolManagerTest, TakingByAnUnknownKeyWarnsAndMakesNoPool) {
    LogCapture log;
    // A bare key gives no template to clone from, so no default pool can be made as it is for a
    // take by template.
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Ghost"), nullptr);
    EXPECT_FALSE(pools_->HasPool("Ghost"));
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("尝试从不存在的对象池 Ghost 获取对象"));
}

TEST_F(ObjectPoolManagerTest, TakingByKeyGrowsFromTheStoredTemplate) {
    pools_->CreatePool(prefab_, 1, 0, 3, true);
    ASSERT_NE(pools_->GetObjectFromPoolByKey("Bullet"), nullptr);
    // The queue is empty, so three are cloned from the template kept since CreatePool; one is
    // handed out and two stay idle.
    GameObject* grown = pools_->GetObjectFromPoolByKey("Bullet");
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->name(), "Bullet");
    EXPECT_NE(grown->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(pools_->IdleCount("Bullet"), 2);
}

TEST_F(ObjectPoolManagerTest, TakingByKeyWithoutATemplateWarns) {
    GameObject* loose = GameObject::Create("Loose");
    pools_->ReturnObjectToPool(loose);  // the loose object becomes the template
    // Takes the loose object out again, so the queue is empty when it is destroyed and the pool
    // loses its template with it.
    ASSERT_EQ(pools_->GetObjectFromPoolByKey("Loose"), loose);
    Object::Destroy(loose);
    // Started late, so that the warning about making a pool on return is not in the list.
    LogCapture log;

    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Loose"), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("对象池 Loose 已空，且没有预制体引用，无法自动创建对象"));
}

TEST_F(ObjectPoolManagerTest, ForceCreateMakesANewObjectThatJoinsTheQueueWhenReturned) {
    pools_->CreatePool(prefab_, 2, 0, 0, true);
    // Two objects are idle, yet a third is made: the idle count stays at two while the parent
    // gains a child.
    GameObject* forced = pools_->GetObjectFromPoolForceCreate(prefab_);

    ASSERT_NE(forced, nullptr);
    EXPECT_TRUE(forced->activeSelf());
    EXPECT_EQ(forced->name(), "Bullet");
    EXPECT_EQ(pools_->IdleCount("Bullet"), 2);
    EXPECT_EQ(Children("Bullet"), 3);

    pools_->ReturnObjectToPool(forced);
    EXPECT_EQ(pools_->IdleCount("Bullet"), 3);
}

TEST_F(ObjectPoolManagerTest, ForceCreateMakesTheDefaultPoolFirst) {
    ASSERT_NE(pools_->GetObjectFromPoolForceCreate(prefab_), nullptr);
    // The forced object comes on top of the default ten, none of which is used.
    EXPECT_EQ(pools_->IdleCount("Bullet"), 10);
    EXPECT_EQ(Children("Bullet"), 11);
}

TEST_F(ObjectPoolManagerTest, AForeignCloneJoinsItsTemplatesPool) {
    pools_->CreatePool(prefab_, 1, 0, 0, true);
    // Cloned without the manager, so it carries the "(Clone)" ending and has no pool parent.
    // Returning it strips the ending to find the key, then moves it under the pool's parent and
    // switches it off.
    GameObject* foreign = Object::Instantiate(*prefab_);
    ASSERT_EQ(foreign->name(), "Bullet(Clone)");
    LogCapture log;

    pools_->ReturnObjectToPool(foreign);

    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_EQ(pools_->IdleCount("Bullet"), 2);
    EXPECT_EQ(foreign->transform()->parent()->gameObject(), PoolParent("Bullet"));
    EXPECT_FALSE(foreign->activeSelf());
}

TEST_F(ObjectPoolManagerTest, AReturnWithoutAPoolMakesOneWithTheObjectAsTemplate) {
    // Set before the return, since the pool made there takes its growth step from this field.
    pools_->defaultExpandSize = 2;
    // Both endings are stripped for the key, so the pool is called "Zombie".
    GameObject* stray = GameObject::Create("Zombie(Clone)(Clone)");
    stray->AddComponent<Probe>();
    LogCapture log;

    pools_->ReturnObjectToPool(stray);

    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("尝试归还对象到不存在的对象池 Zombie，将自动创建池"));
    EXPECT_TRUE(pools_->HasPool("Zombie"));
    EXPECT_EQ(stray->transform()->parent()->gameObject(), PoolParent("Zombie"));
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Zombie"), stray);
    // The stray itself is out, so the pool clones two from it: one is handed out and one stays
    // idle.
    GameObject* grown = pools_->GetObjectFromPoolByKey("Zombie");
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->name(), "Zombie(Clone)(Clone)");  // a copy of its template, as named
    EXPECT_EQ(pools_->IdleCount("Zombie"), 1);
}

TEST_F(ObjectPoolManagerTest, APoolMadeOnReturnTakesTheManagersAutoExpand) {
    // CreatePool is told whether a pool may grow; a pool made by a return has no such argument and
    // reads this field instead.
    pools_->autoExpand = false;
    pools_->ReturnObjectToPool(GameObject::Create("Stray"));
    ASSERT_NE(pools_->GetObjectFromPoolByKey("Stray"), nullptr);
    LogCapture log;
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Stray"), nullptr);
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("对象池 Stray 已空，且不允许自动扩展"));
}

TEST_F(ObjectPoolManagerTest, APoolThatCannotGrowByAnyObjectGivesNothing) {
    // A zero here stands as it is, unlike a zero passed to CreatePool, so growth adds nothing and
    // the take ends with null and one warning.
    pools_->defaultExpandSize = 0;
    pools_->ReturnObjectToPool(GameObject::Create("Stray"));
    ASSERT_NE(pools_->GetObjectFromPoolByKey("Stray"), nullptr);
    LogCapture log;
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Stray"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// A destroyed object keeps its place in the queue: its turn fails with an error, untouched, and
// the next take is unaffected.
TEST_F(ObjectPoolManagerTest, AnObjectDestroyedWhileWaitingFailsItsTurnWithAnError) {
    pools_->CreatePool(prefab_, 3, 0, 0, true);
    // Children are listed in the order they were queued, so index 0 is the next to be handed out.
    std::vector<GameObject*> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(PoolParent("Bullet")->transform()->GetChild(i)->gameObject());
    }
    Object::Destroy(idle[0]);
    Object::Destroy(idle[1]);
    LogCapture log;

    std::string error;
    // Given a string, the take puts its error there and logs none. The dead entry is used up, so
    // each of the two destroyed objects costs exactly one take.
    EXPECT_EQ(pools_->GetObjectFromPool(prefab_, error), nullptr);
    EXPECT_EQ(error, "对象池 Bullet 中等待的对象已被销毁");
    // Emptied so that the next check cannot pass on the text left by the first take.
    error.clear();
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("Bullet", error), nullptr);
    EXPECT_EQ(error, "对象池 Bullet 中等待的对象已被销毁");
    EXPECT_EQ(Probe::enables, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the caller reports the error it was given";

    error.clear();
    EXPECT_EQ(pools_->GetObjectFromPool(prefab_, error), idle[2]);
    EXPECT_TRUE(error.empty());
}

TEST_F(ObjectPoolManagerTest, ATakeWithNoPlaceForTheErrorLogsIt) {
    // Both ways of taking, called without an error string; each entry runs against a fresh pool.
    const std::vector<std::pair<const char*, std::function<GameObject*()>>> takes = {
        {"by template", [this] { return pools_->GetObjectFromPool(prefab_); }},
        {"by key", [this] { return pools_->GetObjectFromPoolByKey("Bullet"); }},
    };
    for (const auto& [name, take] : takes) {
        SCOPED_TRACE(name);
        // PoolParent searches by name, so the last round's "BulletPool" must be gone before a new
        // one is made.
        pools_->ClearAllPools();
        FrameLoop::Step();  // the cleared pool's parent goes
        pools_->CreatePool(prefab_, 1, 0, 0, true);
        // The only queued object is destroyed, so the take is bound to meet it.
        Object::Destroy(PoolParent("Bullet")->transform()->GetChild(0)->gameObject());
        LogCapture log;
        EXPECT_EQ(take(), nullptr);
        EXPECT_THAT(log.Messages(LogLevel::Error),
                    ElementsAre("对象池 Bullet 中等待的对象已被销毁"));
    }
}

TEST_F(ObjectPoolManagerTest, ClearPoolDestroysIdleObjectsAndThoseStillUnderItsParent) {
    pools_->CreatePool(prefab_, 3, 0, 0, true);
    // The third child is still waiting after the two takes below, which hand out the first two.
    // Handles are used because they read false once their object is destroyed.
    engine::Handle<GameObject> idle = PoolParent("Bullet")->transform()->GetChild(2)->gameObject();
    engine::Handle<GameObject> outUnderParent = pools_->GetObjectFromPool(prefab_);
    engine::Handle<GameObject> movedAway = pools_->GetObjectFromPool(prefab_);
    // Out from under the pool's parent, so clearing the pool does not reach it.
    movedAway->transform()->SetParent(nullptr);
    engine::Handle<GameObject> parent = PoolParent("Bullet");
    GameObject* other = GameObject::Create(templates_, "Other");
    pools_->CreatePool(other, 1, 0, 0, true);

    pools_->ClearPool("Bullet");

    EXPECT_FALSE(idle);
    EXPECT_FALSE(outUnderParent);
    EXPECT_TRUE(movedAway);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(pools_->HasPool("Bullet"));
    EXPECT_EQ(pools_->IdleCount("Other"), 1);

    FrameLoop::Step();
    LogCapture log;
    // The survivor's pool no longer exists, so the return makes a new one in which it is the only
    // object.
    pools_->ReturnObjectToPool(movedAway.Get());
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("尝试归还对象到不存在的对象池 Bullet，将自动创建池"));
    EXPECT_EQ(pools_->IdleCount("Bullet"), 1);
}

TEST_F(ObjectPoolManagerTest, ClearingAnUnknownPoolDoesNothing) {
    pools_->CreatePool(prefab_, 1, 0, 0, true);
    LogCapture log;
    pools_->ClearPool("Ghost");
    EXPECT_TRUE(pools_->HasPool("Bullet"));
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(ObjectPoolManagerTest, ClearAllPoolsEmptiesEveryPool) {
    pools_->CreatePool(prefab_, 1, 0, 0, true);
    pools_->CreatePool(GameObject::Create(templates_, "Other"), 1, 0, 0, true);
    pools_->ClearAllPools();
    EXPECT_FALSE(pools_->HasPool("Bullet"));
    EXPECT_FALSE(pools_->HasPool("Other"));
    // The pools are forgotten at once, but their parents leave the container only when the frame
    // is stepped.
    FrameLoop::Step();
    EXPECT_EQ(pools_->PoolContainer()->childCount(), 0);
}

TEST_F(ObjectPoolManagerTest, PoolKeysKeepTheirCase) {
    pools_->CreatePool(prefab_, 1, 0, 0, true);
    LogCapture log;
    // Keys are compared exactly, so "bullet" is an unknown pool even though "Bullet" exists.
    EXPECT_EQ(pools_->GetObjectFromPoolByKey("bullet"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(ObjectPoolManagerTest, NullArgumentsAreRefusedWithAMessage) {
    LogCapture log;
    pools_->CreatePool(nullptr, 1, 0, 0, true);
    EXPECT_EQ(pools_->GetObjectFromPool(nullptr), nullptr);
    EXPECT_EQ(pools_->GetObjectFromPoolForceCreate(nullptr), nullptr);
    pools_->ReturnObjectToPool(nullptr);
    // One message for each of the four calls; the sum leaves open which of them are errors and
    // which are warnings.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 4);
}

TEST_F(ObjectPoolManagerTest, ADuplicateManagerDestroysItsObject) {
    GameObject* second = GameObject::Create("MorePools");
    second->AddComponent<ObjectPoolManager>();
    // Checked before any frame is stepped: the duplicate marks its object destroyed as soon as the
    // component is added.
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_EQ(ObjectPoolManager::Instance(), pools_);
}

// Pools made by other managers' Awake, before this manager's first frame.
class EarlyPoolTest : public lawnkeep::testing::WorldTest {};

TEST_F(EarlyPoolTest, APoolMadeBeforeTheContainerSurvivesASceneLoad) {
    // Registers an empty level, so whatever is left after the load was carried over rather than
    // built by it.
    engine::SceneManager::RegisterBuilder("Level",
                                          [](const std::string&, engine::Scene&) { return true; });
    engine::Scene templates("Templates", false);
    GameObject* prefab = GameObject::Create(templates, "Sun");
    auto* pools = GameObject::Create("Pools")->AddComponent<ObjectPoolManager>();
    // No frame has been stepped since the manager was made, so its container does not exist yet
    // and the pool's parent has to live without it.
    pools->CreatePool(prefab, 2, 0, 0, true);
    FrameLoop::Step();

    engine::SceneManager::LoadScene("Level");

    // Both clones must outlast the load, and be active in the hierarchy once taken, which needs
    // their parent to have survived as well.
    EXPECT_EQ(pools->IdleCount("Sun"), 2);
    GameObject* sun = pools->GetObjectFromPool(prefab);
    ASSERT_NE(sun, nullptr);
    EXPECT_TRUE(sun->activeInHierarchy());
    // Its parent hangs outside the container, so a return leaves the object where it is.
    GameObject* loose = GameObject::Create("Sun");
    // The object joins the pool by its name, but unlike a return to a pool inside the container it
    // is not moved under a parent.
    pools->ReturnObjectToPool(loose);
    EXPECT_EQ(loose->transform()->parent(), nullptr);
}

}  // namespace
