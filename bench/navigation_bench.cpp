// Speed of the navigation map's answers that the computer players' steering asks every step (goals: the
// area lookup at most 20 ns, directions answered by the route table at most 100 ns, a route search over
// a map of 256 areas at most 50 us).
//
// The maps are read from blocks written by the navigation writer: a 16 x 16 field of areas, each a
// square of 4 x 4 cells, linked to its four neighbours and one diagonal, with centres shifted a little so
// that the links differ in length and the search keeps finding shorter ways; and a chain of 256 areas in
// a row, the deepest parent chains a map can have.

#include "core/mass_file_stream.h"
#include "datagen/navigation_writer.h"
#include "datagen/typed_writer.h"
#include "level/ai.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using wx::datagen::NavigationLinkRecord;
using wx::datagen::NavigationRecord;

constexpr int32_t FieldSide = 16;
constexpr int32_t CellsPerArea = 4;
constexpr float CellSize = 25.0f;

uint8_t FieldArea(int32_t column, int32_t row) {
    return static_cast<uint8_t>(row * FieldSide + column);
}

NavigationRecord FieldMap(bool withTable) {
    NavigationRecord record;
    const int32_t side = FieldSide * CellsPerArea;
    record.Width = side;
    record.Height = side;
    record.Right = static_cast<float>(side) * CellSize;
    record.Bottom = static_cast<float>(side) * CellSize;
    record.Cells.resize(static_cast<size_t>(side * side));
    for (int32_t column = 0; column < side; ++column) {
        for (int32_t row = 0; row < side; ++row) {
            record.Cells[static_cast<size_t>(column * side + row)] =
                FieldArea(column / CellsPerArea, row / CellsPerArea);
        }
    }
    record.HasAreas = true;
    record.Areas.resize(256);
    uint32_t seed = 4711;
    const auto next = [&seed]() {
        seed = seed * 134775813u + 1u;
        return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
    };
    const float areaSize = CellSize * static_cast<float>(CellsPerArea);
    for (int32_t row = 0; row < FieldSide; ++row) {
        for (int32_t column = 0; column < FieldSide; ++column) {
            auto& area = record.Areas[FieldArea(column, row)];
            const float shiftX = next() * 60.0f - 30.0f;
            const float shiftY = next() * 60.0f - 30.0f;
            area.CentreX = (static_cast<float>(column) + 0.5f) * areaSize + shiftX;
            area.CentreY = (static_cast<float>(row) + 0.5f) * areaSize + shiftY;
            const auto link = [&](int32_t toColumn, int32_t toRow) {
                if (toColumn >= 0 && toColumn < FieldSide && toRow >= 0 && toRow < FieldSide) {
                    NavigationLinkRecord made;
                    made.Target = FieldArea(toColumn, toRow);
                    made.RollRight = toColumn > column;
                    made.RollLeft = toColumn < column;
                    made.Jump = toRow < row;
                    area.Links.push_back(made);
                }
            };
            link(column + 1, row);
            link(column, row + 1);
            link(column - 1, row);
            link(column, row - 1);
            link(column + 1, row + 1);
        }
    }
    if (withTable) {
        // Any known entry answers the same way; the table's content does not change the speed.
        record.HasRouteTable = true;
        record.RouteFlags.assign(256 * 256, wx::datagen::NavigationRouteFlags(true, false, false, true, false));
        record.RouteLengths.assign(256 * 256, 500.0f);
    }
    return record;
}

NavigationRecord ChainMap() {
    NavigationRecord record;
    record.Width = 256;
    record.Height = 1;
    record.Right = 256.0f * CellSize;
    record.Bottom = CellSize;
    record.HasAreas = true;
    record.Areas.resize(256);
    for (int32_t id = 0; id < 256; ++id) {
        record.Cells.push_back(static_cast<uint8_t>(id));
        auto& area = record.Areas[static_cast<size_t>(id)];
        area.CentreX = (static_cast<float>(id) + 0.5f) * CellSize;
        area.CentreY = CellSize / 2.0f;
        if (id > 0) {
            area.Links.push_back({static_cast<uint8_t>(id - 1), true, false, false, false, false, 0.0f});
        }
        if (id < 255) {
            area.Links.push_back({static_cast<uint8_t>(id + 1), false, true, false, false, false, 0.0f});
        }
    }
    return record;
}

std::unique_ptr<wx::TAI> Loaded(const NavigationRecord& record) {
    wx::datagen::TypedWriter writer;
    wx::datagen::WriteNavigation(writer, record);
    wx::TMassFileStream stream("bench.map", writer.Take());
    auto map = std::make_unique<wx::TAI>(nullptr);
    if (!map->LoadFromStream(stream)) {
        return nullptr;
    }
    return map;
}

// Points spread over the field, each next to a point in another area.
std::array<wx::TMyPoint, 256> FieldPoints() {
    std::array<wx::TMyPoint, 256> points{};
    uint32_t seed = 99;
    const float side = static_cast<float>(FieldSide * CellsPerArea) * CellSize;
    for (wx::TMyPoint& point : points) {
        seed = seed * 134775813u + 1u;
        point.X = static_cast<float>(seed >> 8) * (1.0f / 16777216.0f) * side;
        seed = seed * 134775813u + 1u;
        point.Y = static_cast<float>(seed >> 8) * (1.0f / 16777216.0f) * side;
    }
    return points;
}

void BM_NavigationAreaAt(benchmark::State& state) {
    const auto map = Loaded(FieldMap(false));
    if (map == nullptr) {
        state.SkipWithError("the map did not load");
        return;
    }
    const std::array<wx::TMyPoint, 256> points = FieldPoints();
    int64_t sum = 0;
    for (auto _ : state) {
        for (const wx::TMyPoint& point : points) {
            sum += map->AreaAt(point);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_NavigationAreaAt);

void BM_NavigationDirectionsWithTable(benchmark::State& state) {
    const auto map = Loaded(FieldMap(true));
    if (map == nullptr || !map->RouteTableValid) {
        state.SkipWithError("the map did not load with its table");
        return;
    }
    const std::array<wx::TMyPoint, 256> points = FieldPoints();
    int64_t found = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); ++i) {
            wx::TAI_Link link;
            found += map->GetDirections(points[i], points[(i + 1) % points.size()], nullptr, &link) ? 1 : 0;
            benchmark::DoNotOptimize(link);
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_NavigationDirectionsWithTable);

// From one corner of the field to the other, with the path and its length, as the path length asks.
void BM_NavigationSearchField256(benchmark::State& state) {
    const auto map = Loaded(FieldMap(false));
    if (map == nullptr) {
        state.SkipWithError("the map did not load");
        return;
    }
    const uint8_t start = FieldArea(0, 0);
    const uint8_t target = FieldArea(FieldSide - 1, FieldSide - 1);
    for (auto _ : state) {
        wx::TNavPath path;
        float length = 0.0f;
        const bool found = map->FindRoute(start, target, nullptr, &path, &length);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NavigationSearchField256)->Unit(benchmark::kMicrosecond);

// From one end of the chain to the other: 255 passes over ever deeper parent chains.
void BM_NavigationSearchChain256(benchmark::State& state) {
    const auto map = Loaded(ChainMap());
    if (map == nullptr) {
        state.SkipWithError("the map did not load");
        return;
    }
    for (auto _ : state) {
        wx::TNavPath path;
        float length = 0.0f;
        const bool found = map->FindRoute(0, 255, nullptr, &path, &length);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NavigationSearchChain256)->Unit(benchmark::kMicrosecond);

} // namespace
