// Speed of the collision grid's segment sweep, which every vertex of every character runs every step
// (goal: at most 150 ns for a 20-unit sweep on a level of 5,000 edges).

#include "world/fragments.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct TRandom {
    uint32_t Seed = 4711;
    float Next() {
        Seed = Seed * 134775813u + 1u;
        return static_cast<float>(Seed >> 8) * (1.0f / 16777216.0f);
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }
};

wx::TCollisionEdge MakeEdge(wx::TMyPoint p1, wx::TMyPoint p2) {
    wx::TCollisionEdge edge;
    edge.P1 = p1;
    edge.P2 = p2;
    edge.MinX = std::min(p1.X, p2.X);
    edge.MaxX = std::max(p1.X, p2.X);
    edge.MinY = std::min(p1.Y, p2.Y);
    edge.MaxY = std::max(p1.Y, p2.Y);
    return edge;
}

// Closed outlines of 20 edges each (about 10 units long, as the mesh ring makes them) spread over a
// level of 8000 by 3000 units: 5,000 edges.
std::vector<wx::TCollisionEdge> Level(TRandom& random) {
    std::vector<wx::TCollisionEdge> edges;
    edges.reserve(5000);
    for (int blob = 0; blob < 250; ++blob) {
        const wx::TMyPoint centre = {random.Between(0.0f, 8000.0f), random.Between(0.0f, 3000.0f)};
        std::array<wx::TMyPoint, 20> outline{};
        float x = 0.0f;
        float y = -30.0f;
        // A rough circle of radius 30, turned by 18 degrees per point.
        for (wx::TMyPoint& point : outline) {
            point = {centre.X + x, centre.Y + y};
            const float nx = x * 0.95105652f - y * 0.30901699f;
            const float ny = x * 0.30901699f + y * 0.95105652f;
            x = nx;
            y = ny;
        }
        for (size_t i = 0; i < outline.size(); ++i) {
            edges.push_back(MakeEdge(outline[i], outline[(i + 1) % outline.size()]));
        }
    }
    return edges;
}

void BM_FindNearestHit(benchmark::State& state) {
    TRandom random;
    std::vector<wx::TCollisionEdge> edges = Level(random);
    wx::TFragments grid(nullptr);
    grid.Build(edges, {}, {});
    // Half of the sweeps start next to a surface, where the characters are; every fourth one crosses it.
    std::array<std::array<wx::TMyPoint, 2>, 1024> sweeps{};
    for (size_t i = 0; i < sweeps.size(); ++i) {
        wx::TMyPoint start = {random.Between(0.0f, 8000.0f), random.Between(0.0f, 3000.0f)};
        if (i % 2 == 0) {
            const wx::TCollisionEdge& edge = edges[static_cast<size_t>(random.Next() * 4999.0f)];
            start = {edge.P1.X + random.Between(-10.0f, 10.0f), edge.P1.Y + random.Between(-10.0f, 10.0f)};
        }
        float dx = random.Between(-1.0f, 1.0f);
        float dy = random.Between(-1.0f, 1.0f);
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length < 0.001f) {
            dx = 1.0f;
            dy = 0.0f;
        } else {
            dx /= length;
            dy /= length;
        }
        sweeps[i] = {start, {start.X + dx * 20.0f, start.Y + dy * 20.0f}};
    }
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const auto& sweep = sweeps[next];
        next = (next + 1) & (sweeps.size() - 1);
        float x;
        float y;
        wx::TCollisionEdge* edge = nullptr;
        hits += grid.FindNearestHit(sweep[0], sweep[1], x, y, edge, true, false) ? 1 : 0;
        benchmark::DoNotOptimize(edge);
    }
    state.counters["hit share"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindNearestHit);

} // namespace
