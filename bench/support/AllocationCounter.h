#pragma once

#include <cstdint>

namespace lawnkeep::bench {

// Heap allocations made by this process so far: every malloc, calloc, realloc and aligned
// allocation, those behind `new` included (only `new` under a sanitizer).
uint64_t AllocationCount();

}  // namespace lawnkeep::bench
