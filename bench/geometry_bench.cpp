// Speed of the segment test that the collision ray tests call for many edges per character vertex and
// step (goal: at most 15 ns a call on a mix of rejects and hits), with the deterministic sine and atan2
// for reference.

#include "core/det_math.h"
#include "core/my_geometry.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

struct TSegmentPair {
    wx::TMyPoint P1, P2, Q1, Q2;
};

// A fixed mix: most pairs are far apart (rejected by their boxes), some have overlapping boxes but miss,
// some cross.
std::array<TSegmentPair, 256> SegmentMix() {
    std::array<TSegmentPair, 256> pairs{};
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 134775813u + 1u;
        return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
    };
    for (TSegmentPair& pair : pairs) {
        const float x = next() * 100.0f;
        const float y = next() * 100.0f;
        pair.P1 = {x, y};
        pair.P2 = {x + next() * 10.0f - 5.0f, y + next() * 10.0f - 5.0f};
        const float qx = next() * 100.0f;
        const float qy = next() * 100.0f;
        pair.Q1 = {qx, qy};
        pair.Q2 = {qx + next() * 60.0f - 30.0f, qy + next() * 60.0f - 30.0f};
    }
    // Every fourth pair crosses for certain.
    for (size_t i = 0; i < pairs.size(); i += 4) {
        const float x = next() * 100.0f;
        const float y = next() * 100.0f;
        pairs[i] = {{x - 3.0f, y}, {x + 3.0f, y + 1.0f}, {x, y - 4.0f}, {x + 0.5f, y + 4.0f}};
    }
    return pairs;
}

void BM_SegmentIntersection(benchmark::State& state) {
    const std::array<TSegmentPair, 256> pairs = SegmentMix();
    int64_t hits = 0;
    for (auto _ : state) {
        for (const TSegmentPair& pair : pairs) {
            float x;
            float y;
            const bool meets = wx::SegmentIntersection(pair.P1, pair.P2, pair.Q1, pair.Q2, x, y);
            benchmark::DoNotOptimize(x);
            hits += meets ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
    state.counters["hit share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * static_cast<int64_t>(pairs.size()));
    // Shown in seconds per call.
    state.counters["per call"] = benchmark::Counter(
        static_cast<double>(pairs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SegmentIntersection);

void BM_DetSin(benchmark::State& state) {
    double angle = 0.1;
    double sum = 0.0;
    for (auto _ : state) {
        sum += wx::DetSin(angle);
        angle += 0.7;
        if (angle > 1e4) {
            angle -= 2e4;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DetSin);

void BM_DetAtan2(benchmark::State& state) {
    double y = -50.0;
    double sum = 0.0;
    for (auto _ : state) {
        sum += wx::DetAtan2(y, 7.0 - y * 0.5);
        y += 0.37;
        if (y > 50.0) {
            y -= 100.0;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DetAtan2);

} // namespace
