#include "tests/support/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

namespace lawnkeep::testing {

uint64_t HeapAllocationCount() {
    return allocations.load();
}

}  // namespace lawnkeep::testing

// Counted replacements of the global forms; the array forms and the aligned ones route here or
// keep their own pairs. The non-throwing form is replaced too: its memory comes back through
// the plain delete (a temporary buffer of std::stable_sort does that), which a sanitizer's own
// form would not match.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
