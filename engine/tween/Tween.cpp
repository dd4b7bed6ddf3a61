/*
 * Passes calls on a tween handle to its TweenRunner record, found by id each time; once that
 * record has ended or been taken, the setters quietly do nothing.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/tween/TweenRunner.h"

namespace engine {
namespace {

// A live tween's record holds its one track, since Take ends the record as it empties it.
TweenTrack* TrackOf(uint64_t id) {
    TweenRunner::Record* record = TweenRunner::Find(id);
    return record != nullptr && !record->sequence ? &record->tracks.front() : nullptr;
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (TweenTrack* track = TrackOf(id_)) {
        track->ease = ease;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    // Set on the record, so it stays behind when Take moves the track into a sequence.
    if (TweenRunner::Record* record = TweenRunner::Find(id_)) {
        record->unscaled = unscaled;
    }
    return *this;
}

Tween& Tween::OnComplete(InlineFunction<void()> callback) {
    // Kept on the track, so it still runs once the tween plays inside a sequence.
    if (TweenTrack* track = TrackOf(id_)) {
        track->onComplete = std::move(callback);
    }
    return *this;
}

bool Tween::IsActive() const {
    return TweenRunner::Find(id_) != nullptr;
}

void Tween::Kill() {
    TweenRunner::End(id_);
}

}  // namespace engine
