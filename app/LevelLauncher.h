#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Handle.h"

namespace lawnkeep {

class LevelManager;

// Opens the first scene of a run: the title, or with --level N the level scene, where N is
// chosen on the level menu at the end of the first frame as a player would choose it; the level
// menu then opens the seed selection.
class LevelLauncher {
public:
    static constexpr const char* kLevelScene = "GameScene";
    static constexpr const char* kTitleScene = "MainMenu";
    // The level menu loads the chosen level one frame after the choice.
    static constexpr int kFramesToLoad = 2;

    // Puts the pending start at the end of each frame; once for the run.
    static void InstallSystem();

    // False when the scene cannot be opened. levelIndex 0 chooses no level.
    [[nodiscard]] static bool Open(const std::string& scene, int32_t levelIndex, float speed);
    // What Open schedules for the end of the first frame; false when the level menu cannot
    // choose the level.
    static bool StartLevel(int32_t levelIndex);
    // True once the level Open scheduled could not start: the run has nothing to play.
    static bool StartFailed() { return startFailed_; }

private:
    static void Step();
    static void FollowLevelLoads();
    static void StepPending();
    static void StepLoading();
    static void StartWithoutSeedSelection();

    static inline int32_t pendingLevel_ = 0;  // 0: nothing to start
    static inline float speed_ = 1.0f;
    static inline int loadingFrames_ = 0;  // frames left for the level asked for to load
    static inline bool loadHeard_ = false;
    static inline engine::Handle<LevelManager> followed_;
    static inline bool installed_ = false;
    static inline bool startFailed_ = false;
};

}  // namespace lawnkeep
