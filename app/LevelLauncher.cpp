#include "app/LevelLauncher.h"

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectQuery.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/Collectibles/SunlightGenerator.h"
#include "game/Managers/GameManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/PlantManager.h"
#include "game/UI/LevelSelectionManager.h"
#include "game/UI/SeedBank.h"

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
    if (loadHeard_) {
        loadHeard_ = false;
        loadingFrames_ = 0;
        StartWithoutSeedSelection();
    }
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

// What the gameplay panel and the seed selection's start button will do, until they land.
void LevelLauncher::StartWithoutSeedSelection() {
    if (engine::GameObject* panel = engine::GameObject::Find("LevelSelectionPanel")) {
        panel->SetActive(false);
    }
    if (GameManager* game = GameManager::Instance()) {
        game->ChangeGameState(GameState::Playing);
    }
    // Playing has put the player's stored speed in force; an explicit --speed overrides it.
    if (speed_ != 1.0f) {
        engine::Time::SetTimeScale(speed_);
    }
    FillSeedBank();
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->StartGame();
    }
    if (auto* sun = engine::FindObjectOfType<SunlightGenerator>()) {
        sun->StartGenerator();
    }
}

// The unlocked plants go in, in catalogue order, as many as there are slots.
void LevelLauncher::FillSeedBank() {
    SeedBank* bank = SeedBank::Instance();
    const PlantManager* plants = PlantManager::Instance();
    if (bank == nullptr || plants == nullptr) {
        return;
    }
    for (const PlantManager::PlantData* plant : plants->GetUnlockedPlants()) {
        if (bank->IsFull() || bank->AddCard(plant->plantId) == nullptr) {
            return;
        }
    }
}

}  // namespace lawnkeep
