#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/Coroutine.h"
#include "engine/core/RoutineFrames.h"

namespace engine {

class Behaviour;

// What a routine may wait for.
struct WaitForSeconds {
    float seconds;  // scaled game time
};
struct WaitForSecondsRealtime {
    float seconds;  // real time, ignores the time scale
};
struct NextFrame {};
// Await it as a named local: `WaitUntil gate{[=] { ... }}; co_await gate;`. g++ 12 destroys a
// capturing lambda twice when it is a temporary inside a co_await, so the temporary form does
// not compile.
struct WaitUntil {
    std::function<bool()> condition;  // checked once a frame
};

// Names a started routine; stays valid (and reads as finished) after it ends.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool IsRunning() const;
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    uint64_t id_ = 0;
};

// A timed routine: a coroutine that the frame scheduler resumes at frame boundaries.
// Start it with Behaviour::StartCoroutine; inside, co_await one of the waits above, another
// Routine (started on the same owner and awaited to its end) or a RoutineHandle.
class Routine {
public:
    struct Wait {
        enum class Kind { Frame, Seconds, Realtime, Until, Routine };
        Kind kind = Kind::Frame;
        double until = 0.0;
        // The awaited WaitUntil's, which lives in the suspended frame: waiting copies nothing.
        const std::function<bool()>* condition = nullptr;
        uint64_t routine = 0;
        int frame = 0;  // set during this frame: not due before the next one
    };

    struct Suspend {
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(coro::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Wait wait;
        Behaviour* owner = nullptr;

        // Frames are recycled rather than made and freed: see RoutineFrames.
        static void* operator new(std::size_t size) { return RoutineFrames::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            RoutineFrames::Release(frame, size);
        }

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        Suspend await_transform(WaitForSeconds w);
        Suspend await_transform(WaitForSecondsRealtime w);
        Suspend await_transform(NextFrame);
        Suspend await_transform(WaitUntil& w);
        Suspend await_transform(WaitUntil&& w) = delete;
        Suspend await_transform(RoutineHandle routine);
        Suspend await_transform(Routine routine);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Discard();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Discard(); }

    // Hands the coroutine to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void Discard() {
        if (handle_) {
            handle_.destroy();
        }
    }
    Handle handle_;
};

}  // namespace engine
