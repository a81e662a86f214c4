// Speed of rebuilding the level's collision edges and grid, which the loader and every wind change run
// (goal: at most 20 ms for 5,000 edges).

#include "level/collision_edges.h"
#include "media/mesh.h"
#include "world/fragments.h"
#include "world/spline_obj.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// 250 closed outlines of 20 points each (about 10 units apart, as the mesh ring makes them) in rows over a
// level of 8000 by 3000 units: 5,000 edges.
std::vector<std::unique_ptr<wx::TSplineObj>> Objects() {
    constexpr int32_t ObjectCount = 250;
    constexpr int32_t PointsPerObject = 20;
    std::vector<std::unique_ptr<wx::TSplineObj>> objects;
    for (int32_t o = 0; o < ObjectCount; ++o) {
        auto object = std::make_unique<wx::TSplineObj>(nullptr);
        wx::TMesh* mesh = object->Meshes->AddMesh();
        const float centreX = 100.0f + static_cast<float>(o % 25) * 310.0f;
        const float centreY = 100.0f + static_cast<float>(o / 25) * 290.0f;
        for (int32_t i = 0; i < PointsPerObject; ++i) {
            const double angle = 6.283185307179586 * static_cast<double>(i) / PointsPerObject;
            mesh->SourceVertices.push_back({centreX + static_cast<float>(32.0 * std::cos(angle)),
                                            centreY + static_cast<float>(32.0 * std::sin(angle))});
            mesh->EdgeRing.push_back(
                {i, (i + PointsPerObject - 1) % PointsPerObject, (i + 1) % PointsPerObject, 0.0f, 0.0f});
        }
        mesh->DeformedVertices = mesh->SourceVertices;
        mesh->Outline = mesh->SourceVertices;
        mesh->OutlinePoints.resize(mesh->Outline.size());
        objects.push_back(std::move(object));
    }
    return objects;
}

void BM_BuildCollisionEdges(benchmark::State& state) {
    const std::vector<std::unique_ptr<wx::TSplineObj>> objects = Objects();
    std::vector<wx::TSplineObj*> list;
    for (const auto& object : objects) {
        list.push_back(object.get());
    }
    std::vector<wx::TCollisionEdge> edges;
    std::unique_ptr<wx::TFragments> grid;
    for (auto _ : state) {
        wx::BuildCollisionEdges(list, {}, {}, {}, nullptr, edges, grid);
        benchmark::DoNotOptimize(edges.data());
        benchmark::DoNotOptimize(grid.get());
    }
    state.counters["edges"] = static_cast<double>(edges.size());
}
BENCHMARK(BM_BuildCollisionEdges)->Unit(benchmark::kMillisecond);

} // namespace
