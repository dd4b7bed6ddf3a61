#pragma once

#include <cstdint>

#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace engine {

// Names one running tween (made by Tweens). Every call on a tween that has ended, or that went
// into a sequence, does nothing; the handle then reads as inactive.
class Tween {
public:
    Tween() = default;
    explicit Tween(uint64_t id) : id_(id) {}

    // The default is Ease::OutQuad.
    Tween& SetEase(Ease ease);
    // Runs on real time, ignoring the time scale (a pause menu's own animation).
    Tween& SetUnscaled(bool unscaled = true);
    // Runs once the end value is reached; never when the tween is killed or its target dies.
    Tween& OnComplete(InlineFunction<void()> callback);

    bool IsActive() const;
    // Stops where it is, without the completion callback.
    void Kill();
    uint64_t id() const { return id_; }

private:
    uint64_t id_ = 0;
};

}  // namespace engine
