#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Behaviour;

// Runs every started routine. Routines resume once a frame, in the order they were started,
// when what they wait for has come; a stopped routine's frame is freed.
class RoutineScheduler {
public:
    // Runs the routine up to its first wait, then keeps it until it ends or is stopped.
    static RoutineHandle Start(Behaviour* owner, Routine routine);
    static void Stop(RoutineHandle routine);
    static void StopAll(const Behaviour* owner);
    static bool IsRunning(RoutineHandle routine);
    static int RunningCount();

    static void Tick();
    static void Reset();
    static void Reserve(size_t routines) { Entries().reserve(routines); }

private:
    struct Entry {
        uint64_t id;
        Routine::Handle handle;
        Behaviour* owner;
        bool resuming = false;
        bool finished = false;
    };

    static void Resume(size_t index);
    static bool IsDue(const Routine::Wait& wait);
    static void Finish(Entry& entry);
    static Entry* FindEntry(uint64_t id);
    static std::vector<Entry>& Entries();
};

}  // namespace engine
