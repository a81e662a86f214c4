// Speed of nine characters in a level, the most a match holds (goals: nine characters spread over a floor
// at most 0.3 ms a step; nine piled in a bowl, where every body touches others, at most 1.5 ms a step; 100
// steps in a row, as a network client catching up runs them, at most 150 ms).
//
// The level holds a floor with a bowl sunk into it and two walls; the characters live in the level, so
// every ray query goes through its collision grid and its character list as in play.

#include "core/declars.h"
#include "core/det_math.h"
#include "core/main_form.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mesh.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace wx;

constexpr int32_t CharacterCount = 9;
constexpr float FloorTop = 800.0f;
constexpr float FloorBottom = 900.0f;
constexpr float BowlLeft = 450.0f;
constexpr float BowlRight = 950.0f;
constexpr float BowlDepth = 120.0f;
constexpr float WallWidth = 60.0f;
constexpr float SceneRight = 1600.0f;
constexpr int32_t SettleSteps = 400;
constexpr int32_t CatchUpSteps = 100;

// The player slot every character points at: a computer player's, not on this machine.
TMultiPlayer ComputerSlot = [] {
    TMultiPlayer slot;
    slot.IsBot = true;
    return slot;
}();

class TBenchScene {
public:
    TBenchScene() {
        std::vector<TMyPoint> ground;
        for (int32_t i = 0; i < 8; ++i) {
            ground.push_back({BowlLeft * static_cast<float>(i) / 8.0f, FloorTop});
        }
        for (int32_t i = 0; i <= 12; ++i) {
            const double t = static_cast<double>(i) / 12.0;
            ground.push_back({BowlLeft + (BowlRight - BowlLeft) * static_cast<float>(t),
                              FloorTop + static_cast<float>(BowlDepth * DetSin(std::numbers::pi * t))});
        }
        for (int32_t i = 1; i <= 8; ++i) {
            ground.push_back({BowlRight + (SceneRight - BowlRight) * static_cast<float>(i) / 8.0f, FloorTop});
        }
        ground.push_back({SceneRight, FloorBottom});
        ground.push_back({0.0f, FloorBottom});
        AddSolid(ground);
        AddSolid({{0.0f, 0.0f}, {WallWidth, 0.0f}, {WallWidth, FloorTop}, {0.0f, FloorTop}});
        AddSolid({{SceneRight - WallWidth, 0.0f},
                  {SceneRight, 0.0f},
                  {SceneRight, FloorTop},
                  {SceneRight - WallWidth, FloorTop}});
        Level->BuildCollisionEdges();
        ForceOneStep = false;
    }

    ~TBenchScene() {
        Level->Characters.clear();
        Bodies.clear();
        Level.reset();
        CurrentLevel = nullptr;
        CurrentLevelMedia = nullptr;
    }

    // A round character of 20 vertices, a computer player rolling right.
    void AddCharacter(float x, float y) {
        constexpr int32_t vertices = 20;
        constexpr double radius = 26.0;
        auto body = std::make_unique<TWobbix>(&Level->World, static_cast<int32_t>(Bodies.size()) + 1, 0, x, y, nullptr);
        body->SetMaterial(0);
        TWobFigure& figure = *body->Figure;
        figure.SetCount(vertices);
        for (int32_t i = 0; i < vertices; ++i) {
            const double a = 2.0 * std::numbers::pi * i / vertices;
            figure.Points[static_cast<size_t>(i)].X = static_cast<float>(radius * DetCos(a));
            figure.Points[static_cast<size_t>(i)].Y = static_cast<float>(-radius * DetSin(a));
            figure.TexCoords[static_cast<size_t>(i)] = {0.5f, 0.5f};
        }
        figure.BuildSprings();
        body->PlaceAt(true, x, y);
        body->UpdateBounds();
        body->Participant = true;
        body->Bot = true;
        body->PlayerSlot = &ComputerSlot;
        Level->Characters.push_back(body.get());
        Bodies.push_back(std::move(body));
    }

    // The step number and the seed move on as in the level's step; every character runs in roster order.
    void Step(uint8_t control) {
        Level->Tick += 1;
        CurrentRandom().RandSeed = static_cast<uint32_t>(Level->Tick);
        for (const std::unique_ptr<TWobbix>& body : Bodies) {
            body->Controls.BotControlByte = control;
            body->Update();
        }
    }

    void Settle() {
        for (int32_t step = 0; step < SettleSteps; ++step) {
            Step(0);
        }
    }

    std::unique_ptr<TLevel> Level = std::make_unique<TLevel>();
    std::vector<std::unique_ptr<TWobbix>> Bodies;

private:
    void AddSolid(const std::vector<TMyPoint>& outline) {
        TSplineObj* object = Level->AddSplineObj();
        TMesh* mesh = object->Meshes->AddMesh();
        mesh->SourceVertices = outline;
        mesh->DeformedVertices = outline;
        mesh->Outline = outline;
        mesh->OutlinePoints.resize(outline.size());
        const auto count = static_cast<int32_t>(outline.size());
        for (int32_t i = 0; i < count; ++i) {
            mesh->EdgeRing.push_back({i, (i + count - 1) % count, (i + 1) % count, 0.0f, 0.0f});
        }
    }
};

// One character on each flat stretch of floor and the rest beside the bowl, none touching another.
void SpreadOverTheFloor(TBenchScene& scene) {
    const float xs[CharacterCount] = {110.0f, 190.0f, 270.0f, 350.0f, 1030.0f, 1140.0f, 1250.0f, 1360.0f, 1470.0f};
    for (const float x : xs) {
        scene.AddCharacter(x, FloorTop - 30.0f);
    }
    scene.Settle();
}

// Three columns of three dropped into the bowl, left to settle into a heap.
void PiledInTheBowl(TBenchScene& scene) {
    for (int32_t i = 0; i < CharacterCount; ++i) {
        const float x = 640.0f + 60.0f * static_cast<float>(i % 3);
        const float y = FloorTop - 40.0f - 60.0f * static_cast<float>(i / 3);
        scene.AddCharacter(x, y);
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
