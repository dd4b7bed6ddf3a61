#pragma once

#include <cstdint>
#include <string>

namespace lawnkeep {

// Stands in for the title and level menus until they exist: opens the level scene and, once
// its managers have had their first frame, brings level N to its seed selection the way
// choosing it does (the level's map, GameManager's StartGame, LevelManager's LoadLevel, then
// the seed selection opens). The selection's start button starts the level.
class LevelLauncher {
public:
    static constexpr const char* kLevelScene = "GameScene";

    // Puts the pending start at the end of each frame; once for the run.
    static void InstallSystem();

    // False when the scene cannot be opened; the level then never starts.
    [[nodiscard]] static bool Open(int32_t levelIndex, float speed);
    // What Open schedules for the end of the first frame; false when the level cannot start.
    static bool StartLevel(int32_t levelIndex, float speed);
    // True once the level Open scheduled could not start: the run has nothing to play.
    static bool StartFailed() { return startFailed_; }

private:
    static void StepPending();

    static inline int32_t pendingLevel_ = 0;  // 0: nothing to start
    static inline float pendingSpeed_ = 1.0f;
    static inline bool installed_ = false;
    static inline bool startFailed_ = false;
};

}  // namespace lawnkeep
