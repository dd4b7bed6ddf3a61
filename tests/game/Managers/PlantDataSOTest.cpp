/*
 * Checks how a plant asset decides whether it is unlocked, combining its own flag with the integer
 * stored under its id, and which field values a newly constructed asset carries. The first suite
 * runs against a preference store supplied by its fixture; the defaults test needs no world.
 */
#include "game/Managers/PlantDataSO.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/game/support/PreferenceWorldTest.h"

namespace {

using lawnkeep::PlantDataSO;

struct UnlockCase {
    std::optional<int> stored;  // the "Plant_Unlocked_<id>" value, absent when empty
    bool assetUnlocked;
    bool expected;
};

class PlantDataSOUnlockTest : public lawnkeep::testing::PreferenceWorldTest,
                              public ::testing::WithParamInterface<UnlockCase> {};

// The stored flag unlocks, and so does the asset's own flag even when the store says 0.
TEST_P(PlantDataSOUnlockTest, StoredFlagOrAssetFlagUnlocks) {
    PlantDataSO plant;
    plant.plantId = "shooter";
    plant.unlocked = GetParam().assetUnlocked;
    // Absent is a case of its own: no key is written, so the asset flag alone has to decide.
    if (GetParam().stored) {
        Prefs().SetInt("Plant_Unlocked_shooter", *GetParam().stored);
    }
    EXPECT_EQ(plant.GetRealUnlockState(), GetParam().expected);
    EXPECT_EQ(plant.ShouldShowInCardSelection(), GetParam().expected);
}

// The case with 2 shows that the stored number is not tested for being non-zero: 1 unlocks a
// locked asset, 2 does not.
INSTANTIATE_TEST_SUITE_P(Views, PlantDataSOUnlockTest,
                         ::testing::Values(UnlockCase{std::nullopt, false, false},
                                           UnlockCase{std::nullopt, true, true},
                                           UnlockCase{1, false, true}, UnlockCase{0, true, true},
                                           UnlockCase{0, false, false},
                                           UnlockCase{2, false, false}));

TEST(PlantDataSOTest, NewAssetsStartWithTheAuthoringDefaults) {
    PlantDataSO plant;
    EXPECT_EQ(plant.sunCost, 50);
    EXPECT_FLOAT_EQ(plant.cooldown, 7.5f);
    EXPECT_FALSE(plant.unlocked);
    EXPECT_EQ(plant.hitPoints, 100);
    EXPECT_EQ(plant.sortingOrder, 0);
}

}  // namespace
