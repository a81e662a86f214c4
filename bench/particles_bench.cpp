// Speed of the drops' motion in the step: 30 systems of 1,024 drops each, advanced as the level advances
// them (20 ticks, every other step by index), over a collision grid of 2,000 edges with 9 characters they
// can touch (goal: at most 1.5 ms a step).

#include "core/declars.h"
#include "tests/support/character_scene.h"
#include "tests/support/collision_edge_builder.h"
#include "world/fragments.h"
#include "world/particle_paths.h"
#include "world/particle_system.h"
#include "world/wobbix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t SystemCount = 30;
constexpr int32_t EdgeCount = 2000;
constexpr int32_t BodyCount = 9;
constexpr float SceneWidth = 8000.0f;
constexpr float FloorY = 1000.0f;

// A bumpy floor of EdgeCount edges and nine round characters standing on it.
struct TBenchHost final : wx::TParticleHost {
    TBenchHost() : Grid_(nullptr) {
        for (int32_t i = 0; i < EdgeCount; ++i) {
            const float x0 = SceneWidth * static_cast<float>(i) / EdgeCount;
            const float x1 = SceneWidth * static_cast<float>(i + 1) / EdgeCount;
            const float y0 = FloorY + 20.0f * std::sin(static_cast<float>(i) * 0.3f);
            const float y1 = FloorY + 20.0f * std::sin(static_cast<float>(i + 1) * 0.3f);
            wx::TCollisionEdge edge = wx::test::MakeEdge({x0, y0}, {x1, y1});
            edge.Angle = std::atan2(edge.Normal.Y, edge.Normal.X);
            Edges.push_back(edge);
        }
        Grid_.Build(Edges, {}, {});
        for (int32_t i = 0; i < BodyCount; ++i) {
            const float x = 400.0f + 800.0f * static_cast<float>(i);
            auto body = std::make_unique<wx::TWobbix>(&World, i + 1, 0, x, FloorY - 60.0f, nullptr);
            wx::test::ShapeRoundBody(*body, 20, 26.0, x, FloorY - 60.0f);
            Bodies.push_back(std::move(body));
        }
    }
    const wx::TFragments* Grid() const override { return &Grid_; }
    int32_t CharacterCount() const override { return BodyCount; }
    wx::TWobbix* Character(int32_t index) const override { return Bodies[static_cast<size_t>(index)].get(); }

    std::vector<wx::TCollisionEdge> Edges;
    wx::TFragments Grid_;
    wx::TWobbixWorld World;
    std::vector<std::unique_ptr<wx::TWobbix>> Bodies;
};

void DropsPlay(benchmark::State& state) {
    wx::InitParticlePaths();
    TBenchHost host;
    wx::TParticleSystem_Manager manager(nullptr);
    manager.Host = &host;
    for (int32_t s = 0; s < SystemCount; ++s) {
        wx::TParticleSystem* system = manager.CreateDrops(false);
        wx::TParticleSystem_Emiter& emitter = *system->Emiter;
        // Drops that never run out: they bounce on the floor for ever and touch the characters.
        emitter.Position = {SceneWidth * (static_cast<float>(s) + 0.5f) / SystemCount, FloorY - 400.0f};
        emitter.Size = {250.0f, 300.0f};
        emitter.EmissionMode = 7;
        emitter.Velocity = {2.0f, 0.0f};
        emitter.Spread = 3.0f;
        emitter.SpeedRange = 1.0f;
        emitter.Lives = 255;
        emitter.ImpactFactor = 0.001f;
        emitter.TouchProbability = 1.0f;
        emitter.MinimumBounceSpeed = 3.0f;
        emitter.MaximumBounceSpeed = 12.0f;
        emitter.DirectionTable = static_cast<uint8_t>(1 + s % wx::DirectionTableCount);
        emitter.Spawn(wx::DropSystemCapacity);
    }
    int32_t parity = 0;
    for (auto _ : state) {
        parity ^= 1;
        manager.TickAll(20, parity);
        benchmark::DoNotOptimize(manager.Systems.front()->LiveHead);
    }
    int64_t live = 0;
    for (const auto& system : manager.Systems) {
        live += system->LiveCount;
    }
    state.counters["live drops"] = static_cast<double>(live);
}
BENCHMARK(DropsPlay)->Unit(benchmark::kMicrosecond);

} // namespace
