/*
 * Holds the fixed data of the built-in levels and answers two questions about it: the whole table,
 * and the position of a given map file. Everything except the display names is set at start-up.
 * NetGameLevels copies the names in from the language texts on each call and hands out the one
 * shared table. NetGameLevelIndex searches that same table, so a lookup refreshes the names too.
 */
#include "game/level_table.h"

#include "core/texts.h"
#include "core/trace.h"

namespace wx {

namespace {

// Availability of the levels of network and custom matches; the final career level has none.
constexpr int32_t NetworkAvailable = 4;
constexpr int32_t CareerOnly = 0;

// A row's position is its level number, so inserting or reordering rows renumbers levels for
// messages, settings and challenges. Values are matched to the struct's fields by position: the
// MED3 row reads as 2 to 6 players, size class 1, targets of 1000 points, 3000 diamonds, 5 laps
// and 5 flags, at most 2 flag teams, and all four modes allowed. Too few rows would still compile
// and leave blank entries at the end.
std::array<TNetGame_Level, NetGameLevelCount> Table{{
    {u"", "MED1_BacBac.map", "LevelPreviews\\MED1.jpg", NetworkAvailable, 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 0, 0}},
    {u"", "MED2_Swap.map", "LevelPreviews\\MED2.jpg", NetworkAvailable, 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 1, 1}},
    {u"",
     "MED3_Tobogan.map",
     "LevelPreviews\\MED3.jpg",
     NetworkAvailable,
     2,
     6,
     1,
     {1000, 3000, 5, 5},
     2,
     {1, 1, 1, 1}},
    {u"", "MED4_Spawn.map", "LevelPreviews\\MED4.jpg", NetworkAvailable, 4, 6, 1, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"", "MED5_Sepaw.map", "LevelPreviews\\MED5.jpg", NetworkAvailable, 4, 8, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"", "TUK1_TukTuk.map", "LevelPreviews\\TUK1.jpg", NetworkAvailable, 2, 4, 0, {1000, 3000, 5, 5}, 2, {0, 0, 1, 1}},
    {u"",
     "TUK2_Poschodak.map",
     "LevelPreviews\\TUK2.jpg",
     NetworkAvailable,
     4,
     6,
     1,
     {1000, 3000, 4, 5},
     2,
     {1, 1, 1, 1}},
    {u"",
     "TUK3_Poposchodak.map",
     "LevelPreviews\\TUK3.jpg",
     NetworkAvailable,
     4,
     6,
     1,
     {1000, 3000, 4, 5},
     2,
     {1, 1, 1, 1}},
    {u"", "TUK4_Wodnan.map", "LevelPreviews\\TUK4.jpg", NetworkAvailable, 4, 6, 1, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"", "TUK5_EyeEye.map", "LevelPreviews\\TUK5.jpg", NetworkAvailable, 4, 9, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"", "KOS1_Granon.map", "LevelPreviews\\KOS1.jpg", NetworkAvailable, 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 1, 1}},
    {u"",
     "KOS2_Gulatik.map",
     "LevelPreviews\\KOS2.jpg",
     NetworkAvailable,
     4,
     6,
     1,
     {1000, 3000, 4, 5},
     2,
     {0, 1, 1, 0}},
    {u"",
     "KOS3_Asteroider.map",
     "LevelPreviews\\KOS3.jpg",
     NetworkAvailable,
     4,
     9,
     2,
     {1000, 3000, 3, 5},
     2,
     {1, 1, 1, 1}},
    {u"", "KOS4_Atomic.map", "LevelPreviews\\KOS4.jpg", NetworkAvailable, 4, 9, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"", "KOS5_Martan.map", "LevelPreviews\\KOS5.jpg", NetworkAvailable, 4, 9, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"", "SUR1_SupSup.map", "LevelPreviews\\SUR1.jpg", NetworkAvailable, 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 1, 1}},
    {u"", "SUR2_Flop.map", "LevelPreviews\\SUR2.jpg", NetworkAvailable, 2, 6, 1, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"", "SUR3_Cross.map", "LevelPreviews\\SUR3.jpg", NetworkAvailable, 4, 8, 2, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"",
     "SUR4_Vitahas.map",
     "LevelPreviews\\SUR4.jpg",
     NetworkAvailable,
     4,
     8,
     2,
     {1000, 3000, 3, 5},
     2,
     {1, 1, 1, 1}},
    {u"",
     "SUR5_Surreal Dream.map",
     "LevelPreviews\\SUR5.jpg",
     NetworkAvailable,
     4,
     8,
     2,
     {1000, 3000, 3, 5},
     2,
     {1, 1, 1, 1}},
    {u"",
     "Congratulations.map",
     "LevelPreviews\\Congratulations.jpg",
     CareerOnly,
     4,
     8,
     2,
     {1000, 3000, 5, 5},
     2,
     {1, 1, 1, 1}},
}};

} // namespace

// The result refers to the shared table, not a copy: a caller that keeps it sees names change at
// the next call, and should not hold pointers into a DisplayName across calls.
const std::array<TNetGame_Level, NetGameLevelCount>& NetGameLevels() {
    Trace(TraceLevelTable + 0);
    // The names follow every language load, so they are taken afresh on each use.
    for (int32_t i = 0; i < LevelDisplayNameCount; ++i) {
        // Name i belongs to row i, so the language texts must keep the table's order; rows past
        // the name count keep their empty name.
        Table[static_cast<size_t>(i)].DisplayName = LevelDisplayNames[static_cast<size_t>(i)];
    }
    return Table;
}

// The match is exact, including case and extension: "MED2_Swap.map" gives 1, while the same name
// with a folder in front gives -1.
int32_t NetGameLevelIndex(const std::string& mapFile) {
    Trace(TraceLevelTable + 1);
    const auto& levels = NetGameLevels();
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].MapFile == mapFile) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

} // namespace wx
