// Sky and fog: the per-step update both make inside the play step (cells, wobble, scrolling, cloud spins).

#include "core/declars.h"
#include "media/effects.h"
#include "media/tex_lib.h"

#include <benchmark/benchmark.h>

namespace {

void SkyAndFogStep(benchmark::State& state) {
    wx::TRandomState random;
    wx::TRandomScope scope(random);
    wx::InitDeclars(0);
    // A fixed seed gives each run the same starting state.
    random.RandSeed = 100;
    // Declared before the sky, which keeps its address, so the texture is destroyed after it.
    wx::TMyTexture cloud("Sky\\Cloud.png", nullptr, 1);
    wx::TMSky sky(nullptr);
    sky.CellsShown = 1;
    sky.Sheet.Depth = 0.3f;
    sky.Sheet.CellWidth = 70.0f;
    sky.Sheet.CellHeight = 50.0f;
    sky.Sheet.Change = 0.3f;
    sky.Sheet.Wobble = 0.6f;
    sky.Sheet.Speed = 120.0f;
    sky.CloudsOn = 1;
    sky.CloudTextures[0] = &cloud;
    sky.Rebuild();
    wx::TMFog fog(nullptr);
    fog.Shown = 1;
    fog.Rebuild();
    // The same sky and fog carry on from one iteration to the next, so setup and rebuilding are
    // not timed and each pass measures one further step.
    for (auto _ : state) {
        sky.Update(1);
        fog.Update(1);
        benchmark::DoNotOptimize(sky.Sheet.ScrollX);
        benchmark::DoNotOptimize(fog.Sheet.ScrollX);
    }
}
BENCHMARK(SkyAndFogStep);

} // namespace
