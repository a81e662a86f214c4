#include "level/game_settings.h"

#include "core/trace.h"

namespace wx {

TGameSettings::TGameSettings() {
    Trace(TraceGameSettings + 0);
}

void TGameSettings::Reset() {
    Trace(TraceGameSettings + 1);
    for (int32_t i = 0; i < MaxPlayers; ++i) {
        Players[i].TeamId = i;
    }
    PlayerCount = 0;
    LocalSlot = nullptr;
    Winner = -1;
    LevelPlayable = true;
    AddPlayer(GameManPlayerName != nullptr ? *GameManPlayerName : u"player", false, 0, true);
}

void TGameSettings::Assign(const TGameSettings& source) {
    Trace(TraceGameSettings + 2);
    if (&source == this) {
        return;
    }
    NextKey = source.NextKey;
    Players = source.Players;
    PlayerCount = source.PlayerCount;
    LocalIndex = source.LocalIndex;
    LocalSlot = LocalIndex >= 0 && LocalIndex < MaxPlayers ? &Players[LocalIndex] : nullptr;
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

void TGameSettings::ClearPlayers() {
    Trace(TraceGameSettings + 3);
    PlayerCount = 0;
    LocalSlot = nullptr;
    TeamCount = 0;
}

TMultiPlayer* TGameSettings::AddPlayer(const std::u16string& name, bool isBot, int32_t netId, bool isLocal) {
    Trace(TraceGameSettings + 4);
    int32_t slot = 0;
    if (isBot) {
        if (PlayerCount >= MaxPlayers) {
            return nullptr;
        }
        slot = PlayerCount;
        PlayerCount += 1;
    } else {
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
                if (Players[i].IsBot) {
                    slot = i;
                    break;
                }
            }
            if (slot < 0) {
                return nullptr;
            }
        }
    }

    TMultiPlayer& player = Players[slot];
    player = TMultiPlayer{};
    player.Name = name;
    int32_t key = NextPlayerKey();
    player.Key = key;
    player.NetId = netId;
    player.Present = true;
    player.IsBot = isBot;
    player.TeamId = -1;
    player.TeamId = FirstFreeTeam();
    // Computer players never hold up the start of a match.
    player.Ready = isBot;
    player.IsLocal = isLocal;
    player.SplitIndex = isBot ? 0 : CountPlayersOfNetId(netId) - 1;
    if (PlayerCount == 1) {
        LocalIndex = 0;
        LocalSlot = &Players[0];
    }

    SortPlayers();
    RebuildTeams();
    ClearScores(false);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[i].Key == key) {
            return &Players[i];
        }
    }
    return nullptr;
}

int32_t TGameSettings::NextPlayerKey() {
    Trace(TraceGameSettings + 5);
    NextKey += 1;
    return NextKey;
}

int32_t TGameSettings::FirstFreeTeam() const {
    Trace(TraceGameSettings + 6);
    std::array<bool, MaxTeams> taken{};
    for (int32_t i = 0; i < PlayerCount; ++i) {
        int32_t teamId = Players[i].TeamId;
        if (teamId >= 0 && teamId < MaxTeams) {
            taken[teamId] = true;
        }
    }
    for (int32_t teamId = 0; teamId < MaxTeams; ++teamId) {
        if (!taken[teamId]) {
            return teamId;
        }
    }
    return MaxTeams - 1;
}

int32_t TGameSettings::CountPlayersOfNetId(int32_t netId) const {
    Trace(TraceGameSettings + 7);
    int32_t count = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[i].NetId == netId) {
            count += 1;
        }
    }
    return count;
}

int32_t TGameSettings::LocalHumanCount() const {
    Trace(TraceGameSettings + 8);
    int32_t count = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (Players[i].IsLocal && !Players[i].IsBot) {
            count += 1;
        }
    }
    return count;
}

bool TGameSettings::HasRemoteHumans() const {
    Trace(TraceGameSettings + 9);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        if (!Players[i].IsBot && !Players[i].IsLocal) {
            return true;
        }
    }
    return false;
}

void TGameSettings::SortPlayers() {
    Trace(TraceGameSettings + 10);
    // Humans before computer players; within each group network id 0 first, then higher ids before lower
    // ones (compared unsigned); one machine's players in split order. Every peer sorts the same way, so
    // the slot indexes in the game messages agree.
    for (int32_t a = PlayerCount - 2; a >= 0; --a) {
        for (int32_t j = a; j >= 0; --j) {
            const TMultiPlayer& first = Players[j];
            const TMultiPlayer& second = Players[j + 1];
            bool sameKind = first.IsBot == second.IsBot;
            bool exchange = false;
            if (first.IsBot && !second.IsBot) {
                exchange = true;
            } else if (sameKind && first.NetId == second.NetId) {
                exchange = first.SplitIndex > second.SplitIndex;
            } else if (sameKind && first.NetId != 0) {
                exchange =
                    second.NetId == 0 || static_cast<uint32_t>(first.NetId) < static_cast<uint32_t>(second.NetId);
            }
            if (exchange) {
                std::swap(Players[j], Players[j + 1]);
            }
        }
    }
}

void TGameSettings::RenumberSplitIndices() {
    Trace(TraceGameSettings + 11);
    if (PlayerCount > 0) {
        Players[0].SplitIndex = 0;
    }
    for (int32_t i = 1; i < PlayerCount; ++i) {
        if (Players[i].IsBot) {
            Players[i].SplitIndex = 0;
            continue;
        }
        int32_t before = 0;
        for (int32_t k = 0; k < i; ++k) {
            if (Players[k].NetId == Players[i].NetId) {
                before += 1;
            }
        }
        Players[i].SplitIndex = before;
    }
}

void TGameSettings::RebuildTeams() {
    Trace(TraceGameSettings + 12);
    TeamCount = 0;
    for (int32_t i = 0; i < PlayerCount; ++i) {
        bool joined = false;
        for (int32_t t = 0; t < TeamCount; ++t) {
            TMultiTeam& team = Teams[t];
            if (team.TeamId == Players[i].TeamId && team.MemberCount < MaxPlayers) {
                team.Members[team.MemberCount] = i;
                team.MemberCount += 1;
                joined = true;
            }
        }
        if (!joined && TeamCount < MaxTeams) {
            TMultiTeam& team = Teams[TeamCount];
            team.TeamId = Players[i].TeamId;
            team.Members[0] = i;
            team.MemberCount = 1;
            TeamCount += 1;
        }
    }
    BuildDisplayOrder();
    RenumberSplitIndices();
}

void TGameSettings::BuildDisplayOrder() {
    Trace(TraceGameSettings + 13);
    int32_t k = 0;
    for (int32_t t = 0; t < TeamCount && t < MaxTeams; ++t) {
        const TMultiTeam& team = Teams[t];
        for (int32_t m = 0; m < team.MemberCount && m < MaxPlayers && k < MaxPlayers; ++m) {
            DisplayOrder[k] = team.Members[m];
            k += 1;
        }
    }
}

void TGameSettings::ClearScores(bool keepWinner) {
    Trace(TraceGameSettings + 14);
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

void TGameSettings::ResetReadyFlags() {
    Trace(TraceGameSettings + 15);
    for (int32_t i = 0; i < PlayerCount; ++i) {
        Players[i].Ready = i > 0;
    }
}

void TGameSettings::SetLevel(int32_t index) {
    Trace(TraceGameSettings + 16);
    Level = index;
}

bool IsModeTouchLast(const TGameSettings& settings) {
    Trace(TraceGameSettings + 17);
    return settings.Mode == ModeTouchLast;
}

bool IsModeDiamonds(const TGameSettings& settings) {
    Trace(TraceGameSettings + 18);
    return settings.Mode == ModeDiamonds;
}

bool IsModeRace(const TGameSettings& settings) {
    Trace(TraceGameSettings + 19);
    return settings.Mode == ModeRace;
}

bool IsModeFlags(const TGameSettings& settings) {
    Trace(TraceGameSettings + 20);
    return settings.Mode == ModeFlags;
}

} // namespace wx
