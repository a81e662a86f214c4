// Speed of the per-view camera work that every displayed frame does once per viewport (the camera target,
// the main view and every layer's view; goal: well under 5 µs for nine layers), and of the fixed part of a
// frame (sky, layers, overlays and fade) of a level with nothing in it, on the recording device.

#include "datagen/scenery_writer.h"
#include "datagen/typed_writer.h"
#include "level/level.h"
#include "media/layers.h"
#include "media/mdx.h"
#include "platform/gfx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// Nine layers from depth 0.2 behind the main plane to 1.8 in front of it.
void LoadNineLayers(wx::TLevel& level) {
    wx::datagen::LayerSection section{-4, {}};
    for (int32_t i = 0; i < 9; ++i) {
        wx::datagen::LayerRecord record;
        record.Depth = 0.2f + 0.2f * static_cast<float>(i);
        section.Layers.push_back(record);
    }
    wx::datagen::TypedWriter writer;
    wx::datagen::WriteLayerSection(writer, section);
    wx::TMassFileStream stream("layers", writer.Take());
    level.Layers->LoadFromStream(stream);
    level.Layers->AssignObjects();
    level.Layers->ResetColors();
}

// A renderer on a recording device and a level of nine layers with an 800 x 600 view.
struct TBenchFrame {
    TBenchFrame() {
        auto device = std::make_unique<wx::RecordingDevice>();
        Device = device.get();
        wx::MDX.SetDevice(std::move(device));
        wx::MDX.CreateDevice(64, 64, nullptr);
        Level = std::make_unique<wx::TLevel>();
        LoadNineLayers(*Level);
        Level->SetViewport(800, 600, 800, 600);
        wx::MDX.SetViewport(0, 0, 800, 600);
    }
    ~TBenchFrame() {
        Level.reset();
        wx::CurrentLevel = nullptr;
        wx::CurrentLevelMedia = nullptr;
        wx::MDX.SetDevice(nullptr);
    }

    wx::RecordingDevice* Device = nullptr;
    std::unique_ptr<wx::TLevel> Level;
};

void BM_CameraAndViewsOfNineLayers(benchmark::State& state) {
    TBenchFrame frame;
    float x = 0.0f;
    for (auto _ : state) {
        frame.Level->FixedCameraCentre = {x, 300.0f};
        frame.Level->FixedCamera = true;
        frame.Level->SetCameraTarget(nullptr);
        benchmark::DoNotOptimize(frame.Level->Camera.View);
        x += 0.5f;
    }
}
BENCHMARK(BM_CameraAndViewsOfNineLayers);

void BM_FrameOfAnEmptyLevelOfNineLayers(benchmark::State& state) {
    TBenchFrame frame;
    for (auto _ : state) {
        frame.Level->RenderFrame(false);
        // The log would grow without end.
        state.PauseTiming();
        frame.Device->ClearLog();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrameOfAnEmptyLevelOfNineLayers);

} // namespace
