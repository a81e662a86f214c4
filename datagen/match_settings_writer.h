#pragma once
// The match-settings stream that replay files carry.
//
// Stream: Int32 level index, Int32 player count, Int32 local index, the player records, Int32 team count,
// the team records, Int32 game mode, four Int32 targets, the four rule bytes (catch-up, race on after the
// finish, reserved rule, team passing), Int32 flag rotation, the default-targets byte, Int32 speed index and
// the practice byte.
//
// Player record: the name (wide string), Int32 key, team id, character index and split index, Int32 network
// id, the present and computer-player bytes, eleven Int32 (skill, wins, four wins per mode, last score, last
// flags, last laps, games, games per win), the ready, local and level-loaded bytes, an Int16 protocol
// version, 201 level availability bytes and the Int32 count of the valid ones.
//
// Team record: 23 Int32: team id, nine member slots, member count, rank, previous rank, score, laps, race
// progress, race time, flags, flag time, final rank, final score, final laps and final flags.

#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr size_t MatchLevelFlagBytes = 201;

struct MatchPlayerRecord {
    std::u16string Name;
    int32_t Key = 0;
    int32_t TeamId = 0;
    int32_t CharacterIndex = 0;
    int32_t SplitIndex = 0;
    int32_t NetId = 0;
    bool Present = true;
    bool IsBot = false;
    int32_t AISkill = 0;
    int32_t Wins = 0;
    std::array<int32_t, 4> ModeWins{};
    int32_t LastScore = 0;
    int32_t LastFlags = 0;
    int32_t LastLaps = 0;
    int32_t Games = 0;
    int32_t GamesPerWin = 0;
    bool Ready = false;
    bool IsLocal = false;
    bool LevelLoaded = false;
    int16_t ProtocolVersion = 0;
    std::array<uint8_t, MatchLevelFlagBytes> LevelFlags{};
    int32_t LevelFlagCount = 0;
};

struct MatchTeamRecord {
    int32_t TeamId = 0;
    std::array<int32_t, 9> Members{};
    int32_t MemberCount = 0;
    int32_t Rank = 0;
    int32_t PrevRank = 0;
    int32_t Score = 0;
    int32_t Laps = 0;
    int32_t RaceProgress = 0;
    int32_t RaceTime = 0;
    int32_t Flags = 0;
    int32_t FlagTime = 0;
    int32_t FinalRank = 0;
    int32_t FinalScore = 0;
    int32_t FinalLaps = 0;
    int32_t FinalFlags = 0;
};

struct MatchSettingsRecord {
    int32_t Level = 0;
    int32_t LocalIndex = 0;
    std::vector<MatchPlayerRecord> Players;
    std::vector<MatchTeamRecord> Teams;
    // Written in place of the record counts when set, so that a test can state a count the records do not
    // match.
    std::optional<int32_t> StatedPlayerCount;
    std::optional<int32_t> StatedTeamCount;
    int32_t Mode = 0;
    std::array<int32_t, 4> Targets{2500, 500, 3, 3};
    bool CatchUp = true;
    bool RaceOnAfterFinish = false;
    bool ReservedRule = true;
    bool TeamPassing = true;
    int32_t FlagRotation = 0;
    bool DefaultTargets = true;
    int32_t SpeedIndex = 0;
    bool Practice = false;
};

void WriteMatchPlayer(TypedWriter& writer, const MatchPlayerRecord& player);
void WriteMatchTeam(TypedWriter& writer, const MatchTeamRecord& team);
void WriteMatchSettings(TypedWriter& writer, const MatchSettingsRecord& settings);

} // namespace wx::datagen
