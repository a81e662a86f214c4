// Speed of one computer player's decision in the diamond match with 32 diamonds to choose from (goal: at most
// 20 us a step): the steering rates every diamond by its route length from the navigation map, as the
// game's map answers it (from its route table), then asks for the directions toward the best one.
//
// The map is the one the data writers build for a long floor with steps; the diamonds lie along it.

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/navigation_builder.h"
#include "datagen/navigation_writer.h"
#include "datagen/typed_writer.h"
#include "level/ai.h"
#include "media/mesh.h"
#include "tests/support/record_stream.h"
#include "tests/support/round_body.h"
#include "world/boost.h"
#include "world/spline_obj.h"
#include "world/wobbix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace wx;

constexpr float FloorTop = 800.0f;
constexpr float WorldWidth = 6400.0f;
constexpr int32_t Diamonds = 32;

// A floor with a step every 800 units, for the map's jumps.
datagen::NavigationRecord FloorMap() {
    datagen::NavigationWorld world;
    world.Right = WorldWidth;
    world.Bottom = 900.0f;
    world.CellSize = 20.0f;
    world.Solid = [](float x, float y) {
        const bool step = std::fmod(x, 800.0f) > 600.0f;
        return y >= FloorTop || (step && y >= FloorTop - 60.0f) || x < 100.0f || x > WorldWidth - 100.0f;
    };
    datagen::NavigationCharacter character;
    character.Radius = 38.0f;
    character.JumpHeight = 290.0f;
    return datagen::BuildNavigation(world, character);
}

// The character's world: the navigation answers of the map, the diamond match and its boosts.
struct TBenchWorld final : TWobbixWorld {
    TBenchWorld() : Map(nullptr) {
        datagen::TypedWriter writer;
        datagen::WriteNavigation(writer, FloorMap());
        TMassFileStream stream("bench.map", writer.Take());
        Map.LoadFromStream(stream);
    }
    int32_t Tick() const override { return Step; }
    int32_t MatchMode() const override { return MatchModeDiamonds; }
    uint8_t NavAreaAt(TMyPoint point) const override { return Map.AreaAt(point); }
    bool NavInsideGrid(TMyPoint point) const override {
        int32_t column = 0;
        int32_t row = 0;
        return Map.CellAt(point, column, row);
    }
    bool NavDirections(TMyPoint from, TMyPoint to, TAI_Link& link) override {
        return Map.GetDirections(from, to, nullptr, &link);
    }
    float NavPathLength(TMyPoint from, TMyPoint to) override { return Map.PathLength(from, to); }
    TBoosts* LevelBoosts() override { return &Boosts; }

    int32_t Step = 100;
    TAI Map;
    TBoosts Boosts;
};

void BM_BotDecisionOver32Diamonds(benchmark::State& state) {
    ResetRandomTable();
    test::TRecordLevel media;
    std::vector<std::unique_ptr<TSplineObj>> objects;
    auto world = std::make_unique<TBenchWorld>();
    for (int32_t i = 0; i < Diamonds; ++i) {
        TBoost& diamond = *world->Boosts.Add();
        diamond.BoostKind = BoostKindDiamond;
        diamond.KindBlock[0] = BoostKindDiamond;
        diamond.Points = 50 + 50 * (i % 3);
        auto object = std::make_unique<TSplineObj>(&media);
        TMesh* mesh = object->Meshes->AddMesh();
        const float x = 200.0f + static_cast<float>(i) * (WorldWidth - 400.0f) / Diamonds;
        mesh->Bounds = {x - 24.0f, FloorTop - 100.0f, x + 24.0f, FloorTop - 52.0f};
        object->Meshes->Bounds = mesh->Bounds;
        diamond.LinkObject(object.get());
        objects.push_back(std::move(object));
    }
    world->Boosts.Changed();
    TWobbix body(world.get(), 1, 0, 0.0f, 0.0f, nullptr);
    test::ShapeRoundBody(body, 20, 38.0, 3000.0f, FloorTop - 38.0f);
    body.Bot = true;
    body.Participant = true;
    body.BotSkill = 4;
    body.NavArea = world->Map.AreaAt({body.CenterX, body.CenterY});
    for (auto _ : state) {
        world->Step += 1;
        body.BotDriver();
        benchmark::DoNotOptimize(body.Controls.BotControlByte);
    }
}
BENCHMARK(BM_BotDecisionOver32Diamonds);

} // namespace
