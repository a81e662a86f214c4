/*
 * Defines the built-in network levels as a compile-time table read by level index. Each row is one
 * TNetGame_Level with its texts, player limits and values per mode. Rows must keep their places,
 * because the index is what the messages carry.
 */
#pragma once
// The server's constant data: its built-in level table holds the game's 20 network levels in the same
// order, so that a level's index is the same level number in the game messages of both programs. It has no
// availability: every entry can be chosen.

#include <array>
#include <cstdint>
#include <string_view>

namespace wx::server {

// Fixes the size of the array: a row too many does not compile, but a missing one would leave an
// empty last entry without a map file.
constexpr int32_t NetGameLevelCount = 20;

// An aggregate, so the rows fill the members by position, and a new member order has to be carried
// into every row. The texts are views and own nothing; in the table they point at literals.
struct TNetGame_Level {
    // English; replaced by the server's language texts when they are loaded.
    std::u16string_view DisplayName;
    std::string_view MapFile;
    std::string_view Preview;
    int32_t MinPlayers = 0;
    int32_t MaxPlayers = 0;
    // In the rows below this follows MaxPlayers: 0 for 4 players, 1 for 6, and 2 for 8 or 9.
    int32_t SizeClass = 0;
    // Every row has 1000 and 3000 first and 5 last; only the third target varies, from 3 to 5.
    std::array<int32_t, 4> ModeTargets{};
    int32_t FlagTeamLimit = 0;
    // Holds 1 or 0 for each mode. Only Chamber bee, Blower and Ufonic have a 0 here.
    std::array<uint8_t, 4> AllowedModes{};
};

// The table is constant, so a loaded language text can replace a name only in a copy of the row.
inline constexpr std::array<TNetGame_Level, NetGameLevelCount> NetGameLevels{{
    {u"Chamber bee", "MED1_BacBac.map", "LevelPreviews\\MED1.jpg", 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 0, 0}},
    {u"Swap bee", "MED2_Swap.map", "LevelPreviews\\MED2.jpg", 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 1, 1}},
    {u"Tower bee", "MED3_Tobogan.map", "LevelPreviews\\MED3.jpg", 2, 6, 1, {1000, 3000, 5, 5}, 2, {1, 1, 1, 1}},
    {u"Honey bee", "MED4_Spawn.map", "LevelPreviews\\MED4.jpg", 4, 6, 1, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"Four bee", "MED5_Sepaw.map", "LevelPreviews\\MED5.jpg", 4, 8, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"Blower", "TUK1_TukTuk.map", "LevelPreviews\\TUK1.jpg", 2, 4, 0, {1000, 3000, 5, 5}, 2, {0, 0, 1, 1}},
    {u"Leveller", "TUK2_Poschodak.map", "LevelPreviews\\TUK2.jpg", 4, 6, 1, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"Rover", "TUK3_Poposchodak.map", "LevelPreviews\\TUK3.jpg", 4, 6, 1, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"Aquaplaner", "TUK4_Wodnan.map", "LevelPreviews\\TUK4.jpg", 4, 6, 1, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"Watcher", "TUK5_EyeEye.map", "LevelPreviews\\TUK5.jpg", 4, 9, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"Atomic", "KOS1_Granon.map", "LevelPreviews\\KOS1.jpg", 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 1, 1}},
    {u"Ufonic", "KOS2_Gulatik.map", "LevelPreviews\\KOS2.jpg", 4, 6, 1, {1000, 3000, 4, 5}, 2, {0, 1, 1, 0}},
    {u"Asteroic", "KOS3_Asteroider.map", "LevelPreviews\\KOS3.jpg", 4, 9, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"Moleculic", "KOS4_Atomic.map", "LevelPreviews\\KOS4.jpg", 4, 9, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"Marsoic", "KOS5_Martan.map", "LevelPreviews\\KOS5.jpg", 4, 9, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"Soup Dream", "SUR1_SupSup.map", "LevelPreviews\\SUR1.jpg", 2, 4, 0, {1000, 3000, 5, 5}, 2, {1, 1, 1, 1}},
    {u"Tube Dream", "SUR2_Flop.map", "LevelPreviews\\SUR2.jpg", 2, 6, 1, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"Desert Dream", "SUR3_Cross.map", "LevelPreviews\\SUR3.jpg", 4, 8, 2, {1000, 3000, 4, 5}, 2, {1, 1, 1, 1}},
    {u"Elevator Dream", "SUR4_Vitahas.map", "LevelPreviews\\SUR4.jpg", 4, 8, 2, {1000, 3000, 3, 5}, 2, {1, 1, 1, 1}},
    {u"Surreal Dream",
     "SUR5_Surreal Dream.map",
     "LevelPreviews\\SUR5.jpg",
     4,
     8,
     2,
     {1000, 3000, 3, 5},
     2,
     {1, 1, 1, 1}},
}};

} // namespace wx::server
