// Speed of the waters' step: 4 waters of 300 surface columns with waves, each with a bubble spout, stepped
// as the level steps them, the step parity flipping (goal: at most 0.5 ms a step).

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/typed_writer.h"
#include "datagen/water_writer.h"
#include "world/water.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t WaterCount = 4;
constexpr int32_t ColumnCount = 300;
constexpr float PointStep = 10.0f;

// Builds a rectangular water as a file record, writes it to bytes and loads it back, so the water
// measured has come through the stream loader like one from a level.
std::unique_ptr<wx::TWater> MakeWater(float left) {
    wx::datagen::WaterRecord record;
    constexpr float levelLine = 500.0f;
    record.SeedX = left + 100.0f;
    record.LevelLine = levelLine;
    for (int32_t i = 0; i < ColumnCount; ++i) {
        record.Outline.push_back({left + PointStep * static_cast<float>(i), levelLine});
        wx::datagen::WaterColumnRecord column;
        column.VertexIndex = i;
        // Each column names its neighbours by index, with -1 for none: column 0 has no left one
        // and column 299 no right one.
        column.Left = i - 1;
        column.Right = i + 1 < ColumnCount ? i + 1 : -1;
        record.Columns.push_back(column);
    }
    const float right = left + PointStep * static_cast<float>(ColumnCount - 1);
    // The outline runs left to right along the surface, so the lower right corner must come before
    // the lower left one. Swapped, the sides would cross.
    record.Outline.push_back({right, levelLine + 300.0f});
    record.Outline.push_back({left, levelLine + 300.0f});
    record.Spouts.push_back({left + 1500.0f, levelLine + 280.0f, 1.0f, 0.35f, 0.0f, 1.0f, std::nullopt});
    wx::datagen::WaterTailRecord tail;
    tail.Waves = wx::datagen::WaterWavesRecord{5, 4, 2.0f, 30};
    record.Tail = tail;
    wx::datagen::TypedWriter bytes;
    wx::datagen::WriteWater(bytes, record);
    auto water = std::make_unique<wx::TWater>(nullptr);
    wx::TMassFileStream stream("water", bytes.Take());
    water->LoadFromStream(stream);
    // The seed point is read from the stream, so Rebuild has to follow LoadFromStream.
    water->Rebuild(water->SeedPoint.X, water->SeedPoint.Y);
    water->Reset();
    return water;
}

void WaterStep(benchmark::State& state) {
    wx::InitBubbleWobble();
    std::vector<std::unique_ptr<wx::TWater>> waters;
    for (int32_t w = 0; w < WaterCount; ++w) {
        // A water is 2990 units wide, so a spacing of 4000 keeps the four apart.
        waters.push_back(MakeWater(static_cast<float>(w) * 4000.0f));
    }
    // Bubbles all the way up from the spout to the surface first.
    uint8_t parity = 0;
    const auto step = [&] {
        // Flips between 1 and 0, and the four waters share the same value within a step.
        parity = static_cast<uint8_t>(parity ^ 1u);
        for (const auto& water : waters) {
            water->Update(parity, {});
        }
    };
    for (int32_t i = 0; i < 1000; ++i) {
        step();
    }
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(waters.front()->Columns.front().FrontVelocity);
    }
    // An item is one column of one water, which makes 1200 items a step.
    state.SetItemsProcessed(state.iterations() * WaterCount * ColumnCount);
}

} // namespace

BENCHMARK(WaterStep)->Unit(benchmark::kMicrosecond);
