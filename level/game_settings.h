#pragma once
// The match settings: the player slots, the teams they form, the chosen level, the game mode and the
// speed of one match.
//
// Two instances live for the whole run, both owned by the game manager: MatchSettings describes the
// match being played, LobbySettings the one the menus and the lobby edit. Starting a match copies the
// lobby into the match settings, returning to the lobby copies them back.
//
// The slot order matters beyond this machine: SortPlayers leaves the order every peer uses, and the
// game messages name the slots by it.

#include <array>
#include <cstdint>
#include <string>

namespace wx {

constexpr int32_t MaxPlayers = 9;
constexpr int32_t MaxTeams = 9;
constexpr int32_t ModeCount = 4;
// A machine seats at most this many human players.
constexpr int32_t MaxHumansPerMachine = 4;

enum TGameMode : int32_t {
    ModeTouchLast = 0,
    ModeDiamonds = 1,
    ModeRace = 2,
    ModeFlags = 3,
};

// One player slot.
struct TMultiPlayer {
    std::u16string Name;
    // Unique within the settings; the game messages name players by it.
    int32_t Key = 0;
    // 0 .. 8; also the player's colour slot.
    int32_t TeamId = 0;
    // The player's character in the level's roster, set when the match level creates its characters.
    int32_t CharacterIndex = 0;
    // The player's place among the humans of its machine, 0 for the machine's main player; for local
    // players it picks the split-screen view and the control set.
    int32_t SplitIndex = 0;
    // The session id of the player's machine as the host knows it; 0 for the host's own players and offline.
    int32_t NetId = 0;
    bool Present = false;
    bool IsBot = false;
    int32_t AISkill = 0;
    int32_t Wins = 0;
    std::array<int32_t, ModeCount> ModeWins{};
    int32_t LastScore = 0;
    int32_t LastFlags = 0;
    int32_t LastLaps = 0;
    int32_t Games = 0;
    int32_t GamesPerWin = 0;
    bool Ready = false;
    bool IsLocal = false;
    // The player's machine has reported the match level as loaded.
    bool LevelLoaded = false;
};

// One team: the slots whose players share a team id.
struct TMultiTeam {
    int32_t TeamId = 0;
    std::array<int32_t, MaxPlayers> Members{};
    int32_t MemberCount = 0;
    // 0 = leading.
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

class TGameSettings {
public:
    TGameSettings();
    // LocalSlot points into the instance's own slots: copies go through Assign.
    TGameSettings(const TGameSettings&) = delete;
    TGameSettings& operator=(const TGameSettings&) = delete;

    // One local human player named after the game manager's player name, no winner; the game mode and the
    // targets keep their values.
    void Reset();
    // Copies players, teams, level, mode, speed, targets, rules, LevelPlayable, Winner and DefaultTargets;
    // Practice and LevelChoicePending stay as they are.
    void Assign(const TGameSettings& source);

    void ClearPlayers();
    // Adds a player and returns its slot (which sorting may have moved), or nullptr when it does not fit:
    // a computer player when nine slots are used, a fifth local human, a fifth human of one remote machine,
    // or a human when nine slots hold no computer player it could replace.
    TMultiPlayer* AddPlayer(const std::u16string& name, bool isBot, int32_t netId, bool isLocal);
    int32_t NextPlayerKey();
    // The lowest team id no used slot has, 8 when all are taken.
    int32_t FirstFreeTeam() const;
    int32_t CountPlayersOfNetId(int32_t netId) const;
    int32_t LocalHumanCount() const;
    bool HasRemoteHumans() const;
    void SortPlayers();
    void RenumberSplitIndices();
    void RebuildTeams();
    void BuildDisplayOrder();
    // The ranking and score fields of every team; Laps and the final fields are kept.
    void ClearScores(bool keepWinner);
    // Slot 0 is not ready, every other slot is.
    void ResetReadyFlags();
    // No range check: callers pass an index of the built-in level table.
    void SetLevel(int32_t index);

    int32_t NextKey = 0;
    // Index into the built-in level table.
    int32_t Level = 0;
    // Slots 0 .. PlayerCount - 1 are used.
    std::array<TMultiPlayer, MaxPlayers> Players{};
    // The used slot indexes team by team; entries from the used count on keep what they held.
    std::array<int32_t, MaxPlayers> DisplayOrder{};
    int32_t PlayerCount = 0;
    int32_t LocalIndex = 0;
    // The slot of this machine's main player; nullptr until a player is added.
    TMultiPlayer* LocalSlot = nullptr;
    std::array<TMultiTeam, MaxTeams> Teams{};
    int32_t TeamCount = 0;
    int32_t Mode = ModeTouchLast;
    std::array<int32_t, ModeCount> Targets{2500, 500, 3, 3};
    bool CatchUp = true;
    bool RaceOnAfterFinish = false;
    bool ReservedRule = true;
    bool TeamPassing = true;
    int32_t FlagRotation = 0;
    bool DefaultTargets = true;
    // 0 .. 5 into the speed table of the play step.
    int32_t SpeedIndex = 0;
    bool Practice = false;
    bool LevelChoicePending = false;
    bool LevelPlayable = false;
    // The winning team, -1 while undecided.
    int32_t Winner = 0;
};

bool IsModeTouchLast(const TGameSettings& settings);
bool IsModeDiamonds(const TGameSettings& settings);
bool IsModeRace(const TGameSettings& settings);
bool IsModeFlags(const TGameSettings& settings);

// Both owned by the game manager; nullptr while it does not exist.
inline TGameSettings* MatchSettings = nullptr;
inline TGameSettings* LobbySettings = nullptr;

// The game manager's player name, which Reset gives the local player; nullptr while there is no game
// manager (the player is then called "player").
inline const std::u16string* GameManPlayerName = nullptr;

} // namespace wx
