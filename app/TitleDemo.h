#pragma once

#include <optional>

#include "app/AutoPlayer.h"
#include "engine/data/PreferenceStore.h"

namespace lawnkeep {

// The title's idle demo: after a while without input on the title, the bot plays the first
// level; a tap or a key brings the title back as it was. The demo plays on a store of its own
// in memory, so the player's progress and settings are neither read nor written; the world it
// played in is cleared before the player's store returns.
class TitleDemo {
public:
    static constexpr float kDefaultIdleSeconds = 30.0f;
    static constexpr int kDemoLevel = 1;

    // Watches the title at the end of each frame; once for the run.
    static void InstallSystem(float idleSeconds);

    explicit TitleDemo(float idleSeconds) : idleSeconds_(idleSeconds) {}
    void Step();
    void Reset();

private:
    enum class Stage { Watching, Loading, Playing, Leaving };

    static bool OnTitle();
    static bool PlayerActed(bool pressedByBot);
    void Watch();
    void Begin();
    void End();

    float idleSeconds_;
    float idle_ = 0.0f;
    Stage stage_ = Stage::Watching;
    AutoPlayer bot_;
    std::optional<engine::PreferenceStore> playerStore_;
};

}  // namespace lawnkeep
