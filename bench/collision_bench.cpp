// Speed of rebuilding the level's collision edges and grid, which the loader and every wind change run
// (goal: at most 20 ms for 5,000 edges), and of reading the painted objects whose outlines make those
// edges from their records (goal: at most 1 s for 500 objects).

#include "core/mass_file_stream.h"
#include "datagen/spline_obj_writer.h"
#include "datagen/typed_writer.h"
#include "level/collision_edges.h"
#include "media/mesh.h"
#include "world/fragments.h"
#include "world/spline_obj.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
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

// 500 painted objects as a level file stores them: each a 20-point outline round its centre, a fan of
// triangles and a plain edge ring, spread over the same 8000 by 3000 units.
std::vector<uint8_t> PaintedRecords(int32_t count) {
    constexpr int32_t PointsPerObject = 20;
    wx::datagen::TypedWriter writer;
    for (int32_t o = 0; o < count; ++o) {
        const float centreX = 100.0f + static_cast<float>(o % 25) * 310.0f;
        const float centreY = 100.0f + static_cast<float>(o / 25) * 145.0f;
        std::vector<wx::datagen::MeshPoint> outline;
        std::vector<wx::datagen::MeshTriangleRecord> triangles;
        std::vector<wx::datagen::MeshEdgeRecord> ring;
        for (int32_t i = 0; i < PointsPerObject; ++i) {
            const double angle = 6.283185307179586 * static_cast<double>(i) / PointsPerObject;
            outline.push_back({centreX + static_cast<float>(60.0 * std::cos(angle)),
                               centreY + static_cast<float>(40.0 * std::sin(angle))});
            triangles.push_back({PointsPerObject, i, (i + 1) % PointsPerObject});
            ring.push_back({i, (i + PointsPerObject - 1) % PointsPerObject, (i + 1) % PointsPerObject, 0.0f, 0.0f});
        }
        std::vector<wx::datagen::MeshPoint> vertices = outline;
        vertices.push_back({centreX, centreY});
        wx::datagen::SplineObjectRecord record;
        record.Name = "Rock " + std::to_string(o);
        record.Mode = wx::datagen::SplineObjectObjectMode;
        record.ObjectFile = wx::PaintedObjectFile;
        wx::datagen::SplineObjectMesh mesh;
        mesh.Header.TexturePath = "Levels\\recfill.png";
        mesh.Sections.WorkingOutline(outline).Vertices(vertices).Triangles(triangles).EdgeRing(ring);
        record.Meshes.push_back(std::move(mesh));
        wx::datagen::WriteSplineObject(writer, record);
    }
    return writer.Take();
}

void BM_LoadPaintedSplineObjects(benchmark::State& state) {
    constexpr int32_t ObjectCount = 500;
    const std::vector<uint8_t> records = PaintedRecords(ObjectCount);
    int32_t loaded = 0;
    for (auto _ : state) {
        wx::TMassFileStream stream("painted objects", records);
        std::vector<std::unique_ptr<wx::TSplineObj>> objects;
        objects.reserve(ObjectCount);
        loaded = 0;
        for (int32_t o = 0; o < ObjectCount; ++o) {
            objects.push_back(std::make_unique<wx::TSplineObj>(nullptr));
            loaded += objects.back()->LoadFromStream(stream) ? 1 : 0;
        }
        benchmark::DoNotOptimize(objects.data());
    }
    if (loaded != ObjectCount) {
        state.SkipWithError("a painted record did not load");
    }
    state.counters["objects"] = static_cast<double>(loaded);
}
BENCHMARK(BM_LoadPaintedSplineObjects)->Unit(benchmark::kMillisecond);

} // namespace
