// Speed of the level's play step with nine characters on a floor (goal: at most 1 ms per step, and no heap
// allocation per step once the step has warmed up), and of a race on a demo level whose boosts and winds act,
// with nine players (goal: at most 0.3 ms per step), and of the demo level with the most at once (goal: at most
// 1 ms per step). The allocations are counted by replacing the global
// operator new of this program; the count per step is reported as "allocs_per_step".

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "tests/support/character_scene.h"
#include "world/boost.h"
#include "world/controls.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include "bench/bench_demo_data.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<int64_t> Allocations{0};

void* CountedAllocation(std::size_t size) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

constexpr float FloorTop = 800.0f;
constexpr int32_t CharacterCount = 9;
constexpr int32_t WarmUpSteps = 200;

// A round 16-vertex character of the roster, dropped above the floor.
void AddCharacter(wx::TLevel& level, float x) {
    wx::TWobbix* body = level.Wobbixs->AddLevelBody();
    wx::test::ShapeRoundBody(*body, 16, 30.0, x, FloorTop - 60.0f);
    wx::TweenInit(body->RollFactor, 1.0f);
}

// Warms the level up, then steps it for the benchmark's iterations, counting the allocations per step.
void MeasureSteps(benchmark::State& state, wx::TLevel& level) {
    for (int32_t i = 0; i < WarmUpSteps; ++i) {
        level.PlayStep();
    }
    int64_t steps = 0;
    const int64_t before = Allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        level.PlayStep();
        ++steps;
    }
    const int64_t allocations = Allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_step"] = steps > 0 ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
}

void BM_PlayStepNineCharacters(benchmark::State& state) {
    auto level = std::make_unique<wx::TLevel>();
    // A floor from x 0 to 1600 at y 800 (Y down).
    wx::test::AddSolidOutline(*level, wx::test::SlabOutline(0.0f, 1600.0f, FloorTop, 900.0f, 16));
    level->Restart(false, false);
    for (int32_t i = 0; i < CharacterCount; ++i) {
        AddCharacter(*level, 200.0f + 150.0f * static_cast<float>(i));
    }
    MeasureSteps(state, *level);
    state.counters["characters"] = static_cast<double>(level->Wobbixs->Count());
    level.reset();
    wx::CurrentLevel = nullptr;
    wx::CurrentLevelMedia = nullptr;
}
BENCHMARK(BM_PlayStepNineCharacters)->Unit(benchmark::kMicrosecond);

// A match of nine players on a demo level. Every player rolls right and jumps now and then; past the
// recorded steps the last bytes hold.
void PlayDemoMatch(benchmark::State& state, const char* file, int32_t mode) {
    const wx::bench::TBenchDemoData& data = wx::bench::BenchDemoData();
    if (!data.Written) {
        state.SkipWithError("the demo data tool failed");
        return;
    }
    wx::TMassFile archives(data.Root.string() + "/");
    wx::MassFile = &archives;
    wx::TGameSettings match;
    wx::MatchSettings = &match;
    auto level = std::make_unique<wx::TLevel>();
    level->LoadFromFile(archives.DataRoot() + file, 0);
    match.Reset();
    match.Mode = mode;
    for (int32_t i = 1; i < CharacterCount; ++i) {
        match.AddPlayer(u"comp", true, 0, true);
    }
    for (int32_t i = 0; i < match.PlayerCount; ++i) {
        match.Players[static_cast<size_t>(i)].TeamId = i;
    }
    match.RebuildTeams();
    constexpr int32_t recorded = 4000;
    for (int32_t tick = 0; tick <= recorded; ++tick) {
        for (int32_t slot = 0; slot < CharacterCount; ++slot) {
            const bool jump = (tick + 31 * slot) % 200 < 10;
            const auto control = static_cast<uint8_t>(wx::ControlRightBit | (jump ? wx::ControlJumpBit : 0));
            level->InputRecord.RecordControl(control, slot, 0, tick);
        }
    }
    level->Restart(true, false);
    MeasureSteps(state, *level);
    state.counters["characters"] = static_cast<double>(level->Characters.size());
    state.counters["boosts"] = static_cast<double>(level->Boosts->Count());
    level.reset();
    wx::CurrentLevel = nullptr;
    wx::CurrentLevelMedia = nullptr;
    wx::MatchSettings = nullptr;
    wx::MassFile = nullptr;
}
// A race through checkpoints, power-ups and a fan that switches by presence (goal: at most 0.3 ms a step).
void BM_PlayStepDemoRace(benchmark::State& state) {
    PlayDemoMatch(state, "Levels\\TUK1_TukTuk.map", wx::ModeRace);
}
BENCHMARK(BM_PlayStepDemoRace)->Unit(benchmark::kMicrosecond);

// Diamonds on the demo level with the most at once: rain, a water with waves and spouts, emitters, winds,
// boosts and an animated decoration (goal: at most 1 ms a step).
void BM_PlayStepRichestLevel(benchmark::State& state) {
    PlayDemoMatch(state, "Levels\\TUK4_Wodnan.map", wx::ModeDiamonds);
}
BENCHMARK(BM_PlayStepRichestLevel)->Unit(benchmark::kMicrosecond);

} // namespace
