// Speed of building what a match shows over its world in a frame of four split-screen views: for each view
// the controller hints, the score hints, the name tags, the captions and the view's display (score table
// with effect icons and gauges, the message box and the frame), then the chat panel once, on the recording
// device (goal: at most 0.5 ms of CPU for the four views). Every character shows both the table and the
// tags, the heaviest display mode.

#include "core/mass_file.h"
#include "core/setup.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "platform/displays.h"
#include "platform/gfx.h"
#include "world/boost.h"
#include "world/wobbix.h"

#include "bench/bench_demo_data.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t ScreenWidth = 800;
constexpr int32_t ScreenHeight = 600;
constexpr int32_t LocalPlayers = 4;

void BM_DisplayOfFourViews(benchmark::State& state) {
    const wx::bench::TBenchDemoData& data = wx::bench::BenchDemoData();
    if (!data.Written) {
        state.SkipWithError("the demo data tool failed");
        return;
    }
    wx::TMassFile archives(data.Root.string() + "/");
    wx::MassFile = &archives;
    wx::FakeDisplayEnumerator displays;
    // The settings of the run go to a folder of their own beside the data.
    std::filesystem::create_directories(data.Root / "user");
    wx::TSetup setup((data.Root / "user").string(), displays);
    setup.ResolutionX = ScreenWidth;
    setup.ResolutionY = ScreenHeight;
    wx::Setup = &setup;
    auto device = std::make_unique<wx::RecordingDevice>();
    wx::RecordingDevice* recorder = device.get();
    wx::MDX.SetDevice(std::move(device));
    wx::MDX.CreateDevice(64, 64, nullptr);
    auto library = std::make_unique<wx::TTexLib>(wx::MDX, archives.DataRoot());
    wx::TexLib = library.get();

    wx::TGameSettings match;
    wx::MatchSettings = &match;
    match.Reset();
    match.Mode = wx::ModeDiamonds;
    for (int32_t k = 1; k < LocalPlayers; ++k) {
        match.AddPlayer(u"player", false, 0, true);
    }
    for (int32_t slot = 0; slot < match.PlayerCount; ++slot) {
        match.Players[static_cast<size_t>(slot)].TeamId = slot;
        match.Players[static_cast<size_t>(slot)].Present = true;
    }
    match.RenumberSplitIndices();
    match.RebuildTeams();
    wx::LevelHooks.InMatch = [] { return true; };
    wx::TLevel::FrameHooks.PlayerCharacter = [&match](int32_t n) -> wx::TWobbix* {
        const wx::TMultiPlayer* player = match.LocalPlayer(n);
        if (player == nullptr || wx::CurrentLevel == nullptr) {
            return nullptr;
        }
        const auto index = static_cast<size_t>(player->CharacterIndex);
        return index < wx::CurrentLevel->Characters.size() ? wx::CurrentLevel->Characters[index] : nullptr;
    };
    auto level = std::make_unique<wx::TLevel>();
    if (!level->LoadFromFile(archives.DataRoot() + "Levels\\MED1_BacBac.map", 0)) {
        state.SkipWithError("the demo level did not load");
        return;
    }
    level->InputRecord.Clear();
    level->Restart(true, false);
    level->NoCountdown();
    for (int32_t step = 0; step < 20; ++step) {
        level->PlayStep();
    }
    for (int32_t team = 0; team < match.TeamCount; ++team) {
        match.Teams[static_cast<size_t>(team)].Rank = team;
    }
    // Every character in the mode that shows the table and the tags, with a timed effect and a carried one.
    for (wx::TWobbix* character : level->Characters) {
        character->InfoPage = 1;
        wx::TBoost* timed = character->Boosts->Add();
        timed->BoostKind = 9;
        timed->Remaining = 400;
        timed->Duration = 1000;
        wx::TBoost* held = character->Boosts->Add();
        held->BoostKind = 21;
        held->Remaining = -1;
    }
    level->SetViewport(ScreenWidth, ScreenHeight, ScreenWidth, ScreenHeight);

    std::vector<wx::TPlayerViewport> views(LocalPlayers);
    for (int32_t view = 0; view < LocalPlayers; ++view) {
        match.GetPlayerViewport(match.LocalPlayer(view), views[static_cast<size_t>(view)]);
    }
    for (auto _ : state) {
        for (int32_t view = 0; view < LocalPlayers; ++view) {
            const wx::TPlayerViewport& rect = views[static_cast<size_t>(view)];
            wx::MDX.SetViewport(rect.X, rect.Y, rect.Width, rect.Height);
            level->FollowPlayer(view);
            level->DrawControllerHints();
            level->DrawScoreHints();
            level->DrawNameTags();
            level->DrawCaptions();
            level->DrawViewportHUD();
        }
        level->DrawChatPanel();
        // The log would grow without end.
        state.PauseTiming();
        int64_t draws = 0;
        for (const std::string& line : recorder->Log()) {
            draws += line.starts_with("DrawPrimitive") ? 1 : 0;
        }
        state.counters["draws"] = static_cast<double>(draws);
        state.counters["calls"] = static_cast<double>(recorder->Log().size());
        recorder->ClearLog();
        state.ResumeTiming();
    }

    level.reset();
    wx::CurrentLevel = nullptr;
    wx::CurrentLevelMedia = nullptr;
    wx::TexLib = nullptr;
    library.reset();
    wx::MDX.SetDevice(nullptr);
    wx::LevelHooks = {};
    wx::TLevel::FrameHooks = {};
    wx::MatchSettings = nullptr;
    wx::Setup = nullptr;
    wx::MassFile = nullptr;
}
BENCHMARK(BM_DisplayOfFourViews)->Unit(benchmark::kMicrosecond);

} // namespace
