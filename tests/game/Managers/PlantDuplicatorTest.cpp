/*
 * Tests copying a plant onto a grid cell and finding the catalogue record that a plant object came
 * from. Clone marks are stripped from the object's name, and the kind name left is matched with
 * the name of a record's template; a copy goes from plant id to grid cell and is then announced
 * through the plant manager's event. The fixture writes the standard plants before it starts the
 * catalogue, which reads them at that point. Failures are judged by the null result, the logged
 * error and the state of the cell.
 */
#include "game/Managers/PlantDuplicator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/game/support/PlantingWorldTest.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

class PlantDuplicatorTest : public testing::PlantingWorldTest {
protected:
    void SetUp() override {
        PlantingWorldTest::SetUp();
        WriteStandardPlants();
        StartCatalogue();
    }
};

struct KindCase {
    const char* objectName;
    const char* kind;
};

class PlantKindNameTest : public PlantDuplicatorTest,
                          public ::testing::WithParamInterface<KindCase> {};

TEST_P(PlantKindNameTest, DropsEveryCloneMarkAndTheBlanksAround) {
    const GameObject* plant = GameObject::Create(GetParam().objectName);
    EXPECT_EQ(PlantDuplicator::KindName(*plant), GetParam().kind);
}

// The nested name needs repeated removal: taking the inner mark out of "Pe(Cl(Clone)one)a" leaves
// "Pe(Clone)a", which holds a new mark, and the next round gives "Pea". Tabs count as blanks, and
// a bare mark gives an empty name.
INSTANTIATE_TEST_SUITE_P(Names, PlantKindNameTest,
                         ::testing::Values(KindCase{"Sunflower(Clone)", "Sunflower"},
                                           KindCase{" Pea (Clone)(Clone) ", "Pea"},
                                           KindCase{"Pea", "Pea"}, KindCase{"(Clone)", ""},
                                           KindCase{"Pe(Cl(Clone)one)a", "Pea"},
                                           KindCase{"\tPea(Clone)\t", "Pea"}));

TEST_F(PlantDuplicatorTest, FindsTheFirstRecordWhoseTemplateBearsTheKindName) {
    // pea and bare share the Pea template; pea comes first in the catalogue.
    const PlantManager::PlantData* record =
        PlantDuplicator::FindRecord(*GameObject::Create("Pea(Clone)"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->plantId, "pea");
    // The whole name has to match; beginning with a known kind is not enough.
    EXPECT_EQ(PlantDuplicator::FindRecord(*GameObject::Create("PeaDrag")), nullptr);
}

TEST_F(PlantDuplicatorTest, PutsAFreshPlantOnTheCellAndAnnouncesIt) {
    std::vector<std::string> announced;
    const auto token = plants->OnPlantDuplicated.Add(
        [&](const std::string& id, const engine::Vector3&) { announced.push_back(id); });
    GameObject* copy = PlantDuplicator::DuplicateToCell("pea", {3, 1}, "refused");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(grid->GetPlantAt({3, 1}), copy);
    EXPECT_EQ(announced, std::vector<std::string>{"pea"});
    // The callback writes to a local vector, so it is taken off the event before that vector goes
    // out of scope.
    plants->OnPlantDuplicated.Remove(token);
}

struct FailureCase {
    const char* plantId;
    bool cellTaken;
    const char* error;
};

class PlantDuplicationFailureTest : public PlantDuplicatorTest,
                                    public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlantDuplicationFailureTest, LogsWhyAndLeavesNoPlantBehind) {
    // Made in both kinds of case, but placed on the cell just when it is to be taken; it must
    // still stand there afterwards.
    GameObject* stone = GameObject::Create("Stone");
    if (GetParam().cellTaken) {
        ASSERT_TRUE(grid->PlacePlant({3, 1}, stone));
    }
    LogCapture log;
    EXPECT_EQ(PlantDuplicator::DuplicateToCell(GetParam().plantId, {3, 1}, "refused"), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error), std::vector<std::string>{GetParam().error});
    EXPECT_EQ(grid->GetPlantAt({3, 1}), GetParam().cellTaken ? stone : nullptr);
    // Destruction takes effect at the end of a frame, so a discarded clone could still be found
    // before this step.
    engine::FrameLoop::Step();
    EXPECT_EQ(engine::GameObject::Find("Pea(Clone)"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PlantDuplicationFailureTest,
    ::testing::Values(FailureCase{"weed", false, "无法获取植物数据或预制体: weed"},
                      FailureCase{"hollow", false, "无法获取植物数据或预制体: hollow"},
                      FailureCase{"pea", true, "refused"}));

TEST_F(PlantDuplicatorTest, WithoutAPlantManagerNothingIsMade) {
    // No frame runs after this call, so a manager marked for destruction must already count as
    // absent.
    engine::Object::Destroy(plants->gameObject());
    LogCapture log;
    EXPECT_EQ(PlantDuplicator::DuplicateToCell("pea", {3, 1}, "refused"), nullptr);
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"无法复制植物：PlantManager未找到"});
    EXPECT_EQ(PlantDuplicator::FindRecord(*GameObject::Create("Pea")), nullptr);
}

}  // namespace
}  // namespace lawnkeep
