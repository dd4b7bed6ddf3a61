/*
 * Checks the layer table in both directions and the masks built from it. An unknown or empty name
 * gives -1, and a number without a layer gives an empty name.
 */
#include <gtest/gtest.h>

#include "engine/core/LayerMask.h"

namespace {

using engine::LayerMask;

TEST(LayerMaskTest, NamesMapToLayersAndBack) {
    for (const char* name : {"Default", "Zombie", "Plant", "Ground", "CharmZombie", "Player"}) {
        int layer = LayerMask::NameToLayer(name);
        ASSERT_GE(layer, 0) << name;
        EXPECT_EQ(LayerMask::LayerToName(layer), name);
    }
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(40), "");
}

TEST(LayerMaskTest, GetMaskSetsOneBitPerKnownName) {
    // The unknown name adds no bit, and layer 0 stays out because Default is not listed.
    LayerMask mask = LayerMask::GetMask({"Zombie", "Plant", "Nonexistent"});
    EXPECT_TRUE(mask.Contains(LayerMask::NameToLayer("Zombie")));
    EXPECT_TRUE(mask.Contains(LayerMask::NameToLayer("Plant")));
    EXPECT_FALSE(mask.Contains(0));
    // Comparing the whole value also catches stray bits that the checks above would miss.
    EXPECT_EQ(mask.value,
              (1u << LayerMask::NameToLayer("Zombie")) | (1u << LayerMask::NameToLayer("Plant")));
}

}  // namespace
