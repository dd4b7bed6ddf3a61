#include <gtest/gtest.h>

#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/HeapCount.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

// The world's own lists grow as colliders join it, which happens as objects spawn, so that a
// query finding more than ever before, or colliders leaving in the middle of a frame, allocate
// nothing.
namespace {

using engine::Collider2D;
using engine::ColliderShape;
using engine::LayerMask;
using engine::PhysicsWorld;
using lawnkeep::testing::CircleAt;
using lawnkeep::testing::HeapAllocationCount;

class AllocationTest : public lawnkeep::testing::WorldTest {};

TEST_F(AllocationTest, QueriesAndCollidersComingAndGoingAllocateNothing) {
    // More than any other test puts in one place, so the lists are at a new peak.
    constexpr int kColliders = 1500;
    std::vector<Collider2D*> colliders;
    colliders.reserve(kColliders);
    for (int i = 0; i < kColliders; ++i) {
        colliders.push_back(CircleAt("crowd", {0.001f * static_cast<float>(i % 100), 0.0f}, 0.5f));
    }
    const ColliderShape everything = ColliderShape::Circle({0.0f, 0.0f}, 1.0f);
    std::vector<Collider2D*> found;
    found.reserve(kColliders);
    PhysicsWorld& world = PhysicsWorld::Get();

    const uint64_t before = HeapAllocationCount();
    world.Overlap(everything, LayerMask::Everything(), found);
    const size_t foundAtFirst = found.size();
    for (int i = 0; i < kColliders; i += 2) {
        world.Remove(colliders[static_cast<size_t>(i)]);
    }
    found.clear();
    world.Overlap(everything, LayerMask::Everything(), found);
    const size_t foundWithHalf = found.size();
    for (int i = 0; i < kColliders; i += 2) {
        world.Add(colliders[static_cast<size_t>(i)]);
    }
    found.clear();
    world.OverlapUnordered(everything, LayerMask::Everything(), nullptr, found);
    const uint64_t allocations = HeapAllocationCount() - before;

    EXPECT_EQ(foundAtFirst, static_cast<size_t>(kColliders));
    EXPECT_EQ(foundWithHalf, static_cast<size_t>(kColliders / 2));
    EXPECT_EQ(found.size(), static_cast<size_t>(kColliders));
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
