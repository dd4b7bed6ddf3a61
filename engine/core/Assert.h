#pragma once

// LAWNKEEP_ASSERT(condition) checks an internal invariant: an index, slot or handle that the
// code trusts because it made it. Debug and sanitizer builds (no NDEBUG) stop at a broken one
// with its condition and place; optimised builds compile the check away, never evaluating it.
// Input from content, the player or a caller is not an invariant: it is logged and refused.
#ifdef NDEBUG
#define LAWNKEEP_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#else
#define LAWNKEEP_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::engine::Assert::Fail(#condition, __FILE__, __LINE__))
#endif

namespace engine {

class Assert {
public:
    // Writes the broken condition and its place to stderr, then aborts.
    [[noreturn]] static void Fail(const char* condition, const char* file, int line);
};

}  // namespace engine
