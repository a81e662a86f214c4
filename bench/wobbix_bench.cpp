// Speed of the character physics step, which runs for every character in every simulation step (goals:
// one step of a 24-vertex character resting on a floor at most 25 us; its spring step alone at most 3 us).

#include "core/declars.h"
#include "core/det_math.h"
#include "tests/support/collision_edge_builder.h"
#include "world/collision_edge.h"
#include "world/fragments.h"
#include "world/wobbix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace wx {
// Defined with the step (world/wobbix_step.cpp).
void WobbixSpringStep(TWobbix& body);
} // namespace wx

namespace {

using wx::test::MakeEdge;

// A box of 1000 by 600 units with a floor that falls by half a unit over its width.
class TBenchWorld : public wx::TWobbixWorld {
public:
    TBenchWorld() : Grid_(nullptr) {
        Edges_.reserve(4);
        Edges_.push_back(MakeEdge({-500.0f, 0.0f}, {500.0f, 0.5f}));
        Edges_.push_back(MakeEdge({500.0f, 0.5f}, {500.0f, -600.0f}));
        Edges_.push_back(MakeEdge({500.0f, -600.0f}, {-500.0f, -600.0f}));
        Edges_.push_back(MakeEdge({-500.0f, -600.0f}, {-500.0f, 0.0f}));
        Grid_.Build(Edges_, {}, {});
    }

    int32_t Tick() const override { return Step; }
    wx::TFragments* Grid() override { return &Grid_; }
    int32_t BodyCount() const override { return Body_ != nullptr ? 1 : 0; }
    wx::TWobbix* Body(int32_t index) override { return index == 0 ? Body_ : nullptr; }

    void SetBody(wx::TWobbix* body) { Body_ = body; }
    void StepBody() {
        Step += 1;
        wx::CurrentRandom().RandSeed = static_cast<uint32_t>(Step);
        Body_->Update();
    }

    int32_t Step = 0;

private:
    std::vector<wx::TCollisionEdge> Edges_;
    wx::TFragments Grid_;
    wx::TWobbix* Body_ = nullptr;
};

// A round body of 24 vertices dropped into the box and left to settle for 300 steps.
std::unique_ptr<wx::TWobbix> RestingBody(TBenchWorld& world) {
    auto body = std::make_unique<wx::TWobbix>(&world, 1, 0, 0.0f, -60.0f, nullptr);
    wx::TWobFigure& figure = *body->Figure;
    figure.SetCount(24);
    for (int32_t i = 0; i < 24; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 24;
        figure.Points[static_cast<size_t>(i)].X = static_cast<float>(30.0 * wx::DetCos(a));
        figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(30.0 * wx::DetSin(a));
        figure.TexCoords[static_cast<size_t>(i)] = {0.5f, 0.5f};
    }
    figure.BuildSprings();
    body->PlaceAt(true, 0.0f, -60.0f);
    body->Participant = true;
    world.SetBody(body.get());
    for (int32_t step = 0; step < 300; ++step) {
        world.StepBody();
    }
    return body;
}

void BM_WobbixStepAtRest(benchmark::State& state) {
    TBenchWorld world;
    auto body = RestingBody(world);
    for (auto _ : state) {
        world.StepBody();
        benchmark::DoNotOptimize(body->CenterY);
    }
}
BENCHMARK(BM_WobbixStepAtRest);

void BM_WobbixSpringStep(benchmark::State& state) {
    TBenchWorld world;
    auto body = RestingBody(world);
    // The positions do not change between rounds, so every round computes the same resting forces.
    for (auto _ : state) {
        wx::WobbixSpringStep(*body);
        benchmark::DoNotOptimize(body->Vertices.data());
    }
}
BENCHMARK(BM_WobbixSpringStep);

} // namespace
