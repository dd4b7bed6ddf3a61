/*
 * Collects the figures of a run from the managers' events and formats them as one line. Observe
 * subscribes to the current managers and to scene loads; each load drops the old subscriptions and
 * follows the managers found then, while the collected values stay here. Follow stores a matching
 * unsubscribe function for each subscription, which StopFollowing runs. RunLimit reads the result
 * to decide when the run ends.
 */
#include "app/RunSummary.h"

#include <fmt/core.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ResourceManager.h"
#include "game/Managers/ZombieManager.h"

namespace lawnkeep {

namespace {

const char* ResultWord(RunSummary::Result result) {
    switch (result) {
        case RunSummary::Result::Victory:
            return "victory";
        case RunSummary::Result::Defeat:
            return "defeat";
        case RunSummary::Result::None:
            break;
    }
    return "timeout";
}

}  // namespace

// The handlers capture this, so none may stay subscribed once the summary is gone. A zero token
// means Observe was not called.
RunSummary::~RunSummary() {
    StopFollowing();
    if (sceneToken_ != 0) {
        engine::SceneManager::OnSceneLoaded().Remove(sceneToken_);
    }
}

void RunSummary::StopFollowing() {
    for (const std::function<void()>& unsubscribe : unsubscribers_) {
        unsubscribe();
    }
    // Emptied so that the next call, at a scene load or in the destructor, does not remove the
    // same tokens again.
    unsubscribers_.clear();
}

// A manager destroyed before the summary took its events with it; nothing is left to remove.
template <class Manager, class Signature, class Handler>
void RunSummary::Follow(Manager* manager, engine::Event<Signature> Manager::*event,
                        Handler handler) {
    if (manager == nullptr) {
        return;
    }
    const auto token = (manager->*event).Add(std::move(handler));
    engine::Handle<Manager> owner(manager);
    unsubscribers_.push_back([owner, event, token] {
        if (owner) {
            ((*owner).*event).Remove(token);
        }
    });
}

void RunSummary::Observe() {
    FollowManagers();
    sceneToken_ = engine::SceneManager::OnSceneLoaded().Add([this](engine::Scene& /*scene*/) {
        // Unsubscribing comes first; a manager that outlives the load would otherwise be followed
        // twice.
        StopFollowing();
        FollowManagers();
    });
}

void RunSummary::FollowManagers() {
    using ResourceType = ResourceManager::ResourceType;
    Follow(GameManager::Instance(), &GameManager::OnLevelStart,
           [this](int32_t levelIndex) { level_ = levelIndex; });
    // Loading another level does not reset the result, so the latest level end is the one
    // reported.
    Follow(GameManager::Instance(), &GameManager::OnLevelEnd,
           [this](bool isVictory) { result_ = isVictory ? Result::Victory : Result::Defeat; });
    if (ResourceManager* resources = ResourceManager::Instance()) {
        // The event reports only changes, so the opening balance has to be read here.
        sun_ = resources->GetResourceAmount(ResourceType::Sunlight);
    }
    Follow(ResourceManager::Instance(), &ResourceManager::OnResourceChanged,
           [this](ResourceType type, int32_t /*oldAmount*/, int32_t newAmount) {
               if (type == ResourceType::Sunlight) {
                   sun_ = newAmount;
               }
           });
    // The count replaces the stored number instead of adding to it, so it is taken as a running
    // total.
    Follow(ZombieManager::Instance(), &ZombieManager::OnZombieDefeated,
           [this](int32_t count) { defeated_ = count; });
    // Loading a level starts its defeats and waves from nothing; it is how a level chosen on the
    // level menu becomes known.
    Follow(LevelManager::Instance(), &LevelManager::OnLevelLoaded, [this] {
        defeated_ = 0;
        wave_ = 0;
        if (const LevelManager* levels = LevelManager::Instance()) {
            level_ = levels->GetCurrentLevelIndex();
        }
    });
    Follow(LevelManager::Instance(), &LevelManager::OnWaveStart,
           [this](int32_t waveNumber, int32_t /*totalWaves*/) { wave_ = waveNumber; });
    levels_ = LevelManager::Instance();
}

std::string RunSummary::Line() const {
    // Read when the line is made, not gathered from events; 0 when there is no level manager or it
    // has been destroyed.
    const int32_t spawned = levels_ ? levels_->GetTotalZombiesSpawned() : 0;
    return fmt::format(
        "result: {0} level={1} time={2:.2f} sun={3} defeated={4} seed={5} wave={6} spawned={7}",
        ResultWord(result_), level_, engine::Time::time(), sun_, defeated_, seed_, wave_, spawned);
}

}  // namespace lawnkeep
