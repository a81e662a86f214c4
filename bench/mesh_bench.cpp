// Meshes: reading the section lists of level objects and mesh caches, and the registry every mesh joins and
// leaves while levels load and unload.

#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/spline.h"
#include "platform/gfx.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A refined object of the size level objects reach: a grid of vertices, its triangles, a ring along the edge.
std::vector<uint8_t> RefinedObjectSections(int32_t side) {
    std::vector<wx::datagen::MeshPoint> vertices;
    for (int32_t y = 0; y <= side; ++y) {
        for (int32_t x = 0; x <= side; ++x) {
            vertices.push_back({static_cast<float>(x) * 10.0f, static_cast<float>(y) * 10.0f});
        }
    }
    std::vector<wx::datagen::MeshTriangleRecord> triangles;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const int32_t v = y * (side + 1) + x;
            triangles.push_back({v, v + 1, v + side + 1});
            triangles.push_back({v + side + 1, v + 1, v + side + 2});
        }
    }
    std::vector<wx::datagen::MeshEdgeRecord> ring;
    const int32_t ringCount = 4 * side;
    for (int32_t i = 0; i < ringCount; ++i) {
        ring.push_back({i, (i + ringCount - 1) % ringCount, (i + 1) % ringCount, 0.5f, 0.5f});
    }
    std::vector<wx::datagen::MeshPoint> outline(vertices.begin(), vertices.begin() + ringCount);
    std::vector<uint32_t> colours(vertices.size(), 0xFF808080u);
    wx::datagen::MeshSectionList list;
    list.WorkingOutline(outline)
        .OutlineFlags(std::vector<uint8_t>(outline.size(), 0))
        .Vertices(vertices)
        .Triangles(triangles)
        .EdgeRing(ring)
        .Colours(colours)
        .Surface({});
    wx::datagen::TypedWriter writer;
    list.Write(writer);
    return writer.Take();
}

void MeshSectionsRead(benchmark::State& state) {
    const std::vector<uint8_t> bytes = RefinedObjectSections(static_cast<int32_t>(state.range(0)));
    wx::TMesh mesh(nullptr, nullptr);
    for (auto _ : state) {
        wx::TMassFileStream stream("bench", bytes);
        benchmark::DoNotOptimize(mesh.ReadSections(stream, false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(MeshSectionsRead)->Arg(16)->Arg(128);

// A level's worth of meshes made and freed, newest first, as the registry sees them on a level change.
void MeshRegistryChurn(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<wx::TMesh>> meshes;
        meshes.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            meshes.push_back(std::make_unique<wx::TMesh>(nullptr, nullptr));
        }
        for (size_t i = 0; i < meshes.size(); i += 2) {
            meshes[i].reset();
        }
        meshes.clear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(MeshRegistryChurn)->Arg(2000);

// A wavy, partly concave outline of 200 points, triangulated and refined as a level object is when it
// arrives without triangles (goal: below 2 ms).
void MeshTriangulateAndRefine(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    std::vector<wx::TMyPoint> outline;
    for (int32_t i = 0; i < count; ++i) {
        const double angle = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(count);
        const double radius = 600.0 + 120.0 * std::sin(7.0 * angle);
        outline.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))});
    }
    for (auto _ : state) {
        wx::TMesh mesh(nullptr, nullptr);
        mesh.SetOutline(outline, count);
        benchmark::DoNotOptimize(mesh.Triangulate());
        mesh.Refine(wx::MeshDefaultMaxEdge);
        benchmark::DoNotOptimize(mesh.Triangles.size());
    }
}
BENCHMARK(MeshTriangulateAndRefine)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

// ---- Deformation and drawing ----

namespace {

// A straight ring around the rectangle, each handle a third of its side, then the top edge bent upwards.
void MakeBentRing(std::array<wx::TSpline, 4>& splines, const wx::TMyRect& rect) {
    const std::array<wx::TMyPoint, 4> corners{wx::TMyPoint{rect.Left, rect.Top}, wx::TMyPoint{rect.Right, rect.Top},
                                              wx::TMyPoint{rect.Right, rect.Bottom},
                                              wx::TMyPoint{rect.Left, rect.Bottom}};
    for (size_t i = 0; i < 4; i++) {
        const wx::TMyPoint from = corners[i];
        const wx::TMyPoint to = corners[(i + 1) % 4];
        const wx::TMyPoint third{(to.X - from.X) / 3.0f, (to.Y - from.Y) / 3.0f};
        splines[i].SetPoints(from, third, wx::TMyPoint{-third.X, -third.Y}, to);
    }
    splines[0].H0.Y = -80.0f;
    splines[0].H1.Y = -80.0f;
}

// A lattice of columns x rows vertices over the rect, two triangles per square.
void FillLattice(wx::TMesh& mesh, const wx::TMyRect& rect, int32_t columns, int32_t rows) {
    for (int32_t j = 0; j < rows; j++) {
        for (int32_t i = 0; i < columns; i++) {
            mesh.SourceVertices.push_back(wx::TMyPoint{
                rect.Left + (rect.Right - rect.Left) * static_cast<float>(i) / static_cast<float>(columns - 1),
                rect.Top + (rect.Bottom - rect.Top) * static_cast<float>(j) / static_cast<float>(rows - 1)});
        }
    }
    for (int32_t j = 0; j + 1 < rows; j++) {
        for (int32_t i = 0; i + 1 < columns; i++) {
            const auto v = static_cast<int16_t>(j * columns + i);
            const auto right = static_cast<int16_t>(v + 1);
            const auto below = static_cast<int16_t>(v + columns);
            const auto diagonal = static_cast<int16_t>(below + 1);
            mesh.Triangles.push_back(wx::TMeshTriangle{v, right, below});
            mesh.Triangles.push_back(wx::TMeshTriangle{right, diagonal, below});
        }
    }
    mesh.UpdateBounds();
    mesh.UpdateSourceBounds();
}

// Goal: under 0.2 ms for an object of 1,500 vertices on a 10 x 10 grid.
void MeshDeformObject1500Vertices(benchmark::State& state) {
    const wx::TMyRect rect{0.0f, 0.0f, 300.0f, 500.0f};
    wx::TMultiMesh multi(nullptr, nullptr);
    wx::TMesh& mesh = *multi.AddMesh();
    FillLattice(mesh, rect, 30, 50);
    std::array<wx::TSpline, 4> splines;
    MakeBentRing(splines, rect);
    const std::array<wx::TSpline*, 4> ring{&splines[0], &splines[1], &splines[2], &splines[3]};
    const bool animated = state.range(0) != 0;
    for (auto _ : state) {
        multi.DeformBySplines(ring, rect, 10, 10, animated, false);
        benchmark::DoNotOptimize(mesh.DeformedVertices.data());
    }
    state.counters["vertices"] = static_cast<double>(mesh.SourceVertices.size());
}
BENCHMARK(MeshDeformObject1500Vertices)->Arg(0)->Arg(1)->ArgName("animated")->Unit(benchmark::kMicrosecond);

// 500 cells drawn on the recording device: every tenth cell has other lights than the one before, so the
// goal is at most one draw call per run of equal lights (50 here), never one per cell.
void MeshDraw500Cells(benchmark::State& state) {
    auto device = std::make_unique<wx::RecordingDevice>();
    wx::RecordingDevice* recorder = device.get();
    wx::MDX.SetDevice(std::move(device));
    if (wx::MDX.CreateDevice(64, 64, nullptr) != wx::MdxOk) {
        state.SkipWithError("no recording device");
        return;
    }
    const wx::TMyRect saved = wx::VisibleRect;
    {
        // 25 x 20 cells of 300 units, one small quad (two triangles) in each.
        wx::TMesh mesh(nullptr, nullptr);
        for (int32_t j = 0; j < 20; j++) {
            for (int32_t i = 0; i < 25; i++) {
                const float x = 300.0f * static_cast<float>(i) + 100.0f;
                const float y = 300.0f * static_cast<float>(j) + 100.0f;
                const auto v = static_cast<int16_t>(mesh.SourceVertices.size());
                mesh.SourceVertices.insert(mesh.SourceVertices.end(),
                                           {{x, y}, {x + 100.0f, y}, {x + 100.0f, y + 100.0f}, {x, y + 100.0f}});
                mesh.Triangles.push_back(
                    wx::TMeshTriangle{v, static_cast<int16_t>(v + 1), static_cast<int16_t>(v + 2)});
                mesh.Triangles.push_back(
                    wx::TMeshTriangle{v, static_cast<int16_t>(v + 2), static_cast<int16_t>(v + 3)});
            }
        }
        mesh.SourceVertices.push_back(wx::TMyPoint{0.0f, 0.0f});
        mesh.SourceVertices.push_back(wx::TMyPoint{7500.0f, 6000.0f});
        mesh.UpdateBounds();
        mesh.BuildCells(wx::MeshCellSizeObject);
        for (size_t c = 0; c < mesh.Cells.size(); c += 10) {
            mesh.Cells[c].SameLights = false;
        }
        mesh.UpdateBuffers(true);
        wx::VisibleRect = wx::TMyRect{0.0f, 0.0f, 7500.0f, 6000.0f};
        int64_t drawCalls = 0;
        for (auto _ : state) {
            recorder->ClearLog();
            int32_t triangles = 0;
            mesh.DrawCulled(triangles);
            benchmark::DoNotOptimize(triangles);
            for (const std::string& line : recorder->Log()) {
                drawCalls += line.starts_with("DrawIndexedPrimitive") ? 1 : 0;
            }
        }
        state.counters["cells"] = static_cast<double>(mesh.Cells.size());
        state.counters["draw_calls"] =
            benchmark::Counter(static_cast<double>(drawCalls), benchmark::Counter::kAvgIterations);
    }
    wx::VisibleRect = saved;
    wx::MDX.SetDevice(nullptr);
}
BENCHMARK(MeshDraw500Cells)->Unit(benchmark::kMicrosecond);

} // namespace
