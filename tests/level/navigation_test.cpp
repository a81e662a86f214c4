#include "level/ai.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/navigation_writer.h"
#include "datagen/typed_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace wx {
namespace {

using datagen::NavigationAreaRecord;
using datagen::NavigationLinkRecord;
using datagen::NavigationRecord;

constexpr int32_t Sentinel = 0x5EA15EA1;

// A grid of 4 columns and 2 rows over (100, 200)-(500, 400): cells of 100 x 100.
//   column: 0 1 2 3
//   row 0:  1 1 2 3
//   row 1:  1 2 2 0
// Areas 1, 2 and 3 are linked in a chain; area 9 is used by no cell and keeps its stored link length.
NavigationRecord SmallMap() {
    NavigationRecord record;
    record.Width = 4;
    record.Height = 2;
    record.Left = 100.0f;
    record.Top = 200.0f;
    record.Right = 500.0f;
    record.Bottom = 400.0f;
    record.Cells = {1, 1, 1, 2, 2, 2, 3, 0};
    record.HasAreas = true;
    record.Areas.resize(10);
    NavigationAreaRecord& one = record.Areas[1];
    one.CentreX = 150.0f;
    one.CentreY = 300.0f;
    one.Colour = 0x64123456u;
    one.RollReversed = true;
    one.Links = {{2, false, true, false, true, false, 999.0f}};
    NavigationAreaRecord& two = record.Areas[2];
    two.CentreX = 300.0f;
    two.CentreY = 300.0f;
    two.UpIsRight = true;
    two.Links = {{1, true, false, true, false, true, 1.0f}, {3, false, true, false, false, false, 1.0f}};
    NavigationAreaRecord& three = record.Areas[3];
    three.CentreX = 450.0f;
    three.CentreY = 250.0f;
    three.HasWallFlags = false;
    three.Links = {{2, true, false, false, false, false, 0.0f}};
    record.Areas[9].Links = {{1, false, false, false, false, false, 42.5f}};
    record.Areas[9].UpIsLeft = true;
    return record;
}

std::vector<uint8_t> BlockOf(const NavigationRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteNavigation(writer, record);
    return writer.Take();
}

// The map lives on the heap: its route table is too large for a test's stack.
std::unique_ptr<TAI> LoadedMap(const std::vector<uint8_t>& block, bool& ok, int32_t* next = nullptr) {
    auto map = std::make_unique<TAI>(nullptr);
    std::vector<uint8_t> bytes = block;
    if (next != nullptr) {
        datagen::TypedWriter tail;
        tail.Int32(Sentinel);
        bytes.insert(bytes.end(), tail.Data().begin(), tail.Data().end());
    }
    TMassFileStream stream("level.map", std::move(bytes));
    ok = map->LoadFromStream(stream);
    if (next != nullptr) {
        *next = stream.ReadIntegerValue();
    }
    return map;
}

void ExpectEmpty(const TAI& map) {
    EXPECT_EQ(map.Width, 0);
    EXPECT_EQ(map.Height, 0);
    EXPECT_TRUE(map.Cells.empty());
    EXPECT_FALSE(map.RouteTableValid);
    for (const TAI_Area& area : map.Areas) {
        EXPECT_TRUE(area.Links.empty());
    }
    EXPECT_EQ(map.AreaAt({150.0f, 250.0f}), 0);
}

TEST(Navigation, BlockRoundTripKeepsGridAreasAndLinks) {
    bool ok = false;
    int32_t next = 0;
    const auto map = LoadedMap(BlockOf(SmallMap()), ok, &next);
    ASSERT_TRUE(ok);
    EXPECT_EQ(next, Sentinel);
    EXPECT_EQ(map->Width, 4);
    EXPECT_EQ(map->Height, 2);
    EXPECT_EQ(map->Bounds.Left, 100.0f);
    EXPECT_EQ(map->Bounds.Bottom, 400.0f);
    EXPECT_EQ(map->BoundsWidth, 400.0f);
    EXPECT_EQ(map->BoundsHeight, 200.0f);
    EXPECT_EQ(map->Cells, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 3, 0}));
    EXPECT_EQ(map->Cell(3, 0), 3);
    EXPECT_FALSE(map->RouteTableValid);

    const TAI_Area& one = map->Areas[1];
    EXPECT_EQ(one.Centre.X, 150.0f);
    EXPECT_EQ(one.Colour, 0x64123456u);
    EXPECT_EQ(one.RollReversed, 1);
    ASSERT_EQ(one.Links.size(), 1u);
    EXPECT_EQ(one.Links[0].Target, 2);
    EXPECT_EQ(one.Links[0].FlagL, 0);
    EXPECT_EQ(one.Links[0].FlagR, 1);
    EXPECT_EQ(one.Links[0].FlagJ, 1);
    // Links of areas in the grid are as long as the distance between the two centres.
    EXPECT_EQ(one.Links[0].Length, 150.0f);
    const TAI_Area& two = map->Areas[2];
    EXPECT_EQ(two.UpIsLeft, 0);
    EXPECT_EQ(two.UpIsRight, 1);
    ASSERT_EQ(two.Links.size(), 2u);
    EXPECT_EQ(two.Links[0].FlagL, 1);
    EXPECT_EQ(two.Links[0].FlagM, 1);
    EXPECT_EQ(two.Links[0].FlagB, 1);
    EXPECT_EQ(two.Links[1].Length, Distance({300.0f, 300.0f}, {450.0f, 250.0f}));
    // An area record without the wall-flag marker ends after it.
    ASSERT_EQ(map->Areas[3].Links.size(), 1u);
    EXPECT_EQ(map->Areas[3].UpIsRight, 0);
    // An area no cell uses keeps its stored lengths.
    EXPECT_EQ(map->Areas[9].Links[0].Length, 42.5f);
    EXPECT_EQ(map->Areas[9].UpIsLeft, 1);
    // The distinct ids of the grid, in grid order.
    ASSERT_EQ(map->IdCount, 4);
    EXPECT_EQ(map->IdList[0], 1);
    EXPECT_EQ(map->IdList[1], 2);
    EXPECT_EQ(map->IdList[2], 3);
    EXPECT_EQ(map->IdList[3], 0);
}

TEST(Navigation, RouteTableIsReadBehindItsMarker) {
    NavigationRecord record = SmallMap();
    record.HasRouteTable = true;
    record.RouteFlags.assign(256 * 256, 0);
    record.RouteLengths.assign(256 * 256, 0.0f);
    record.RouteFlags[1 * 256 + 3] = datagen::NavigationRouteFlags(false, true, true, false, false);
    record.RouteLengths[1 * 256 + 3] = 325.5f;
    record.RouteFlags[255 * 256 + 254] = datagen::NavigationRouteFlags(true, false, false, true, true);
    record.RouteLengths[255 * 256 + 254] = 7.0f;
    bool ok = false;
    int32_t next = 0;
    const auto map = LoadedMap(BlockOf(record), ok, &next);
    ASSERT_TRUE(ok);
    EXPECT_EQ(next, Sentinel);
    EXPECT_TRUE(map->RouteTableValid);
    EXPECT_EQ(map->Areas[1].RouteFlags[3], 0x86);
    EXPECT_EQ(map->Areas[1].RouteLength[3], 325.5f);
    EXPECT_EQ(map->Areas[255].RouteFlags[254], 0x99);
    EXPECT_EQ(map->Areas[255].RouteLength[254], 7.0f);
    EXPECT_EQ(map->Areas[3].RouteFlags[1], 0);
}

TEST(Navigation, BlockWithoutAreasOrTableLeavesThemEmpty) {
    NavigationRecord record = SmallMap();
    record.HasAreas = false;
    bool ok = false;
    int32_t next = 0;
    const auto map = LoadedMap(BlockOf(record), ok, &next);
    ASSERT_TRUE(ok);
    EXPECT_EQ(next, Sentinel);
    EXPECT_EQ(map->AreaAt({450.0f, 250.0f}), 3);
    for (const TAI_Area& area : map->Areas) {
        EXPECT_TRUE(area.Links.empty());
    }
    EXPECT_FALSE(map->RouteTableValid);
}

TEST(Navigation, AreaAtLooksUpTheCellUnderThePoint) {
    bool ok = false;
    const auto map = LoadedMap(BlockOf(SmallMap()), ok);
    ASSERT_TRUE(ok);
    struct Case {
        const char* Name;
        TMyPoint Point;
        uint8_t Area;
    };
    const std::vector<Case> cases = {
        {"first cell", {100.0f, 200.0f}, 1},
        {"column 1 row 1", {250.0f, 350.0f}, 2},
        {"last cell of row 0", {499.0f, 299.0f}, 3},
        {"last cell of row 1", {499.0f, 399.0f}, 0},
        {"a fraction of a cell left lands in column 0", {50.5f, 350.0f}, 1},
        {"a fraction of a cell above lands in row 0", {450.0f, 100.5f}, 3},
        {"a full cell left is outside", {0.0f, 250.0f}, 0},
        {"a full cell above is outside", {350.0f, 100.0f}, 0},
        {"the right edge is outside", {500.0f, 250.0f}, 0},
        {"the bottom edge is outside", {350.0f, 400.0f}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->AreaAt(c.Point), c.Area) << c.Name;
    }
    int32_t column = -1;
    int32_t row = -1;
    EXPECT_TRUE(map->CellAt({50.5f, 399.0f}, column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 1);
}

TEST(Navigation, GridsWithoutCellsAnswerOutside) {
    struct Case {
        const char* Name;
        int32_t Width;
        int32_t Height;
        float Right;
    };
    const std::vector<Case> cases = {
        {"no columns", 0, 2, 500.0f},
        {"no rows", 4, 0, 500.0f},
        {"negative rows", 4, -3, 500.0f},
        {"negative columns", -4, 2, 500.0f},
        {"rectangle without width", 4, 2, 100.0f},
    };
    for (const Case& c : cases) {
        NavigationRecord record = SmallMap();
        record.Width = c.Width;
        record.Height = c.Height;
        record.Right = c.Right;
        bool ok = false;
        int32_t next = 0;
        const auto map = LoadedMap(BlockOf(record), ok, &next);
        ASSERT_TRUE(ok) << c.Name;
        EXPECT_EQ(next, Sentinel) << c.Name;
        EXPECT_EQ(map->AreaAt({100.0f, 200.0f}), 0) << c.Name;
        EXPECT_EQ(map->AreaAt({150.0f, 250.0f}), 0) << c.Name;
    }
    const auto fresh = std::make_unique<TAI>(nullptr);
    EXPECT_EQ(fresh->AreaAt({0.0f, 0.0f}), 0);
}

TEST(Navigation, ColumnsBeyondTheThousandthArePassedOver) {
    NavigationRecord record;
    record.Width = 1000;
    record.Height = 1;
    record.Right = 1000.0f;
    record.Bottom = 1.0f;
    record.Cells.assign(1000, 4);
    record.Cells[999] = 7;
    record.HasAreas = true;
    record.Areas.resize(5);
    record.Areas[4].Links = {{7, true, false, false, false, false, 0.0f}};
    std::vector<uint8_t> block = BlockOf(record);
    // The same block as a file with a 1001st column.
    datagen::TypedWriter width;
    width.Int32(1001);
    std::copy(width.Data().begin(), width.Data().end(), block.begin());
    block.insert(block.begin() + 32 + 1000, uint8_t{9});
    bool ok = false;
    int32_t next = 0;
    const auto map = LoadedMap(block, ok, &next);
    ASSERT_TRUE(ok);
    EXPECT_EQ(next, Sentinel);
    EXPECT_EQ(map->Width, 1000);
    EXPECT_EQ(map->Cells.size(), 1000u);
    EXPECT_EQ(map->Cell(999, 0), 7);
    ASSERT_EQ(map->Areas[4].Links.size(), 1u);
    EXPECT_EQ(map->Areas[4].Links[0].Target, 7);
    // Lookups divide the rectangle by the kept columns.
    EXPECT_EQ(map->AreaAt({999.5f, 0.5f}), 7);
}

TEST(Navigation, AGridLargerThanTheDataIsRefused) {
    std::vector<uint8_t> block = BlockOf(SmallMap());
    datagen::TypedWriter height;
    height.Int32(0x40000000);
    std::copy(height.Data().begin(), height.Data().end(), block.begin() + 4);
    bool ok = true;
    const auto map = LoadedMap(block, ok);
    EXPECT_FALSE(ok);
    ExpectEmpty(*map);
}

TEST(Navigation, EveryTruncationFailsAndLeavesTheMapEmpty) {
    const std::vector<uint8_t> whole = BlockOf(SmallMap());
    for (size_t length = 0; length < whole.size(); ++length) {
        bool ok = true;
        const auto map = LoadedMap(std::vector<uint8_t>(whole.begin(), whole.begin() + length), ok);
        EXPECT_FALSE(ok) << "length " << length;
        EXPECT_EQ(map->Width, 0) << "length " << length;
        EXPECT_TRUE(map->Areas[2].Links.empty()) << "length " << length;
    }
    // With the route table: cuts inside the table and inside the reserved tail.
    NavigationRecord record = SmallMap();
    record.HasRouteTable = true;
    const std::vector<uint8_t> withTable = BlockOf(record);
    for (const size_t cut : {size_t{29}, size_t{30}, size_t{1000}, size_t{200000}, size_t{327680}, size_t{327681}}) {
        bool ok = true;
        const auto map = LoadedMap(std::vector<uint8_t>(withTable.begin(), withTable.end() - cut), ok);
        EXPECT_FALSE(ok) << "cut " << cut;
        ExpectEmpty(*map);
    }
}

TEST(Navigation, GridEditingColoursAreDrawnBlueGreenRed) {
    TRandomState state;
    state.RandSeed = 77;
    TRandomScope scope(state);
    const auto map = std::make_unique<TAI>(nullptr);
    map->InitGrid(2, 3, {0.0f, 0.0f, 10.0f, 10.0f});
    TRandomState expected;
    expected.RandSeed = 77;
    TRandomScope expectedScope(expected);
    const int32_t blue = 30 + Random(130);
    const int32_t green = 30 + Random(130);
    const int32_t red = 30 + Random(130);
    EXPECT_EQ(map->Areas[1].Colour,
              PackColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 100));
    EXPECT_EQ(map->Areas[0].Colour, 0x64FFFFFFu);
    EXPECT_EQ(map->Cells.size(), 6u);
    EXPECT_EQ(state.RandSeed, [] {
        TRandomState again;
        again.RandSeed = 77;
        TRandomScope againScope(again);
        for (int32_t i = 0; i < 255 * 3; ++i) {
            Random(130);
        }
        return again.RandSeed;
    }());
}

} // namespace
} // namespace wx
