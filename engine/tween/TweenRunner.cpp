#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <utility>

#include "engine/core/Time.h"

namespace engine {
namespace {

// Sums of float frame steps fall a hair short of round durations (30 × 1/60 vs 0.5).
constexpr double kTimeEpsilon = 1e-6;
// Records made with the first tween, each with room for a track: a tween started in play finds
// one to reuse rather than growing the list or a new record's tracks.
constexpr size_t kRecordRoom = 64;

// Records [0, live) are in play, in the order made; the rest ended and wait for reuse.
struct State {
    std::vector<TweenRunner::Record> records;
    size_t live = 0;
    uint64_t nextId = 0;
};

State& S() {
    static State state;
    return state;
}

TweenRunner::Record* LiveBegin() {
    return S().records.data();
}

TweenRunner::Record* LiveEnd() {
    return S().records.data() + S().live;
}

bool Targets(const TweenRunner::Record& record, const Object* target) {
    return std::any_of(record.tracks.begin(), record.tracks.end(),
                       [target](const TweenTrack& t) { return t.target.GetObject() == target; });
}

}  // namespace

TweenRunner::Record& TweenRunner::Make(bool sequence) {
    State& state = S();
    if (state.records.empty()) {
        state.records.resize(kRecordRoom);
        for (Record& spare : state.records) {
            spare.tracks.reserve(1);
        }
    }
    if (state.live == state.records.size()) {
        state.records.emplace_back();
    }
    Record& record = state.records[state.live++];
    std::vector<TweenTrack> tracks = std::move(record.tracks);
    tracks.clear();
    record = Record{};
    record.tracks = std::move(tracks);
    record.id = ++state.nextId;
    record.sequence = sequence;
    record.firstFrame = Time::frameCount() + 1;
    return record;
}

TweenRunner::Record* TweenRunner::Find(uint64_t id) {
    for (Record* record = LiveBegin(); record != LiveEnd(); ++record) {
        if (record->id == id) {
            return record->ended ? nullptr : record;
        }
    }
    return nullptr;
}

bool TweenRunner::IsUnstarted(const Record& record) {
    return record.current == 0 && record.elapsed == 0.0 && record.firstFrame > Time::frameCount();
}

bool TweenRunner::Take(uint64_t id, TweenTrack& out) {
    Record* it = std::find_if(LiveBegin(), LiveEnd(),
                              [id](const Record& r) { return r.id == id && !r.ended; });
    if (it == LiveEnd() || !IsUnstarted(*it) || it->tracks.empty()) {
        return false;
    }
    out = std::move(it->tracks.front());
    it->ended = true;
    it->tracks.clear();
    return true;
}

void TweenRunner::End(uint64_t id) {
    if (Record* record = Find(id)) {
        record->ended = true;
    }
}

int TweenRunner::EndTarget(const Object* target) {
    if (target == nullptr) {
        return 0;
    }
    int ended = 0;
    for (Record* record = LiveBegin(); record != LiveEnd(); ++record) {
        if (!record->ended && Targets(*record, target)) {
            record->ended = true;
            ++ended;
        }
    }
    return ended;
}

bool TweenRunner::HasTarget(const Object* target) {
    return target != nullptr && std::any_of(LiveBegin(), LiveEnd(), [target](const Record& r) {
               return !r.ended && Targets(r, target);
           });
}

int TweenRunner::activeCount() {
    return static_cast<int>(
        std::count_if(LiveBegin(), LiveEnd(), [](const Record& r) { return !r.ended; }));
}

void TweenRunner::Step() {
    State& state = S();
    // Callbacks may add tweens; those wait for the next frame anyway.
    const size_t count = state.live;
    for (size_t i = 0; i < count; ++i) {
        const Record& record = state.records[i];
        if (record.ended || record.firstFrame > Time::frameCount()) {
            continue;
        }
        Advance(i, record.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    RetireEnded();
}

// Keeps the records in play in order at the front; the ended ones drop what they hold (a
// callback's captures go now, as they would have with the record) but keep their lists' room.
void TweenRunner::RetireEnded() {
    State& state = S();
    size_t kept = 0;
    for (size_t i = 0; i < state.live; ++i) {
        Record& record = state.records[i];
        if (record.ended) {
            record.tracks.clear();
            record.onComplete = nullptr;
            continue;
        }
        if (i != kept) {
            std::swap(state.records[kept], record);
        }
        ++kept;
    }
    state.live = kept;
}

void TweenRunner::Advance(size_t index, double delta) {
    auto& records = S().records;
    for (;;) {
        Record& record = records[index];
        if (record.ended) {
            return;
        }
        if (record.current >= record.tracks.size()) {
            Finish(index);
            return;
        }
        TweenTrack& track = record.tracks[record.current];
        if (!track.target) {
            record.ended = true;
            return;
        }
        record.elapsed += delta;
        if (record.elapsed + kTimeEpsilon < track.duration) {
            track.apply(Evaluate(track.ease, static_cast<float>(record.elapsed / track.duration)),
                        false);
            return;
        }
        track.apply(1.0f, true);
        // The time past this track's end goes to the next one.
        delta = std::max(0.0, record.elapsed - track.duration);
        record.elapsed = 0.0;
        ++record.current;
        InlineFunction<void()> done = std::move(track.onComplete);
        if (done) {
            done();  // may add tweens, so the record is looked up again
        }
    }
}

void TweenRunner::Finish(size_t index) {
    Record& record = S().records[index];
    record.ended = true;
    InlineFunction<void()> done = std::move(record.onComplete);
    if (done) {
        done();
    }
}

void TweenRunner::Reset() {
    S().records.clear();
    S().live = 0;
}

}  // namespace engine
