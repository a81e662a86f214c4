/*
 * Checks the computer players' navigation map from reading its stored block up to the answers a
 * level gives its characters. Most reader tests start from one small record, turn it into bytes,
 * sometimes damage those bytes, and load them into a map. The route tests often skip the reader
 * and put links straight into the areas, so that lengths, ties and loops can be chosen freely. A
 * second, plainly written search and a replayed random map serve as yardsticks for the search and
 * for the stored route table. Expected lengths are compared exactly, so the order in which floats
 * are added matters throughout.
 */
#include "level/ai.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "datagen/character_writer.h"
#include "datagen/level_writer.h"
#include "datagen/navigation_builder.h"
#include "datagen/navigation_writer.h"
#include "datagen/typed_writer.h"
#include "level/level.h"
#include "support/character_scene.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace wx {
namespace {

using datagen::NavigationAreaRecord;
using datagen::NavigationLinkRecord;
using datagen::NavigationRecord;

// Written directly behind a block and read back after the load. It comes out intact only if the
// reader consumed exactly the bytes of the block, so a field read too short or too long shows even
// when the map itself looks right.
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
    // Cells are stored column by column, the rows of column 0 first, so the index is column *
    // Height + row. Cell (3, 0) is index 3 * 2 + 0 = 6, which holds 3, and the 0 behind it is cell
    // (3, 1).
    record.Cells = {1, 1, 1, 2, 2, 2, 3, 0};
    record.HasAreas = true;
    record.Areas.resize(10);
    NavigationAreaRecord& one = record.Areas[1];
    one.CentreX = 150.0f;
    one.CentreY = 300.0f;
    one.Colour = 0x64123456u;
    one.RollReversed = true;
    // The flags follow the target in the order L, R, M, J, B, with the length last; the route
    // table packs J before M, so the two orders must not be mixed. The 999 is deliberately wrong:
    // the reader has to replace it with the distance between the centres, 300 - 150 = 150.
    one.Links = {{2, false, true, false, true, false, 999.0f}};
    NavigationAreaRecord& two = record.Areas[2];
    two.CentreX = 300.0f;
    two.CentreY = 300.0f;
    two.UpIsRight = true;
    two.Links = {{1, true, false, true, false, true, 1.0f}, {3, false, true, false, false, false, 1.0f}};
    NavigationAreaRecord& three = record.Areas[3];
    three.CentreX = 450.0f;
    three.CentreY = 250.0f;
    // Makes this record the short form in the middle of the list. The records behind it, area 9
    // among them, come out right only if the reader skips the wall flags here and nothing else.
    three.HasWallFlags = false;
    three.Links = {{2, true, false, false, false, false, 0.0f}};
    record.Areas[9].Links = {{1, false, false, false, false, false, 42.5f}};
    record.Areas[9].UpIsLeft = true;
    return record;
}

// Gives the bytes as the data writer lays them out. Tests change the record beforehand to get a
// valid block of another shape, or patch and cut the bytes afterwards to get a damaged one.
std::vector<uint8_t> BlockOf(const NavigationRecord& record) {
    datagen::TypedWriter writer;
    datagen::WriteNavigation(writer, record);
    return writer.Take();
}

// The map lives on the heap: its route table is too large for a test's stack.
std::unique_ptr<TAI> LoadedMap(const std::vector<uint8_t>& block, bool& ok, int32_t* next = nullptr) {
    auto map = std::make_unique<TAI>(nullptr);
    // A copy, because the sentinel may be appended and the bytes are then moved into the stream,
    // while the caller's block stays as it was.
    std::vector<uint8_t> bytes = block;
    // Tests that cut the block pass no next pointer. The four sentinel bytes would otherwise stand
    // in for missing ones, and a block cut by one to four bytes could load as if it were whole.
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

// What a refused load has to leave behind: no half-read grid, links or table that a later question
// could use. The point (150, 250) lies in area 1 of the small map, so a grid left in place would
// answer 1 instead of 0.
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

// The sentinel is checked before the contents, and the contents then cover both kinds of area:
// those in the grid, whose link lengths are worked out on loading, and area 9, whose stored values
// stay.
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
    // The stored 1.0 has given way to the centre distance, the root of 150 * 150 + 50 * 50, about
    // 158.11. Calling Distance for the expected value makes the exact comparison of floats
    // possible.
    EXPECT_EQ(two.Links[1].Length, Distance({300.0f, 300.0f}, {450.0f, 250.0f}));
    // An area record without the wall-flag marker ends after it.
    ASSERT_EQ(map->Areas[3].Links.size(), 1u);
    EXPECT_EQ(map->Areas[3].UpIsRight, 0);
    // An area no cell uses keeps its stored lengths.
    EXPECT_EQ(map->Areas[9].Links[0].Length, 42.5f);
    EXPECT_EQ(map->Areas[9].UpIsLeft, 1);
    // The distinct ids of the grid, in grid order.
    ASSERT_EQ(map->IdCount, 4);
    // Area 0 is listed like any other id although it stands for no area, and it comes last because
    // cell (3, 1) is the last one stored. Area 9 is missing, since the list is taken from the
    // cells and not from the area records.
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
    // A pair's entry is at from * 256 + to, here 259. The arguments are L, R, J, M, B, and the
    // known bit 0x80 is added to them: R is 2 and J is 4, which gives the 0x86 expected below.
    record.RouteFlags[1 * 256 + 3] = datagen::NavigationRouteFlags(false, true, true, false, false);
    record.RouteLengths[1 * 256 + 3] = 325.5f;
    // Next to the last of the 65536 entries, so a table read too short or shifted by a byte would
    // lose it. L is 1, M is 8 and B is 0x10, which with 0x80 makes 0x99.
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

// The areas and the route table are optional parts behind the grid. Without them the block is
// still valid and points are still looked up, but there are no links to follow.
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
    // With cells of 100 the column is (x - 100) / 100 cut toward zero, and the row is found the
    // same way from 200. So x = 50.5 gives -0.495 and lands in column 0, while x = 0 gives -1 and
    // is outside. The right and bottom edges give 4 and 2, one past the last column and row.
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
    // Both start at -1, a value no cell has, so the answers below must have been written by
    // CellAt. They also show that a point slightly left of the rectangle is reported as column 0
    // and not as a negative column.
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
    // A grid without cells is not a damaged block: the load succeeds, the stream stands right
    // behind the block, and lookups answer 0. The last case keeps its 4 by 2 cells but has Right
    // equal to Left, so a lookup has no width to divide by.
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
    // A map that was never loaded has to answer in the same way.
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
    // The areas come behind the cells in the block, so this link is read correctly only if the
    // reader also consumes the bytes of the column it drops. Left unread, the extra byte would
    // shift everything after it.
    record.Areas[4].Links = {{7, true, false, false, false, false, 0.0f}};
    std::vector<uint8_t> block = BlockOf(record);
    // The same block as a file with a 1001st column.
    datagen::TypedWriter width;
    width.Int32(1001);
    // The width is the first field of the block and is overwritten in place. With one row the
    // added column is a single byte, put behind the cells, which start at byte 32; so the block
    // now really holds the 1001 cells it announces.
    std::copy(width.Data().begin(), width.Data().end(), block.begin());
    block.insert(block.begin() + 32 + 1000, uint8_t{9});
    bool ok = false;
    int32_t next = 0;
    const auto map = LoadedMap(block, ok, &next);
    ASSERT_TRUE(ok);
    EXPECT_EQ(next, Sentinel);
    // The width itself is cut to 1000, not only the cells. Divided into 1001 columns, x = 999.5
    // would fall into column 1000, which is not stored; with 1000 columns it falls into column
    // 999, which holds 7.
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
    // Four columns of 0x40000000 rows make 2 to the power of 32 cells, a product that becomes 0 in
    // 32 bits. The size has to be checked against the remaining data without that wrap, and before
    // memory is set aside for the cells.
    height.Int32(0x40000000);
    std::copy(height.Data().begin(), height.Data().end(), block.begin() + 4);
    // Starts as true, so that the false checked below must come from the load.
    bool ok = true;
    const auto map = LoadedMap(block, ok);
    EXPECT_FALSE(ok);
    ExpectEmpty(*map);
}

TEST(Navigation, EveryTruncationFailsAndLeavesTheMapEmpty) {
    const std::vector<uint8_t> whole = BlockOf(SmallMap());
    // Covers a cut inside each field of the small block, from no bytes at all to one byte short.
    // The loop stops before the full length, which would load.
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
    // Counted back from the end of the block. The block with a table is at least 327681 bytes
    // long, so chosen cuts take the place of trying each length, and the checks are the full ones
    // for an empty map.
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
    // Draws the colours from the random state that is in scope, here the one seeded with 77. The
    // second scope below starts from the same seed, so the same draws can be repeated and
    // compared.
    map->InitGrid(2, 3, {0.0f, 0.0f, 10.0f, 10.0f});
    TRandomState expected;
    expected.RandSeed = 77;
    TRandomScope expectedScope(expected);
    // Three separate statements, because the draws must happen in this order. As arguments of
    // PackColor they could run in any order, since C++ does not fix the order in which arguments
    // are evaluated.
    const int32_t blue = 30 + Random(130);
    const int32_t green = 30 + Random(130);
    const int32_t red = 30 + Random(130);
    EXPECT_EQ(map->Areas[1].Colour,
              PackColor(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 100));
    EXPECT_EQ(map->Areas[0].Colour, 0x64FFFFFFu);
    EXPECT_EQ(map->Cells.size(), 6u);
    // Checks how many numbers were drawn and not just the first three. Areas 1 to 255 take three
    // draws apiece, 765 in total, and area 0 takes none because it is plain white. One draw more
    // or less would shift every later random number that uses the same state.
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

// ---- Route questions ----

struct TWay {
    uint8_t From;
    uint8_t To;
    float Length;
};

// A map without a grid whose areas carry the links, in the order given.
std::unique_ptr<TAI> LinkedMap(const std::vector<TWay>& ways) {
    // Without a grid each point lies in area 0, so these maps are asked by area id through
    // FindRoute. Filling the links by hand also keeps their lengths, which the reader would
    // replace for areas in a grid.
    auto map = std::make_unique<TAI>(nullptr);
    for (const TWay& way : ways) {
        TAI_Link link;
        link.Target = way.To;
        link.Length = way.Length;
        // Appending keeps the order of the list, and several cases depend on it: when two ways are
        // equally long, the link met first decides.
        map->Areas[way.From].Links.push_back(link);
    }
    return map;
}

// Takes the first Count ids, since the storage behind them belongs to no path and may hold
// anything.
std::vector<uint8_t> PathIds(const TNavPath& path) {
    return std::vector<uint8_t>(path.Ids.begin(), path.Ids.begin() + path.Count);
}

TEST(NavigationRoutes, TheSearchTakesTheShortestWayInTheOrderItMeetsTheLinks) {
    struct Case {
        const char* Name;
        std::vector<TWay> Ways;
        std::vector<uint8_t> Path;
        float Length;
    };
    // In the case with the doubled link, area 4 costs 1 + 1 + 1 = 3 through area 2 and 2.5 + 0.1 =
    // 2.6 through area 3, so the search goes through 3, although walking through 2 would measure
    // only 2. In the case of two equal ways, area 3 is expanded before area 2 and claims area 4
    // first; the other total of 10 is not smaller and changes nothing.
    const std::vector<Case> cases = {
        {"a longer chain of shorter total replaces a direct link",
         {{1, 4, 10.0f}, {1, 2, 3.0f}, {2, 3, 3.0f}, {3, 4, 3.0f}},
         {1, 2, 3, 4},
         9.0f},
        {"an equal total keeps the way found first",
         {{1, 4, 9.0f}, {1, 2, 3.0f}, {2, 3, 3.0f}, {3, 4, 3.0f}},
         {1, 4},
         9.0f},
        {"of two equal ways in one pass the area listed first stays the parent",
         {{1, 3, 5.0f}, {1, 2, 5.0f}, {2, 4, 5.0f}, {3, 4, 5.0f}},
         {1, 3, 4},
         10.0f},
        {"an area reached again by a shorter way is expanded again",
         {{1, 2, 10.0f}, {1, 3, 1.0f}, {3, 2, 1.0f}, {2, 4, 1.0f}},
         {1, 3, 2, 4},
         3.0f},
        // The way to 4 through 2 counts both links from 1 to 2; the path's length counts the first only.
        {"every link from a parent to its child adds to the way",
         {{1, 2, 1.0f}, {1, 2, 1.0f}, {1, 3, 2.5f}, {2, 4, 1.0f}, {3, 4, 0.1f}, {4, 5, 1.0f}},
         {1, 3, 4, 5},
         (2.5f + 0.1f) + 1.0f},
        {"links back to the start are never taken", {{1, 2, 1.0f}, {2, 1, 0.0f}, {2, 3, 1.0f}}, {1, 2, 3}, 2.0f},
    };
    for (const Case& c : cases) {
        const auto map = LinkedMap(c.Ways);
        TNavPath path;
        // No route in these cases has a negative length, so -5 can't be mistaken for an answer.
        float length = -5.0f;
        const uint8_t target = c.Path.back();
        ASSERT_TRUE(map->FindRoute(1, target, nullptr, &path, &length)) << c.Name;
        EXPECT_EQ(PathIds(path), c.Path) << c.Name;
        EXPECT_EQ(length, c.Length) << c.Name;
        // The same search asked again answers the same.
        TNavPath again;
        // The first search has left its parents in the areas. The second must not be led by them,
        // and it must manage without a place for the length.
        ASSERT_TRUE(map->FindRoute(1, target, nullptr, &again, nullptr)) << c.Name;
        EXPECT_EQ(PathIds(again), c.Path) << c.Name;
    }
}

// The route search written out plainly: every distance summed afresh along the parent chain.
struct TPlainSearch {
    // Has a meaning only for visited areas other than the start. It is zero elsewhere, and zero is
    // also a real area id, so Visited has to be asked first.
    std::array<int32_t, 256> Parent{};
    std::array<bool, 256> Visited{};
    std::vector<uint8_t> Path;

    // Walks from the area back to the start and adds all links from a parent to its child, so two
    // links of 1.0 from 1 to 2 put area 2 at distance 2. The sum is made anew on each call because
    // a parent changed earlier in the same pass changes the distance of everything behind it.
    float Distance(const TAI& map, uint8_t start, uint8_t area) const {
        float sum = 0.0f;
        // The hop limit ends the walk when the parents run in a circle and never reach the start.
        for (int32_t hops = 0; area != start && hops < 256; ++hops) {
            const uint8_t parent = static_cast<uint8_t>(Parent[area]);
            for (const TAI_Link& link : map.Areas[parent].Links) {
                if (link.Target == area) {
                    sum += link.Length;
                }
            }
            area = parent;
        }
        return sum;
    }

    bool Run(const TAI& map, uint8_t start, uint8_t target) {
        // The start counts as visited at distance 0. With lengths of zero or more, no link back to
        // it can be shorter, so it never gets a parent.
        Visited[start] = true;
        std::vector<uint8_t> current{start};
        for (int32_t pass = 0; !current.empty() && pass < 256; ++pass) {
            std::vector<uint8_t> next;
            // An area is put into the next pass once, at the place where it was first met, and
            // that place decides later ties. The target is left out because it needs no expanding:
            // a way that leaves it and returns can't be shorter.
            const auto append = [&](uint8_t id) {
                if (id != target && std::find(next.begin(), next.end(), id) == next.end()) {
                    next.push_back(id);
                }
            };
            for (const uint8_t from : current) {
                for (const TAI_Link& link : map.Areas[from].Links) {
                    if (!Visited[link.Target]) {
                        Visited[link.Target] = true;
                        Parent[link.Target] = from;
                        // Strictly smaller, so an equal total keeps the parent found first. An
                        // area that gets a shorter way is queued again, since the areas behind it
                        // may now be reached more cheaply as well.
                        append(link.Target);
                    } else if (Distance(map, start, from) + link.Length < Distance(map, start, link.Target)) {
                        Parent[link.Target] = from;
                        append(link.Target);
                    }
                }
            }
            current = next;
        }
        if (!Visited[target]) {
            return false;
        }
        // Relies on the parents leading back to the start, as this loop has no hop limit of its
        // own. The start must also differ from the target; the caller answers that question itself
        // without calling Run.
        for (uint8_t at = target;; at = static_cast<uint8_t>(Parent[at])) {
            Path.insert(Path.begin(), at);
            if (at == start) {
                return true;
            }
        }
    }
};

TEST(NavigationRoutes, TheSearchAgreesWithThePlainSumsOnRandomMaps) {
    uint32_t seed = 2024;
    const auto next = [&seed](uint32_t range) {
        // A generator written out here yields the same maps with any standard library, so a
        // failing round can be repeated. The unsigned product wraps by definition, and the shift
        // by 8 drops the low bits, which repeat after a few steps in generators of this kind.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int32_t round = 0; round < 200; ++round) {
        const auto map = std::make_unique<TAI>(nullptr);
        const uint32_t areas = 8 + next(120);
        // Whole lengths make many equal totals; fractions make sums that round.
        const bool whole = round % 3 == 0;
        for (uint32_t from = 0; from < areas; ++from) {
            const uint32_t links = next(5);
            for (uint32_t k = 0; k < links; ++k) {
                TAI_Link link;
                link.Target = static_cast<uint8_t>(next(areas));
                link.Length = whole ? static_cast<float>(next(4)) : static_cast<float>(next(100000)) / 7.0f;
                map->Areas[from].Links.push_back(link);
                // About one link in eight is doubled, because the search adds both links to the
                // distance while the reported length counts one. Without doubles the two rules
                // could not be told apart.
                if (next(8) == 0) {
                    map->Areas[from].Links.push_back(link);
                }
            }
        }
        for (int32_t question = 0; question < 8; ++question) {
            const auto start = static_cast<uint8_t>(next(areas));
            const auto target = static_cast<uint8_t>(next(areas));
            TPlainSearch plain;
            // Run is skipped when start and target are the same, which counts as found. There is
            // then no path to compare, and the loop goes on to the next question.
            const bool found = start == target || plain.Run(*map, start, target);
            TNavPath path;
            float length = -1.0f;
            ASSERT_EQ(map->FindRoute(start, target, nullptr, &path, &length), found) << round << " " << question;
            if (!found || start == target) {
                continue;
            }
            EXPECT_EQ(PathIds(path), plain.Path) << round << " " << question;
            // The reported length takes the first link between two neighbours, hence the break,
            // and adds from the start toward the target. TPlainSearch::Distance differs in both
            // points, so it can't supply this value.
            float sum = 0.0f;
            for (size_t i = 0; i + 1 < plain.Path.size(); ++i) {
                for (const TAI_Link& link : map->Areas[plain.Path[i]].Links) {
                    if (link.Target == plain.Path[i + 1]) {
                        sum += link.Length;
                        break;
                    }
                }
            }
            EXPECT_EQ(length, sum) << round << " " << question;
            // Compares the parents of all visited areas and not just those on the path, so a tie
            // settled differently elsewhere in the map shows too. The start is left out, since the
            // plain search gives it no parent.
            for (uint32_t area = 0; area < areas; ++area) {
                if (plain.Visited[area] && area != start) {
                    EXPECT_EQ(map->Areas[area].SearchParent, plain.Parent[area]) << round << " " << question;
                }
            }
        }
    }
}

TEST(NavigationRoutes, TheFirstLinkIsCopiedWholeAndALengthNeedsAPath) {
    // The first link of area 1 leads to 9, from where nothing leads on. The copied link must
    // therefore be the one that starts the route, not simply the first in the list.
    auto map = LinkedMap({{1, 9, 1.0f}, {2, 3, 1.0f}});
    TAI_Link first;
    first.Target = 2;
    first.FlagR = 1;
    first.FlagJ = 1;
    first.Reserved = {7, 8};
    first.Length = 4.0f;
    first.Reserved2 = 1234;
    // A second link to the same target that differs in FlagL. The route 1 to 3 starts with either
    // of them, and the comparison below shows that the earlier one is copied.
    TAI_Link second = first;
    second.FlagL = 1;
    map->Areas[1].Links.push_back(first);
    map->Areas[1].Links.push_back(second);

    TAI_Link link;
    float length = -5.0f;
    const int32_t stamp = map->SearchStamp;
    ASSERT_TRUE(map->FindRoute(1, 3, &link, nullptr, &length));
    EXPECT_EQ(std::memcmp(&link, &first, sizeof(TAI_Link)), 0);
    // The route is found, but without a path to add up the length is reported as 0. With a path,
    // the same question gives 4 + 1 = 5 further down.
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(map->SearchStamp, stamp + 1);
    TNavPath path;
    ASSERT_TRUE(map->FindRoute(1, 3, nullptr, &path, &length));
    EXPECT_EQ(length, 5.0f);
}

TEST(NavigationRoutes, AnUnreachableTargetAndTheStartItselfWriteNoLink) {
    const auto map = LinkedMap({{1, 2, 1.0f}, {3, 1, 1.0f}});
    TAI_Link link;
    link.Target = 77;
    link.FlagB = 1;
    TNavPath path;
    path.Count = 5;
    float length = -5.0f;
    // The link from 3 to 1 goes one way, so area 3 can't be reached. The link and the path keep
    // their old contents, but the length is set to 0; callers have to look at the result and not
    // at the length.
    EXPECT_FALSE(map->FindRoute(1, 3, &link, &path, &length));
    EXPECT_EQ(link.Target, 77);
    EXPECT_EQ(link.FlagB, 1);
    EXPECT_EQ(path.Count, 5);
    EXPECT_EQ(length, 0.0f);

    const int32_t stamp = map->SearchStamp;
    length = -5.0f;
    // Asking for the way to the start itself succeeds with an empty path and length 0. The link
    // stays as it was, because there is no first step to copy.
    EXPECT_TRUE(map->FindRoute(2, 2, &link, &path, &length));
    EXPECT_EQ(path.Count, 0);
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(link.Target, 77);
    // No search, so nothing is counted.
    EXPECT_EQ(map->SearchStamp, stamp);
}

TEST(NavigationRoutes, AKnownTableEntryAnswersWithoutASearch) {
    struct Case {
        uint8_t Flags;
        uint8_t L, R, J, M, B;
    };
    // The table keeps J before m.
    const std::vector<Case> cases = {
        {0x80, 0, 0, 0, 0, 0}, {0x81, 1, 0, 0, 0, 0}, {0x82, 0, 1, 0, 0, 0},
        {0x84, 0, 0, 1, 0, 0}, {0x88, 0, 0, 0, 1, 0}, {0x90, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        auto map = LinkedMap({{1, 2, 1.0f}, {2, 3, 1.0f}});
        map->RouteTableValid = true;
        map->Areas[1].RouteFlags[3] = c.Flags;
        map->Areas[1].RouteLength[3] = 77.0f;
        // 123 marks the parents as untouched. A search from 1 to 3 would have to set the parents
        // of areas 2 and 3, so finding 123 there afterwards shows that the table answered.
        for (TAI_Area& area : map->Areas) {
            area.SearchParent = 123;
        }
        TAI_Link link;
        // The old contents show what a table answer writes. The table holds only flags and a
        // length, so the five flags are replaced, including the set L and B, while Target and
        // Length of the link stay. The route's length of 77 is returned separately.
        link.Target = 200;
        link.Length = 3.0f;
        link.FlagL = 1;
        link.FlagB = 1;
        float length = 0.0f;
        ASSERT_TRUE(map->FindRoute(1, 3, &link, nullptr, &length)) << int(c.Flags);
        EXPECT_EQ(std::make_tuple(link.FlagL, link.FlagR, link.FlagJ, link.FlagM, link.FlagB),
                  std::make_tuple(c.L, c.R, c.J, c.M, c.B))
            << int(c.Flags);
        EXPECT_EQ(link.Target, 200) << int(c.Flags);
        EXPECT_EQ(link.Length, 3.0f) << int(c.Flags);
        EXPECT_EQ(length, 77.0f) << int(c.Flags);
        EXPECT_EQ(map->SearchStamp, 1) << int(c.Flags);
        EXPECT_EQ(map->Areas[2].SearchParent, 123) << int(c.Flags);
        EXPECT_EQ(map->Areas[3].SearchParent, 123) << int(c.Flags);
    }

    // Asked for a path, or without bit 7, or with the table not valid, the links answer.
    auto map = LinkedMap({{1, 2, 1.0f}, {2, 3, 1.0f}});
    map->RouteTableValid = true;
    map->Areas[1].RouteFlags[3] = 0x81;
    map->Areas[1].RouteLength[3] = 77.0f;
    TNavPath path;
    float length = 0.0f;
    // The table can't supply the areas in between, so asking for a path leads to a search and the
    // length is 1 + 1 = 2 instead of the stored 77.
    ASSERT_TRUE(map->FindRoute(1, 3, nullptr, &path, &length));
    EXPECT_EQ(PathIds(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(length, 2.0f);
    // The L bit is set but bit 7 is not, so the entry doesn't count as known. The answer is area
    // 1's own link to area 2, whose FlagL is 0.
    map->Areas[1].RouteFlags[3] = 0x01;
    TAI_Link link;
    ASSERT_TRUE(map->FindRoute(1, 3, &link, nullptr, nullptr));
    EXPECT_EQ(link.Target, 2);
    EXPECT_EQ(link.FlagL, 0);
    map->Areas[1].RouteFlags[3] = 0x81;
    map->RouteTableValid = false;
    EXPECT_FALSE(map->FindRoute(3, 1, &link, nullptr, nullptr));
    ASSERT_TRUE(map->FindRoute(1, 3, &link, nullptr, &length));
    EXPECT_EQ(link.FlagL, 0);
    EXPECT_EQ(length, 0.0f);
}

TEST(NavigationRoutes, DirectionsInsideOneAreaComeFromTheInAreaDecision) {
    bool ok = false;
    const auto map = LoadedMap(BlockOf(SmallMap()), ok);
    ASSERT_TRUE(ok);
    struct Case {
        const char* Name;
        TMyPoint From;
        TMyPoint To;
        uint8_t Left;
    };
    // Area 3 is plain, area 1 roll-reversed, and area 2 has up-is-right. On the wall the way from
    // (350, 350) to (340, 250) goes 100 up and just 10 to the left, so the height decides and up
    // means right.
    const std::vector<Case> cases = {
        {"toward the left of a plain area", {450.0f, 250.0f}, {420.0f, 250.0f}, 1},
        {"toward the right of a plain area", {420.0f, 250.0f}, {450.0f, 250.0f}, 0},
        {"toward the left of a roll-reversed area", {150.0f, 250.0f}, {120.0f, 250.0f}, 0},
        {"up an up-is-right wall", {350.0f, 350.0f}, {340.0f, 250.0f}, 0},
        {"down an up-is-right wall", {350.0f, 250.0f}, {340.0f, 350.0f}, 1},
    };
    for (const Case& c : cases) {
        // The preset values show what is written inside one area: exactly one of L and R, M set, J
        // and B cleared. No link is followed here, so Target and Length keep 99 and 8, and the
        // path is emptied.
        TAI_Link link;
        link.Target = 99;
        link.FlagJ = 1;
        link.FlagB = 1;
        link.Length = 8.0f;
        TNavPath path;
        path.Count = 3;
        ASSERT_TRUE(map->GetDirections(c.From, c.To, &path, &link)) << c.Name;
        EXPECT_EQ(link.FlagL, c.Left) << c.Name;
        EXPECT_EQ(link.FlagR, 1 - c.Left) << c.Name;
        EXPECT_EQ(link.FlagM, 1) << c.Name;
        EXPECT_EQ(link.FlagJ, 0) << c.Name;
        EXPECT_EQ(link.FlagB, 0) << c.Name;
        EXPECT_EQ(link.Target, 99) << c.Name;
        EXPECT_EQ(link.Length, 8.0f) << c.Name;
        EXPECT_EQ(path.Count, 0) << c.Name;
    }
}

TEST(NavigationRoutes, DirectionsAcrossAreasFollowTheRouteOrAnswerOutside) {
    bool ok = false;
    const auto map = LoadedMap(BlockOf(SmallMap()), ok);
    ASSERT_TRUE(ok);
    TAI_Link link;
    TNavPath path;
    ASSERT_TRUE(map->GetDirections({150.0f, 250.0f}, {450.0f, 250.0f}, &path, &link));
    EXPECT_EQ(PathIds(path), (std::vector<uint8_t>{1, 2, 3}));
    // Area 1's link to area 2, whole.
    EXPECT_EQ(link.Target, 2);
    EXPECT_EQ(link.FlagR, 1);
    EXPECT_EQ(link.FlagJ, 1);
    EXPECT_EQ(link.Length, 150.0f);
    TAI_Link steering;
    // The way back starts with area 3's link to area 2, whose FlagL is set. No path is wanted
    // here, and the small map has no route table, so the links still have to be searched.
    ASSERT_TRUE(map->GetDirections({450.0f, 250.0f}, {150.0f, 250.0f}, nullptr, &steering));
    EXPECT_EQ(steering.Target, 2);
    EXPECT_EQ(steering.FlagL, 1);

    TAI_Link untouched;
    untouched.Target = 42;
    // The point (450, 350) lies inside the grid but in a cell with 0, the next two questions have
    // one end outside, and a failed question leaves the link alone. On the empty map both ends are
    // in area 0, which must not count as being in the same area.
    EXPECT_FALSE(map->GetDirections({150.0f, 250.0f}, {450.0f, 350.0f}, nullptr, &untouched)) << "area 0 has no way";
    EXPECT_FALSE(map->GetDirections({150.0f, 250.0f}, {600.0f, 250.0f}, nullptr, &untouched));
    EXPECT_FALSE(map->GetDirections({0.0f, 250.0f}, {150.0f, 250.0f}, nullptr, &untouched));
    EXPECT_EQ(untouched.Target, 42);
    const auto empty = std::make_unique<TAI>(nullptr);
    EXPECT_FALSE(empty->GetDirections({0.0f, 0.0f}, {0.0f, 0.0f}, nullptr, &untouched));
}

TEST(NavigationRoutes, TheInAreaDecisionFollowsTheWallFlagsAndRadialGravity) {
    // The decision needs the gravity of the level, so the map used is the one that belongs to a
    // level and not one built without.
    TLevel level;
    TAI& map = *level.Navigation;
    map.Areas[2].RollReversed = 1;
    map.Areas[3].UpIsLeft = 1;
    map.Areas[4].UpIsRight = 1;
    map.Areas[5].UpIsLeft = 1;
    map.Areas[5].UpIsRight = 1;
    map.Areas[6].UpIsLeft = 1;
    map.Areas[6].RollReversed = 1;
    struct Case {
        const char* Name;
        uint8_t Area;
        TMyPoint From;
        TMyPoint To;
        bool Radial;
        bool Left;
    };
    // A wall flag applies when the target is farther away vertically than sideways, with y growing
    // downward. At (10, -5) the side decides and the answer is right. On the diagonal (-10, 10)
    // the side decides as well: the wall rule would give right for a target below, but the answer
    // is left. With both wall flags set, up means right.
    const std::vector<Case> cases = {
        {"plain, target to the left", 1, {0.0f, 0.0f}, {-10.0f, 0.0f}, false, true},
        {"plain, target to the right", 1, {0.0f, 0.0f}, {10.0f, 0.0f}, false, false},
        {"plain, target straight above", 1, {0.0f, 0.0f}, {0.0f, -10.0f}, false, false},
        {"roll-reversed, target to the left", 2, {0.0f, 0.0f}, {-10.0f, 0.0f}, false, false},
        {"roll-reversed, target to the right", 2, {0.0f, 0.0f}, {10.0f, 0.0f}, false, true},
        {"up is left, target above", 3, {0.0f, 0.0f}, {2.0f, -10.0f}, false, true},
        {"up is left, target below", 3, {0.0f, 0.0f}, {-2.0f, 10.0f}, false, false},
        {"up is left, target mostly to the side", 3, {0.0f, 0.0f}, {10.0f, -5.0f}, false, false},
        {"up is left, target on the diagonal", 3, {0.0f, 0.0f}, {-10.0f, 10.0f}, false, true},
        {"up is right, target above", 4, {0.0f, 0.0f}, {-2.0f, -10.0f}, false, false},
        {"up is right, target below", 4, {0.0f, 0.0f}, {2.0f, 10.0f}, false, true},
        {"both wall flags, target above", 5, {0.0f, 0.0f}, {0.0f, -10.0f}, false, false},
        {"both wall flags, target below", 5, {0.0f, 0.0f}, {0.0f, 10.0f}, false, true},
        {"up is left and roll-reversed, target to the left", 6, {0.0f, 0.0f}, {-10.0f, 0.0f}, false, false},
        // Around a gravity centre at (0, 0): on the top nothing turns, underneath left and right swap, and
        // on the right side "up" points away from the centre.
        {"radial, on the top, target to the left", 1, {0.0f, -100.0f}, {-10.0f, -100.0f}, true, true},
        {"radial, underneath, target to the left", 1, {0.0f, 100.0f}, {-10.0f, 100.0f}, true, false},
        {"radial, on the right side, target above", 1, {100.0f, 5.0f}, {100.0f, -5.0f}, true, true},
        {"radial, on the right side, target below", 1, {100.0f, -5.0f}, {100.0f, 5.0f}, true, false},
        {"radial, up is left, target farther out", 3, {100.0f, 0.0f}, {110.0f, 0.0f}, true, true},
        {"radial, up is left, target nearer in", 3, {110.0f, 0.0f}, {100.0f, 0.0f}, true, false},
    };
    for (const Case& c : cases) {
        // Set again for each case because the level is shared by them; a radial case would
        // otherwise change the ones after it. At (100, 5) with the centre at (0, 0), up points
        // along x, so a target with smaller y lies to the left.
        level.RadialGravity = c.Radial;
        level.GravityCentre = {0.0f, 0.0f};
        EXPECT_EQ(map.InAreaDirection(c.Area, c.From, c.To), c.Left) << c.Name;
    }
}

// A character at the point of the given team, standing in the area.
TWobbix& Placed(test::TCharacterScene& scene, float x, float y, int32_t team, uint8_t area) {
    TWobbix& body = scene.AddCharacter(x, y, 8, 20.0);
    // The position, team and area are written directly, so the flee choice sees exactly the
    // numbers of the case. The area doesn't have to match a cell under the point.
    body.CenterX = x;
    body.CenterY = y;
    body.Team = team;
    body.NavArea = area;
    return body;
}

TEST(NavigationRoutes, TheFleeLinkLeadsFarthestFromTheOtherTeamsNearby) {
    struct Other {
        float X;
        float Y;
        int32_t Team;
        uint8_t Area;
    };
    struct Case {
        const char* Name;
        std::vector<Other> Others;
        uint8_t Target;
    };
    // From area 1 the links lead to 2, 3 and 4; the route table gives the length from each to 7, 8 and 9.
    const std::vector<Case> cases = {
        {"nobody near: the first link", {{1001.0f, 0.0f, 1, 7}, {0.0f, -1001.0f, 1, 7}}, 2},
        {"one enemy: the link whose target is farthest from it", {{1000.0f, 0.0f, 1, 7}}, 3},
        {"equally far: the first of them", {{0.0f, 1000.0f, 1, 8}}, 3},
        {"several enemies: the longest route to any of them", {{10.0f, 0.0f, 1, 7}, {-10.0f, 0.0f, 2, 9}}, 4},
        {"team mates do not count", {{10.0f, 0.0f, 0, 9}, {10.0f, 0.0f, 1, 7}}, 3},
        {"only team mates: the first link", {{10.0f, 0.0f, 0, 7}}, 2},
    };
    for (const Case& c : cases) {
        test::TCharacterScene scene;
        TAI& map = *scene.Level->Navigation;
        for (uint8_t target = 2; target <= 4; ++target) {
            TAI_Link link;
            link.Target = target;
            link.FlagL = target == 3 ? 1 : 0;
            link.Length = static_cast<float>(target);
            // Reserved2 tells the three links apart, so the checks below show that the whole link
            // was copied and not just its target and flags.
            link.Reserved2 = 100 + target;
            map.Areas[1].Links.push_back(link);
        }
        // To 7: 100, 300, 200; to 8: 50, 400, 400; to 9: 10, 20, 500.
        map.Areas[2].RouteLength[7] = 100.0f;
        map.Areas[3].RouteLength[7] = 300.0f;
        map.Areas[4].RouteLength[7] = 200.0f;
        map.Areas[2].RouteLength[8] = 50.0f;
        map.Areas[3].RouteLength[8] = 400.0f;
        map.Areas[4].RouteLength[8] = 400.0f;
        map.Areas[2].RouteLength[9] = 10.0f;
        map.Areas[3].RouteLength[9] = 20.0f;
        map.Areas[4].RouteLength[9] = 500.0f;
        // Read although the table is not marked valid.
        map.RouteTableValid = false;
        // This reference is used after more characters have been added, so the scene must keep its
        // characters where they are.
        TWobbix& self = Placed(scene, 0.0f, 0.0f, 0, 1);
        for (const Other& other : c.Others) {
            Placed(scene, other.X, other.Y, other.Team, other.Area);
        }
        // The set FlagB must be gone afterwards, because none of the three links has it. A choice
        // that merged flags into the old link would leave it standing.
        self.BotLink = TAI_Link{};
        self.BotLink.FlagB = 1;
        map.ChooseFleeLink(self);
        EXPECT_EQ(self.BotLink.Target, c.Target) << c.Name;
        EXPECT_EQ(self.BotLink.Reserved2, 100 + c.Target) << c.Name;
        EXPECT_EQ(self.BotLink.FlagB, 0) << c.Name;
        EXPECT_EQ(self.BotLink.FlagL, c.Target == 3 ? 1 : 0) << c.Name;

        // In an area without links the steering link stays as it is.
        self.NavArea = 5;
        map.ChooseFleeLink(self);
        EXPECT_EQ(self.BotLink.Target, c.Target) << c.Name;
    }
}

TEST(NavigationRoutes, PathLengthsComeFromTheTableOrTheLinks) {
    bool ok = false;
    const auto map = LoadedMap(BlockOf(SmallMap()), ok);
    ASSERT_TRUE(ok);
    // 150 from centre to centre for the first link and about 158.11 for the second, roughly 308.11
    // together. The distances between the points and the centres are not part of it.
    const float viaTwo = 150.0f + Distance({300.0f, 300.0f}, {450.0f, 250.0f});
    const TMyPoint inOne{150.0f, 250.0f};
    const TMyPoint inThree{450.0f, 250.0f};
    // A point off the grid gives 0, the same as two points in one area, whereas a missing route
    // gives -1. A caller can therefore recognise a missing route by the sign, but can't tell an
    // outside point from a near one.
    EXPECT_EQ(map->PathLength({0.0f, 250.0f}, inThree), 0.0f) << "off the grid";
    EXPECT_EQ(map->PathLength(inOne, {450.0f, 700.0f}), 0.0f) << "off the grid";
    EXPECT_EQ(map->PathLength(inOne, {450.0f, 350.0f}), -1.0f) << "area 0 has no way";
    EXPECT_EQ(map->PathLength(inOne, {120.0f, 350.0f}), 0.0f) << "same area";
    EXPECT_EQ(map->PathLength(inOne, inThree), viaTwo) << "the links' sum";

    map->RouteTableValid = true;
    map->Areas[1].RouteFlags[3] = 0x80;
    map->Areas[1].RouteLength[3] = 999.0f;
    // The entry of area 1 to itself has a length but no known flag. It must not be used, as the
    // way within one area counts as 0.
    map->Areas[1].RouteLength[1] = 555.0f;
    EXPECT_EQ(map->PathLength(inOne, inThree), 999.0f) << "a known table entry";
    EXPECT_EQ(map->PathLength(inOne, {120.0f, 350.0f}), 0.0f) << "same area without a table entry";
    // The table knows the way from 1 to 3 but has no entry for the way back. The two directions
    // are separate entries, so this one is added up from the links.
    EXPECT_EQ(map->PathLength(inThree, inOne), 150.0f + Distance({450.0f, 250.0f}, {300.0f, 300.0f}))
        << "no table entry";
}

// ---- Damaged maps ----

TEST(NavigationRoutes, NegativeAndNaNLengthsReadAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavigationRecord record = SmallMap();
    // Area 9 is used by no cell: its stored lengths stay, but none below zero.
    record.Areas[2].Links.push_back({9, false, false, false, false, false, 0.0f});
    record.Areas[9].Links = {{3, false, false, false, false, false, -1000.0f},
                             {1, false, false, false, false, false, nan}};
    record.HasRouteTable = true;
    record.RouteFlags.assign(256 * 256, 0);
    record.RouteLengths.assign(256 * 256, 0.0f);
    // The flags of these pairs stay 0, so the lengths are cleaned whether or not the route is
    // marked as known. That matters because the flee choice reads lengths without looking at the
    // flags.
    record.RouteLengths[2 * 256 + 7] = -3.0f;
    record.RouteLengths[3 * 256 + 7] = nan;
    record.RouteLengths[4 * 256 + 7] = 5.0f;
    bool ok = false;
    const auto map = LoadedMap(BlockOf(record), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(map->Areas[9].Links[0].Length, 0.0f);
    EXPECT_EQ(map->Areas[9].Links[1].Length, 0.0f);
    EXPECT_EQ(map->Areas[2].RouteLength[7], 0.0f);
    EXPECT_EQ(map->Areas[3].RouteLength[7], 0.0f);
    EXPECT_EQ(map->Areas[4].RouteLength[7], 5.0f);
    // A negative link would make the detour through area 9 the shortest way.
    map->RouteTableValid = false;
    TNavPath path;
    ASSERT_TRUE(map->FindRoute(1, 3, nullptr, &path, nullptr));
    EXPECT_EQ(PathIds(path), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(NavigationRoutes, ASearchThroughParentsInALoopEndsWithoutARoute) {
    // Filled directly, past the reader: a negative pair of links keeps making each area the other's parent.
    const auto map = LinkedMap({{1, 2, 1.0f}, {2, 3, -5.0f}, {3, 2, -5.0f}, {3, 4, 1.0f}});
    TNavPath path;
    float length = 0.0f;
    // Area 2 is reached at 1 and area 3 at -4; the link back then offers area 2 a distance of -9,
    // so 3 becomes its parent while 2 is still the parent of 3. Walking back from area 4 circles
    // between the two and never meets area 1, so the search has to give up with false instead of
    // running on.
    EXPECT_FALSE(map->FindRoute(1, 4, nullptr, &path, &length));
    TAI_Link link;
    // Without a path the search still has to walk back through the parents to find the first link,
    // so this form of the question needs the same limit.
    EXPECT_FALSE(map->FindRoute(1, 4, &link, nullptr, nullptr));
    // The map still answers sound questions afterwards.
    ASSERT_TRUE(map->FindRoute(1, 2, nullptr, &path, &length));
    EXPECT_EQ(PathIds(path), (std::vector<uint8_t>{1, 2}));
}

// ---- Through the level ----

TEST(NavigationRoutes, TheRouteTableTheDataWritersStoreIsWhatTheGamesOwnSearchFinds) {
    // The game answers from a stored table without searching, so the writers' table must hold exactly what
    // the search would find: on random small maps (with duplicate links, links to unused ids, centres in
    // whole units so that equal totals tie), every pair's flags and length against a search of the map.
    std::mt19937 random(20261219);
    int32_t routes = 0;
    for (int32_t round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int32_t areas = 2 + static_cast<int32_t>(random() % 14);
        NavigationRecord record;
        // One row with a cell for each area, so the areas 1 to the chosen number are all in the
        // grid and get link lengths from their centres.
        record.Width = areas;
        record.Height = 1;
        record.Right = static_cast<float>(areas) * 100.0f;
        record.Bottom = 100.0f;
        record.HasAreas = true;
        // Two more than the number of areas: one for the unused index 0 and one for the id that
        // lies beyond the grid. That last area has no links, so routes can end there but not pass
        // through.
        record.Areas.resize(static_cast<size_t>(areas) + 2);
        for (int32_t id = 1; id <= areas; ++id) {
            record.Cells.push_back(static_cast<uint8_t>(id));
            NavigationAreaRecord& area = record.Areas[static_cast<size_t>(id)];
            area.CentreX = static_cast<float>(random() % 20) * 50.0f;
            area.CentreY = static_cast<float>(random() % 4) * 50.0f;
            const int32_t links = static_cast<int32_t>(random() % 4);
            for (int32_t k = 0; k < links; ++k) {
                NavigationLinkRecord link;
                // Now and then to the id beyond the grid's, which no cell uses.
                link.Target = static_cast<uint8_t>(1 + random() % static_cast<uint32_t>(areas + 1));
                link.RollLeft = random() % 2 == 0;
                link.RollRight = !link.RollLeft;
                link.Jump = random() % 3 == 0;
                link.Brake = random() % 5 == 0;
                link.M = random() % 7 == 0;
                // The link's length is left unset, because for areas in the grid the reader puts
                // the centre distance in its place. The writers' table can match only if it is
                // reckoned with the same distances.
                area.Links.push_back(link);
            }
        }
        // Has to come after all areas and links are in the record, since the table is worked out
        // from them, and before the record is turned into bytes.
        datagen::FillNavigationRoutes(record);
        bool ok = false;
        std::unique_ptr<TAI> map = LoadedMap(BlockOf(record), ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(map->RouteTableValid);
        // Goes through the whole table, also the ids these maps don't use and each area's entry to
        // itself. Those must be plain zero, or the game would take them for known routes.
        for (int32_t from = 0; from < NavAreaCount; ++from) {
            for (int32_t to = 0; to < NavAreaCount; ++to) {
                const TAI_Area& start = map->Areas[static_cast<size_t>(from)];
                const uint8_t stored = start.RouteFlags[static_cast<size_t>(to)];
                const float storedLength = start.RouteLength[static_cast<size_t>(to)];
                TAI_Link link;
                TNavPath path;
                float length = 0.0f;
                // Asking for the path makes the map search instead of reading its table.
                const bool found = from != to && map->FindRoute(static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                                                &link, &path, &length);
                SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
                // An area's way to itself is treated as not found here, although FindRoute would
                // answer true, because the table holds no entry for it.
                if (!found) {
                    ASSERT_EQ(stored, 0);
                    ASSERT_EQ(storedLength, 0.0f);
                    continue;
                }
                // Packs the first link's flags as the table does, L in the lowest bit and B in bit
                // 4. A link with R and J gives 0x80 + 2 + 4 = 0x86. The whole byte is compared, so
                // a stray bit would show as well.
                const uint8_t flags = static_cast<uint8_t>(NavRouteKnown | link.FlagL | link.FlagR << 1 |
                                                           link.FlagJ << 2 | link.FlagM << 3 | link.FlagB << 4);
                ASSERT_EQ(stored, flags);
                ASSERT_EQ(storedLength, length);
                routes += 1;
            }
        }
    }
    // Maps with too few links would let the test pass while comparing almost nothing but zeros.
    EXPECT_GT(routes, 500) << "the maps hold routes to compare";
}

TEST(NavigationRoutes, TheLevelAnswersItsCharactersFromItsNavigationMap) {
    datagen::LevelFile file = datagen::DemoStyleLevel("Routes", 2);
    NavigationRecord navigation = SmallMap();
    navigation.HasRouteTable = true;
    navigation.RouteFlags.assign(256 * 256, 0);
    navigation.RouteLengths.assign(256 * 256, 0.0f);
    navigation.RouteFlags[3 * 256 + 1] = datagen::NavigationRouteFlags(false, false, true, false, true);
    navigation.RouteLengths[3 * 256 + 1] = 321.0f;
    // Lengths without the known flag: route questions ignore them, but the flee choice uses them.
    // With 40 from area 2 and 60 from area 9 to the chaser's area 3, the link to 9 has to win.
    navigation.RouteLengths[2 * 256 + 3] = 40.0f;
    navigation.RouteLengths[9 * 256 + 3] = 60.0f;
    // Gives area 1 a second way out. It doesn't disturb the route from 1 to 3, since area 9 leads
    // only back to area 1.
    navigation.Areas[1].Links.push_back({9, true, false, false, false, false, 0.0f});
    file.Navigation = BlockOf(navigation);
    const std::vector<datagen::CharacterRecord> characters(2);
    datagen::TypedWriter characterBytes;
    datagen::WriteCharacterSection(characterBytes, characters);
    file.Characters = characterBytes.Take();

    CurrentLevel = nullptr;
    auto level = std::make_unique<TLevel>();
    TMassFileStream stream("Levels\\Routes.map", datagen::WriteLevelFile(file));
    level->ReadLevel(stream);
    ASSERT_TRUE(level->Navigation->RouteTableValid);
    ASSERT_GE(level->Characters.size(), 2u);
    TWobbixWorld& world = level->World;

    const TMyPoint inOne{150.0f, 250.0f};
    const TMyPoint inThree{450.0f, 250.0f};
    EXPECT_TRUE(world.NavInsideGrid(inOne));
    EXPECT_FALSE(world.NavInsideGrid({0.0f, 250.0f}));
    TAI_Link link;
    // The table knows the way from 3 to 1, so the flags are the stored J and B. A search would
    // have returned the L of area 3's link to area 2.
    ASSERT_TRUE(world.NavDirections(inThree, inOne, link));
    EXPECT_EQ(std::make_tuple(link.FlagL, link.FlagR, link.FlagJ, link.FlagB), std::make_tuple(0, 0, 1, 1));
    EXPECT_EQ(world.NavPathLength(inThree, inOne), 321.0f);
    // This direction has no known entry although the table is valid, so the length is the sum of
    // the links through area 2.
    EXPECT_EQ(world.NavPathLength(inOne, inThree), 150.0f + Distance({300.0f, 300.0f}, {450.0f, 250.0f}));
    EXPECT_FALSE(world.NavInAreaDirection(1, {150.0f, 250.0f}, {120.0f, 250.0f})) << "area 1 is roll-reversed";

    TWobbix& runner = *level->Characters[0];
    TWobbix& chaser = *level->Characters[1];
    runner.CenterX = 150.0f;
    runner.CenterY = 250.0f;
    runner.Team = 0;
    // The small map gives area 1 for this point. The chaser's centre is 300 away, well within the
    // range in which an enemy counts.
    runner.NavArea = world.NavAreaAt({runner.CenterX, runner.CenterY});
    chaser.CenterX = 450.0f;
    chaser.CenterY = 250.0f;
    chaser.Team = 1;
    chaser.NavArea = 3;
    runner.BotLink = TAI_Link{};
    world.NavChooseFleeLink(runner);
    // Area 9 lies farther from the chaser's area than area 2.
    EXPECT_EQ(runner.BotLink.Target, 9);
    EXPECT_EQ(runner.BotLink.FlagL, 1);
    // Replaced on loading by the distance from area 1's centre to area 9's, about 335.41, so the
    // stored 0 is gone. It shows that the link was copied from the loaded map.
    EXPECT_EQ(runner.BotLink.Length, Distance({150.0f, 300.0f}, {0.0f, 0.0f}));
    level.reset();
    // CurrentLevel is shared by the whole program, so it is cleared once the level is gone and
    // later tests don't meet a pointer to it.
    CurrentLevel = nullptr;
}

} // namespace
} // namespace wx
