// Speed of the per-cell light choice that a level makes for every mesh after loading and whenever a light
// follows a moving boost (goal: under 50 µs for a mesh of 500 cells), and of the per-rect choice made for
// every particle system drawn.

#include "media/level_media.h"
#include "media/lights.h"
#include "media/mesh.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

class TBenchLevel final : public wx::TLevelMedia {
public:
    ~TBenchLevel() = default;
};

// Forty lights of radius 150 to 400 scattered over a 7500 x 6000 level, a few on other layers.
void AddLights(wx::TLights& lights) {
    uint32_t seed = 4711;
    const auto next = [&seed]() {
        seed = seed * 134775813u + 1u;
        return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
    };
    for (int32_t i = 0; i < 40; ++i) {
        wx::TLight& light = *lights.AddLight(nullptr);
        light.Position[0] = next() * 7500.0f;
        light.Position[1] = next() * 6000.0f;
        light.SetRadius(150.0f + next() * 250.0f);
        if (i % 8 == 7) {
            light.LowestLayer = 1;
            light.HighestLayer = 1;
        }
    }
}

// A mesh of 25 x 20 cells of 300 units.
void AddCells(wx::TMesh& mesh) {
    mesh.Cells.resize(500);
    for (int32_t row = 0; row < 20; ++row) {
        for (int32_t column = 0; column < 25; ++column) {
            const float left = static_cast<float>(column) * 300.0f;
            const float top = static_cast<float>(row) * 300.0f;
            mesh.Cells[static_cast<size_t>(row * 25 + column)].Rect =
                wx::TMyRect{left, top, left + 300.0f, top + 300.0f};
        }
    }
}

void BM_AssignLightsTo500Cells(benchmark::State& state) {
    TBenchLevel level;
    wx::TLights lights(&level);
    AddLights(lights);
    wx::TMesh mesh(nullptr, nullptr);
    AddCells(mesh);
    for (auto _ : state) {
        lights.AssignToMesh(mesh, 0);
        benchmark::DoNotOptimize(mesh.Cells.data());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_AssignLightsTo500Cells);

void BM_ChooseLightsForARect(benchmark::State& state) {
    TBenchLevel level;
    wx::TLights lights(&level);
    AddLights(lights);
    const wx::TMyRect rect{2000.0f, 1500.0f, 2800.0f, 2100.0f};
    for (auto _ : state) {
        // Without a device the activation only fills the slots.
        lights.EnableForRect(rect, 0);
        benchmark::DoNotOptimize(lights.ActiveSlots.data());
    }
}
BENCHMARK(BM_ChooseLightsForARect);

} // namespace
