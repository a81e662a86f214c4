/*
 * Keeps the roster, teams, rules and level choice of a match, and derives the display order,
 * progress, colours and split-screen rectangles from them. The slots below PlayerCount are the
 * source; teams hold slot indexes, so whatever moves a slot has to run RebuildTeams before the
 * teams are read again. AddPlayer fills a slot, sorts, rebuilds the teams and clears the scores;
 * RemovePlayerByKey does the same without the sort. A stream load is checked in full before it
 * replaces anything. The rest of the program is reached through GameSettingsHooks, where each hook
 * is tested before the call and an unset one has a fixed default.
 */
#include "level/game_settings.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"

#include <utility>

namespace wx {

namespace {

// The language entries of the twenty computer-player names and of the default name of each team id.
constexpr int32_t FirstBotNameEntry = 1060;
// FreeBotName tries entries 1060 to 1079 in this order; the range has to end before the default
// names start at 1090.
constexpr int32_t BotNameCount = 20;
// The team id is added to this entry, so team 3 takes its default name from entry 1093.
constexpr int32_t FirstDefaultNameEntry = 1090;

// First and alternative colour of each team id.
constexpr std::array<uint32_t, MaxTeams> TeamColors{0xFF003B19, 0xFF410000, 0xFF133442, 0xFF00345D, 0xFF0B3A0B,
                                                    0xFF5A2D03, 0xFF1A2C1A, 0xFF041A34, 0xFF4B1844};
// Indexed by team id like TeamColors, so both tables must keep the same order. TeamColor reads
// this one only where TeamColorVariant answers 1; ids 1, 2, 4 and 5 hold the same colour in both.
constexpr std::array<uint32_t, MaxTeams> AlternativeTeamColors{
    0xFF550400, 0xFF410000, 0xFF133442, 0xFF46371C, 0xFF0B3A0B, 0xFF5A2D03, 0xFF351C2F, 0xFF443B1C, 0xFF4B3718};

// The values StepTarget steps through: points and diamonds, laps and flags.
constexpr std::array<int32_t, 14> PointTargets{500,  1000, 1500, 2000, 2500, 3000, 3500,
                                               4000, 5000, 6000, 7000, 8000, 9000, 10000};
// StepThrough moves by position and not by amount, so the order here is the order of the steps: up
// from 10 gives 15, then 20.
constexpr std::array<int32_t, 12> LapTargets{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20};

// An unset hook counts as no. With no hooks at all the program therefore behaves as a game outside
// a match and without a network: teams are balanced and levels drawn here, and LevelPlayableByAll
// agrees to each level.
bool Ask(const std::function<bool()>& question) {
    Trace(TraceGameSettings + 0);
    return question ? question() : false;
}

// This program decides the game unless the game manager says otherwise.
bool IsAuthority() {
    Trace(TraceGameSettings + 1);
    return GameSettingsHooks.IsAuthority ? GameSettingsHooks.IsAuthority() : true;
}

// Finds the current value in the table and returns its neighbour. A value that is not in the table
// is treated as the first entry, so 1200 stepped up in PointTargets gives 1000, the second entry.
// WrapInt brings a step past either end back into the table.
template <size_t N> int32_t StepThrough(const std::array<int32_t, N>& table, int32_t current, bool up) {
    Trace(TraceGameSettings + 2);
    int32_t position = 0;
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == current) {
            position = static_cast<int32_t>(i);
            break;
        }
    }
    position += up ? 1 : -1;
    position = WrapInt(0, static_cast<int32_t>(N) - 1, position);
    return table[static_cast<size_t>(position)];
}

// x0 + total·k div parts .. the next one: the k-th of parts equal strips of total pixels.
void Strip(int32_t origin, int32_t total, int32_t k, int32_t parts, int32_t& start, int32_t& length) {
    Trace(TraceGameSettings + 3);
    // Both edges are computed from the whole total and the length is their difference, so the
    // strips meet without gaps and the rounding is spread: 100 pixels in 3 parts give lengths 33,
    // 33 and 34. The product is taken in 64 bits so that it cannot overflow.
    const int64_t from = static_cast<int64_t>(total) * k / parts;
    const int64_t to = static_cast<int64_t>(total) * (static_cast<int64_t>(k) + 1) / parts;
    start = static_cast<int32_t>(origin + from);
    length = static_cast<int32_t>(to - from);
}

// The order and width of these reads are the layout of a player record, so a field cannot be moved
// or added without changing the stream format. Nothing is checked here; LoadFromStream tests the
// stream after each record.
void ReadPlayer(TMassFileStream& stream, TMultiPlayer& player) {
    Trace(TraceGameSettings + 4);
    stream.ReadWideString(player.Name);
    stream.ReadInteger(player.Key);
    stream.ReadInteger(player.TeamId);
    stream.ReadInteger(player.CharacterIndex);
    stream.ReadInteger(player.SplitIndex);
    stream.ReadInteger(player.NetId);
    player.Present = stream.ReadBoolean();
    player.IsBot = stream.ReadBoolean();
    stream.ReadInteger(player.AISkill);
    stream.ReadInteger(player.Wins);
    for (int32_t& wins : player.ModeWins) {
        stream.ReadInteger(wins);
    }
    stream.ReadInteger(player.LastScore);
    stream.ReadInteger(player.LastFlags);
    stream.ReadInteger(player.LastLaps);
    stream.ReadInteger(player.Games);
    stream.ReadInteger(player.GamesPerWin);
    player.Ready = stream.ReadBoolean();
    player.IsLocal = stream.ReadBoolean();
    player.LevelLoaded = stream.ReadBoolean();
    stream.ReadSmallInt(player.ProtocolVersion);
    // The record holds the full PlayerLevelFlagSize bytes however many are in use. The count comes
    // after them, and LoadFromStream refuses a count larger than the array.
    stream.Read(player.LevelFlags.data(), PlayerLevelFlagSize);
    stream.ReadInteger(player.LevelFlagCount);
}

// The member array is stored whole, with the unused places too, and the number in use follows it.
// TeamRecordValid can therefore only judge the members once the record has been read to its end.
void ReadTeam(TMassFileStream& stream, TMultiTeam& team) {
    Trace(TraceGameSettings + 5);
    stream.ReadInteger(team.TeamId);
    for (int32_t& member : team.Members) {
        stream.ReadInteger(member);
    }
    // The order of this list is the order of the fields in the stream, not a matter of style.
    for (int32_t* field :
         {&team.MemberCount, &team.Rank, &team.PrevRank, &team.Score, &team.Laps, &team.RaceProgress, &team.RaceTime,
          &team.Flags, &team.FlagTime, &team.FinalRank, &team.FinalScore, &team.FinalLaps, &team.FinalFlags}) {
        stream.ReadInteger(*field);
    }
}

// Members are used as indexes into Players, so each one in use must lie inside that array. The
// test is against MaxPlayers and not against the player count; places beyond MemberCount are not
// looked at.
bool TeamRecordValid(const TMultiTeam& team) {
    Trace(TraceGameSettings + 6);
    if (team.MemberCount < 0 || team.MemberCount > MaxPlayers) {
        return false;
    }
    for (int32_t m = 0; m < team.MemberCount; ++m) {
        const int32_t slot = team.Members[static_cast<size_t>(m)];
        if (slot < 0 || slot >= MaxPlayers) {
            return false;
        }
    }
    return true;
}

} // namespace

// Adds no player; the roster gets its first one from Reset or AddPlayer.
TGameSettings::TGameSettings() {
    Trace(TraceGameSettings + 7);
}

// Empties the roster and puts one local human into it. The key counter, the rules and the level
// stay as they are; the targets are loaded again by AddPlayer when DefaultTargets is set.
void TGameSettings::Reset() {
    Trace(TraceGameSettings + 8);
    for (int32_t i = 0; i < MaxPlayers; ++i) {
        Players[static_cast<size_t>(i)].TeamId = i;
    }
    // The count has to be zero before AddPlayer runs: the new player then takes slot 0, and the
    // branch for a count of one points LocalIndex and LocalSlot at it.
    PlayerCount = 0;
    LocalSlot = nullptr;
    Winner = -1;
    LevelPlayable = true;
    // The name stays UTF-16 as the game manager holds it.
    AddPlayer(GameManPlayerName != nullptr ? *GameManPlayerName : u"player", false, 0, true);
}

// Takes over players, teams and scores as they stand, without sorting, rebuilding or clearing.
// Only what depends on this object, the local slot pointer and the display order, is worked out
// anew.
void TGameSettings::Assign(const TGameSettings& source) {
    Trace(TraceGameSettings + 9);
    if (&source == this) {
        return;
    }
    NextKey = source.NextKey;
    Players = source.Players;
    PlayerCount = source.PlayerCount;
    LocalIndex = source.LocalIndex;
    // The pointer must lead into this object's own array; a copy of the source's pointer would go
    // on naming a slot of the source. An index outside the array gives no local slot.
    LocalSlot = LocalIndex >= 0 && LocalIndex < MaxPlayers ? &Players[static_cast<size_t>(LocalIndex)] : nullptr;
    Teams = source.Teams;
    TeamCount = source.TeamCount;
    SetLevel(source.Level);
    Mode = source.Mode;
    SpeedIndex = source.SpeedIndex;
    Targets = source.Targets;
    CatchUp = source.CatchUp;
    RaceOnAfterFinish = source.RaceOnAfterFinish;
    ReservedRule = source.ReservedRule;
    TeamPassing = source.TeamPassing;
    FlagRotation = source.FlagRotation;
    LevelPlayable = source.LevelPlayable;
    Winner = source.Winner;
    DefaultTargets = source.DefaultTargets;
    BuildDisplayOrder();
}

// Replaces the settings with those in the stream and returns true, or returns false on a cut
// stream or a count, index or team record out of range.
bool TGameSettings::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceGameSettings + 10);
    // Everything is read into locals first, so that a refused stream leaves the settings as they were.
    const int32_t level = stream.ReadIntegerValue();
    const int32_t playerCount = stream.ReadIntegerValue();
    const int32_t localIndex = stream.ReadIntegerValue();
    // Both numbers are used as loop bound or index further down, so they are tested before the
    // first record is read. The local index is held against the array size only, so it may lie at
    // or above the player count.
    if (stream.Failed() || playerCount < 0 || playerCount > MaxPlayers || localIndex < 0 || localIndex >= MaxPlayers) {
        return false;
    }
    std::array<TMultiPlayer, MaxPlayers> players{};
    for (int32_t i = 0; i < playerCount; ++i) {
        TMultiPlayer& player = players[static_cast<size_t>(i)];
        ReadPlayer(stream, player);
        // Testing after each record ends the loop at the first cut one instead of filling the rest
        // from a failed stream.
        if (stream.Failed() || player.LevelFlagCount > PlayerLevelFlagSize) {
            return false;
        }
    }
    const int32_t teamCount = stream.ReadIntegerValue();
    if (stream.Failed() || teamCount < 0 || teamCount > MaxTeams) {
        return false;
    }
    std::array<TMultiTeam, MaxTeams> teams{};
    for (int32_t t = 0; t < teamCount; ++t) {
        TMultiTeam& team = teams[static_cast<size_t>(t)];
        ReadTeam(stream, team);
        if (stream.Failed() || !TeamRecordValid(team)) {
            return false;
        }
    }
    const int32_t mode = stream.ReadIntegerValue();
    std::array<int32_t, ModeCount> targets{};
    for (int32_t& target : targets) {
        stream.ReadInteger(target);
    }
    const bool catchUp = stream.ReadBoolean();
    const bool raceOnAfterFinish = stream.ReadBoolean();
    const bool reservedRule = stream.ReadBoolean();
    const bool teamPassing = stream.ReadBoolean();
    const int32_t flagRotation = stream.ReadIntegerValue();
    const bool defaultTargets = stream.ReadBoolean();
    const int32_t speedIndex = stream.ReadIntegerValue();
    const bool practice = stream.ReadBoolean();
    if (stream.Failed()) {
        return false;
    }

    // Past the last stream check nothing can be refused any more, so the members change together.
    // Slots and teams beyond the counts read keep their old contents; the counts keep them out of
    // use.
    SetLevel(level);
    PlayerCount = playerCount;
    LocalIndex = localIndex;
    for (int32_t i = 0; i < playerCount; ++i) {
        Players[static_cast<size_t>(i)] = std::move(players[static_cast<size_t>(i)]);
    }
    TeamCount = teamCount;
    for (int32_t t = 0; t < teamCount; ++t) {
        Teams[static_cast<size_t>(t)] = teams[static_cast<size_t>(t)];
    }
    Mode = mode;
    Targets = targets;
    CatchUp = catchUp;
    RaceOnAfterFinish = raceOnAfterFinish;
    ReservedRule = reservedRule;
    TeamPassing = teamPassing;
    FlagRotation = flagRotation;
    DefaultTargets = defaultTargets;
    SpeedIndex = speedIndex;
    Practice = practice;
    LocalSlot = &Players[static_cast<size_t>(LocalIndex)];
    BuildDisplayOrder();
    // The team membership follows the players; the scores read are kept.
    RebuildTeams();
    return true;
}

// Only the counts and the local slot pointer are reset. The old records stay in the arrays until
// AddPlayer overwrites them, and the key counter runs on.
void TGameSettings::ClearPlayers() {
    Trace(TraceGameSettings + 11);
    PlayerCount = 0;
    LocalSlot = nullptr;
    TeamCount = 0;
}

// Picks a slot, fills it, then sorts, rebuilds the teams and clears all scores. Returns nullptr
// for a computer player in a full game, for a human above the limit of its machine, and for a
// human in a full game without computer players. The returned pointer names a slot, not a player:
// the next add or remove may put someone else there.
TMultiPlayer* TGameSettings::AddPlayer(const std::u16string& name, bool isBot, int32_t netId, bool isLocal) {
    Trace(TraceGameSettings + 12);
    int32_t slot = 0;
    if (isBot) {
        if (PlayerCount >= MaxPlayers) {
            return nullptr;
        }
        slot = PlayerCount;
        PlayerCount += 1;
    } else {
        // The limit is counted over local humans for a local player, and over the net id for a
        // remote one. A net id of -1 is exempt from it.
        if (isLocal) {
            if (LocalHumanCount() >= MaxHumansPerMachine) {
                return nullptr;
            }
        } else if (netId != -1 && CountPlayersOfNetId(netId) >= MaxHumansPerMachine) {
            return nullptr;
        }
        if (PlayerCount < MaxPlayers) {
            slot = PlayerCount;
            PlayerCount += 1;
        } else {
            // A full game takes a human in place of its first computer player.
            slot = -1;
            for (int32_t i = 0; i < PlayerCount; ++i) {
                if (Players[static_cast<size_t>(i)].IsBot) {
                    slot = i;
                    break;
                }
            }
            if (slot < 0) {
                return nullptr;
            }
        }
    }

    TMultiPlayer& player = Players[static_cast<size_t>(slot)];
    // The whole record is reset first, so nothing of a replaced computer player or of an earlier
    // user of the slot survives.
    player = TMultiPlayer{};
    player.Name = name;
    const int32_t key = NextPlayerKey();
    player.Key = key;
    player.NetId = netId;
    player.Present = true;
    player.IsBot = isBot;
    // PlayerCount already covers this slot, so FirstFreeTeam looks at it too. With -1 it marks no
    // team as taken; with a real id the player would block that team for itself.
    player.TeamId = -1;
    player.TeamId = FirstFreeTeam();
    // Computer players never hold up the start of a match.
    player.Ready = isBot;
    player.IsLocal = isLocal;
    // The count includes the new player, whose net id is already set: the first one of a machine
    // gets 0, the second 1. SortPlayers needs the number to order players of one net id.
    player.SplitIndex = isBot ? 0 : CountPlayersOfNetId(netId) - 1;
    player.LevelFlagCount = 0;
    // The first player in the roster becomes the local slot, whatever isLocal says.
    if (PlayerCount == 1) {
        LocalIndex = 0;
        LocalSlot = &Players[0];
    }

    SortPlayers();
    RebuildTeams();
    ClearScores(false);
    // The sort may have moved the new record, and the reference used above may now name another
    // player. The key is the one thing that still identifies it.
    TMultiPlayer* added = nullptr;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].Key == key) {
            added = &Players[static_cast<size_t>(i)];
            break;
        }
    }
    if (DefaultTargets) {
        LoadLevelDefaults();
    }
    return added;
}

// Makes the same tests as the human branch of AddPlayer without changing anything, including that
// a full game still has room while it holds a computer player. The two have to be kept in step.
bool TGameSettings::CanAddPlayer(bool isLocal, int32_t netId) const {
    Trace(TraceGameSettings + 13);
    if (isLocal) {
        if (LocalHumanCount() >= MaxHumansPerMachine) {
            return false;
        }
    } else if (netId != -1 && CountPlayersOfNetId(netId) >= MaxHumansPerMachine) {
        return false;
    }
    return PlayerCount < MaxPlayers || BotCount() > 0;
}

// Closes the gap by moving the later slots down one place, which keeps their order. The index must
// be below PlayerCount. Team members and split indexes are out of date afterwards, so the caller
// has to rebuild them.
void TGameSettings::RemoveSlot(int32_t i) {
    Trace(TraceGameSettings + 14);
    for (int32_t k = i; k + 1 < PlayerCount; ++k) {
        Players[static_cast<size_t>(k)] = std::move(Players[static_cast<size_t>(k) + 1]);
    }
    PlayerCount -= 1;
}

// Removes one player, or a whole machine when the key belongs to the first player of a remote one.
// Returns false for an unknown key; otherwise teams, split indexes and scores are renewed and the
// level's targets loaded if DefaultTargets is set.
bool TGameSettings::RemovePlayerByKey(int32_t key) {
    Trace(TraceGameSettings + 15);
    int32_t found = -1;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].Key == key) {
            found = i;
            break;
        }
    }
    // A key that is gone (a player removed with its machine a moment ago) leaves the slots, the scores and
    // the targets alone.
    if (found < 0) {
        return false;
    }
    // Zero means that the player leaves alone, as a computer player, a local player or a further
    // split-screen player does.
    int32_t dropNetId = 0;
    const TMultiPlayer& player = Players[static_cast<size_t>(found)];
    if (!player.IsBot && player.SplitIndex == 0 && !player.IsLocal) {
        // The main seat of another machine: the machine leaves with all its players.
        dropNetId = player.NetId;
        if (GameSettingsHooks.PostChatLine) {
            GameSettingsHooks.PostChatLine(ChatKindLeft, player.Name);
        }
        if (GameSettingsHooks.KickMachine) {
            GameSettingsHooks.KickMachine(dropNetId);
        }
        if (GameSettingsHooks.DestroyClient) {
            GameSettingsHooks.DestroyClient(dropNetId);
        }
    }
    // The hooks have to run before this, since player refers to the slot that is now overwritten
    // by its successor. The net id was copied out for the loop below.
    RemoveSlot(found);
    if (dropNetId != 0) {
        // Runs from the end because RemoveSlot moves later slots down: an upward walk would step
        // over the player that slides into the freed place.
        for (int32_t i = PlayerCount - 1; i >= 0; --i) {
            if (Players[static_cast<size_t>(i)].NetId == dropNetId) {
                RemoveSlot(i);
            }
        }
    }
    RenumberSplitIndices();
    RebuildTeams();
    ClearScores(false);
    if (DefaultTargets) {
        LoadLevelDefaults();
    }
    return true;
}

// The key -1 stands for no player and is refused before the search.
TMultiPlayer* TGameSettings::FindPlayerByKey(int32_t key) {
    Trace(TraceGameSettings + 16);
    if (key == -1) {
        return nullptr;
    }
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].Key == key) {
            return &Players[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

TMultiPlayer* TGameSettings::FindPlayerByNetId(int32_t netId) {
    Trace(TraceGameSettings + 17);
    return PlayerOfNetId(0, netId);
}

// Counts from 0 in slot order, and computer players with that net id count as well. Returns
// nullptr when the net id has n players or fewer.
TMultiPlayer* TGameSettings::PlayerOfNetId(int32_t n, int32_t netId) {
    Trace(TraceGameSettings + 18);
    int32_t seen = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].NetId == netId) {
            if (seen == n) {
                return &Players[static_cast<size_t>(i)];
            }
            seen += 1;
        }
    }
    return nullptr;
}

// Matches the stored split index and not the position among the local players, so it depends on
// RenumberSplitIndices having run since the slots last moved.
TMultiPlayer* TGameSettings::LocalPlayer(int32_t n) {
    Trace(TraceGameSettings + 19);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        TMultiPlayer& player = Players[static_cast<size_t>(i)];
        if (!player.IsBot && player.IsLocal && player.SplitIndex == n) {
            return &player;
        }
    }
    return nullptr;
}

// The counter is raised before it is returned, and neither Reset nor ClearPlayers sets it back, so
// a key of a player who has left is not handed to the next one.
int32_t TGameSettings::NextPlayerKey() {
    Trace(TraceGameSettings + 20);
    NextKey += 1;
    return NextKey;
}

// Returns the lowest team id that no player has: with 0, 1 and 3 taken it is 2. Ids outside the
// range take nothing. When every team is taken the last one is returned and shared.
int32_t TGameSettings::FirstFreeTeam() const {
    Trace(TraceGameSettings + 21);
    std::array<bool, MaxTeams> taken{};
    for (int32_t i = 0; i < PlayerCount; ++i) {
        const int32_t teamId = Players[static_cast<size_t>(i)].TeamId;
        if (teamId >= 0 && teamId < MaxTeams) {
            taken[static_cast<size_t>(teamId)] = true;
        }
    }
    for (int32_t teamId = 0; teamId < MaxTeams; ++teamId) {
        if (!taken[static_cast<size_t>(teamId)]) {
            return teamId;
        }
    }
    return MaxTeams - 1;
}

int32_t TGameSettings::CountPlayersOfNetId(int32_t netId) const {
    Trace(TraceGameSettings + 22);
    int32_t count = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].NetId == netId) {
            count += 1;
        }
    }
    return count;
}

int32_t TGameSettings::BotCount() const {
    Trace(TraceGameSettings + 23);
    int32_t count = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].IsBot) {
            count += 1;
        }
    }
    return count;
}

int32_t TGameSettings::LocalHumanCount() const {
    Trace(TraceGameSettings + 24);
    int32_t count = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].IsLocal && !Players[static_cast<size_t>(i)].IsBot) {
            count += 1;
        }
    }
    return count;
}

bool TGameSettings::HasRemoteHumans() const {
    Trace(TraceGameSettings + 25);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (!Players[static_cast<size_t>(i)].IsBot && !Players[static_cast<size_t>(i)].IsLocal) {
            return true;
        }
    }
    return false;
}

void TGameSettings::SortPlayers() {
    Trace(TraceGameSettings + 26);
    // Humans before computer players; within each group network id 0 first, then higher ids before lower
    // ones (compared unsigned); one machine's players in split order. Every peer sorts the same way, so
    // the slot indexes in the game messages agree.
    for (int32_t a = PlayerCount - 2; a >= 0; --a) {
        for (int32_t j = a; j >= 0; --j) {
            const TMultiPlayer& first = Players[static_cast<size_t>(j)];
            const TMultiPlayer& second = Players[static_cast<size_t>(j) + 1];
            const bool sameKind = first.IsBot == second.IsBot;
            bool exchange = false;
            if (first.IsBot && !second.IsBot) {
                exchange = true;
            } else if (sameKind && first.NetId == second.NetId) {
                // Only a strictly greater index exchanges the pair, so equal ones, such as two
                // computer players with the same net id and split index 0, keep their order.
                exchange = first.SplitIndex > second.SplitIndex;
            } else if (sameKind && first.NetId != 0) {
                // With ids 3 and 7 in this order the pair is exchanged, as 3 is lower. An id of -1
                // compares as the largest unsigned value and so goes ahead of all others but 0.
                exchange =
                    second.NetId == 0 || static_cast<uint32_t>(first.NetId) < static_cast<uint32_t>(second.NetId);
            }
            if (exchange) {
                std::swap(Players[static_cast<size_t>(j)], Players[static_cast<size_t>(j) + 1]);
            }
        }
    }
}

// Gives each human the number of earlier slots with the same net id, so slots with net ids 0, 0,
// 7, 7 get 0, 1, 0, 1. Computer players get 0, and so does slot 0 whatever it holds. The result
// depends on the slot order, so it is needed after each move of slots.
void TGameSettings::RenumberSplitIndices() {
    Trace(TraceGameSettings + 27);
    if (PlayerCount > 0) {
        Players[0].SplitIndex = 0;
    }
    for (int32_t i = 1; i < PlayerCount; ++i) {
        TMultiPlayer& player = Players[static_cast<size_t>(i)];
        if (player.IsBot) {
            player.SplitIndex = 0;
            continue;
        }
        int32_t before = 0;
        for (int32_t k = 0; k < i; ++k) {
            if (Players[static_cast<size_t>(k)].NetId == player.NetId) {
                before += 1;
            }
        }
        player.SplitIndex = before;
    }
}

// Counts the team's players that are computer players or already bear the default name. Up to one
// of them, the player gets the default name; from two on, a free name from the list. A computer
// player already in the roster counts itself, so the second one of a team gets a list name.
void TGameSettings::AssignDefaultName(TMultiPlayer& player) const {
    Trace(TraceGameSettings + 28);
    const int32_t teamId = player.TeamId;
    // A team id outside the colour slots has no default name of its own.
    const std::u16string defaultName = teamId >= 0 && teamId < MaxTeams
                                           ? LanguageTexts[static_cast<size_t>(FirstDefaultNameEntry + teamId)]
                                           : std::u16string();
    int32_t count = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        const TMultiPlayer& other = Players[static_cast<size_t>(i)];
        if (other.TeamId == teamId && (other.IsBot || other.Name == defaultName)) {
            count += 1;
        }
    }
    player.Name = count <= 1 ? defaultName : FreeBotName();
}

// Returns the first name of the list that no player bears, compared exactly, or an empty string
// when all twenty are in use.
std::u16string TGameSettings::FreeBotName() const {
    Trace(TraceGameSettings + 29);
    for (int32_t n = 0; n < BotNameCount; ++n) {
        const std::u16string& name = LanguageTexts[static_cast<size_t>(FirstBotNameEntry + n)];
        bool used = false;
        for (int32_t i = 0; i < PlayerCount && !used; ++i) {
            used = Players[static_cast<size_t>(i)].Name == name;
        }
        if (!used) {
            return name;
        }
    }
    return {};
}

// Keeps the first local slot as it is and turns each later local one into a computer player. They
// stay in their slots and teams; only the split indexes are numbered again, which gives the
// converted ones 0.
void TGameSettings::ConvertExtraLocalsToBots() {
    Trace(TraceGameSettings + 30);
    bool firstSeen = false;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        TMultiPlayer& player = Players[static_cast<size_t>(i)];
        if (!player.IsLocal) {
            continue;
        }
        if (firstSeen) {
            player.IsLocal = false;
            player.IsBot = true;
        }
        firstSeen = true;
    }
    RenumberSplitIndices();
}

// Clears the flag of slot 0 and sets it for all the others, so that slot 0 is the only one still
// to become ready.
void TGameSettings::ResetReadyFlags() {
    Trace(TraceGameSettings + 31);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        Players[static_cast<size_t>(i)].Ready = i > 0;
    }
}

// Touches local players only; the flags of other machines' players are left alone.
void TGameSettings::SetReadyAll(bool value) {
    Trace(TraceGameSettings + 32);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].IsLocal) {
            Players[static_cast<size_t>(i)].Ready = value;
        }
    }
}

// Builds the teams in the order in which their ids first appear in the slots: ids 4, 1, 4 give
// team 4 with slots 0 and 2, then team 1 with slot 1. Scores are not moved and stay with the array
// position, not with the id, so a change of membership calls for ClearScores as well.
void TGameSettings::RebuildTeams() {
    Trace(TraceGameSettings + 33);
    TeamCount = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        const int32_t teamId = Players[static_cast<size_t>(i)].TeamId;
        bool joined = false;
        for (int32_t t = 0; t < TeamCount; ++t) {
            TMultiTeam& team = Teams[static_cast<size_t>(t)];
            if (team.TeamId == teamId && team.MemberCount < MaxPlayers) {
                team.Members[static_cast<size_t>(team.MemberCount)] = i;
                team.MemberCount += 1;
                joined = true;
            }
        }
        // Once the array is full, a player with yet another team id ends up in no team.
        if (!joined && TeamCount < MaxTeams) {
            TMultiTeam& team = Teams[static_cast<size_t>(TeamCount)];
            team.TeamId = teamId;
            team.Members[0] = i;
            team.MemberCount = 1;
            TeamCount += 1;
        }
    }
    BuildDisplayOrder();
    RenumberSplitIndices();
}

// Lists the slot indexes team by team, so teams with members 0, 2 and 1 give the order 0, 2, 1.
// Entries after the last member keep old values and must not be read.
void TGameSettings::BuildDisplayOrder() {
    Trace(TraceGameSettings + 34);
    int32_t k = 0;
    for (int32_t t = 0; t < TeamCount && t < MaxTeams; ++t) {
        const TMultiTeam& team = Teams[static_cast<size_t>(t)];
        for (int32_t m = 0; m < team.MemberCount && m < MaxPlayers && k < MaxPlayers; ++m) {
            DisplayOrder[static_cast<size_t>(k)] = team.Members[static_cast<size_t>(m)];
            k += 1;
        }
    }
}

// Goes over the whole array and not just the teams in use, so that a position taken later by
// RebuildTeams does not start with old points. FinalRank and the other final values are kept for
// TeamAtFinalRank.
void TGameSettings::ClearScores(bool keepWinner) {
    Trace(TraceGameSettings + 35);
    for (TMultiTeam& team : Teams) {
        team.Rank = 0;
        team.PrevRank = 0;
        team.Score = 0;
        team.RaceProgress = 0;
        team.RaceTime = 0;
        team.Flags = 0;
        team.FlagTime = 0;
    }
    if (!keepWinner) {
        Winner = -1;
    }
}

// An unknown id also gives 0, which the caller cannot tell from the first team.
int32_t TGameSettings::TeamIndexById(int32_t id) const {
    Trace(TraceGameSettings + 36);
    for (int32_t t = 0; t < TeamCount && t < MaxTeams; ++t) {
        if (Teams[static_cast<size_t>(t)].TeamId == id) {
            return t;
        }
    }
    return 0;
}

// Ranks count from 0. A rank that is out of range or held by no team gives index 0, and of teams
// sharing a rank the first is returned; right after ClearScores, when all ranks are 0, the answer
// is therefore 0 for each n.
int32_t TGameSettings::TeamAtRank(int32_t n) const {
    Trace(TraceGameSettings + 37);
    if (n < 0 || n >= TeamCount) {
        return 0;
    }
    for (int32_t t = 0; t < TeamCount && t < MaxTeams; ++t) {
        if (Teams[static_cast<size_t>(t)].Rank == n) {
            return t;
        }
    }
    return 0;
}

int32_t TGameSettings::TeamAtFinalRank(int32_t n) const {
    Trace(TraceGameSettings + 38);
    if (n < 0 || n >= TeamCount) {
        return 0;
    }
    for (int32_t t = 0; t < TeamCount && t < MaxTeams; ++t) {
        if (Teams[static_cast<size_t>(t)].FinalRank == n) {
            return t;
        }
    }
    return 0;
}

// Counts the teams with at least one local human. The inner loop ends at the first one found, so
// two local players in the same team count once.
int32_t TGameSettings::ActiveTeamCount() const {
    Trace(TraceGameSettings + 39);
    int32_t count = 0;
    for (int32_t t = 0; t < TeamCount && t < MaxTeams; ++t) {
        const TMultiTeam& team = Teams[static_cast<size_t>(t)];
        for (int32_t m = 0; m < team.MemberCount && m < MaxPlayers; ++m) {
            const int32_t slot = team.Members[static_cast<size_t>(m)];
            if (slot < 0 || slot >= MaxPlayers) {
                continue;
            }
            const TMultiPlayer& player = Players[static_cast<size_t>(slot)];
            if (player.IsLocal && !player.IsBot) {
                count += 1;
                break;
            }
        }
    }
    return count;
}

// True when all teams have the same value in the measure of the current mode; with one team or
// none there is nothing to tell apart, and the answer is true as well.
bool TGameSettings::ScoresTied() const {
    Trace(TraceGameSettings + 40);
    if (TeamCount <= 1) {
        return true;
    }
    // A race is compared by RaceProgress here, while MatchProgressPercent goes by full laps. A
    // mode that is none of the three named falls to the flags.
    auto value = [this](const TMultiTeam& team) {
        if (Mode == ModeTouchLast || Mode == ModeDiamonds) {
            return team.Score;
        }
        return Mode == ModeRace ? team.RaceProgress : team.Flags;
    };
    const int32_t first = value(Teams[0]);
    for (int32_t t = 1; t < TeamCount && t < MaxTeams; ++t) {
        if (value(Teams[static_cast<size_t>(t)]) != first) {
            return false;
        }
    }
    return true;
}

// Sets the best team's points, laps or flags against the target. The mode comes from MatchSettings
// when there is one, but the teams and targets are those of this object. An unknown mode or a
// target of zero or less gives 0.
int32_t TGameSettings::MatchProgressPercent() const {
    Trace(TraceGameSettings + 41);
    const int32_t mode = MatchSettings != nullptr ? MatchSettings->Mode : Mode;
    if (mode < 0 || mode >= ModeCount) {
        return 0;
    }
    int32_t best = 0;
    for (int32_t t = 0; t < TeamCount && t < MaxTeams; ++t) {
        const TMultiTeam& team = Teams[static_cast<size_t>(t)];
        int32_t value = team.Flags;
        if (mode == ModeTouchLast || mode == ModeDiamonds) {
            value = team.Score;
        } else if (mode == ModeRace) {
            value = team.Laps;
        }
        if (value > best) {
            best = value;
        }
    }
    const int32_t target = Targets[static_cast<size_t>(mode)];
    if (target <= 0) {
        return 0;
    }
    // Rounded down and limited to 100: a best score of 1200 with a target of 5000 gives 24. The
    // product is taken in 64 bits because a large score times 100 may not fit into 32.
    const int64_t percent = static_cast<int64_t>(best) * 100 / target;
    return static_cast<int32_t>(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

// Answers 1 when team t has to wear its alternative colour beside team o. In each listed pair only
// one side changes: team 3 does beside team 2, but team 2 keeps its first colour beside team 3.
// Listing both directions would recolour both.
int32_t TeamColorVariant(int32_t t, int32_t o) {
    Trace(TraceGameSettings + 42);
    switch (t) {
    case 0:
        return o == 4 ? 1 : 0;
    case 3:
        return o == 2 ? 1 : 0;
    case 6:
        return o == 0 || o == 4 ? 1 : 0;
    case 7:
        return o == 2 || o == 3 ? 1 : 0;
    default:
        return 0;
    }
}

// The first player in slot order who belongs to another team decides; later ones are not looked
// at. If that player is in team 2, team 3 gets its alternative colour. The id is clamped for the
// table index only, so an id out of range still gives a colour.
uint32_t TGameSettings::TeamColor(int32_t teamId) const {
    Trace(TraceGameSettings + 43);
    const auto index = static_cast<size_t>(ClampInt(0, MaxTeams - 1, teamId));
    for (int32_t i = 0; i < PlayerCount; ++i) {
        const int32_t other = Players[static_cast<size_t>(i)].TeamId;
        if (other != teamId) {
            return TeamColorVariant(teamId, other) == 1 ? AlternativeTeamColors[index] : TeamColors[index];
        }
    }
    return TeamColors[index];
}

// Judges the lobby settings when there are any, and this object otherwise. The teams are rebuilt
// first, since TeamCount would miss team ids changed after the last rebuild.
int32_t TGameSettings::CheckStartable() {
    Trace(TraceGameSettings + 44);
    TGameSettings& lobby = LobbySettings != nullptr ? *LobbySettings : *this;
    lobby.RebuildTeams();
    if (lobby.PlayerCount <= 1) {
        return StartRefusedTooFewPlayers;
    }
    if (lobby.TeamCount <= 1) {
        return StartRefusedOneTeam;
    }
    if (lobby.Mode != ModeFlags) {
        return StartAllowed;
    }
    TSettingsLevelFacts facts;
    // The team limit matters in flag mode only. A level whose facts cannot be had does not refuse
    // the start.
    if (lobby.LevelFactsOf(lobby.Level, facts) && lobby.TeamCount > facts.FlagTeamLimit) {
        return StartRefusedTooManyFlagTeams;
    }
    return StartAllowed;
}

// Splits the players by slot order between the team of slot 0 and one other. Nothing happens
// during a match or with fewer than two players. Only the team ids are written; Teams and
// DisplayOrder follow at the next RebuildTeams, which CheckStartable calls itself.
void TGameSettings::BalanceTwoTeams() {
    Trace(TraceGameSettings + 45);
    if (Ask(GameSettingsHooks.InMatch)) {
        return;
    }
    if (Ask(GameSettingsHooks.ServerGame)) {
        // The server balances the teams of its games.
        if (Ask(GameSettingsHooks.IsLocalPlayerFirst) && GameSettingsHooks.SendLobbyCommand) {
            GameSettingsHooks.SendLobbyCommand(LobbyCommandBalanceTeams);
        }
        return;
    }
    if (PlayerCount < 2) {
        return;
    }
    const int32_t a = Players[0].TeamId;
    // The second team is the first different one found in the slots. This value, four ids further
    // on, serves only when all players are in the same team: team 1 would then be set against team
    // 5.
    int32_t b = WrapInt(0, MaxTeams - 1, a + 4);
    for (int32_t i = 1; i < PlayerCount; ++i) {
        if (Players[static_cast<size_t>(i)].TeamId != a) {
            b = Players[static_cast<size_t>(i)].TeamId;
            break;
        }
    }
    for (int32_t i = 0; i < PlayerCount; ++i) {
        // The division rounds down, so an odd player goes to the second team: of five players,
        // slots 0 and 1 go to a and slots 2 to 4 to b.
        Players[static_cast<size_t>(i)].TeamId = i < PlayerCount / 2 ? a : b;
    }
}

void TGameSettings::SetLevel(int32_t index) {
    Trace(TraceGameSettings + 46);
    Level = index;
}

bool TGameSettings::LevelFactsOf(int32_t index, TSettingsLevelFacts& facts) const {
    Trace(TraceGameSettings + 47);
    return GameSettingsHooks.LevelFacts ? GameSettingsHooks.LevelFacts(index, facts) : false;
}

// The targets of all modes are replaced at once. They stay as they are when the level's facts are
// not to be had.
void TGameSettings::LoadLevelDefaults() {
    Trace(TraceGameSettings + 48);
    TSettingsLevelFacts facts;
    if (LevelFactsOf(Level, facts)) {
        Targets = facts.DefaultTargets;
    }
}

// Walks upward from the current level, going on at 0 after the last, to the first level whose low
// availability byte is not zero. The walk can come round to the current level again; if no level
// qualifies, Level does not change.
void TGameSettings::NextLevel() {
    Trace(TraceGameSettings + 49);
    int32_t i = Level;
    for (int32_t tries = 0; tries < SettingsLevelCount + 1; ++tries) {
        i += 1;
        if (i >= SettingsLevelCount) {
            i = 0;
        }
        TSettingsLevelFacts facts;
        if (LevelFactsOf(i, facts) && (facts.Availability & 0xFF) != 0) {
            SetLevel(i);
            return;
        }
    }
}

// The same walk downward, going on at the last level after 0.
void TGameSettings::PrevLevel() {
    Trace(TraceGameSettings + 50);
    int32_t i = Level;
    for (int32_t tries = 0; tries < SettingsLevelCount + 1; ++tries) {
        i -= 1;
        if (i < 0) {
            i = SettingsLevelCount - 1;
        }
        TSettingsLevelFacts facts;
        if (LevelFactsOf(i, facts) && (facts.Availability & 0xFF) != 0) {
            SetLevel(i);
            return;
        }
    }
}

// Does nothing during a match. In a server game the first local player only sends a request and
// the others do nothing; elsewhere the draw is left to the program that has authority.
void TGameSettings::PickRandomLevel() {
    Trace(TraceGameSettings + 51);
    if (Ask(GameSettingsHooks.InMatch)) {
        return;
    }
    if (Ask(GameSettingsHooks.ServerGame)) {
        if (Ask(GameSettingsHooks.IsLocalPlayerFirst) && GameSettingsHooks.SendLobbyCommand) {
            GameSettingsHooks.SendLobbyCommand(LobbyCommandRandomLevel);
        }
        return;
    }
    if (!IsAuthority()) {
        return;
    }
    const int32_t drawn = Random(SettingsLevelCount);
    SetLevel(drawn);
    // The drawn level itself is tried last: after the twenty others the walk is back on it.
    for (int32_t tries = 0; tries < SettingsLevelCount; ++tries) {
        // Each candidate is stored in Level before it is tested, because LevelPlayableByAll reads
        // Level and takes no index. If none passes, the walk ends on the drawn level and that one
        // stays set.
        const int32_t next = Level + 1;
        SetLevel(next >= SettingsLevelCount ? 0 : next);
        TSettingsLevelFacts facts;
        if (LevelFactsOf(Level, facts) && (facts.Availability & 0xFF) != 0 && LevelPlayableByAll()) {
            return;
        }
    }
}

// Changes the target of the current mode only and returns the new value, or 0 for a mode without a
// table. While DefaultTargets is set, the next player added or removed loads the level's own
// targets over it.
int32_t TGameSettings::StepTarget(bool up) {
    Trace(TraceGameSettings + 52);
    if (Mode == ModeTouchLast || Mode == ModeDiamonds) {
        Targets[static_cast<size_t>(Mode)] = StepThrough(PointTargets, Targets[static_cast<size_t>(Mode)], up);
    } else if (Mode == ModeRace || Mode == ModeFlags) {
        Targets[static_cast<size_t>(Mode)] = StepThrough(LapTargets, Targets[static_cast<size_t>(Mode)], up);
    } else {
        return 0;
    }
    return Targets[static_cast<size_t>(Mode)];
}

// Without a network the answer is yes, and it is stored. In a server game the first local player
// looks the level up in ServerLevelFlags. Other programs without authority return the stored
// LevelPlayable, and the one with authority compares the flags of each machine itself.
bool TGameSettings::LevelPlayableByAll() {
    Trace(TraceGameSettings + 53);
    if (!Ask(GameSettingsHooks.NetworkGame)) {
        LevelPlayable = true;
        return true;
    }
    if (Ask(GameSettingsHooks.ServerGame)) {
        if (Ask(GameSettingsHooks.IsLocalPlayerFirst)) {
            return Level >= 0 && Level < ServerLevelFlagSize && ServerLevelFlags[static_cast<size_t>(Level)] != 0;
        }
        return LevelPlayable;
    }
    if (!IsAuthority()) {
        return LevelPlayable;
    }
    TSettingsLevelFacts facts;
    // A level without facts counts as not available here, which settles the question before other
    // machines are asked.
    const int32_t v = LevelFactsOf(Level, facts) ? facts.Availability & 0xFF : 0;
    if (v == 0) {
        return false;
    }
    for (int32_t i = 1; i < PlayerCount; ++i) {
        const TMultiPlayer& player = Players[static_cast<size_t>(i)];
        // Level flags are a matter of the machine, so one player for each is enough: the one with
        // split index 0. Computer players have no machine of their own to ask. The flag must equal
        // this program's value and not just be non-zero: 1 there against 2 here is a refusal.
        if (player.IsBot || player.SplitIndex > 0) {
            continue;
        }
        // A flag count is never above the array, but the level index comes from the menus and messages.
        if (player.LevelFlagCount <= Level || Level < 0 || Level >= PlayerLevelFlagSize ||
            player.LevelFlags[static_cast<size_t>(Level)] != v) {
            return false;
        }
    }
    return true;
}

// Works out the part of the window in which a player's view is drawn. The number of views comes
// from the running match when there is one, and the player's split index picks the part. No player
// gives an empty rectangle; without Setup the sizes are 0.
void TGameSettings::GetPlayerViewport(const TMultiPlayer* player, TPlayerViewport& rect) const {
    Trace(TraceGameSettings + 54);
    if (player == nullptr) {
        rect = {};
        return;
    }
    const int32_t w = Setup != nullptr ? Setup->ResolutionX : 0;
    const int32_t h = Setup != nullptr ? Setup->ResolutionY : 0;
    const int32_t n = MatchSettings != nullptr ? MatchSettings->LocalHumanCount() : LocalHumanCount();
    // Computer players and a single local human get the full window from 0, 0, without the level's
    // viewport offset.
    if (player->IsBot || n <= 1) {
        rect = {0, 0, w, h};
        return;
    }
    int32_t x0 = 0;
    int32_t y0 = 0;
    if (GameSettingsHooks.LevelViewportOffset) {
        GameSettingsHooks.LevelViewportOffset(x0, y0);
    }
    const int32_t k = player->SplitIndex;
    // The switch is kept in the settings, wrapped into its range on every use.
    auto layout = [](int32_t TSetup::*field, int32_t high) {
        if (Setup == nullptr) {
            return 0;
        }
        Setup->*field = WrapInt(0, high, Setup->*field);
        return Setup->*field;
    };
    if (n == 2) {
        const int32_t halfW = w / 2;
        const int32_t halfH = h / 2;
        const bool sideBySide = layout(&TSetup::SplitScreens2, 1) == 0;
        // The first player gets the right or lower half, the second the left or upper one. The
        // first player's half is what remains after the rounded-down half, so no pixel is lost: a
        // width of 1281 gives 640 on the left and 641 on the right. Any other split index leaves
        // the rectangle as it was.
        if (k == 0) {
            rect = sideBySide ? TPlayerViewport{x0 + halfW, y0, w - halfW, h}
                              : TPlayerViewport{x0, y0 + halfH, w, h - halfH};
        } else if (k == 1) {
            rect = sideBySide ? TPlayerViewport{x0, y0, halfW, h} : TPlayerViewport{x0, y0, w, halfH};
        }
        return;
    }
    if (n == 3) {
        // Switch value 1 places the three views side by side, 0 stacks them.
        if (layout(&TSetup::SplitScreens3, 1) == 1) {
            rect.Y = y0;
            rect.Height = h;
            Strip(x0, w, k, 3, rect.X, rect.Width);
        } else {
            rect.X = x0;
            rect.Width = w;
            Strip(y0, h, k, 3, rect.Y, rect.Height);
        }
        return;
    }
    // From four views on, value 1 stacks them, 2 places them side by side, and 0 goes on to the
    // quarters below.
    const int32_t split = layout(&TSetup::SplitScreens4, 2);
    if (split == 1) {
        rect.X = x0;
        rect.Width = w;
        Strip(y0, h, k, 4, rect.Y, rect.Height);
        return;
    }
    if (split == 2) {
        rect.Y = y0;
        rect.Height = h;
        Strip(x0, w, k, 4, rect.X, rect.Width);
        return;
    }
    // The quarters run top left, top right, bottom left, bottom right for split indexes 0 to 3. A
    // further player has no quarter, and the caller's rectangle is left unchanged.
    if (k < 0 || k > 3) {
        return;
    }
    const int32_t halfW = w / 2;
    const int32_t halfH = h / 2;
    const bool right = k == 1 || k == 3;
    const bool bottom = k >= 2;
    rect.X = right ? x0 + halfW : x0;
    rect.Width = right ? w - halfW : halfW;
    rect.Y = bottom ? y0 + halfH : y0;
    rect.Height = bottom ? h - halfH : halfH;
}

bool IsModeTouchLast(const TGameSettings& settings) {
    Trace(TraceGameSettings + 55);
    return settings.Mode == ModeTouchLast;
}

bool IsModeDiamonds(const TGameSettings& settings) {
    Trace(TraceGameSettings + 56);
    return settings.Mode == ModeDiamonds;
}

bool IsModeRace(const TGameSettings& settings) {
    Trace(TraceGameSettings + 57);
    return settings.Mode == ModeRace;
}

bool IsModeFlags(const TGameSettings& settings) {
    Trace(TraceGameSettings + 58);
    return settings.Mode == ModeFlags;
}

} // namespace wx
