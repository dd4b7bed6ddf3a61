#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/HeapCount.h"
#include "tests/support/WorldTest.h"

namespace engine {
namespace {

class Sleeper final : public ComponentOf<Sleeper, Behaviour> {};

using BehaviourRoomTest = lawnkeep::testing::WorldTest;

// Pooled objects are staged in a scene that does not run. With room made for every behaviour in
// existence, moving them all into play (more than any other test runs), and destroying them
// all in one frame, grows neither the frame's behaviour list nor its list of objects to destroy.
TEST_F(BehaviourRoomTest, WakingAndDestroyingBehavioursAfterReservingLiveRoomAllocatesNothing) {
    constexpr int kAsleep = 3000;
    Scene staging("staging", false, Scene::Order::None);
    std::vector<GameObject*> asleep;
    std::vector<Sleeper*> sleepers;
    asleep.reserve(kAsleep);
    sleepers.reserve(kAsleep);
    for (int i = 0; i < kAsleep; ++i) {
        GameObject* object = GameObject::Create(staging, "sleeper");
        sleepers.push_back(object->AddComponent<Sleeper>());
        object->SetActive(false);
        asleep.push_back(object);
    }
    Scene& play = SceneManager::GetActiveScene();
    play.ReserveArrivals(kAsleep);
    Behaviour::ReserveLiveRoom();

    const uint64_t before = lawnkeep::testing::HeapAllocationCount();
    for (GameObject* object : asleep) {
        SceneManager::MoveGameObjectToScene(object, play);
        object->SetActive(true);
    }
    FrameLoop::Step();
    const bool woke =
        sleepers.front()->isActiveAndEnabled() && sleepers.back()->isActiveAndEnabled();
    for (GameObject* object : asleep) {
        Object::Destroy(object);
    }
    const uint64_t allocations = lawnkeep::testing::HeapAllocationCount() - before;
    FrameLoop::Step();

    EXPECT_EQ(allocations, 0u);
    EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace engine
