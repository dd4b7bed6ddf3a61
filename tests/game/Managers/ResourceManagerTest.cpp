/*
 * Drives ResourceManager and checks the balances, caps, events, log lines and stored values that
 * come out. The fixture turns both manager events into strings in one list, so a test can compare
 * their text and their order together. Many tests put a sunlight balance into the preferences
 * before the manager exists, because it takes its starting amounts from there, then make a call
 * and look at the result in memory and, through Reread, on disk. The tables behind the
 * parameterized suites hold the edge cases of adding, consuming and setting. Later tests cover the
 * asset loaders and the saving on application pause and quit.
 */
#include "game/Managers/ResourceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "game/GameTypes.h"
#include "tests/engine/data/ContentFolder.h"
#include "tests/game/support/PreferenceWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ResourceType = ResourceManager::ResourceType;

// Must stay equal to the key the manager uses for Sunlight. With any other string the seeded
// balance would go unread, and CreateWithSun would hand out a manager with the default of 50.
constexpr const char* kSunKey = "Resource_Sunlight";

class ResourceManagerTest : public testing::PreferenceWorldTest {
protected:
    // A manager whose events are recorded from before its creation on.
    ResourceManager* Create() {
        GameObject* object = GameObject::Create("ResourceManager");
        // The object stays inactive while the component is added, so that both listeners are
        // attached before activation. An event raised during start-up then lands in the list too.
        object->SetActive(false);
        auto* manager = object->AddComponent<ResourceManager>();
        Record(*manager);
        object->SetActive(true);
        return manager;
    }
    // Writes each event as text into the shared list: going from 50 to 75 becomes "changed
    // Sunlight 50 75". The listeners capture the fixture, so the manager must not raise events
    // once the fixture is gone.
    void Record(ResourceManager& manager) {
        manager.OnResourceChanged.Add([this](ResourceType type, int32_t from, int32_t to) {
            events.push_back("changed " + ResourceManager::ToString(type) + " " +
                             std::to_string(from) + " " + std::to_string(to));
        });
        manager.OnResourceMaxed.Add([this](ResourceType type) {
            events.push_back("maxed " + ResourceManager::ToString(type));
        });
    }
    // A manager that starts from the stored sun balance, with the event list empty.
    ResourceManager* CreateWithSun(int32_t sun) {
        // Has to come before Create, since the manager reads its amounts when it starts. SetInt
        // changes the store in memory without writing the file, so a key found later by Reread
        // proves that the manager saved.
        Prefs().SetInt(kSunKey, sun);
        ResourceManager* manager = Create();
        events.clear();
        return manager;
    }
    // The next run of the game: a new world on the same data dir.
    ResourceManager* Restart() {
        // The world is reset and the store opened again from the data dir, so the new manager's
        // amounts come from disk and not from what the last run left in memory. Callers must go on
        // with the returned pointer, because the earlier manager belonged to the old world.
        engine::FrameLoop::Reset();
        engine::PreferenceStore::Open(dataDir());
        events.clear();
        return Create();
    }

    // In the order raised, from both listeners, which makes the order between a maxed and a
    // changed event visible.
    std::vector<std::string> events;
};

// A kind together with what a manager reports for it while nothing is stored. A cap of -1 is the
// answer for a kind without an entry; the tests below also pass -1 to switch a cap off.
struct DefaultCase {
    ResourceType type;
    const char* key;
    int32_t amount;
    int32_t cap;
};

class ResourceDefaultsTest : public ResourceManagerTest,
                             public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ResourceDefaultsTest, AFirstStartHasTheDefaultAmountAndCap) {
    const DefaultCase& c = GetParam();
    ResourceManager* manager = Create();

    EXPECT_EQ(c.amount, manager->GetResourceAmount(c.type));
    EXPECT_EQ(c.cap, manager->GetResourceMaxAmount(c.type));
    EXPECT_EQ(c.key, ResourceManager::PreferenceKey(c.type));
    EXPECT_THAT(events, IsEmpty()) << "loading raises no event";
}

// The last row casts 7 to the enumeration. The amount is then 0, the cap -1, and the key is built
// from the number itself, so asking about an unknown kind gives an answer instead of failing.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ResourceDefaultsTest,
    ::testing::Values(DefaultCase{ResourceType::Sunlight, "Resource_Sunlight", 50, 9999},
                      DefaultCase{ResourceType::Coins, "Resource_Coins", 100, 99999},
                      DefaultCase{ResourceType::Gems, "Resource_Gems", 5, 999},
                      DefaultCase{ResourceType::Energy, "Resource_Energy", 10, 100},
                      DefaultCase{ResourceType::Fertilizer, "Resource_Fertilizer", 3, 99},
                      // A value outside the enumeration has no entry at all.
                      DefaultCase{static_cast<ResourceType>(7), "Resource_7", 0, -1}));

TEST_F(ResourceManagerTest, CreationLogsOnceAndRegistersTheInstance) {
    // Capturing starts before Create because the message is written during start-up. ElementsAre
    // also fails on a second info line, so this pins the count as well as the text.
    LogCapture log;
    ResourceManager* manager = Create();

    EXPECT_EQ(manager, ResourceManager::Instance());
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("资源管理器初始化完成"));
}

TEST_F(ResourceManagerTest, ADuplicateDestroysItsOwnObjectAndKeepsTheFirst) {
    ResourceManager* first = Create();
    LogCapture log;
    // This object is active when the component is added, so start-up runs inside AddComponent,
    // finds the first manager registered and destroys its own object. No frame runs before the
    // checks, so the mark must be set at once. The capture begins after the first manager, whose
    // own start-up line would otherwise count.
    auto* second = GameObject::Create("Second")->AddComponent<ResourceManager>();

    EXPECT_EQ(first, ResourceManager::Instance());
    EXPECT_TRUE(second->gameObject()->IsDestroyed());
    EXPECT_TRUE(log.lines().empty());
}

// Loading applies neither the cap nor a floor of zero: 12000 and -3 come through unchanged.
TEST_F(ResourceManagerTest, StoredAmountsAreTakenAsStoredAndCutByTheNextAddition) {
    Prefs().SetInt(kSunKey, 12000);
    Prefs().SetInt("Resource_Gems", -3);
    ResourceManager* manager = Create();
    EXPECT_EQ(12000, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_EQ(-3, manager->GetResourceAmount(ResourceType::Gems));

    // An addition can lower the balance: 12000 + 1 is above the cap of 9999, so the amount is cut
    // to 9999 and the changed event reports a drop.
    EXPECT_EQ(9999, manager->AddResource(ResourceType::Sunlight, 1));
    EXPECT_THAT(events, ElementsAre("maxed Sunlight", "changed Sunlight 12000 9999"));
}

// The key exists but holds a string, so the integer read falls back to the default of the kind, 50
// for Sunlight.
TEST_F(ResourceManagerTest, AStoredValueOfAnotherTypeReadsAsTheDefault) {
    Prefs().SetString(kSunKey, "lots");
    EXPECT_EQ(50, Create()->GetResourceAmount(ResourceType::Sunlight));
}

TEST_F(ResourceManagerTest, TheSunBalanceCarriesOverToTheNextRun) {
    // There is no explicit save here. AddResource itself must write 50 + 25 = 75 to the file, or
    // the next run would start from 50 again.
    Create()->AddResource(ResourceType::Sunlight, 25);

    EXPECT_EQ(75, Restart()->GetResourceAmount(ResourceType::Sunlight));
}

// The result is both the return value and the balance afterwards. An empty event list also tells
// the test to expect no save.
struct AddCase {
    const char* name;
    int32_t start;
    int32_t amount;
    int32_t result;
    std::vector<std::string> events;
};

class AddResourceTest : public ResourceManagerTest,
                        public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddResourceTest, AddsUpToTheCapAndIsOnDiskBeforeItReturns) {
    const AddCase& c = GetParam();
    ResourceManager* manager = CreateWithSun(c.start);

    EXPECT_EQ(c.result, manager->AddResource(ResourceType::Sunlight, c.amount));
    EXPECT_EQ(c.result, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_EQ(c.events, events);
    // Nothing was saved before the call, so the file shows whether it saved.
    if (c.events.empty()) {
        EXPECT_FALSE(Reread().HasKey(kSunKey));
    } else {
        // The fallback of -1 matches no result in the table, so a missing key fails the check.
        EXPECT_EQ(c.result, Reread().GetInt(kSunKey, -1));
    }
}

// The maxed event needs a sum past the cap and comes before the changed event: 9974 + 25 lands
// exactly on 9999 without it, while 9950 + 100 = 10050 is cut to 9999 and raises it. Adding at the
// cap still raises both, with the same amount before and after. Zero and negative amounts do
// nothing: no change, no event, no save.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddResourceTest,
    ::testing::Values(
        AddCase{"Plain", 50, 25, 75, {"changed Sunlight 50 75"}},
        AddCase{"ExactlyToTheCap", 9974, 25, 9999, {"changed Sunlight 9974 9999"}},
        AddCase{"PastTheCap", 9950, 100, 9999, {"maxed Sunlight", "changed Sunlight 9950 9999"}},
        AddCase{"AlreadyAtTheCap", 9999, 1, 9999, {"maxed Sunlight", "changed Sunlight 9999 9999"}},
        AddCase{"Zero", 50, 0, 50, {}}, AddCase{"Negative", 50, -5, 50, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceManagerTest, AnUncappedKindStopsAtTheTopOfTheRangeInsteadOfWrapping) {
    ResourceManager* manager = Create();
    manager->SetResourceMaxAmount(ResourceType::Coins, -1);
    // Without a cap only the integer range is left as a limit. Ten below the maximum plus 100
    // would be 90 too many, and signed overflow is undefined in C++, so the sum has to be limited
    // before it is stored in 32 bits.
    manager->SetResourceAmount(ResourceType::Coins, std::numeric_limits<int32_t>::max() - 10);

    EXPECT_EQ(std::numeric_limits<int32_t>::max(), manager->AddResource(ResourceType::Coins, 100));
}

// Every row starts from a balance of 75. A true result with no events marks a call that succeeds
// without changing anything.
struct ConsumeCase {
    const char* name;
    int32_t amount;
    bool result;
    int32_t left;
    std::vector<std::string> events;
};

class ConsumeResourceTest : public ResourceManagerTest,
                            public ::testing::WithParamInterface<ConsumeCase> {};

TEST_P(ConsumeResourceTest, SpendsOnlyWhatTheBalanceCovers) {
    const ConsumeCase& c = GetParam();
    ResourceManager* manager = CreateWithSun(75);
    LogCapture log;

    EXPECT_EQ(c.result, manager->ConsumeResource(ResourceType::Sunlight, c.amount));
    EXPECT_EQ(c.left, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_EQ(c.events, events);
    EXPECT_THAT(log.Messages(LogLevel::Warning), IsEmpty());
    // A row without events has changed nothing, so there is no saved value to look for.
    if (!c.events.empty()) {
        EXPECT_EQ(c.left, Reread().GetInt(kSunKey, -1));
    }
}

// Spending the whole balance is allowed and leaves 0. Zero and negative amounts count as paid, but
// -3 must not turn into a gain: the balance stays 75 and no event is raised.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsumeResourceTest,
    ::testing::Values(ConsumeCase{"Part", 25, true, 50, {"changed Sunlight 75 50"}},
                      ConsumeCase{"All", 75, true, 0, {"changed Sunlight 75 0"}},
                      ConsumeCase{"Zero", 0, true, 75, {}},
                      ConsumeCase{"Negative", -3, true, 75, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal is all or nothing. Asked for 100 with 75 in hand, the manager does not drain what is
// there; it names both amounts in a warning, raises no event and saves nothing, which the missing
// key in the file shows.
TEST_F(ResourceManagerTest, ASpendBeyondTheBalanceIsRefusedWithTheShortage) {
    ResourceManager* manager = CreateWithSun(75);
    LogCapture log;

    EXPECT_FALSE(manager->ConsumeResource(ResourceType::Sunlight, 100));

    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("资源不足: Sunlight, 需要 100, 当前仅有 75"));
    EXPECT_EQ(75, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(Reread().HasKey(kSunKey));
}

// Equality is enough: 75 covers 75 but not 76. A negative amount counts as covered, in line with
// ConsumeResource, which accepts one.
TEST_F(ResourceManagerTest, HasEnoughResourceComparesWithTheBalance) {
    ResourceManager* manager = CreateWithSun(75);
    EXPECT_TRUE(manager->HasEnoughResource(ResourceType::Sunlight, 75));
    EXPECT_FALSE(manager->HasEnoughResource(ResourceType::Sunlight, 76));
    EXPECT_TRUE(manager->HasEnoughResource(ResourceType::Sunlight, -1));
}

struct SetCase {
    const char* name;
    int32_t amount;
    int32_t result;
};

class SetResourceAmountTest : public ResourceManagerTest,
                              public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetResourceAmountTest, ClampsToZeroAndTheCapWithoutTheMaxedEvent) {
    const SetCase& c = GetParam();
    ResourceManager* manager = CreateWithSun(120);

    manager->SetResourceAmount(ResourceType::Sunlight, c.amount);

    EXPECT_EQ(c.result, manager->GetResourceAmount(ResourceType::Sunlight));
    // Exactly one event per call, carrying the clamped amount: setting 20000 gives "changed
    // Sunlight 120 9999". AddResource would add a maxed event on passing the cap, and ElementsAre
    // would fail on it here.
    EXPECT_THAT(events, ElementsAre("changed Sunlight 120 " + std::to_string(c.result)));
    // The save happens for each row, even the unchanged one, where 120 replaces 120 in memory but
    // has not reached the file before.
    EXPECT_EQ(c.result, Reread().GetInt(kSunKey, -1));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetResourceAmountTest,
                         ::testing::Values(SetCase{"Negative", -5, 0},
                                           SetCase{"AboveTheCap", 20000, 9999},
                                           SetCase{"Inside", 300, 300},
                                           // The event is raised even when nothing changed.
                                           SetCase{"Unchanged", 120, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cut from 150 to 100 happens inside SetResourceMaxAmount and is saved; the cap is not. After
// the restart the cap is 9999 again, yet the balance stays at 100.
TEST_F(ResourceManagerTest, ALowerCapCutsTheAmountAndLastsOnlyUntilTheNextStart) {
    ResourceManager* manager = CreateWithSun(150);

    manager->SetResourceMaxAmount(ResourceType::Sunlight, 100);
    EXPECT_EQ(100, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_THAT(events, ElementsAre("changed Sunlight 150 100"));

    manager = Restart();
    EXPECT_EQ(9999, manager->GetResourceMaxAmount(ResourceType::Sunlight));
    EXPECT_EQ(100, manager->GetResourceAmount(ResourceType::Sunlight));
}

// A cap of 200 lies above 150, and -1 removes the cap, so neither touches the balance. The last
// addition proves the removal: 150 + 20000 = 20150 is beyond both 200 and the default 9999.
TEST_F(ResourceManagerTest, AHigherOrNegativeCapLeavesTheAmountAlone) {
    ResourceManager* manager = CreateWithSun(150);

    manager->SetResourceMaxAmount(ResourceType::Sunlight, 200);
    manager->SetResourceMaxAmount(ResourceType::Sunlight, -1);

    EXPECT_EQ(150, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_THAT(events, IsEmpty());
    EXPECT_EQ(20150, manager->AddResource(ResourceType::Sunlight, 20000)) << "no cap any more";
}

// The price is checked before anything moves, so 40 sunlight against a price of 50 leaves both
// kinds alone. Unlike ConsumeResource, the refusal writes no warning.
TEST_F(ResourceManagerTest, ATransactionPaysThenReceivesOrDoesNothingAtAll) {
    ResourceManager* manager = CreateWithSun(40);
    LogCapture log;

    EXPECT_FALSE(
        manager->TryResourceTransaction(ResourceType::Sunlight, 50, ResourceType::Coins, 10));
    EXPECT_THAT(log.lines(), IsEmpty()) << "a refused transaction is silent";
    EXPECT_THAT(events, IsEmpty());

    // Raises a changed event of its own, so the list is emptied again before the transaction.
    manager->SetResourceAmount(ResourceType::Sunlight, 60);
    events.clear();
    EXPECT_TRUE(
        manager->TryResourceTransaction(ResourceType::Sunlight, 50, ResourceType::Coins, 10));
    EXPECT_EQ(10, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_EQ(110, manager->GetResourceAmount(ResourceType::Coins));
    // The order shows the payment first, 60 - 50 = 10, and then the receipt, 100 + 10 = 110.
    EXPECT_THAT(events, ElementsAre("changed Sunlight 60 10", "changed Coins 100 110"));
}

// No amount has been changed, so the file must show the defaults. The fallback of -1 differs from
// each of them and would expose a kind that was skipped.
TEST_F(ResourceManagerTest, SaveAllResourcesWritesEveryKind) {
    ResourceManager* manager = Create();

    manager->SaveAllResources();

    const engine::PreferenceStore stored = Reread();
    EXPECT_EQ(50, stored.GetInt("Resource_Sunlight", -1));
    EXPECT_EQ(100, stored.GetInt("Resource_Coins", -1));
    EXPECT_EQ(5, stored.GetInt("Resource_Gems", -1));
    EXPECT_EQ(10, stored.GetInt("Resource_Energy", -1));
    EXPECT_EQ(3, stored.GetInt("Resource_Fertilizer", -1));
}

TEST_F(ResourceManagerTest, ResetPutsEveryKindBackAndForgetsTheStoredKeys) {
    ResourceManager* manager = CreateWithSun(500);
    // Takes gems from 5 to 15 and saves, so the reset has a stored key to remove as well as an
    // amount to put back.
    manager->AddResource(ResourceType::Gems, 10);
    events.clear();

    manager->ResetResources();

    EXPECT_EQ(50, manager->GetResourceAmount(ResourceType::Sunlight));
    EXPECT_EQ(5, manager->GetResourceAmount(ResourceType::Gems));
    // One event for each kind, in a fixed order, even where the amount was already the default, as
    // with coins going from 100 to 100.
    EXPECT_THAT(events,
                ElementsAre("changed Sunlight 500 50", "changed Coins 100 100", "changed Gems 15 5",
                            "changed Energy 10 10", "changed Fertilizer 3 3"));
    // The keys are gone from the file instead of being stored with default values, so the next
    // start falls back to the defaults.
    const engine::PreferenceStore stored = Reread();
    for (const char* key : {"Resource_Sunlight", "Resource_Coins", "Resource_Gems",
                            "Resource_Energy", "Resource_Fertilizer"}) {
        EXPECT_FALSE(stored.HasKey(key)) << key;
    }
}

// The loaders: one asset by path, or a warning naming the path.
class ResourceLoaderTest : public ResourceManagerTest {
protected:
    void SetUp() override {
        ResourceManagerTest::SetUp();
        RegisterGameTypes();
        // Written before the asset store is pointed at the folder. The loader is later given the
        // path without the .json extension.
        content.Write("Prefabs/Thing.json", R"({"name": "Thing", "components": []})");
        engine::AssetStore::Initialize(content.root());
    }
    void TearDown() override {
        // Undone in reverse order: the asset store closes before the base fixture takes the world
        // down. The content folder is a member, so it outlives both steps.
        engine::AssetStore::Shutdown();
        ResourceManagerTest::TearDown();
    }

    testing::ContentFolder content;
};

TEST_F(ResourceLoaderTest, ATemplateThatExistsIsLoadedSilently) {
    ResourceManager* manager = Create();
    LogCapture log;

    GameObject* thing = manager->LoadPrefab("Prefabs/Thing");

    ASSERT_NE(nullptr, thing);
    EXPECT_EQ("Thing", thing->name());
    EXPECT_THAT(log.Messages(LogLevel::Warning), IsEmpty());
}

TEST_F(ResourceLoaderTest, EachMissingAssetGivesItsWarningAndNothing) {
    ResourceManager* manager = Create();
    LogCapture log;

    // Each loader returns null and warns once, with the path exactly as it was passed. The path
    // that climbs out of the root is answered like a missing prefab, with the same text.
    EXPECT_EQ(nullptr, manager->LoadSprite("art/none"));
    EXPECT_EQ(nullptr, manager->LoadAudio("Audio/Sounds/none"));
    EXPECT_EQ(nullptr, manager->LoadPrefab("Prefabs/None"));
    EXPECT_EQ(nullptr, manager->LoadPrefab("../outside")) << "a path out of the root is refused";

    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("ResourceManager：无法加载图片资源：art/none",
                            "ResourceManager：无法加载音效资源：Audio/Sounds/none",
                            "ResourceManager：无法加载预制体资源：Prefabs/None",
                            "ResourceManager：无法加载预制体资源：../outside"));
}

}  // namespace
}  // namespace lawnkeep

namespace lawnkeep {
namespace {

// The file is made to lack the amounts, so only the lifecycle's save can bring them back.
TEST_F(ResourceManagerTest, PausingOrQuittingTheAppSavesEveryAmountAndResumingNothing) {
    struct Case {
        const char* what;
        void (*notify)();
        bool saves;
    };
    const Case cases[] = {
        {"pause", [] { engine::Application::NotifyPause(true); }, true},
        {"resume", [] { engine::Application::NotifyPause(false); }, false},
        {"quit", [] { engine::Application::NotifyQuit(); }, true},
    };
    // The manager is reached through the application notifications alone, so the returned pointer
    // is not kept.
    CreateWithSun(120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Repeated for each case, otherwise the keys written on pause would still be there when
        // resume is checked.
        Prefs().DeleteAll();
        ASSERT_TRUE(Prefs().Save());
        c.notify();
        EXPECT_EQ(Reread().HasKey(kSunKey), c.saves);
        EXPECT_EQ(Reread().GetInt(kSunKey, -1), c.saves ? 120 : -1);
        // Fertilizer was not seeded, so its key shows that the save covers more than the kind the
        // test set.
        EXPECT_EQ(Reread().HasKey("Resource_Fertilizer"), c.saves);
    }
}

}  // namespace
}  // namespace lawnkeep
