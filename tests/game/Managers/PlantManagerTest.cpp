/*
 * Follows the plant manager from loading plant assets to putting a paid plant on the lawn. The
 * catalogue tests write asset files and preferences first and then start the manager, because
 * sorting, validation and the stored unlock states are applied at that point. The flow tests pick
 * a plant, move the pointer and press, watching the sun balance, the grid, the events and the log
 * together. The last group prepares copies for a level ahead of time and checks that planting uses
 * that stock before it clones. Log captures are opened late on purpose, so that exact matches
 * leave out messages from the set-up.
 */
#include "game/Managers/PlantManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Collider2D.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/PlantDataSO.h"
#include "game/Plants/BasePlant.h"
#include "tests/game/support/PlantingWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reduces records to their ids in the order given, so one matcher checks both the content and the
// order.
std::vector<std::string> IdsOf(const std::vector<PlantManager::PlantData>& records) {
    std::vector<std::string> ids;
    for (const auto& record : records) {
        ids.push_back(record.plantId);
    }
    return ids;
}

// The same for a list of pointers, which must not contain null because each one is dereferenced.
std::vector<std::string> IdsOf(const std::vector<const PlantManager::PlantData*>& records) {
    std::vector<std::string> ids;
    for (const auto* record : records) {
        ids.push_back(record->plantId);
    }
    return ids;
}

class PlantCatalogueTest : public testing::PlantingWorldTest {};

TEST_F(PlantCatalogueTest, LoadsEveryAssetInSortingOrder) {
    // File names and sorting order disagree on purpose: reading a, b, c as they come would give
    // late, first, middle.
    WritePlant("a", "late", R"("sortingOrder": 2, "unlocked": true)");
    WritePlant("b", "first", R"("sortingOrder": 0)");
    WritePlant("c", "middle", R"("sortingOrder": 1, "unlocked": true)");
    LogCapture log;
    StartCatalogue();

    EXPECT_THAT(IdsOf(plants->GetAllPlants()), ElementsAre("first", "middle", "late"));
    // The unlocked list keeps the sorting order of the full one and just leaves out the locked
    // plant.
    EXPECT_THAT(IdsOf(plants->GetUnlockedPlants()), ElementsAre("middle", "late"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物管理器初始化完成，已加载 3 个植物配置"));
}

TEST_F(PlantCatalogueTest, AnEmptyFolderGivesAnEmptyCatalogue) {
    LogCapture log;
    StartCatalogue();

    EXPECT_THAT(plants->GetAllPlants(), IsEmpty());
    // An empty folder is a warning and not an error, and the start still completes with a count of
    // 0.
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("未在 Resources/config/plantconfig 找到任何植物配置文件"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物管理器初始化完成，已加载 0 个植物配置"));
}

TEST_F(PlantCatalogueTest, AnEmptyIdIsSkippedAndMissingTemplatesAreOnlyWarnedAbout) {
    // This asset has no plantId, so the error can name it just by its file. The record is dropped
    // and the final count is 1, not 2.
    content.Write("config/plantconfig/Nameless.json",
                  R"({"type": "PlantDataSO", "plantName": "无名"})");
    WritePlant("bare", "bare", R"("plantName": "光杆", "sortingOrder": 1)");
    LogCapture log;
    StartCatalogue();

    EXPECT_THAT(IdsOf(plants->GetAllPlants()), ElementsAre("bare"));
    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("植物配置 Nameless 中的植物ID为空，跳过加载"));
    // A missing template does not drop the record. Both warnings come, the planting template
    // first, and the plant still counts as loaded.
    EXPECT_THAT(log.Messages(LogLevel::Warning),
                ElementsAre("植物 光杆 (ID: bare) 的预制体未设置",
                            "植物 光杆 (ID: bare) 的拖动预制体未设置"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "成功加载植物配置: 光杆 (ID: bare)"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物管理器初始化完成，已加载 1 个植物配置"));
}

TEST_F(PlantCatalogueTest, ARepeatedIdIsListedTwiceAndFoundAsTheLaterRecord) {
    WritePlant("one", "twin", R"("plantName": "甲", "sortingOrder": 0)");
    WritePlant("two", "twin", R"("plantName": "乙", "sortingOrder": 1)");
    StartCatalogue();

    // The list and the lookup by id treat a repeat differently: both records are listed, while the
    // lookup gives the one later in sorting order, here 乙 with order 1.
    EXPECT_THAT(IdsOf(plants->GetAllPlants()), ElementsAre("twin", "twin"));
    ASSERT_NE(plants->GetPlantById("twin"), nullptr);
    EXPECT_EQ(plants->GetPlantById("twin")->plantName, "乙");
}

struct RecordUnlockCase {
    std::optional<int> stored;
    bool assetUnlocked;
    bool expected;
};

class PlantRecordUnlockTest : public testing::PlantingWorldTest,
                              public ::testing::WithParamInterface<RecordUnlockCase> {};

// Unlike the asset's own view, a stored 0 locks a plant whose asset is unlocked from the start.
TEST_P(PlantRecordUnlockTest, TheStoredStateWinsOverTheAssetFlag) {
    // With no extra field the asset falls back on its default, which is locked.
    WritePlant("pea", "pea", GetParam().assetUnlocked ? R"("unlocked": true)" : "");
    // The value has to be in the store before the catalogue starts, since the records take their
    // unlock state from it while loading.
    if (GetParam().stored) {
        Prefs().SetInt("Plant_Unlocked_pea", *GetParam().stored);
    }
    StartCatalogue();
    EXPECT_EQ(plants->IsPlantUnlocked("pea"), GetParam().expected);
}

// The stored number counts as unlocked when it is 1. A stored 2 locks even an asset that starts
// unlocked, just as 0 does.
INSTANTIATE_TEST_SUITE_P(Views, PlantRecordUnlockTest,
                         ::testing::Values(RecordUnlockCase{std::nullopt, false, false},
                                           RecordUnlockCase{std::nullopt, true, true},
                                           RecordUnlockCase{1, false, true},
                                           RecordUnlockCase{0, true, false},
                                           RecordUnlockCase{2, true, false}));

TEST_F(PlantCatalogueTest, UnlockingRaisesTheEventOnceAndStoresIt) {
    WritePlant("pea", "pea", R"("unlocked": true)");
    WritePlant("nut", "nut", R"("sortingOrder": 1)");
    StartCatalogue();
    // Loading must not write the state it derived: a stored 0 beats the asset flag, so a key
    // written here would hide a later change of that flag.
    EXPECT_FALSE(Prefs().HasKey("Plant_Unlocked_nut")) << "nothing is written on a fresh start";
    std::vector<std::string> raised;
    plants->OnPlantUnlocked.Add([&](const std::string& id) { raised.push_back(id); });

    EXPECT_FALSE(plants->UnlockPlant("nobody"));
    // An unlocked plant gives the same false as an unknown id, so callers cannot tell the two
    // apart by the result.
    EXPECT_FALSE(plants->UnlockPlant("pea")) << "already unlocked";
    EXPECT_TRUE(plants->UnlockPlant("nut"));
    EXPECT_FALSE(plants->UnlockPlant("nut"));

    EXPECT_THAT(raised, ElementsAre("nut"));
    EXPECT_TRUE(plants->IsPlantUnlocked("nut"));
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_nut", -1), 1);
    // Unlocking one plant stores that plant alone; pea is unlocked through its asset and still has
    // no key.
    EXPECT_FALSE(Reread().HasKey("Plant_Unlocked_pea"));
}

TEST_F(PlantCatalogueTest, SavingWritesEveryRecordLockedOrNot) {
    WritePlant("pea", "pea", R"("unlocked": true)");
    WritePlant("nut", "nut", R"("sortingOrder": 1)");
    StartCatalogue();
    // Unlike a single unlock, this writes a 0 for locked plants too. From then on that 0 decides
    // over the asset flag when the catalogue loads.
    plants->SavePlantUnlockStatus();
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_pea", -1), 1);
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_nut", -1), 0);
}

TEST_F(PlantCatalogueTest, APermanentUnlockMarksTheAssetOrReportsItsAbsence) {
    WritePlant("nut", "nut", R"("plantName": "坚果")");
    StartCatalogue();
    LogCapture log;

    // A permanent unlock changes three places: the record in memory, the flag on the loaded asset
    // and a key of its own in the store.
    EXPECT_TRUE(plants->UnlockPlantPermanently("nut"));
    EXPECT_TRUE(plants->IsPlantUnlocked("nut"));
    EXPECT_TRUE(plants->GetPlantAsset("nut")->unlocked);
    EXPECT_EQ(Reread().GetInt("PermanentUnlock_nut", -1), 1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "植物 nut 已标记为永久解锁，将在下次编辑器中打开时生效"));

    log.Clear();
    // An unknown id is reported twice, as a warning and as an error, and must leave no key behind.
    EXPECT_FALSE(plants->UnlockPlantPermanently("nobody"));
    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("找不到ID为 nobody 的植物资源"));
    EXPECT_THAT(log.Messages(LogLevel::Error), ElementsAre("无法找到植物资源文件: nobody"));
    EXPECT_FALSE(Prefs().HasKey("PermanentUnlock_nobody"));
}

TEST_F(PlantCatalogueTest, AReloadKeepsTheUnlocksHeldInMemory) {
    WritePlant("nut", "nut", "");
    StartCatalogue();
    plants->UnlockPlant("nut");
    // If the reload took its states from the store, this 0 would lock nut again. The state in
    // memory has to win.
    Prefs().SetInt("Plant_Unlocked_nut", 0);  // the store changed behind the manager's back
    // The new file shows that the reload does read the folder again and does not just keep the old
    // list.
    WritePlant("pea", "pea", R"("sortingOrder": 1)");
    LogCapture log;

    plants->ReloadPlantConfigurations();

    EXPECT_THAT(IdsOf(plants->GetAllPlants()), ElementsAre("nut", "pea"));
    EXPECT_TRUE(plants->IsPlantUnlocked("nut"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "植物配置重新加载完成，共加载 2 个植物"));
}

// A run that unlocks every plant, switched back off whatever the test does.
class EveryPlantForOneRunTest : public testing::PlantingWorldTest {
protected:
    void SetUp() override {
        PlantingWorldTest::SetUp();
        PlantDataSO::SetEveryPlantUnlockedForRun(true);
    }
    void TearDown() override {
        // The switch belongs to the class and not to one asset, so left on it could unlock plants
        // in later tests of the same process.
        PlantDataSO::SetEveryPlantUnlockedForRun(false);
        PlantingWorldTest::TearDown();
    }
};

TEST_F(EveryPlantForOneRunTest, EveryPlantCanBeChosenButTheStoredUnlocksStayAsTheyWere) {
    WritePlant("pea", "pea", R"("unlocked": true)");
    WritePlant("nut", "nut", R"("sortingOrder": 1)");
    StartCatalogue();

    EXPECT_THAT(IdsOf(plants->GetUnlockedPlants()), ElementsAre("pea", "nut"));
    EXPECT_TRUE(plants->IsPlantUnlocked("nut"));
    EXPECT_TRUE(plants->GetPlantAsset("nut")->ShouldShowInCardSelection()) << "its card shows";
    // The switch opens plants that exist; an unknown id stays locked.
    EXPECT_FALSE(plants->IsPlantUnlocked("nobody"));

    // Saving has to use the record's real state. Writing the answer given under the switch would
    // turn a one-run unlock into a lasting one.
    plants->SavePlantUnlockStatus();
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_nut", -1), 0) << "never saved as unlocked";
    // The check for "already unlocked" must look at the real state as well, or this call would
    // return false and store nothing.
    EXPECT_TRUE(plants->UnlockPlant("nut")) << "a real unlock still happens and is kept";
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_nut", -1), 1);
}

TEST_F(EveryPlantForOneRunTest, WithoutItTheStoredStateIsBack) {
    WritePlant("nut", "nut", "");
    StartCatalogue();
    // Switched off after loading, to show that the switch is consulted at each question and not
    // copied into the records.
    PlantDataSO::SetEveryPlantUnlockedForRun(false);
    EXPECT_FALSE(plants->IsPlantUnlocked("nut"));
    EXPECT_THAT(plants->GetUnlockedPlants(), IsEmpty());
    EXPECT_FALSE(plants->GetPlantAsset("nut")->ShouldShowInCardSelection());
}

// ---- the planting flow ----

class PlantingFlowTest : public testing::PlantingWorldTest {
protected:
    void SetUp() override {
        PlantingWorldTest::SetUp();
        WriteStandardPlants();
        StartCatalogue();
        // Enough for three pea plants at 100 each, so one planting leaves 200.
        SetSun(300);
        engine::FrameLoop::Step();
    }

    // Drag and preview clones, shown or hidden, not yet destroyed.
    static int CountNamed(const std::string& name) {
        int count = 0;
        // The argument includes inactive objects, without which a hidden preview would be missed.
        // The count goes by collider, so it fits objects that carry exactly one on the named
        // object itself.
        for (auto* collider : engine::FindObjectsOfType<engine::Collider2D>(true)) {
            GameObject* object = collider->gameObject();
            // A destroyed object can still turn up until the frame ends, hence the second
            // condition.
            count += object->name() == name && !object->IsDestroyed() ? 1 : 0;
        }
        return count;
    }

    const GridPosition cell{3, 1};
};

struct StartRefusal {
    const char* what;
    const char* plantId;
    int32_t sun;
    LogLevel level;
    const char* message;
};

TEST_F(PlantingFlowTest, AStartIsRefusedWithItsReasonAndChangesNothing) {
    // The unlock check comes first and treats an unknown id as locked, so rose gets the same
    // message as nut. The price is compared next, and the drag picture matters last. At a cost of
    // 100, 99 sun is the nearest refusal.
    const StartRefusal cases[] = {
        {"locked, though affordable", "nut", 300, LogLevel::Warning, "植物 nut 尚未解锁，无法种植"},
        {"not in the catalogue", "rose", 300, LogLevel::Warning, "植物 rose 尚未解锁，无法种植"},
        {"one sun short", "pea", 99, LogLevel::Warning, "阳光不足，无法种植 pea"},
        {"no drag picture", "ghost", 300, LogLevel::Error, "植物 ghost 数据无效或拖动预制体为空"},
    };
    // The cases share one manager, so a refusal that left something behind would also show in the
    // cases after it.
    for (const StartRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        SetSun(c.sun);
        LogCapture log;
        EXPECT_FALSE(plants->StartPlantingProcess(c.plantId));
        EXPECT_THAT(log.Messages(c.level), ElementsAre(c.message));
        EXPECT_FALSE(plants->IsDragging());
        EXPECT_EQ(CountNamed("PeaDrag(Clone)"), 0);
        // A refused start must not touch the balance.
        EXPECT_EQ(Sun(), c.sun);
    }
}

TEST_F(PlantingFlowTest, ExactlyTheCostIsEnoughToStart) {
    // The price itself is enough: 100 starts the drag, while 99 is refused in the test above.
    SetSun(100);
    EXPECT_TRUE(plants->StartPlantingProcess("pea"));
}

TEST_F(PlantingFlowTest, ARefusedStartLeavesTheRunningDragAlone) {
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    // nut is locked. The checks must finish before the old drag is dropped, or a refused click
    // would lose the plant already on the pointer.
    EXPECT_FALSE(plants->StartPlantingProcess("nut"));
    EXPECT_TRUE(plants->IsDragging());
    EXPECT_EQ(plants->CurrentSelectedPlant()->plantId, "pea");
}

TEST_F(PlantingFlowTest, ThePictureFollowsThePointerAndThePreviewSnapsToTheCell) {
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    GameObject* drag = plants->CurrentDragObject();
    GameObject* preview = plants->GridPreviewObject();
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(preview, nullptr);
    for (GameObject* clone : {drag, preview}) {
        // Inactive children are included because the preview is still hidden at this point.
        for (auto* collider : clone->GetComponentsInChildren<engine::Collider2D>(true)) {
            EXPECT_FALSE(collider->enabled()) << "a picture never touches the lawn's objects";
        }
    }
    EXPECT_FALSE(preview->activeSelf());

    // The offset keeps the pointer inside the cell but off its centre, so that following the
    // pointer and snapping to the cell give different positions.
    const engine::Vector2 pointer = CellCentre(cell) + engine::Vector2{0.2f, 0.1f};
    MoveTo(pointer);
    EXPECT_NEAR(drag->transform()->position().x, pointer.x, 1e-3f);
    EXPECT_NEAR(drag->transform()->position().y, pointer.y, 1e-3f);
    EXPECT_TRUE(preview->activeSelf());
    // The expected place comes from the grid's own conversion, the same one a planted object is
    // checked against, and not from the pointer.
    const engine::Vector2 standing = grid->GridToWorldPosition(cell);
    EXPECT_EQ(engine::Vector2(preview->transform()->position()), standing);
    auto* tint = preview->GetComponentInChildren<engine::SpriteRenderer>();
    EXPECT_EQ(tint->color(), plants->validPlacementColor);

    // Leaving the lawn hides the preview without destroying it; the same object shows again over
    // the next cell.
    MoveTo({0.0f, 3.5f});  // above the lawn
    EXPECT_FALSE(preview->activeSelf());
    MoveTo(CellCentre({4, 2}));
    EXPECT_TRUE(preview->activeSelf());
    EXPECT_EQ(engine::Vector2(preview->transform()->position()), grid->GridToWorldPosition({4, 2}));
}

TEST_F(PlantingFlowTest, APressOnAFreeCellPaysOncePlantsAndEndsTheFlow) {
    std::vector<std::pair<std::string, engine::Vector3>> placed;
    plants->OnPlantPlaced.Add(
        [&](const std::string& id, const engine::Vector3& at) { placed.emplace_back(id, at); });
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    MoveTo(CellCentre(cell));
    LogCapture log;

    TapAt(CellCentre(cell));

    // The price of 100 is taken once from 300.
    EXPECT_EQ(Sun(), 200);
    GameObject* plant = grid->GetPlantAt(cell);
    ASSERT_NE(plant, nullptr);
    // The name shows that the planting template was cloned and not the drag picture, PeaDrag.
    EXPECT_EQ(plant->name(), "Pea(Clone)");
    const engine::Vector2 standing = grid->GridToWorldPosition(cell);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].first, "pea");
    EXPECT_EQ(placed[0].second, engine::Vector3(standing.x, standing.y, 0.0f));
    // A successful planting also logs the cancel message, so that line alone does not mean the
    // plant was given up. Other info lines may appear, hence the superset.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ::testing::IsSupersetOf({"植物 豌豆 成功放置在格子 (3, 1)", "种植过程已取消"}));
    EXPECT_FALSE(plants->IsDragging());
    EXPECT_EQ(plants->CurrentSelectedPlant(), nullptr);
    engine::FrameLoop::Step();  // destruction is deferred to the end of a frame
    EXPECT_EQ(CountNamed("PeaDrag(Clone)"), 0);
}

TEST_F(PlantingFlowTest, PressesOnATakenCellOrOffTheLawnOnlySayWhy) {
    // Placed straight on the grid, past the planting flow, so the cell is taken without any sun
    // being spent.
    ASSERT_TRUE(grid->PlacePlant(cell, GameObject::Create("Rival")));
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    MoveTo(CellCentre(cell));
    EXPECT_EQ(
        plants->GridPreviewObject()->GetComponentInChildren<engine::SpriteRenderer>()->color(),
        plants->invalidPlacementColor);
    LogCapture log;

    TapAt(CellCentre(cell));
    TapAt({0.0f, 3.5f});
    TapAt({-6.0f, 0.0f});  // the house, left of the first column

    // One line for each press, with the same text for a taken cell and for a point outside the
    // lawn.
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("无法在此处放置植物", "无法在此处放置植物", "无法在此处放置植物"));
    EXPECT_TRUE(plants->IsDragging()) << "the plant stays on the pointer";
    EXPECT_EQ(Sun(), 300);

    // The drag that survived three refusals can still plant, and the balance drops by a single
    // price.
    TapAt(CellCentre({2, 1}));
    EXPECT_NE(grid->GetPlantAt({2, 1}), nullptr);
    EXPECT_EQ(Sun(), 200);
}

TEST_F(PlantingFlowTest, TheSecondaryButtonCancelsWithoutSpending) {
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    LogCapture log;
    // The press is over a free cell where the primary button would have planted, so the button
    // alone makes the difference.
    TapAt(CellCentre(cell), engine::PointerButton::Secondary);

    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("种植过程已取消"));
    EXPECT_FALSE(plants->IsDragging());
    EXPECT_EQ(grid->GetPlantAt(cell), nullptr);
    EXPECT_EQ(Sun(), 300);
}

TEST_F(PlantingFlowTest, TheBalanceIsReadAgainAtThePress) {
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    // The start passed at 300; now the balance is one short of 100. The second check has to come
    // before the spending, and a failure ends the drag, unlike a press on a taken cell.
    SetSun(99);  // spent elsewhere between the two taps
    LogCapture log;
    TapAt(CellCentre(cell));

    EXPECT_THAT(log.Messages(LogLevel::Warning), ElementsAre("阳光在最后一刻不足，无法种植 豌豆"));
    EXPECT_FALSE(plants->IsDragging());
    EXPECT_EQ(grid->GetPlantAt(cell), nullptr);
    EXPECT_EQ(Sun(), 99);
}

// The lawn refuses a plant that could not be made; the spend comes back.
TEST_F(PlantingFlowTest, ALawnRefusalGivesTheSunBack) {
    // hollow passes the checks made at the start and fails when it has to be placed, after its
    // cost has been taken.
    ASSERT_TRUE(plants->StartPlantingProcess("hollow"));
    LogCapture log;
    TapAt(CellCentre(cell));

    EXPECT_THAT(log.Messages(LogLevel::Error),
                ElementsAre("GridManager 在格子 (3, 1) 放置植物失败！回滚阳光消耗。"));
    // Back at the starting balance, which shows that the amount returned equals the amount taken.
    EXPECT_EQ(Sun(), 300);
    EXPECT_FALSE(grid->IsCellOccupied(cell));
    EXPECT_FALSE(plants->IsDragging());
}

TEST_F(PlantingFlowTest, ADragPictureWithoutASpritePlantsWithoutAPreview) {
    LogCapture log;
    ASSERT_TRUE(plants->StartPlantingProcess("bare"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    // The preview stays null for the whole drag, so moving and pressing have to work without it.
    EXPECT_EQ(plants->GridPreviewObject(), nullptr);

    MoveTo(CellCentre(cell));
    TapAt(CellCentre(cell));
    EXPECT_NE(grid->GetPlantAt(cell), nullptr);
    // Still the one warning from the start; moving over the lawn must not repeat it.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(PlantingFlowTest, StartingAgainReplacesThePictures) {
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    ASSERT_TRUE(plants->StartPlantingProcess("pea"));
    // The first pair is gone once the frame ends. Without the replacement there would be 4
    // objects, since picture and preview are both clones of the same drag template.
    engine::FrameLoop::Step();
    EXPECT_EQ(CountNamed("PeaDrag(Clone)"), 2) << "one picture and one preview";
}

TEST_F(PlantingFlowTest, CancellingWhenIdleStillSaysSo) {
    LogCapture log;
    // With no drag running there is nothing to clear, and the call must still be harmless.
    plants->CancelPlanting();
    EXPECT_THAT(log.Messages(LogLevel::Info), ElementsAre("种植过程已取消"));
}

TEST_F(PlantingFlowTest, ADuplicationIsRaisedAndLogged) {
    std::vector<std::string> raised;
    plants->OnPlantDuplicated.Add(
        [&](const std::string& id, const engine::Vector3&) { raised.push_back(id); });
    LogCapture log;
    // Coordinates are logged with two decimals, so 1.6 appears as 1.60.
    plants->NotifyPlantDuplicated("pea", {1.6f, 2.2f, 0.0f});
    EXPECT_THAT(raised, ElementsAre("pea"));
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("植物 pea 被复制到位置 (1.60, 2.20, 0.00)"));
}

}  // namespace
}  // namespace lawnkeep

namespace lawnkeep {
namespace {

TEST_F(PlantCatalogueTest, TheAppsPauseAndQuitSaveTheUnlocksAndItsResumeRereadsThem) {
    WritePlant("pea", "pea", R"("unlocked": true)");
    WritePlant("nut", "nut", R"("sortingOrder": 1)");
    StartCatalogue();
    LogCapture log;

    engine::Application::NotifyPause(true);
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_pea", -1), 1);
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_nut", -1), 0);

    // A resume trusts the store over memory, the opposite of ReloadPlantConfigurations, which
    // keeps the states it holds.
    Prefs().SetInt("Plant_Unlocked_nut", 1);  // written meanwhile by another part of the game
    engine::Application::NotifyPause(false);
    EXPECT_TRUE(plants->IsPlantUnlocked("nut"));

    // The store is emptied and saved, so the 1 found after quitting can come just from the
    // manager's memory, where the resume put it.
    Prefs().DeleteAll();
    ASSERT_TRUE(Prefs().Save());
    engine::Application::NotifyQuit();
    EXPECT_EQ(Reread().GetInt("Plant_Unlocked_nut", -1), 1);
    EXPECT_THAT(log.Messages(LogLevel::Info),
                ElementsAre("应用暂停，已保存植物解锁状态", "应用恢复，已重新加载植物解锁状态",
                            "应用退出，已保存植物解锁状态"));
}

TEST_F(PlantCatalogueTest, AGoneCatalogueNoLongerHearsTheApp) {
    StartCatalogue();
    // A callback left registered with the application would write its save message below, so the
    // log has to stay completely empty.
    engine::Object::Destroy(plants->gameObject());
    engine::FrameLoop::Step();
    LogCapture log;
    engine::Application::NotifyPause(true);
    engine::Application::NotifyQuit();
    EXPECT_TRUE(log.lines().empty());
}

// A level of 10 zombies at most 2 s apart over two waves with 10 s pauses: 100 s in all with
// the minute to clear.
LevelConfigSO HundredSecondLevel() {
    LevelConfigSO level;
    level.totalZombies = 10;
    level.totalWaves = 2;
    level.wavePauseTime = 10.0f;
    level.zombieSpawnInterval = {2.0f, 1.0f};
    return level;
}

TEST(PlantLevelLengthTest, TheWavesAtTheirSlowestPaceEveryPauseAndAMinute) {
    LevelConfigSO level = HundredSecondLevel();
    // 10 zombies at 2 s make 20 s, two pauses of 10 s make another 20 s, and the last minute
    // brings it to 100 s. Counting one pause fewer, or the quicker interval of 1 s, would give 90
    // s.
    EXPECT_FLOAT_EQ(PlantManager::EstimatedLevelSeconds(level), 100.0f);
    // Double speed halves the spawning alone: 20 s becomes 10 s, while the pauses and the minute
    // stay, which gives 90 s.
    level.zombieSpawnSpeedMultiplier = 2.0f;
    EXPECT_FLOAT_EQ(PlantManager::EstimatedLevelSeconds(level), 90.0f);
    level.zombieSpawnSpeedMultiplier = 0.0f;  // no pace: as authored
    EXPECT_FLOAT_EQ(PlantManager::EstimatedLevelSeconds(level), 100.0f);
}

class PreparedPlantsTest : public PlantingFlowTest {
protected:
    // The catalogue is already running when the asset is written, so a reload must come before the
    // copies are prepared. A price of 25 lets the 300 sun pay for up to 12 plants.
    void PrepareQuick(float cooldown, const std::string& id = "quick") {
        WritePlant(
            id, id,
            R"("plantName": "快", "sunCost": 25, "unlocked": true, "cooldown": )" +
                std::to_string(cooldown) +
                R"(, "prefab": "Prefabs/Plants/Pea", "dragPrefab": "Prefabs/Plants/PeaDrag")");
        plants->ReloadPlantConfigurations();
        plants->PreparePlantCopies(id, HundredSecondLevel());
    }
    GameObject* PlantAt(GridPosition at) {
        // An ASSERT cannot be used in a function that returns a value; after a failed start the
        // caller sees it as a null plant.
        EXPECT_TRUE(plants->StartPlantingProcess("quick"));
        MoveTo(CellCentre(at));
        TapAt(CellCentre(at));
        return grid->GetPlantAt(at);
    }
};

TEST_F(PreparedPlantsTest, OneCopyPerCooldownInTheLevelAtMostOnePerCell) {
    // The level lasts 100 s. With a cooldown of 30 s that is 3.33 cooldowns, and 5 copies are
    // expected. At 1 s the quotient of 100 is cut to the 45 cells, and a cooldown of 0 goes to the
    // same limit.
    const struct {
        const char* id;
        float cooldown;
        int copies;
    } cases[] = {{"slow", 30.0f, 5}, {"fast", 1.0f, 45}, {"instant", 0.0f, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PrepareQuick(c.cooldown, c.id);
        EXPECT_EQ(plants->PreparedCopyCount(c.id), c.copies);
    }
}

// Waiting copies are nowhere the game looks; a planted one wakes in the level's scene as a
// clone made then would, and is the oldest left.
TEST_F(PreparedPlantsTest, CopiesWaitUnseenAndArePlantedOldestFirst) {
    PrepareQuick(30.0f);
    // The search includes inactive objects and still finds nothing, so switching the copies off
    // would not be enough to keep them hidden.
    EXPECT_TRUE(engine::FindObjectsOfType<BasePlant>(true).empty());
    // A marker in time: instance ids grow as objects are made, so a plant with a lower id than
    // this one existed before it.
    const GameObject* later = GameObject::Create("MadeAfterTheCopies");

    GameObject* first = PlantAt(cell);
    GameObject* second = PlantAt({4, 2});

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_LT(first->GetInstanceID(), later->GetInstanceID()) << "made ahead, not cloned now";
    EXPECT_LT(first->GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(first->name(), "Pea(Clone)");
    EXPECT_EQ(first->scene(), &engine::SceneManager::GetActiveScene());
    EXPECT_EQ(first->transform()->parent(), nullptr);
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_TRUE(first->GetComponent<engine::Collider2D>()->isActiveAndEnabled());
    const engine::Vector2 standing = grid->GridToWorldPosition(cell);
    EXPECT_EQ(first->transform()->position(), engine::Vector3(standing.x, standing.y, 0.0f));
    // Just the two planted ones are visible to a search; the 3 left of the 5 copies are not.
    EXPECT_EQ(engine::FindObjectsOfType<BasePlant>(true).size(), 2u);
    EXPECT_EQ(plants->PreparedCopyCount("quick"), 3);

    // The call fills the stock back up to 5; adding a full set to the 3 left would make 8.
    plants->PreparePlantCopies("quick", HundredSecondLevel());
    EXPECT_EQ(plants->PreparedCopyCount("quick"), 5) << "a later call tops the stock up";
}

TEST_F(PreparedPlantsTest, WithNoCopyLeftPlantingClonesTheTemplate) {
    PrepareQuick(30.0f);
    // Six cells against a stock of 5, so the last plant has to be cloned on the spot. The whole
    // row costs 150 of the 300 sun.
    const GridPosition cells[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    for (GridPosition at : cells) {
        ASSERT_NE(PlantAt(at), nullptr);
    }
    EXPECT_EQ(plants->PreparedCopyCount("quick"), 0);
    EXPECT_EQ(engine::FindObjectsOfType<BasePlant>(true).size(), 6u);
}

}  // namespace
}  // namespace lawnkeep
