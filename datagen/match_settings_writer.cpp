/*
 * Serialises match settings as one flat run of values, nesting player and team records inside the
 * settings. Values carry no names or tags here, so the order of the calls is the format: moving or
 * dropping one shifts everything behind it.
 */
#include "datagen/match_settings_writer.h"

namespace wx::datagen {

// The availability bytes go out as the whole fixed array without a length in front. LevelFlagCount
// follows as a separate value and does not shorten them.
void WriteMatchPlayer(TypedWriter& writer, const MatchPlayerRecord& player) {
    writer.WideString(player.Name)
        .Int32(player.Key)
        .Int32(player.TeamId)
        .Int32(player.CharacterIndex)
        .Int32(player.SplitIndex)
        .Int32(player.NetId)
        .Bool(player.Present)
        .Bool(player.IsBot)
        .Int32(player.AISkill)
        .Int32(player.Wins);
    for (const int32_t wins : player.ModeWins) {
        writer.Int32(wins);
    }
    writer.Int32(player.LastScore)
        .Int32(player.LastFlags)
        .Int32(player.LastLaps)
        .Int32(player.Games)
        .Int32(player.GamesPerWin)
        .Bool(player.Ready)
        .Bool(player.IsLocal)
        .Bool(player.LevelLoaded)
        .Int16(player.ProtocolVersion)
        .Bytes(player.LevelFlags.data(), player.LevelFlags.size())
        .Int32(player.LevelFlagCount);
}

// All nine member slots are written whatever MemberCount says, so each team takes the same 1 + 9 +
// 13 = 23 values.
void WriteMatchTeam(TypedWriter& writer, const MatchTeamRecord& team) {
    writer.Int32(team.TeamId);
    for (const int32_t member : team.Members) {
        writer.Int32(member);
    }
    writer.Int32(team.MemberCount)
        .Int32(team.Rank)
        .Int32(team.PrevRank)
        .Int32(team.Score)
        .Int32(team.Laps)
        .Int32(team.RaceProgress)
        .Int32(team.RaceTime)
        .Int32(team.Flags)
        .Int32(team.FlagTime)
        .Int32(team.FinalRank)
        .Int32(team.FinalScore)
        .Int32(team.FinalLaps)
        .Int32(team.FinalFlags);
}

// A stated count replaces only the number, never the records: two players with StatedPlayerCount 5
// write 5 and then two records. Unset, the count is the vector's size. LocalIndex is written
// unchecked against the players.
void WriteMatchSettings(TypedWriter& writer, const MatchSettingsRecord& settings) {
    writer.Int32(settings.Level)
        .Int32(settings.StatedPlayerCount.value_or(static_cast<int32_t>(settings.Players.size())))
        .Int32(settings.LocalIndex);
    for (const MatchPlayerRecord& player : settings.Players) {
        WriteMatchPlayer(writer, player);
    }
    writer.Int32(settings.StatedTeamCount.value_or(static_cast<int32_t>(settings.Teams.size())));
    for (const MatchTeamRecord& team : settings.Teams) {
        WriteMatchTeam(writer, team);
    }
    writer.Int32(settings.Mode);
    for (const int32_t target : settings.Targets) {
        writer.Int32(target);
    }
    writer.Bool(settings.CatchUp)
        .Bool(settings.RaceOnAfterFinish)
        .Bool(settings.ReservedRule)
        .Bool(settings.TeamPassing)
        .Int32(settings.FlagRotation)
        .Bool(settings.DefaultTargets)
        .Int32(settings.SpeedIndex)
        .Bool(settings.Practice);
}

} // namespace wx::datagen
