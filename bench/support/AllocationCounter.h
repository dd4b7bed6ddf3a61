#pragma once

#include <cstdint>

namespace lawnkeep::bench {

// Heap allocations made by this process so far (every operator new counts).
uint64_t AllocationCount();

}  // namespace lawnkeep::bench
