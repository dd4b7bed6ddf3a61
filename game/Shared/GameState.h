#pragma once

#include <cstdint>
#include <string_view>

namespace lawnkeep {

// The game's top-level state, owned by GameManager (which also names it GameManager::GameState).
// Kept in its own header so observers of state changes need not include the manager.
enum class GameState : int32_t {
    MainMenu = 0,
    LevelSelect = 1,
    Playing = 2,
    Paused = 3,
    GameOver = 4,
    Victory = 5,
};

// The name log lines use ("Playing"); "Unknown" for a value outside the enumeration.
std::string_view ToString(GameState state);

}  // namespace lawnkeep
