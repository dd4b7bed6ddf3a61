#include "app/LevelLauncher.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/Managers/CardManager.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"

namespace lawnkeep {

using engine::Log;

bool LevelLauncher::Open(int32_t levelIndex, float speed) {
    // Only a scene that was built in full is announced as loaded.
    bool loaded = false;
    auto token = engine::SceneManager::OnSceneLoaded().Add(
        [&loaded](engine::Scene& scene) { loaded = scene.name() == kLevelScene; });
    engine::SceneManager::LoadScene(kLevelScene);
    engine::SceneManager::OnSceneLoaded().Remove(token);
    if (!loaded) {
        Log::Error("lawnkeep: the level scene {0} cannot be opened", kLevelScene);
        return false;
    }
    pendingLevel_ = levelIndex;
    startFailed_ = false;
    pendingSpeed_ = speed;
    return true;
}

void LevelLauncher::InstallSystem() {
    if (installed_) {
        return;
    }
    installed_ = true;
    engine::FrameLoop::AddSystem(engine::FramePhase::EndOfFrame, "level launcher", StepPending, [] {
        pendingLevel_ = 0;
        startFailed_ = false;
    });
}

void LevelLauncher::StepPending() {
    if (pendingLevel_ == 0) {
        return;
    }
    const int32_t level = pendingLevel_;
    pendingLevel_ = 0;
    startFailed_ = !StartLevel(level, pendingSpeed_);
}

// The level's map comes with GameManager::StartGame, as it will from the level menu.
bool LevelLauncher::StartLevel(int32_t levelIndex, float speed) {
    if (GameManager* game = GameManager::Instance()) {
        game->StartGame(levelIndex);
    }
    LevelManager* levels = LevelManager::Instance();
    if (levels == nullptr || !levels->LoadLevel(levelIndex)) {
        Log::Error("lawnkeep: level {0} cannot be started", levelIndex);
        return false;
    }
    // UIManager::Instance()->ShowChoosePlantsPanel() once the UI manager lands (StartGame's
    // OnLevelStart then opens it); until then the launcher hands over to the seed selection.
    // A designer's scene without a seed selection panel starts the level at once.
    if (CardManager* cards = CardManager::Instance(); cards && cards->cardSelectionPanel) {
        cards->OnShowChoosePlantsPanel();
    } else {
        Log::Warning("lawnkeep: no seed selection in the scene; level {0} starts at once",
                     levelIndex);
        levels->StartGame();
    }
    // Playing has put the player's stored speed in force; an explicit --speed overrides it.
    if (speed != 1.0f) {
        engine::Time::SetTimeScale(speed);
    }
    return true;
}

}  // namespace lawnkeep
