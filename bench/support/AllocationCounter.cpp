/*
 * Keeps one process-wide count of heap allocations by standing in for the allocator. With glibc
 * and no sanitizer detected, the C allocation functions are defined here, add to the count and
 * forward to glibc's `__libc_` entry points; otherwise the global `operator new` family counts and
 * calls `std::malloc`. Frees are not subtracted, so a caller measures a stretch of work by the
 * difference of two readings.
 */
#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations made by other files' static initialisers are counted rather
// than wiped.
std::atomic<uint64_t> allocations{0};

void Count() {
    // Relaxed order is enough: no other data is published through the count, and the add is still
    // atomic across threads.
    allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

uint64_t lawnkeep::bench::AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

// A sanitizer brings its own allocator: there only `new` is counted.
#if defined(__SANITIZE_ADDRESS__)
#define LAWNKEEP_COUNT_NEW_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LAWNKEEP_COUNT_NEW_ONLY 1
#endif
#endif

#if defined(__GLIBC__) && !defined(LAWNKEEP_COUNT_NEW_ONLY)

// Every heap allocation of the process, `new` and the libraries' own alike, goes through these,
// which take the C library's place and hand the work to it.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
    // Counts one per call, even when the block is resized in place.
    Count();
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    // A power of two shares no bit with the number below it: 24 & 23 is 16, so 24 is refused. A
    // refused call is not counted and leaves `*out` alone.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    Count();
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *out = block;
    return 0;
}
void free(void* block) noexcept {
    __libc_free(block);
}
}

#else

void* operator new(std::size_t size) {
    Count();
    // `malloc(0)` may return null, which would look like exhausted memory here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwards without counting, since the scalar form already does.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

#endif
