#pragma once

#include <cstdint>

#include "engine/tween/Tween.h"

namespace engine {

// Tweens played one after another; each reads its start value when its turn comes. The whole
// sequence ends silently when the target of the playing tween is destroyed.
class Sequence {
public:
    Sequence() = default;
    static Sequence Create();

    // Takes a tween that has not moved yet out of play and queues it at the end. False, with a
    // warning, for a tween that has started, has ended or sits in another sequence, or when
    // this sequence has started playing.
    [[nodiscard]] bool Append(Tween tween);
    Sequence& SetUnscaled(bool unscaled = true);
    // Runs after the last tween's own callback.
    Sequence& OnComplete(InlineFunction<void()> callback);

    bool IsActive() const;
    void Kill();
    uint64_t id() const { return id_; }

private:
    explicit Sequence(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

}  // namespace engine
