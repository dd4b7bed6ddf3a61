#pragma once

#include <cstddef>

namespace engine {

// The coroutine frames of routines, kept for reuse by size class: a routine of a size that has
// run before starts without touching the heap, so a game that starts routines every frame
// (a sound's release, a token's flight) allocates nothing once the first of each size has run.
// A class that runs dry takes a whole batch at once; the first to run dry fills every class.
// Frames of the frame thread only.
class RoutineFrames {
public:
    static void* Allocate(std::size_t size);
    static void Release(void* frame, std::size_t size) noexcept;
    // Frames of the class of `size` waiting for reuse.
    static std::size_t FreeCount(std::size_t size);

    static constexpr std::size_t kLargest = 4096;  // larger frames go to the heap each time
    static constexpr std::size_t kBatch = 64;

private:
    struct FreeFrame {
        FreeFrame* next;
    };
    static int ClassOf(std::size_t size);
    static void Refill(int sizeClass);
    static void Fill(int sizeClass);
};

}  // namespace engine
