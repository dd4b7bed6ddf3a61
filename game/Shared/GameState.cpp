/*
 * Maps each game state to a fixed name.
 */
#include "game/Shared/GameState.h"

namespace lawnkeep {

std::string_view ToString(GameState state) {
    switch (state) {
        case GameState::MainMenu:
            return "MainMenu";
        case GameState::LevelSelect:
            return "LevelSelect";
        case GameState::Playing:
            return "Playing";
        case GameState::Paused:
            return "Paused";
        case GameState::GameOver:
            return "GameOver";
        case GameState::Victory:
            return "Victory";
    }
    // The switch has no default, so a number outside the enumeration, such as 6, leaves it and
    // ends here.
    return "Unknown";
}

}  // namespace lawnkeep
