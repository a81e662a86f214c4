// Speed of the level's play step with nine characters on a floor (goal: at most 1 ms per step, and no heap
// allocation per step once the step has warmed up). The allocations are counted by replacing the global
// operator new of this program; the count per step is reported as "allocs_per_step".

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mesh.h"
#include "world/spline_obj.h"
#include "world/wob_figure.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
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

// One solid spline object whose top is a floor from x 0 to 1600 at y 800 (Y down).
void AddFloor(wx::TLevel& level) {
    std::vector<wx::TMyPoint> outline;
    constexpr int32_t topEdges = 16;
    for (int32_t i = 0; i <= topEdges; ++i) {
        outline.push_back({1600.0f * static_cast<float>(i) / topEdges, FloorTop});
    }
    outline.push_back({1600.0f, 900.0f});
    outline.push_back({0.0f, 900.0f});
    wx::TSplineObj* object = level.AddSplineObj();
    wx::TMesh* mesh = object->Meshes->AddMesh();
    mesh->SourceVertices = outline;
    mesh->DeformedVertices = outline;
    mesh->Outline = outline;
    mesh->OutlinePoints.resize(outline.size());
    const auto count = static_cast<int32_t>(outline.size());
    for (int32_t i = 0; i < count; ++i) {
        mesh->EdgeRing.push_back({i, (i + count - 1) % count, (i + 1) % count, 0.0f, 0.0f});
    }
    level.BuildCollisionEdges();
}

// A round 16-vertex character of the roster, dropped above the floor.
void AddCharacter(wx::TLevel& level, float x) {
    wx::TWobbix* body = level.Wobbixs->AddLevelBody();
    body->SetMaterial(0);
    wx::TWobFigure& figure = *body->Figure;
    constexpr int32_t n = 16;
    figure.SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        figure.Points[static_cast<size_t>(i)].X = static_cast<float>(30.0 * wx::DetCos(a));
        figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(-30.0 * wx::DetSin(a));
        figure.TexCoords[static_cast<size_t>(i)] = {0.5f, 0.5f};
    }
    figure.BuildSprings();
    body->PlaceAt(true, x, FloorTop - 60.0f);
    body->UpdateBounds();
    wx::TweenInit(body->RollFactor, 1.0f);
}

void BM_PlayStepNineCharacters(benchmark::State& state) {
    auto level = std::make_unique<wx::TLevel>();
    AddFloor(*level);
    level->Restart(false, false);
    for (int32_t i = 0; i < CharacterCount; ++i) {
        AddCharacter(*level, 200.0f + 150.0f * static_cast<float>(i));
    }
    for (int32_t i = 0; i < WarmUpSteps; ++i) {
        level->PlayStep();
    }
    int64_t steps = 0;
    const int64_t before = Allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        level->PlayStep();
        ++steps;
    }
    const int64_t allocations = Allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_step"] = steps > 0 ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
    state.counters["characters"] = static_cast<double>(level->Wobbixs->Count());
    level.reset();
    wx::CurrentLevel = nullptr;
    wx::CurrentLevelMedia = nullptr;
}
BENCHMARK(BM_PlayStepNineCharacters)->Unit(benchmark::kMicrosecond);

} // namespace
