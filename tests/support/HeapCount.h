#pragma once

#include <cstdint>

namespace lawnkeep::testing {

// Calls to the global operator new made by this test program so far (every standard
// container allocates through it).
uint64_t HeapAllocationCount();

}  // namespace lawnkeep::testing
