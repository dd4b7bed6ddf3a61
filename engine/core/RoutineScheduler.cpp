/*
 * Keeps the started routines in a list sorted by id and resumes those whose wait is over. Start
 * appends an entry and runs it at once up to its first suspension; Tick then checks each entry
 * once and calls Resume for the due ones. Stopping only marks an entry finished and frees its
 * coroutine, while the entry itself stays until Tick or Reset removes it, so indices hold while
 * routines run.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Waits measured in seconds end when the clock reaches them, give or take float noise.
constexpr double kTimeSlack = 1e-5;

uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace

std::vector<RoutineScheduler::Entry>& RoutineScheduler::Entries() {
    static std::vector<Entry> entries;
    return entries;
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) {
        return {};
    }
    handle.promise().owner = owner;
    const uint64_t id = NextId();
    // Listed before it first runs, so code inside the routine can already stop it through its
    // owner.
    Entries().push_back(Entry{id, handle, owner});
    if (owner != nullptr) {
        ++owner->routineCount_;
    }
    Resume(Entries().size() - 1);
    return RoutineHandle(id);
}

// Ids grow with start order, and so does the list: a binary search finds an entry.
RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint64_t id) {
    std::vector<Entry>& entries = Entries();
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const Entry& e, uint64_t key) { return e.id < key; });
    return it != entries.end() && it->id == id ? &*it : nullptr;
}

// Ids start at 1, so an empty handle, with id 0, finds no entry.
bool RoutineScheduler::IsRunning(RoutineHandle routine) {
    const Entry* entry = FindEntry(routine.id());
    return entry != nullptr && !entry->finished;
}

int RoutineScheduler::RunningCount() {
    return static_cast<int>(std::count_if(Entries().begin(), Entries().end(),
                                          [](const Entry& e) { return !e.finished; }));
}

// Safe to repeat: the flag keeps the owner's count from dropping twice and the coroutine from
// being destroyed twice.
void RoutineScheduler::Finish(Entry& entry) {
    if (entry.finished) {
        return;
    }
    entry.finished = true;
    if (entry.owner != nullptr) {
        --entry.owner->routineCount_;
    }
    // A routine that stops itself is freed once it has suspended.
    if (!entry.resuming) {
        entry.handle.destroy();
    }
}

void RoutineScheduler::Stop(RoutineHandle routine) {
    if (Entry* entry = FindEntry(routine.id())) {
        Finish(*entry);
    }
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
    for (Entry& entry : Entries()) {
        if (entry.owner == owner && !entry.finished) {
            Finish(entry);
        }
    }
}

// Takes an index, not a reference, because the routine may start others and make the list
// reallocate.
void RoutineScheduler::Resume(size_t index) {
    Routine::Handle handle = Entries()[index].handle;
    Entries()[index].resuming = true;
    handle.resume();
    // The list may have grown while the routine ran; look the entry up again.
    Entry& entry = Entries()[index];
    entry.resuming = false;
    // Stopped during its own run: Finish left the coroutine alive, and now that it is suspended it
    // can be destroyed.
    if (entry.finished) {
        handle.destroy();
    } else if (handle.done()) {
        Finish(entry);
    }
}

bool RoutineScheduler::IsDue(const Routine::Wait& wait) {
    // A wait recorded in frame 7 is first looked at in frame 8.
    if (Time::frameCount() <= wait.frame) {
        return false;
    }
    switch (wait.kind) {
        case Routine::Wait::Kind::Frame:
            return true;
        case Routine::Wait::Kind::Seconds:
            // With a deadline of 10.5, a clock at 10.499995 already counts as there.
            return Time::timeAsDouble() + kTimeSlack >= wait.until;
        case Routine::Wait::Kind::Realtime:
            return Time::unscaledTimeAsDouble() + kTimeSlack >= wait.until;
        case Routine::Wait::Kind::Until:
            // A missing or empty condition counts as met, so the routine is not stuck.
            return wait.condition == nullptr || !*wait.condition || (*wait.condition)();
        case Routine::Wait::Kind::Routine:
            // A child started by its waiting parent sits later in the list, so if it ends in one
            // tick the parent resumes in the next.
            return !IsRunning(RoutineHandle(wait.routine));
    }
    return true;
}

void RoutineScheduler::Tick() {
    // Routines started during this tick have already run to their first wait; the fixed count
    // leaves them for the next one.
    const size_t count = Entries().size();
    for (size_t i = 0; i < count; ++i) {
        Entry& entry = Entries()[i];
        if (!entry.finished && IsDue(entry.handle.promise().wait)) {
            Resume(i);
        }
    }
    // Erasing keeps the order of the rest, which FindEntry's binary search relies on.
    std::erase_if(Entries(), [](const Entry& e) { return e.finished; });
}

void RoutineScheduler::Reset() {
    for (Entry& entry : Entries()) {
        Finish(entry);
    }
    Entries().clear();
}

}  // namespace engine
