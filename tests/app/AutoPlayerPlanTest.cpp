#include "app/AutoPlayerPlan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/Managers/GridManager.h"
#include "game/Plants/PlantHealer.h"
#include "game/Plants/PlantShooter.h"
#include "game/Plants/PotatoMine.h"
#include "game/Plants/SunlightProducer.h"
#include "tests/game/support/ZombieTestScene.h"

namespace lawnkeep {
namespace {

using engine::GameObject;
using Role = AutoPlayerPlan::Role;
using Want = AutoPlayerPlan::Want;

// A 9 x 5 lawn at the origin, plants put straight into its cells (they never act: no frame
// runs), and at most one zombie, standing where a test puts it.
class AutoPlayerPlanTest : public testing::ZombieWorldTest {
protected:
    void SetUp() override {
        ZombieWorldTest::SetUp();
        grid = GameObject::Create("Grid")->AddComponent<GridManager>();
    }

    template <typename Kind>
    void Plant(GridPosition cell) {
        GameObject* object = GameObject::Create("Plant");
        object->SetActive(false);  // a still life: no plant behaviour wakes
        object->AddComponent<BasePlant>();
        object->AddComponent<Kind>();
        ASSERT_TRUE(grid->PlacePlant(cell, object));
    }
    // A zombie in the cell, or that many columns past the lawn's right edge.
    BaseZombie* ZombieAt(GridPosition cell) {
        const engine::Vector2 at = grid->GridToWorldPosition(cell);
        return Spawn(at);
    }
    void WearBuckets() {
        WearCones();
        zombie->armorType = BaseZombie::ArmorType::Heavy;
        zombie->armorHitPoints = 550;
    }

    std::vector<Want> Wants() const { return AutoPlayerPlan(*grid).Wants(); }
    std::optional<Want> First(Role role) const {
        for (const Want& want : Wants()) {
            if (want.role == role) {
                return want;
            }
        }
        return std::nullopt;
    }

    GridManager* grid = nullptr;
};

MATCHER_P2(IsWant, role, cell, "") {
    return arg.role == role && arg.cell == cell;
}

TEST_F(AutoPlayerPlanTest, AnEmptyLawnAsksForASunMakerFirst) {
    const std::vector<Want> wants = Wants();
    ASSERT_FALSE(wants.empty());
    EXPECT_THAT(wants.front(), IsWant(Role::SunMaker, GridPosition{0, 0}));
}

TEST_F(AutoPlayerPlanTest, SunMakersGoRoundTheRowsOfTheBackColumnFirst) {
    for (int row = 0; row < 5; ++row) {
        Plant<SunlightProducer>({0, row});
    }
    Plant<PlantShooter>({2, 0});
    EXPECT_THAT(First(Role::SunMaker),
                ::testing::Optional(IsWant(Role::SunMaker, GridPosition{1, 0})));
}

// A zombie walking a row with nothing in it: a mine in front of it comes before anything else.
TEST_F(AutoPlayerPlanTest, AnUndefendedRowIsMinedInFrontOfItsZombie) {
    ZombieAt({6, 2});
    const std::vector<Want> wants = Wants();
    ASSERT_FALSE(wants.empty());
    EXPECT_THAT(wants.front(), IsWant(Role::Mine, GridPosition{5, 2}));
}

// Once it has walked in, the row also wants a shooter before more sun makers.
TEST_F(AutoPlayerPlanTest, AZombieThatWalkedInAsksForAShooterInItsRow) {
    ZombieAt({4, 3});
    const std::vector<Want> wants = Wants();
    ASSERT_GE(wants.size(), 2u);
    EXPECT_THAT(wants[1], IsWant(Role::Shooter, GridPosition{2, 3}));
}

// The mine already waiting takes the zombie on: the sun goes to the economy.
TEST_F(AutoPlayerPlanTest, AWaitingMineLeavesTheSunForTheSunMakers) {
    ZombieAt({6, 1});
    Plant<PotatoMine>({3, 1});
    const std::vector<Want> wants = Wants();
    ASSERT_FALSE(wants.empty());
    EXPECT_EQ(Role::SunMaker, wants.front().role);
}

// A shooter fires only ahead: never in front of a zombie that has already passed the column.
TEST_F(AutoPlayerPlanTest, AShooterGoesOnlyBehindTheLeadZombie) {
    Plant<SunlightProducer>({0, 4});
    ZombieAt({1, 4});
    for (const Want& want : Wants()) {
        if (want.role == Role::Shooter && want.cell.y == 4) {
            ADD_FAILURE() << "a shooter at column " << want.cell.x << " behind the zombie";
        }
    }
}

// A zombie still walking in is no reason to hurry, unless its armour is heavy.
TEST_F(AutoPlayerPlanTest, AHeavilyArmouredZombieIsMinedAsSoonAsItSetsFootOnTheLawn) {
    Plant<PlantShooter>({2, 0});
    Plant<PlantShooter>({3, 0});
    WearBuckets();
    ZombieAt({8, 0});
    EXPECT_THAT(First(Role::Mine), ::testing::Optional(IsWant(Role::Mine, GridPosition{7, 0})));
}

TEST_F(AutoPlayerPlanTest, APlainZombieFacedByShootersIsNotMined) {
    Plant<PlantShooter>({2, 0});
    ZombieAt({6, 0});
    EXPECT_FALSE(First(Role::Mine));
}

// Close to the house anything is mined, in the free cell in front or under it.
TEST_F(AutoPlayerPlanTest, TheLastDitchMineGoesUnderAZombieEatingThePlantInFront) {
    Plant<PlantShooter>({0, 2});
    ZombieAt({1, 2});
    EXPECT_THAT(First(Role::Mine), ::testing::Optional(IsWant(Role::Mine, GridPosition{1, 2})));
}

TEST_F(AutoPlayerPlanTest, AHealerStandsRightBehindTheFrontShooter) {
    for (int row = 0; row < 5; ++row) {
        Plant<SunlightProducer>({0, row});
        Plant<SunlightProducer>({1, row});
        Plant<PlantShooter>({2, row});
    }
    Plant<PlantShooter>({4, 3});
    EXPECT_THAT(First(Role::Healer), ::testing::Optional(IsWant(Role::Healer, GridPosition{3, 3})));
}

TEST_F(AutoPlayerPlanTest, AFullLawnWantsNothing) {
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 9; ++column) {
            Plant<PlantShooter>({column, row});
        }
    }
    EXPECT_TRUE(Wants().empty());
}

TEST_F(AutoPlayerPlanTest, ALawnWithoutRowsWantsNothingWhateverWalksOnIt) {
    ZombieAt({4, 0});
    grid->SetGridDimensions(0, 9);
    EXPECT_TRUE(Wants().empty());
}

TEST_F(AutoPlayerPlanTest, APlainZombieIsOneUnitOfToughness) {
    EXPECT_FLOAT_EQ(1.0f, AutoPlayerPlan::Toughness(*ZombieAt({5, 0})));
}

TEST_F(AutoPlayerPlanTest, ToughnessCountsTheArmourAsItLooks) {
    struct Case {
        bool buckets;
        BaseZombie::ArmorDamageState state;
        float toughness;
    };
    const std::vector<Case> cases = {
        {true, BaseZombie::ArmorDamageState::Intact, 1.0f + 550.0f / 200.0f},
        {true, BaseZombie::ArmorDamageState::Damaged, 1.0f + 550.0f / 400.0f},
        {true, BaseZombie::ArmorDamageState::SeverelyDamaged, 1.0f + 550.0f / 800.0f},
    };
    WearBuckets();
    for (const Case& c : cases) {
        BaseZombie* worn = ZombieAt({5, 0});
        ASSERT_NE(nullptr, worn->CurrentArmorObject());
        worn->armorState = c.state;
        EXPECT_FLOAT_EQ(c.toughness, AutoPlayerPlan::Toughness(*worn)) << static_cast<int>(c.state);
    }
}

}  // namespace
}  // namespace lawnkeep
