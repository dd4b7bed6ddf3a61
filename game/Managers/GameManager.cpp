/*
 * Drives the game's state machine, ties the time scale to the state, and starts, ends and restarts
 * levels by raising events that other code can listen to. A level starts in StartGame, which sets
 * the index, applies the level's day or night scene and raises OnLevelStart before it asks for
 * Playing. The state itself is changed only in ChangeGameState, which settles the time scale
 * before it tells the listeners. Game speed, difficulty and progress are read from the preference
 * store.
 */
#include "game/Managers/GameManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/MapManager.h"
#include "game/Managers/ObjectPoolManager.h"
#include "game/Managers/ZombieManager.h"

namespace lawnkeep {

using engine::Log;
using engine::PreferenceStore;
using engine::Time;

namespace {

// A speed past the slider's range breaks the game (0 or less freezes it, hundreds skip bullets).
float StoredGameSpeed() {
    // A missing key reads as 1. A stored 5 gives 3 and a stored 0 gives 1, each with a warning;
    // the corrected speed is not written back, so the next read warns again.
    const float stored = PreferenceStore::Main().GetFloat(GameManager::GAME_SPEED_KEY, 1.0f);
    const float speed =
        std::clamp(stored, GameManager::MIN_GAME_SPEED, GameManager::MAX_GAME_SPEED);
    if (speed != stored) {
        Log::Warning("存储的游戏速度 {0} 超出范围 {1} 到 {2}，改用 {3}", stored,
                     GameManager::MIN_GAME_SPEED, GameManager::MAX_GAME_SPEED, speed);
    }
    return speed;
}

}  // namespace

void GameManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    InitializeGame();
}

void GameManager::InitializeGame() {
    if (isInitialized_) {
        return;
    }
    LoadGameSettings();
    ChangeGameState(GameState::MainMenu);
    isInitialized_ = true;
    Log::Info("游戏管理器初始化完成");
}

void GameManager::LoadGameSettings() {
    const PreferenceStore& prefs = PreferenceStore::Main();
    // Without the key the difficulty keeps its default, Normal.
    if (prefs.HasKey(DIFFICULTY_KEY)) {
        // A value of another type reads as the current difficulty rather than as Easy.
        currentDifficulty_ = static_cast<GameDifficulty>(
            prefs.GetInt(DIFFICULTY_KEY, static_cast<int>(currentDifficulty_)));
    }
}

std::string GameManager::CurrentSceneName() const {
    return engine::SceneManager::GetActiveScene().name();
}

void GameManager::ChangeGameState(GameState newState) {
    if (newState == currentGameState_) {
        return;
    }
    if (currentGameState_ == GameState::Victory) {
        SaveLevelProgress();
    } else if (currentGameState_ == GameState::Paused) {
        // Pausing set the scale to 0, and GameOver and Victory set none of their own, so without
        // this a level ended from the pause would stay frozen.
        Time::SetTimeScale(StoredGameSpeed());
    }
    currentGameState_ = newState;
    switch (newState) {
        case GameState::MainMenu:
        case GameState::LevelSelect:
            Time::SetTimeScale(1.0f);
            break;
        case GameState::Paused:
            Time::SetTimeScale(0.0f);
            break;
        case GameState::Playing:
            Time::SetTimeScale(StoredGameSpeed());
            break;
        case GameState::GameOver:
        case GameState::Victory:
            // A house breach has already stopped time; a victory keeps the speed it had.
            break;
    }
    // The state and its time scale are already in place, so a handler that reads CurrentGameState
    // gets the new one.
    OnGameStateChanged.Invoke(newState);
    Log::Info("游戏状态变更为: {0}", ToString(newState));
}

void GameManager::StartGame(int32_t levelIndex) {
    currentLevelIndex_ = levelIndex;
    LoadAndApplyLevelConfig(levelIndex);
    // Handlers run before the change to Playing, so they see the new level index but still the
    // previous state. On a restart during play the state is already Playing, so OnLevelStart fires
    // and OnGameStateChanged does not.
    OnLevelStart.Invoke(levelIndex);
    ChangeGameState(GameState::Playing);
}

void GameManager::LoadAndApplyLevelConfig(int32_t levelIndex) {
    const std::string path = LevelConfigSO::AssetPath(levelIndex);
    engine::AssetStore* store = engine::AssetStore::Main();
    const LevelConfigSO* config = store != nullptr ? store->Load<LevelConfigSO>(path) : nullptr;
    // A failed load does not stop the start: isNightMode_ and the map keep their previous setting,
    // and StartGame goes on.
    if (config == nullptr) {
        Log::Error("无法加载关卡配置: " + path);
        return;
    }
    SetMapDayNightMode(config->isNightMode);
}

void GameManager::SetMapDayNightMode(bool isNight) {
    // Recorded before the map is looked up, so IsNightMode answers for the level even when there
    // is no MapManager.
    isNightMode_ = isNight;
    MapManager* map = MapManager::Instance();
    if (map == nullptr) {
        Log::Warning("MapManager实例不存在，无法设置地图日夜模式");
        return;
    }
    if (isNight) {
        map->SetNightScene();
        Log::Info("已设置地图为夜晚模式");
    } else {
        map->SetDayScene();
        Log::Info("已设置地图为白天模式");
    }
}

void GameManager::StopGame() {
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->StopGame();
    }
    ChangeGameState(GameState::MainMenu);
}

void GameManager::TogglePause() {
    if (currentGameState_ == GameState::Playing) {
        ChangeGameState(GameState::Paused);
    } else if (currentGameState_ == GameState::Paused) {
        ChangeGameState(GameState::Playing);
    }
}

void GameManager::ResumeGame() {
    if (currentGameState_ == GameState::Paused) {
        ChangeGameState(GameState::Playing);
    }
}

void GameManager::EndGame(bool isVictory) {
    // The state changes first, so OnLevelEnd handlers already find Victory or GameOver.
    ChangeGameState(isVictory ? GameState::Victory : GameState::GameOver);
    OnLevelEnd.Invoke(isVictory);
}

void GameManager::RestartCurrentLevel() {
    // Both steps come before StartGame, so OnLevelStart handlers run after the pools are cleared
    // and the boss prefabs reloaded. A missing manager skips only its own step.
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance()) {
        for (const char* key : ZombieManager::BOSS_PREFAB_NAMES) {
            pools->ClearPool(key);
        }
    }
    if (ZombieManager* zombies = ZombieManager::Instance()) {
        zombies->ReloadBossPrefabs();
    }
    StartGame(currentLevelIndex_);
}

void GameManager::NextLevel() {
    StartGame(currentLevelIndex_ + 1);
}

void GameManager::ResetGameProgress() {
    PreferenceStore& prefs = PreferenceStore::Main();
    // Only this key goes; the stored difficulty and game speed remain.
    prefs.DeleteKey(LAST_COMPLETED_LEVEL_KEY);
    // Save reports its own failure; claiming the reset then would be a lie.
    if (prefs.Save()) {
        Log::Info("已重置游戏进度");
    }
}

void GameManager::SaveLevelProgress() {
    PreferenceStore& prefs = PreferenceStore::Main();
    // The stored level only ever rises: with 4 stored, an index of 2 changes nothing and 5 is
    // written. A missing key counts as 0, so index 0 is not stored.
    if (prefs.GetInt(LAST_COMPLETED_LEVEL_KEY, 0) >= currentLevelIndex_) {
        return;
    }
    prefs.SetInt(LAST_COMPLETED_LEVEL_KEY, currentLevelIndex_);
    if (prefs.Save()) {
        Log::Info("保存游戏进度：最后完成关卡 {0}", currentLevelIndex_);
    }
}

void GameManager::Update() {
    const bool canPause =
        currentGameState_ == GameState::Playing || currentGameState_ == GameState::Paused;
    if (canPause && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        TogglePause();
    }
}

// No authored fields; registered so scenes can carry the component.
void GameManager::Reflect() {
    engine::Reflect<GameManager>("GameManager");
}

}  // namespace lawnkeep
