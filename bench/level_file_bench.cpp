// Speed of loading a typical level file into a fresh level: header, a few hundred spline objects with
// their outlines, layers, lights, materials, fog and level sounds, then the preparing steps (collision
// edges and grid, restart, detail). No textures are decoded. Goal: at most 300 ms per level.

#include "core/mass_file_stream.h"
#include "datagen/level_sound_writer.h"
#include "datagen/level_writer.h"
#include "datagen/typed_writer.h"
#include "level/level.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32_t PlatformCount = 300;
constexpr size_t ObjectCount = PlatformCount + 1;
constexpr size_t SoundCount = 12;

// The demo-style level with 300 platforms above its floor and a dozen sound emitters.
std::vector<uint8_t> TypicalLevel() {
    wx::datagen::LevelFile file = wx::datagen::DemoStyleLevel("Typical", PlatformCount);
    std::vector<wx::datagen::LevelRecordBytes> sounds;
    for (size_t i = 0; i < SoundCount; ++i) {
        wx::datagen::LevelSoundRecord record;
        record.SampleName = "Pinks\\drip.ogg";
        record.X = 100.0f * static_cast<float>(i);
        wx::datagen::TypedWriter writer;
        wx::datagen::WriteLevelSound(writer, record);
        sounds.push_back(writer.Take());
    }
    file.LevelSounds = sounds;
    return wx::datagen::WriteLevelFile(file);
}

void BM_LoadTypicalLevel(benchmark::State& state) {
    const std::vector<uint8_t> bytes = TypicalLevel();
    for (auto _ : state) {
        wx::TLevel level;
        wx::TMassFileStream stream("Levels\\Typical.map", bytes);
        level.ReadLevel(stream);
        benchmark::DoNotOptimize(level.SplineObjs.data());
        if (level.SplineObjs.size() != ObjectCount || level.LevelSounds.size() != SoundCount) {
            state.SkipWithError("the level was not read whole");
            break;
        }
    }
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
}
BENCHMARK(BM_LoadTypicalLevel)->Unit(benchmark::kMillisecond);

} // namespace
