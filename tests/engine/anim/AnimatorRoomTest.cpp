#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "tests/support/HeapCount.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::AnimatorSystem;
using engine::GameObject;

using AnimatorRoomTest = lawnkeep::testing::WorldTest;

// Pooled zombies and plant copies wait inactive. With room made for every animator in
// existence, waking them all (more than any other test holds), and putting half to sleep and
// waking them again before the step closes the holes they leave, grows nothing.
TEST_F(AnimatorRoomTest, WakingAnimatorsAfterReservingLiveRoomAllocatesNothing) {
    constexpr int kAsleep = 3000;
    std::vector<GameObject*> asleep;
    asleep.reserve(kAsleep);
    for (int i = 0; i < kAsleep; ++i) {
        GameObject* object = GameObject::Create("zombie");
        object->AddComponent<engine::Animator>();
        object->SetActive(false);
        asleep.push_back(object);
    }
    AnimatorSystem::StepAll(0.0f);  // a frame passes before play
    AnimatorSystem::ReserveLiveRoom();

    const uint64_t before = lawnkeep::testing::HeapAllocationCount();
    for (GameObject* object : asleep) {
        object->SetActive(true);
    }
    for (int i = 0; i < kAsleep; i += 2) {
        asleep[static_cast<size_t>(i)]->SetActive(false);
        asleep[static_cast<size_t>(i)]->SetActive(true);
    }
    const uint64_t allocations = lawnkeep::testing::HeapAllocationCount() - before;
    AnimatorSystem::StepAll(0.0f);

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(AnimatorSystem::count(), kAsleep);
}

}  // namespace
