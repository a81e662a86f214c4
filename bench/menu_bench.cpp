// Speed of one frame of the menu: the menu step (navigation polling, the tooltip, the focus particles and
// the page's own update), fitting to the screen and building every draw of the page on the recording
// device (goal: at most 1 ms of CPU). Measured on the demo menu's main menu and on its lobby with nine
// players, the page with the most buttons.

#include "core/mass_file.h"
#include "core/setup.h"
#include "core/texts.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/displays.h"
#include "platform/gfx.h"

#include "bench/bench_demo_data.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int32_t ScreenWidth = 1024;
constexpr int32_t ScreenHeight = 768;
constexpr int32_t LobbyPage = 10;

void MenuFrame(benchmark::State& state, int32_t pageType) {
    const wx::bench::TBenchDemoData& data = wx::bench::BenchDemoData();
    if (!data.Written) {
        state.SkipWithError("the demo data tool failed");
        return;
    }
    wx::TMassFile archives(data.Root.string() + "/");
    wx::MassFile = &archives;
    wx::FakeDisplayEnumerator displays;
    std::filesystem::create_directories(data.Root / "user");
    wx::TSetup setup((data.Root / "user").string(), displays);
    setup.ResolutionX = ScreenWidth;
    setup.ResolutionY = ScreenHeight;
    wx::Setup = &setup;
    // The captions are language entries: without the table they would be empty and draw nothing.
    wx::LanguageTableReady = true;
    wx::LoadLanguageFile(archives.DataRoot() + "Languages\\WobbixEN.txt");
    auto device = std::make_unique<wx::RecordingDevice>();
    wx::RecordingDevice* recorder = device.get();
    wx::MDX.SetDevice(std::move(device));
    wx::MDX.CreateDevice(ScreenWidth, ScreenHeight, nullptr);
    auto library = std::make_unique<wx::TTexLib>(wx::MDX, archives.DataRoot());
    wx::TexLib = library.get();
    auto font = std::make_unique<wx::TWobFont>(wx::MDX);
    wx::WobFont = font.get();
    font->LoadGlyphs(*library);

    auto manager = std::make_unique<wx::TGameMan>();
    wx::GameMan = manager.get();
    if (!manager->LoadLevel("KOS1_Granon.map", 0)) {
        state.SkipWithError("the menu's background level did not load");
        return;
    }
    wx::CurrentLevel->SetViewport(ScreenWidth, ScreenHeight, ScreenWidth, ScreenHeight);
    // A lobby of nine: this machine's player and eight computer players.
    for (int32_t bot = 0; bot < 8; ++bot) {
        manager->AddComputerPlayer(bot % 5);
    }

    wx::TWizMenu menu;
    wx::WizMenu = &menu;
    menu.Create(archives.DataRoot());
    menu.Show();
    menu.GoToPage(pageType);
    if (menu.CurrentPageType() != pageType) {
        state.SkipWithError("the demo menu has no such page");
        return;
    }
    for (auto _ : state) {
        menu.Update();
        menu.Draw();
        state.PauseTiming();
        int64_t draws = 0;
        for (const std::string& line : recorder->Log()) {
            draws += line.starts_with("DrawPrimitive") ? 1 : 0;
        }
        state.counters["draws"] = static_cast<double>(draws);
        recorder->ClearLog();
        state.ResumeTiming();
    }

    wx::WizMenu = nullptr;
    manager.reset();
    wx::GameMan = nullptr;
    wx::WobFont = nullptr;
    font.reset();
    wx::TexLib = nullptr;
    library.reset();
    wx::MDX.SetDevice(nullptr);
    wx::Setup = nullptr;
    wx::MassFile = nullptr;
    wx::LanguageTableReady = false;
}

void BM_MenuFrameMainMenu(benchmark::State& state) {
    MenuFrame(state, wx::MenuPageMain);
}
BENCHMARK(BM_MenuFrameMainMenu)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameLobbyOfNine(benchmark::State& state) {
    MenuFrame(state, LobbyPage);
}
BENCHMARK(BM_MenuFrameLobbyOfNine)->Unit(benchmark::kMicrosecond);

} // namespace
