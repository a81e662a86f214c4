#pragma once
// The built-in level table: the levels that can be chosen for matches, in the order whose positions are the
// level numbers of the game messages, of the match settings and of the career challenges. Entries 0 to 19
// are the levels of network and custom matches, entry 20 the final career level.

#include <array>
#include <cstdint>
#include <string>

namespace wx {

constexpr int32_t NetGameLevelCount = 21;

struct TNetGame_Level {
    // Filled from the language table; entry 20 has no name.
    std::u16string DisplayName;
    // Below the "Levels\" folder.
    std::string MapFile;
    // Below the textures folder.
    std::string Preview;
    // Only the low byte counts: non-zero lets the level be chosen for network and custom matches. The value
    // is exchanged with the other players and must be equal on both sides.
    int32_t Availability = 0;
    int32_t MinPlayers = 0;
    int32_t MaxPlayers = 0;
    // 0 small, 1 medium, 2 large.
    int32_t SizeClass = 0;
    // The default target of each game mode: points, diamonds, laps, flags.
    std::array<int32_t, 4> ModeTargets{};
    // Capture the flag: the most teams the level allows.
    int32_t FlagTeamLimit = 0;
    // Per game mode, 1 when the level may be played in it.
    std::array<uint8_t, 4> AllowedModes{};
};

// The table, with the display names of entries 0 to 19 taken from the language table as it is now.
const std::array<TNetGame_Level, NetGameLevelCount>& NetGameLevels();
// The entry whose level file is this one (a file name below the levels folder); -1 for none.
int32_t NetGameLevelIndex(const std::string& mapFile);

} // namespace wx
