#pragma once

#include <deque>
#include <optional>

#include "engine/core/Vector2.h"
#include "game/Shared/GridPosition.h"

namespace lawnkeep {

class SeedCard;

// A player bot for --autoplay. It looks at what a player sees (the cards, the sun tokens, the
// zombies on the lawn, the sun balance) and acts only by queueing pointer taps into the
// engine's input, so it pays for everything and goes through the same path as recorded input.
class AutoPlayer {
public:
    // Frames at game speed 1 between the steps of one action, so each tap lands in its own
    // frame as a player's would and the card's flight or the drag has begun. A faster game
    // takes fewer frames, so the bot keeps up in game time.
    static constexpr int kFramesBetweenTaps = 12;
    static constexpr int kMaxCards = 6;
    // A player looks at the lawn a few times a second, not every frame.
    static constexpr int kFramesBetweenLooks = 6;

    // Puts the bot's step at the end of each frame; once for the run. A bot that does not
    // plant only picks the cards and starts the level: nobody defends.
    static void InstallSystem(bool plants);

    // Decides and queues this frame's input; public so a test can step it on a small scene.
    void Step();
    void Reset();
    // True when the last step pressed the pointer: that press is the bot's, not a player's.
    bool PressedInLastStep() const { return pressedInLastStep_; }

private:
    struct Tap {
        int delayFrames = 0;
        engine::Vector2 screenPoint;
        bool moveOnly = false;
    };

    bool StepSeedSelection();
    void StepPlay();
    bool TapSunToken();
    bool UseFertilizer();
    bool PlantSomething();
    // Frames at game speed 1 as frames at the speed now, at least one.
    static int AtGameSpeed(int frames);
    void PlanTap(engine::Vector2 screenPoint, int delayFrames);
    void PlanPlanting(const SeedCard& card, GridPosition cell);
    void DeliverDueTaps();

    std::deque<Tap> plan_;
    bool releasePending_ = false;
    int framesToLook_ = 0;
    bool plants_ = true;
    bool pressedInLastStep_ = false;
    engine::Vector2 releasePoint_;
};

}  // namespace lawnkeep
