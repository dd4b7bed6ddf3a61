/*
 * Moves two clocks on by one fixed step, one scaled and one not, and can zero them for a restart.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::Advance() {
    unscaledDeltaTime_ = kFixedStep;
    deltaTime_ = kFixedStep * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDeltaTime_;
    ++frameCount_;
}

void Time::Reset() {
    deltaTime_ = 0.0f;
    unscaledDeltaTime_ = 0.0f;
    time_ = 0.0;
    unscaledTime_ = 0.0;
    timeScale_ = 1.0f;
    frameCount_ = 0;
}

}  // namespace engine
