// Speed of watching a replay headless: the demo's menu background level, loaded from an archive with its
// replay, played for 10,000 steps (100 s of game time) without a window or sound. Goal: at most 5 s, at
// least twenty times real time.

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_figures.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_replays.h"
#include "level/game_settings.h"
#include "level/level.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int32_t ReplaySteps = 10000;

// The setup writes its own archive and points the engine's globals at locals of this function. The
// timer covers the stepping loop alone: it is paused while a level is loaded and again while it is
// destroyed.
void BM_ReplayTenThousandSteps(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "wobbix-replay-bench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the path of the new folder can be read
    // from pattern only after this call.
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path root = pattern;
    wx::datagen::ArchiveWriter writer;
    if (!wx::datagen::AddDemoLevels(writer) || !wx::datagen::AddDemoReplays(writer) ||
        !wx::datagen::AddDemoFigures(writer) || !writer.WriteTo((root / wx::datagen::ArchiveFileName(1)).string())) {
        state.SkipWithError("the demo levels could not be written");
        return;
    }
    wx::TMassFile archives(root.string() + "/");
    // MassFile and the two settings pointers borrow objects on this stack frame. They are set
    // before the level loads and cleared again before those objects go out of scope.
    wx::MassFile = &archives;
    wx::TGameSettings lobby;
    wx::TGameSettings match;
    wx::LobbySettings = &lobby;
    wx::MatchSettings = &match;
    const std::string path = archives.DataRoot() + "Levels\\" + std::string(wx::datagen::BuiltInLevels()[10].MapFile);

    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<wx::TLevel>();
        level->LoadFromFile(path, 0);
        state.ResumeTiming();
        for (int32_t step = 0; step < ReplaySteps; ++step) {
            level->PlayStep();
            level->CheckRestartTimer();
        }
        benchmark::DoNotOptimize(level->Tick);
        // Had the level dropped out of its replay, the measured time would belong to some other
        // kind of play, so the run is reported as an error.
        if (!level->ReplayMode) {
            state.SkipWithError("the level did not play its replay");
        }
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    wx::MassFile = nullptr;
    wx::LobbySettings = nullptr;
    wx::MatchSettings = nullptr;
    wx::CurrentLevel = nullptr;
    std::error_code error;
    std::filesystem::remove_all(root, error);
}
// One iteration is already 10,000 steps, so the time shown is for the whole replay and the goal
// reads as 5000 ms.
BENCHMARK(BM_ReplayTenThousandSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
