/*
 * Tests the table that says which pairs of layers collide. The tests write to it by pair, by whole
 * row or by a list of layer names, then read it back both as single pairs and as masks, often with
 * the two layers swapped, since a pair has one answer whichever layer comes first. The table is
 * shared state behind static calls, and resetting the frame loop turns every pair on again.
 */
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerCollisionList.h"
#include "engine/physics/Physics2D.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::LayerMask;
using engine::Physics2D;

class LayerCollisionTest : public lawnkeep::testing::WorldTest {};

TEST_F(LayerCollisionTest, EveryPairCollidesByDefault) {
    // Layers 0 and 31 are the two ends of the table.
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 31));
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(5), LayerMask::Everything());
}

TEST_F(LayerCollisionTest, IgnoringIsSymmetricAndUndone) {
    Physics2D::IgnoreLayerCollision(1, 7);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(7, 1));
    EXPECT_FALSE(Physics2D::GetLayerCollisionMask(1).Contains(7));
    EXPECT_FALSE(Physics2D::GetLayerCollisionMask(7).Contains(1));
    EXPECT_TRUE(Physics2D::GetLayerCollisionMask(7).Contains(2));

    // Passing false turns the pair back on; the swapped order shows that either layer may come
    // first.
    Physics2D::IgnoreLayerCollision(7, 1, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(1, 7));
}

// Setting a row replaces all of it. The checks count on Zombie being layer 1: pair (2, 7) goes
// off, (1, 7) stays on, and (2, 3) is untouched because neither layer is 7.
TEST_F(LayerCollisionTest, SettingARowMirrorsItIntoTheColumns) {
    Physics2D::SetLayerCollisionMask(7, LayerMask::GetMask({"Zombie"}));
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(7), LayerMask::GetMask({"Zombie"}));
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(2, 7));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(1, 7));
    EXPECT_TRUE(Physics2D::GetLayerCollisionMask(2).Contains(3));
}

TEST_F(LayerCollisionTest, LayersOutsideTheTableAreRefused) {
    // Must exist before the refused calls, so that it catches the one error each of them logs.
    engine::LogCapture log;
    Physics2D::IgnoreLayerCollision(-1, 3);
    Physics2D::SetLayerCollisionMask(32, LayerMask());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("Physics2D: layer pair (-1, 3) is outside 0..31"));
    // Layer 3 is valid by itself, yet its row must stay whole when its partner is refused.
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(3), LayerMask::Everything());
    // Unknown layers never collide with anything.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(-1, 3));
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(40), LayerMask());
}

TEST_F(LayerCollisionTest, ANewWorldStartsWithEveryPairOn) {
    Physics2D::IgnoreLayerCollision(1, 2);
    engine::FrameLoop::Reset();
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(1, 2));
}

TEST_F(LayerCollisionTest, AListIgnoresItsPairsByName) {
    const int projectile = LayerMask::NameToLayer("Projectile");
    const int plant = LayerMask::NameToLayer("Plant");
    const int zombie = LayerMask::NameToLayer("Zombie");
    engine::LayerCollisionList list;
    // A layer may be paired with itself: projectiles then ignore each other, while plants still
    // collide with plants.
    list.ignore = {{"Projectile", "Plant"}, {"Projectile", "Projectile"}};
    EXPECT_TRUE(list.Apply());
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(plant, projectile));
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(projectile, projectile));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(projectile, zombie));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(plant, plant));
}

TEST_F(LayerCollisionTest, AListNamingAnUnknownLayerChangesNothing) {
    engine::LayerCollisionList list;
    // The valid pair comes first on purpose: if Apply() wrote pairs while still looking up names,
    // this one would already be ignored when Ghost fails.
    list.ignore = {{"Projectile", "Plant"}, {"Projectile", "Ghost"}};
    engine::LogCapture log;
    EXPECT_FALSE(list.Apply());
    EXPECT_TRUE(log.Contains("Physics2D: Ghost names no layer"));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(LayerMask::NameToLayer("Projectile"),
                                                    LayerMask::NameToLayer("Plant")));
}

}  // namespace
