#include "app/LevelLauncher.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/Collectibles/SunlightGenerator.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/LevelManager.h"
#include "game/UI/LevelSelectionManager.h"

namespace lawnkeep {

using engine::Log;

bool LevelLauncher::Open(const std::string& scene, int32_t levelIndex, float speed) {
    // Only a scene that was built in full is announced as loaded.
    bool loaded = false;
    auto token = engine::SceneManager::OnSceneLoaded().Add(
        [&loaded, &scene](engine::Scene& made) { loaded = made.name() == scene; });
    engine::SceneManager::LoadScene(scene);
    engine::SceneManager::OnSceneLoaded().Remove(token);
    if (!loaded) {
        Log::Error("lawnkeep: the scene {0} cannot be opened", scene);
        return false;
    }
    pendingLevel_ = levelIndex;
    startFailed_ = false;
    speed_ = speed;
    return true;
}

void LevelLauncher::InstallSystem() {
    if (installed_) {
        return;
    }
    installed_ = true;
    engine::FrameLoop::AddSystem(engine::FramePhase::EndOfFrame, "level launcher", Step, [] {
        pendingLevel_ = 0;
        loadingFrames_ = 0;
        loadHeard_ = false;
        followed_ = {};
        startFailed_ = false;
    });
}

void LevelLauncher::Step() {
    FollowLevelLoads();
    // Only the load of the level asked for; the seed selection's own reload is its business.
    if (loadHeard_ && loadingFrames_ > 0) {
        loadingFrames_ = 0;
        StartWithoutSeedSelection();
    }
    loadHeard_ = false;
    StepLoading();
    StepPending();
}

// The wave director comes with the level scene, which the title opens later.
void LevelLauncher::FollowLevelLoads() {
    LevelManager* levels = LevelManager::Instance();
    if (levels != nullptr && levels != followed_.Get()) {
        followed_ = levels;
        levels->OnLevelLoaded.Add([] { loadHeard_ = true; });
    }
}

void LevelLauncher::StepPending() {
    if (pendingLevel_ == 0) {
        return;
    }
    const int32_t level = pendingLevel_;
    pendingLevel_ = 0;
    startFailed_ = !StartLevel(level);
}

bool LevelLauncher::StartLevel(int32_t levelIndex) {
    auto* menu = engine::FindObjectOfType<LevelSelectionManager>();
    if (menu == nullptr || LevelManager::Instance() == nullptr) {
        Log::Error("lawnkeep: the level scene has no level menu or wave director");
        return false;
    }
    if (!menu->SelectLevel(levelIndex)) {
        return false;
    }
    // The choice has put the player's stored speed in force; an explicit --speed overrides it.
    if (speed_ != 1.0f) {
        engine::Time::SetTimeScale(speed_);
    }
    loadingFrames_ = kFramesToLoad;
    return true;
}

void LevelLauncher::StepLoading() {
    if (loadingFrames_ == 0 || --loadingFrames_ > 0) {
        return;  // nothing awaited, or the load has a frame left
    }
    Log::Error("lawnkeep: the chosen level did not load");
    startFailed_ = true;
}

// The level menu opens the seed selection itself; a designer's scene without one starts its
// level at once.
void LevelLauncher::StartWithoutSeedSelection() {
    if (CardManager* cards = CardManager::Instance(); cards && cards->cardSelectionPanel) {
        return;
    }
    Log::Warning("lawnkeep: no seed selection in the scene; the level starts at once");
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->StartGame();
    }
    if (auto* sun = engine::FindObjectOfType<SunlightGenerator>()) {
        sun->StartGenerator();
    }
}

}  // namespace lawnkeep
