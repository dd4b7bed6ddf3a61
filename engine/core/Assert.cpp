/*
 * Prints the broken condition to stderr and flushes it, since abort need not flush open streams.
 */
#include "engine/core/Assert.h"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

void Assert::Fail(const char* condition, const char* file, int line) {
    fmt::print(stderr, "internal invariant broken: {0} ({1}:{2})\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
