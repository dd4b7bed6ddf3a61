#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace engine {

// One animated property of one target. apply gets the eased progress (beyond 0..1 for the
// back easings) and whether the track is done; the first call reads the start value, and the
// last lands exactly on the end value.
struct TweenTrack {
    Handle<Object> target;
    float duration = 0.0f;
    Ease ease = Ease::OutQuad;
    InlineFunction<void(float eased, bool finished)> apply;
    InlineFunction<void()> onComplete;
};

// Plays every tween and sequence once a frame, in the tween phase, in the order they were made.
// A tween made during a frame first moves in the next one. When the target of the running track
// is destroyed, the tween ends silently (no completion callback).
class TweenRunner {
public:
    struct Record {
        uint64_t id = 0;
        bool sequence = false;
        std::vector<TweenTrack> tracks;  // one for a tween; the appended ones for a sequence
        size_t current = 0;
        double elapsed = 0.0;  // within the current track
        bool unscaled = false;
        bool ended = false;
        int firstFrame = 0;
        InlineFunction<void()> onComplete;
    };

    // A new record in play, with a fresh id, made from one an ended tween left: its track list
    // keeps its room. Valid until the next Make.
    static Record& Make(bool sequence);
    // Null when the id is unknown or its tween has ended.
    static Record* Find(uint64_t id);
    // True while the tween has not advanced yet (so it can still go into a sequence).
    static bool IsUnstarted(const Record& record);
    // Takes an unstarted tween out of play, its track into `out`; its record keeps its room.
    [[nodiscard]] static bool Take(uint64_t id, TweenTrack& out);
    static void End(uint64_t id);
    // Ends every tween with a track on the target; how many ended.
    static int EndTarget(const Object* target);
    static bool HasTarget(const Object* target);
    static int activeCount();

    static void Step();
    static void Reset();

private:
    static void Advance(size_t index, double delta);
    static void Finish(size_t index);
    static void RetireEnded();
};

}  // namespace engine
