#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <type_traits>

#include "engine/core/Vector2.h"
#include "engine/input/KeyCode.h"

namespace lawnkeep {

// Random input for soak runs (--monkey): taps on whatever can be tapped (buttons, sliders,
// cards, cells, sun) and anywhere on screen, drags, and key presses with Escape among them.
// Everything goes through the engine's input queue, the way a player's input does. It draws
// from its own generator seeded with the run's seed: the game's random sequence is left alone
// and a failing seed plays the same input again.
class MonkeyPlayer {
public:
    static constexpr int kFramesBetweenActions = 5;
    static constexpr int kDragFrames = 8;

    // Puts the monkey's step at the end of each frame; once for the run.
    static void InstallSystem(uint32_t seed);

    explicit MonkeyPlayer(uint32_t seed) : random_(seed) {}
    void Step();

private:
    enum class Action { Widget, Cell, Sun, Anywhere, Drag, Key };

    Action PickAction();
    std::optional<engine::Vector2> PickWidget();
    std::optional<engine::Vector2> PickCell();
    std::optional<engine::Vector2> PickSun();
    engine::Vector2 PickAnywhere();
    engine::KeyCode PickKey();
    void Tap(engine::Vector2 screenPoint);
    void Press(engine::Vector2 at, engine::Vector2 releaseAt, int frames);
    void PressKey(engine::KeyCode key);

    template <typename T>
    T Uniform(T low, T high) {
        if constexpr (std::is_integral_v<T>) {
            return std::uniform_int_distribution<T>(low, high)(random_);
        } else {
            return std::uniform_real_distribution<T>(low, high)(random_);
        }
    }

    std::mt19937 random_;
    int framesToWait_ = 0;
    std::optional<engine::Vector2> releaseAt_;
    int framesToRelease_ = 0;
};

}  // namespace lawnkeep
