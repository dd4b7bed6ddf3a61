#include <gtest/gtest.h>

#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/HeapCount.h"
#include "tests/support/WorldTest.h"

// The world's own lists grow as colliders join it, which happens as objects spawn, so that a
// query finding more than ever before, or colliders leaving in the middle of a frame, allocate
// nothing.
namespace {

using engine::Collider2D;
using engine::ColliderShape;
using engine::LayerMask;
using engine::PhysicsWorld;
using lawnkeep::testing::AddBox;
using lawnkeep::testing::AddCircle;
using lawnkeep::testing::CircleAt;
using lawnkeep::testing::HeapAllocationCount;
using lawnkeep::testing::Place;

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

// A caller's list that must grow at all grows to room for every collider in the world, so the
// crowds that gather later in play, each bigger than the last, grow it no more.
TEST_F(AllocationTest, AQueryListThatGrowsGrowsOnceToRoomForEveryCollider) {
    constexpr int kColliders = 300;
    for (int i = 0; i < kColliders; ++i) {
        CircleAt("row", {static_cast<float>(i), 0.0f}, 0.25f);
    }
    std::vector<Collider2D*> found;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.Overlap(ColliderShape::Circle({0.0f, 0.0f}, 1.0f), LayerMask::Everything(), found);
    ASSERT_EQ(found.size(), 2u);

    const uint64_t before = HeapAllocationCount();
    for (const float reach : {10.0f, 50.0f, 150.0f, 400.0f}) {
        found.clear();
        world.Overlap(ColliderShape::Circle({0.0f, 0.0f}, reach), LayerMask::Everything(), found);
    }
    const uint64_t allocations = HeapAllocationCount() - before;

    EXPECT_EQ(found.size(), static_cast<size_t>(kColliders));
    EXPECT_EQ(allocations, 0u);
}

// Pooled objects wait inactive, their colliders outside the world. Once room is made for
// every collider in existence, waking them all at once (more than any other test holds, on
// two layers, in crowds where each trigger touches every zombie of its crowd) grows none of
// the world's lists: not the layers' trees, not the bodies, not the contacts opened in the step
// after, not the list a single-result query finds them all in.
TEST_F(AllocationTest, WakingCrowdsAfterReservingLiveRoomAllocatesNothing) {
    constexpr int kCrowds = 1000;
    constexpr int kCrowdSize = 3;  // bullets and zombies each: more pairs than colliders
    constexpr int kBullets = 8;
    constexpr int kZombies = 9;
    std::vector<engine::GameObject*> asleep;
    asleep.reserve(2 * kCrowdSize * kCrowds);
    for (int crowd = 0; crowd < kCrowds; ++crowd) {
        const engine::Vector2 at{3.0f * static_cast<float>(crowd), 0.0f};
        for (int i = 0; i < kCrowdSize; ++i) {
            engine::GameObject* bullet = Place("bullet", {at}, kBullets);
            AddCircle(bullet, 0.5f)->SetIsTrigger(true);
            bullet->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0.0f);
            engine::GameObject* zombie = Place("zombie", {at}, kZombies);
            AddBox(zombie, {1.0f, 1.0f});
            for (engine::GameObject* object : {bullet, zombie}) {
                object->SetActive(false);
                asleep.push_back(object);
            }
        }
    }
    engine::Physics2D::ReserveLiveRoom();
    std::vector<Collider2D*> found;
    found.reserve(asleep.size());
    PhysicsWorld& world = PhysicsWorld::Get();

    const uint64_t before = HeapAllocationCount();
    for (engine::GameObject* object : asleep) {
        object->SetActive(true);
    }
    world.Step();
    world.Overlap(ColliderShape::Circle({0.0f, 0.0f}, 1.0e5f), LayerMask(1u << kZombies), found);
    Collider2D* oldest = engine::Physics2D::OverlapCircle({0.0f, 0.0f}, 1.0e5f);
    const uint64_t allocations = HeapAllocationCount() - before;

    EXPECT_EQ(found.size(), static_cast<size_t>(kCrowdSize * kCrowds));
    EXPECT_NE(oldest, nullptr);
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
