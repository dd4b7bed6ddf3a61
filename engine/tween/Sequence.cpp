/*
 * Strings tweens into one TweenRunner record: Create makes the empty record, Append moves a
 * tween's track to the end of its list, and the runner plays the list from there. The object holds
 * just an id, looked up on each call, so calls made after the record has ended change nothing.
 */
#include "engine/tween/Sequence.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

Sequence Sequence::Create() {
    return Sequence(TweenRunner::Make(true).id);
}

bool Sequence::Append(Tween tween) {
    TweenRunner::Record* self = TweenRunner::Find(id_);
    // Appending works only in the frame of Create: made in frame 10, firstFrame is 11, so from
    // frame 11 on it is refused.
    if (self == nullptr || !TweenRunner::IsUnstarted(*self)) {
        Log::Warning("Sequence: cannot append to a sequence that has started or ended");
        return false;
    }
    const TweenRunner::Record* other = TweenRunner::Find(tween.id());
    TweenTrack taken;
    // Take moves a single track, so a whole sequence is refused.
    if (other == nullptr || other->sequence || !TweenRunner::Take(tween.id(), taken)) {
        Log::Warning("Sequence: only a tween that has not started can be appended");
        return false;
    }
    // Take may not move records, but look the sequence up again rather than trust that.
    TweenRunner::Find(id_)->tracks.push_back(std::move(taken));
    return true;
}

Sequence& Sequence::SetUnscaled(bool unscaled) {
    if (TweenRunner::Record* record = TweenRunner::Find(id_)) {
        record->unscaled = unscaled;
    }
    return *this;
}

Sequence& Sequence::OnComplete(InlineFunction<void()> callback) {
    if (TweenRunner::Record* record = TweenRunner::Find(id_)) {
        record->onComplete = std::move(callback);
    }
    return *this;
}

bool Sequence::IsActive() const {
    return TweenRunner::Find(id_) != nullptr;
}

void Sequence::Kill() {
    TweenRunner::End(id_);
}

}  // namespace engine
