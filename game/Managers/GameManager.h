#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "game/Shared/GameState.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

// The spine of the game: the game state and the time scale that belongs to each state, the
// level-start and level-end events, the day/night mode of the level being played, and the
// player's last completed level. Lives for the whole run.
class GameManager : public engine::ComponentOf<GameManager, engine::Behaviour>,
                    public Singleton<GameManager> {
public:
    using GameState = lawnkeep::GameState;
    enum class GameDifficulty : int32_t { Easy = 0, Normal = 1, Hard = 2 };

    using GameStateChangedHandler = void(GameState newState);
    using LevelStartHandler = void(int32_t levelIndex);
    using LevelEndHandler = void(bool isVictory);

    // Preference keys.
    static constexpr const char* DIFFICULTY_KEY = "Difficulty";
    static constexpr const char* LAST_COMPLETED_LEVEL_KEY = "LastCompletedLevel";
    static constexpr const char* GAME_SPEED_KEY = "GameSpeed";
    // The speed slider's range; a stored speed outside it is brought back into it.
    static constexpr float MIN_GAME_SPEED = 1.0f;
    static constexpr float MAX_GAME_SPEED = 3.0f;

    engine::Event<GameStateChangedHandler> OnGameStateChanged;
    // Raised only by StartGame (a level started or restarted).
    engine::Event<LevelStartHandler> OnLevelStart;
    engine::Event<LevelEndHandler> OnLevelEnd;

    GameState CurrentGameState() const { return currentGameState_; }
    GameDifficulty CurrentDifficulty() const { return currentDifficulty_; }
    int32_t CurrentLevelIndex() const { return currentLevelIndex_; }
    void SetCurrentLevelIndex(int32_t levelIndex) { currentLevelIndex_ = levelIndex; }
    bool IsNightMode() const { return isNightMode_; }
    std::string CurrentSceneName() const;

    // Changing to the current state does nothing at all.
    void ChangeGameState(GameState newState);
    void StartGame(int32_t levelIndex);
    void LoadAndApplyLevelConfig(int32_t levelIndex);
    void StopGame();
    void TogglePause();
    void ResumeGame();
    void EndGame(bool isVictory);
    // Clears the boss and heavy zombie pools and starts the current level again.
    void RestartCurrentLevel();
    void NextLevel();
    void ResetGameProgress();

    static void Reflect();

protected:
    void Awake() override;
    void Update() override;

private:
    void InitializeGame();
    void LoadGameSettings();
    void SetMapDayNightMode(bool isNight);
    void SaveLevelProgress();

    GameState currentGameState_ = GameState::MainMenu;
    GameDifficulty currentDifficulty_ = GameDifficulty::Normal;
    int32_t currentLevelIndex_ = 0;
    bool isInitialized_ = false;
    bool isNightMode_ = false;
};

}  // namespace lawnkeep
