// Speed of the winds' push on particles, which the level runs on every other step for every wind that
// blows particles over every placed emitter (goal: at most 1 ms a step for 8 winds over 20,000 particles).

#include "world/particle_system.h"
#include "world/wind.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct TRandom {
    uint32_t Seed = 4711;
    float Next() {
        Seed = Seed * 134775813u + 1u;
        return static_cast<float>(Seed >> 8) * (1.0f / 16777216.0f);
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }
};

constexpr int32_t ParticleCount = 20000;
constexpr int32_t WindCount = 8;

// Particles spread over 4000 x 2000 units, linked as a live list; winds of radius 400 spread over the same
// area, half of them fans and half radial, half of them with gusts.
void WindPush(benchmark::State& state) {
    TRandom random;
    std::vector<wx::TParticle> particles(ParticleCount);
    for (size_t i = 0; i < particles.size(); ++i) {
        particles[i].Position = {random.Between(0.0f, 4000.0f), random.Between(0.0f, 2000.0f)};
        particles[i].Next = i + 1 < particles.size() ? &particles[i + 1] : nullptr;
        particles[i].Previous = i > 0 ? &particles[i - 1] : nullptr;
    }
    wx::InitWindGusts();
    std::vector<std::unique_ptr<wx::TWind>> winds;
    for (int32_t w = 0; w < WindCount; ++w) {
        const wx::TMyPoint start{random.Between(400.0f, 3600.0f), random.Between(400.0f, 1600.0f)};
        const wx::TMyPoint end{start.X + 400.0f, start.Y};
        auto wind = std::make_unique<wx::TWind>(start, end, 70.0f, 30.0f, nullptr);
        wind->Circular = w % 2 == 1;
        wind->UpdateGeometry();
        winds.push_back(std::move(wind));
    }
    const wx::TMyRect zone{1000.0f, 500.0f, 1500.0f, 900.0f};
    for (auto _ : state) {
        for (int32_t w = 0; w < WindCount; ++w) {
            wx::TWind& wind = *winds[static_cast<size_t>(w)];
            if (w % 4 < 2) {
                wind.PushParticles(particles.data(), 0.3f);
            } else {
                wind.PushParticlesWithGusts(particles.data(), zone, 0.3f);
            }
        }
        benchmark::DoNotOptimize(particles.front().Velocity);
    }
    state.SetItemsProcessed(state.iterations() * ParticleCount * WindCount);
}
BENCHMARK(WindPush)->Unit(benchmark::kMicrosecond);

} // namespace
