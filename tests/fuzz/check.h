#pragma once
// A promise of the code under fuzzing that an input broke: the message names it, and the abort makes
// libFuzzer keep the input as a crash.

#include <cstdio>
#include <cstdlib>

namespace wx::fuzz {

inline void Check(bool condition, const char* promise) {
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

} // namespace wx::fuzz
