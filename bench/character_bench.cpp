// Speed of nine characters in a level, the most a match holds (goals: nine characters spread over a floor
// at most 0.3 ms a step; nine piled in a bowl, where every body touches others, at most 1.5 ms a step; 100
// steps in a row, as a network client catching up runs them, at most 150 ms).
//
// The level holds a floor with a bowl sunk into it and two walls; the characters live in the level, so
// every ray query goes through its collision grid and its character list as in play.

#include "core/main_form.h"
#include "level/level.h"
#include "tests/support/character_scene.h"
#include "world/wobbix.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

using namespace wx;

constexpr int32_t CharacterCount = 9;
constexpr float FloorTop = 800.0f;
// The bowl deep enough and cut fine enough for nine bodies to heap up in it.
constexpr test::TBowlFloor Floor{.FloorTop = FloorTop, .BowlDepth = 120.0f, .BowlSegments = 12};
constexpr int32_t SettleSteps = 400;
constexpr int32_t CatchUpSteps = 100;

class TBenchScene : public test::TCharacterScene {
public:
    TBenchScene() { test::AddBowlFloor(*Level, Floor); }

    ~TBenchScene() {
        RemoveCharacters();
        Level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
    }

    // The step number and the seed move on as in the level's step; every character runs in roster order.
    void Step(uint8_t control) {
        TCharacterScene::Step([control](size_t, TWobbix& body) { body.Controls.BotControlByte = control; });
    }

    void Settle() {
        for (int32_t step = 0; step < SettleSteps; ++step) {
            Step(0);
        }
    }
};

// One character on each flat stretch of floor and the rest beside the bowl, none touching another.
void SpreadOverTheFloor(TBenchScene& scene) {
    const float xs[CharacterCount] = {110.0f, 190.0f, 270.0f, 350.0f, 1030.0f, 1140.0f, 1250.0f, 1360.0f, 1470.0f};
    for (const float x : xs) {
        scene.AddComputerPlayer(x, FloorTop - 30.0f);
    }
    scene.Settle();
}

// Three columns of three dropped into the bowl, left to settle into a heap.
void PiledInTheBowl(TBenchScene& scene) {
    for (int32_t i = 0; i < CharacterCount; ++i) {
        const float x = 640.0f + 60.0f * static_cast<float>(i % 3);
        const float y = FloorTop - 40.0f - 60.0f * static_cast<float>(i / 3);
        scene.AddComputerPlayer(x, y);
    }
    scene.Settle();
}

void BM_NineCharactersSpreadOverTheFloor(benchmark::State& state) {
    TBenchScene scene;
    SpreadOverTheFloor(scene);
    for (auto _ : state) {
        scene.Step(0);
        benchmark::DoNotOptimize(scene.Bodies.front()->CenterY);
    }
}
BENCHMARK(BM_NineCharactersSpreadOverTheFloor)->Unit(benchmark::kMicrosecond);

void BM_NineCharactersPiledInTheBowl(benchmark::State& state) {
    TBenchScene scene;
    PiledInTheBowl(scene);
    for (auto _ : state) {
        scene.Step(0);
        benchmark::DoNotOptimize(scene.Bodies.front()->CenterY);
    }
}
BENCHMARK(BM_NineCharactersPiledInTheBowl)->Unit(benchmark::kMicrosecond);

// A catch-up rolls the characters: every round runs 100 steps of all nine rolling right.
void BM_NineCharactersCatchUpHundredSteps(benchmark::State& state) {
    TBenchScene scene;
    SpreadOverTheFloor(scene);
    for (auto _ : state) {
        for (int32_t step = 0; step < CatchUpSteps; ++step) {
            scene.Step(ControlRightBit);
        }
        benchmark::DoNotOptimize(scene.Bodies.front()->CenterX);
    }
}
BENCHMARK(BM_NineCharactersCatchUpHundredSteps)->Unit(benchmark::kMillisecond);

} // namespace
