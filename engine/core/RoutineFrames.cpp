#include "engine/core/RoutineFrames.h"

#include <array>
#include <new>

namespace engine {
namespace {

constexpr std::size_t kSmallest = 64;
constexpr int kClasses = 7;  // 64, 128, ... 4096

std::array<void*, kClasses>& FreeLists() {
    static std::array<void*, kClasses> lists{};
    return lists;
}

std::size_t ClassSize(int sizeClass) {
    return kSmallest << sizeClass;
}

}  // namespace

int RoutineFrames::ClassOf(std::size_t size) {
    int sizeClass = 0;
    while (ClassSize(sizeClass) < size) {
        ++sizeClass;
    }
    return sizeClass;
}

// The first class to run dry fills every empty one: a routine of a size first met in play (a
// boss's wait) finds its frame. Later a class that runs dry takes a batch of its own.
void RoutineFrames::Refill(int sizeClass) {
    static bool everyClassFilled = false;
    if (everyClassFilled) {
        Fill(sizeClass);
        return;
    }
    everyClassFilled = true;
    for (int each = 0; each < kClasses; ++each) {
        if (FreeLists()[static_cast<std::size_t>(each)] == nullptr) {
            Fill(each);
        }
    }
}

// The batch is never given back: its frames keep coming round for the whole run.
void RoutineFrames::Fill(int sizeClass) {
    const std::size_t size = ClassSize(sizeClass);
    auto* batch = static_cast<unsigned char*>(::operator new(size* kBatch));
    void*& head = FreeLists()[static_cast<std::size_t>(sizeClass)];
    for (std::size_t i = kBatch; i-- > 0;) {
        head = new (batch + i * size) FreeFrame{static_cast<FreeFrame*>(head)};
    }
}

void* RoutineFrames::Allocate(std::size_t size) {
    if (size > kLargest) {
        return ::operator new(size);
    }
    const int sizeClass = ClassOf(size);
    void*& head = FreeLists()[static_cast<std::size_t>(sizeClass)];
    if (head == nullptr) {
        Refill(sizeClass);
    }
    auto* frame = static_cast<FreeFrame*>(head);
    head = frame->next;
    return frame;
}

void RoutineFrames::Release(void* frame, std::size_t size) noexcept {
    if (frame == nullptr) {
        return;
    }
    if (size > kLargest) {
        ::operator delete(frame);
        return;
    }
    void*& head = FreeLists()[static_cast<std::size_t>(ClassOf(size))];
    head = new (frame) FreeFrame{static_cast<FreeFrame*>(head)};
}

std::size_t RoutineFrames::FreeCount(std::size_t size) {
    if (size > kLargest) {
        return 0;
    }
    std::size_t count = 0;
    for (auto* frame =
             static_cast<FreeFrame*>(FreeLists()[static_cast<std::size_t>(ClassOf(size))]);
         frame != nullptr; frame = frame->next) {
        ++count;
    }
    return count;
}

}  // namespace engine
