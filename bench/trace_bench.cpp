#include "core/trace.h"

#include <benchmark/benchmark.h>

// Trace runs at the start of nearly every function, many thousands of times per frame: one call should
// cost 2 ns or less.
static void TraceOneCall(benchmark::State& state) {
    int32_t number = 0;
    for (auto _ : state) {
        wx::Trace(number);
        ++number;
        benchmark::DoNotOptimize(number);
    }
}
BENCHMARK(TraceOneCall);
