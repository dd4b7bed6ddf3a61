/*
 * Turns each co_await inside a routine into a Wait record in its promise. The returned Suspend
 * makes the coroutine pause, and RoutineScheduler later reads the record to decide when to resume
 * it. Each record carries the current frame number, so even a wait of zero seconds lasts until a
 * later frame.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

bool RoutineHandle::IsRunning() const {
    return RoutineScheduler::IsRunning(*this);
}

// Rethrows to learn the type, then swallows it: the routine ends as if it had returned and the
// scheduler carries on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine ended by an exception: {0}", e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
}

Routine::Suspend Routine::promise_type::await_transform(WaitForSeconds w) {
    // The deadline is absolute: waiting 0.5 s at time 10.0 stores 10.5.
    wait = {Wait::Kind::Seconds, Time::timeAsDouble() + w.seconds, {}, 0, Time::frameCount()};
    return {false};
}

Routine::Suspend Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = {
        Wait::Kind::Realtime, Time::unscaledTimeAsDouble() + w.seconds, {}, 0, Time::frameCount()};
    return {false};
}

Routine::Suspend Routine::promise_type::await_transform(NextFrame) {
    wait = {Wait::Kind::Frame, 0.0, {}, 0, Time::frameCount()};
    return {false};
}

Routine::Suspend Routine::promise_type::await_transform(WaitUntil& w) {
    wait = {Wait::Kind::Until, 0.0, &w.condition, 0, Time::frameCount()};
    return {false};
}

Routine::Suspend Routine::promise_type::await_transform(RoutineHandle routine) {
    if (!routine.IsRunning()) {
        // Nothing to wait for, so the caller goes on without suspending.
        return {true};
    }
    wait = {Wait::Kind::Routine, 0.0, {}, routine.id(), Time::frameCount()};
    return {false};
}

Routine::Suspend Routine::promise_type::await_transform(Routine routine) {
    // Start runs the child to its first wait; if it ends there, the parent continues in the same
    // frame.
    return await_transform(RoutineScheduler::Start(owner, std::move(routine)));
}

}  // namespace engine
