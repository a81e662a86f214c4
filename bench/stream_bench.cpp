// Typed Int32 reads from one data file held in memory, the bulk of every level load.

#include "core/mass_file_stream.h"

#include <benchmark/benchmark.h>

namespace {

void TypedInt32Reads(benchmark::State& state) {
    constexpr size_t Values = 1 << 20;
    std::vector<uint8_t> bytes(Values * 4);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 13);
    }
    wx::TMassFileStream stream("bench", std::move(bytes));
    for (auto _ : state) {
        stream.Seek(0, 0);
        int32_t sum = 0;
        for (size_t i = 0; i < Values; ++i) {
            sum += stream.ReadIntegerValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Values) * 4);
}
BENCHMARK(TypedInt32Reads);

} // namespace
