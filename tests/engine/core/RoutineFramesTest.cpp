/*
 * Checks how coroutine frames are recycled by size class: a released frame goes on its class's
 * free list and is handed out again before new memory is used. The tests call Allocate and Release
 * directly with matching sizes, then go through a real Routine. The lists outlive a single test,
 * so counts are compared with an earlier reading.
 */
#include "engine/core/RoutineFrames.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/Routine.h"
#include "tests/support/HeapCount.h"

namespace {

using engine::RoutineFrames;

TEST(RoutineFramesTest, AReleasedFrameIsTheNextOneOfItsClass) {
    struct Case {
        std::size_t first, second;  // sizes of one class
    };
    // Classes double in size from 64 bytes, so 1 and 64 share one, 65 falls into the next with
    // 128, and 3000 shares the one of 4096.
    for (const Case c : {Case{1, 64}, Case{65, 128}, Case{3000, 4096}}) {
        SCOPED_TRACE(c.first);
        void* frame = RoutineFrames::Allocate(c.first);
        std::memset(frame, 0xAB, c.first);  // all of it is usable
        RoutineFrames::Release(frame, c.first);
        void* again = RoutineFrames::Allocate(c.second);
        EXPECT_EQ(again, frame);
        RoutineFrames::Release(again, c.second);
    }
}

TEST(RoutineFramesTest, ClassesDoNotShareFramesAndLiveFramesNeverOverlap) {
    std::vector<void*> live;
    std::set<void*> seen;
    // More than two batches' worth, so the class has to grow while earlier frames are still in
    // use.
    for (int i = 0; i < static_cast<int>(RoutineFrames::kBatch) * 2 + 3; ++i) {
        void* frame = RoutineFrames::Allocate(200);
        std::memset(frame, i & 0xFF, 200);
        EXPECT_TRUE(seen.insert(frame).second) << "handed out twice while live";
        live.push_back(frame);
    }
    void* other = RoutineFrames::Allocate(100);
    EXPECT_EQ(seen.count(other), 0u);
    RoutineFrames::Release(other, 100);
    // Read while the frames are still held, so releasing them must raise it by exactly their
    // number.
    const std::size_t before = RoutineFrames::FreeCount(200);
    for (void* frame : live) {
        RoutineFrames::Release(frame, 200);
    }
    EXPECT_EQ(RoutineFrames::FreeCount(200), before + live.size());
}

// A boss's wait is the first routine of its size, met in the middle of play: once any routine
// has run, its frame is there.
TEST(RoutineFramesTest, AClassFirstMetAfterAnotherTakesNothingFromTheHeap) {
    // This one frame of the smallest class has to stock the larger classes as well.
    RoutineFrames::Release(RoutineFrames::Allocate(64), 64);
    for (std::size_t size = 64; size <= RoutineFrames::kLargest; size *= 2) {
        SCOPED_TRACE(size);
        const uint64_t before = lawnkeep::testing::HeapAllocationCount();
        void* frame = RoutineFrames::Allocate(size);
        EXPECT_EQ(lawnkeep::testing::HeapAllocationCount() - before, 0u);
        RoutineFrames::Release(frame, size);
    }
}

TEST(RoutineFramesTest, FramesAboveTheLargestClassAreNotKept) {
    const std::size_t size = RoutineFrames::kLargest + 1;
    void* frame = RoutineFrames::Allocate(size);
    std::memset(frame, 0, size);
    RoutineFrames::Release(frame, size);
    EXPECT_EQ(RoutineFrames::FreeCount(size), 0u);
}

engine::Routine Counting(int& steps) {
    ++steps;
    co_return;
}

// Sums over the classes because the size of a coroutine frame is the compiler's choice.
std::size_t FreeFrames() {
    std::size_t count = 0;
    for (std::size_t size = 64; size <= RoutineFrames::kLargest; size *= 2) {
        count += RoutineFrames::FreeCount(size);
    }
    return count;
}

TEST(RoutineFramesTest, ARoutineTakesAFrameAndGivesItBackWhenDestroyed) {
    int steps = 0;
    { engine::Routine warm = Counting(steps); }  // its class has frames from here on
    const std::size_t free = FreeFrames();
    {
        engine::Routine routine = Counting(steps);
        EXPECT_EQ(FreeFrames(), free - 1);
    }
    EXPECT_EQ(FreeFrames(), free);
    EXPECT_EQ(steps, 0) << "never run";
}

}  // namespace
