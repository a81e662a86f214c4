#pragma once
// The match settings: the player slots, the teams they form, the chosen level, the game mode with its
// targets, the rules and the speed of one match.
//
// Two instances live for the whole run, both owned by the game manager: MatchSettings describes the
// match being played, LobbySettings the one the menus and the lobby edit. Starting a match copies the
// lobby into the match settings, returning to the lobby copies them back.
//
// The slot order matters beyond this machine: SortPlayers leaves the order every peer uses, and the
// game messages name the slots by it.
//
// The settings draw nothing and send nothing themselves. What they need of the game manager (its
// network role, the built-in level table, the calls that reach other machines) they ask through
// GameSettingsHooks, which the game fills; with a hook left empty the settings behave as offline.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace wx {

class TMassFileStream;

constexpr int32_t MaxPlayers = 9;
constexpr int32_t MaxTeams = 9;
constexpr int32_t ModeCount = 4;
// A machine seats at most this many human players.
constexpr int32_t MaxHumansPerMachine = 4;
// The entries of the built-in level table that the settings can select.
constexpr int32_t SettingsLevelCount = 21;
// The level availability bytes a joining program sends, one per built-in level.
constexpr int32_t PlayerLevelFlagSize = 201;
// The per-level "every player may play it" bytes of a dedicated-server game.
constexpr int32_t ServerLevelFlagSize = 204;
// The chat kind of a player that left.
constexpr int32_t ChatKindLeft = 2;
// Lobby commands a dedicated-server game's owner sends in place of doing the change itself.
constexpr int32_t LobbyCommandBalanceTeams = 19;
constexpr int32_t LobbyCommandRandomLevel = 20;

enum TGameMode : int32_t {
    ModeTouchLast = 0,
    ModeDiamonds = 1,
    ModeRace = 2,
    ModeFlags = 3,
};

// The start refusals of CheckStartable; any other answer (-1) lets the match start.
constexpr int32_t StartRefusedTooFewPlayers = 0;
constexpr int32_t StartRefusedOneTeam = 1;
constexpr int32_t StartRefusedTooManyFlagTeams = 2;
constexpr int32_t StartAllowed = -1;

// One player slot.
struct TMultiPlayer {
    std::u16string Name;
    // Unique within the settings; the game messages name players by it.
    int32_t Key = 0;
    // 0 .. 8; also the player's colour slot and the index of its default name.
    int32_t TeamId = 0;
    // The player's character in the level's roster, set when the match level creates its characters.
    int32_t CharacterIndex = 0;
    // The player's place among the humans of its machine, 0 for the machine's main player; for local
    // players it picks the split-screen view and the control set.
    int32_t SplitIndex = 0;
    // The session id of the player's machine as the host knows it; 0 for the host's own players and offline.
    int32_t NetId = 0;
    // The player's machine is still in the session.
    bool Present = false;
    bool IsBot = false;
    // 0 .. 4.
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
    // The peer protocol version the player's program sent when it joined.
    int16_t ProtocolVersion = 0;
    // The level availability bytes the player's program sent when it joined; the first LevelFlagCount
    // are valid.
    std::array<uint8_t, PlayerLevelFlagSize> LevelFlags{};
    int32_t LevelFlagCount = 0;
};

// One team: the slots whose players share a team id.
struct TMultiTeam {
    int32_t TeamId = 0;
    // Slot indexes; the first MemberCount are valid.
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

// A player's view in screen pixels.
struct TPlayerViewport {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const TPlayerViewport&) const = default;
};

// What the settings read of one entry of the built-in level table.
struct TSettingsLevelFacts {
    // Only the low byte counts: non-zero lets the level be chosen for matches.
    int32_t Availability = 0;
    std::array<int32_t, ModeCount> DefaultTargets{};
    // Capture the flag: the most teams the level allows.
    int32_t FlagTeamLimit = 0;
};

// What the settings ask of the game manager. Every member may be left empty: a missing question answers
// as offline (no match running, no network game, this program decides), a missing call does nothing.
struct TGameSettingsHooks {
    // The entry of the built-in level table; false for an index outside it.
    std::function<bool(int32_t index, TSettingsLevelFacts& facts)> LevelFacts;
    // A match is running.
    std::function<bool()> InMatch;
    // A network game is entered.
    std::function<bool()> NetworkGame;
    // The game is one of a dedicated server.
    std::function<bool()> ServerGame;
    // This program decides the game.
    std::function<bool()> IsAuthority;
    // This machine's player owns the dedicated-server game.
    std::function<bool()> IsLocalPlayerFirst;
    // The three calls that drop a remote machine, made in this order.
    std::function<void(int32_t kind, const std::u16string& name)> PostChatLine;
    std::function<void(int32_t netId)> KickMachine;
    std::function<void(int32_t netId)> DestroyClient;
    // Sends a lobby command to the dedicated server.
    std::function<void(int32_t command)> SendLobbyCommand;
    // The viewport offset of the current level (its ViewportX and ViewportY); (0, 0) while unset.
    std::function<void(int32_t& x, int32_t& y)> LevelViewportOffset;
};

inline TGameSettingsHooks GameSettingsHooks;

class TGameSettings {
public:
    TGameSettings();
    // LocalSlot points into the instance's own slots: copies go through Assign.
    TGameSettings(const TGameSettings&) = delete;
    TGameSettings& operator=(const TGameSettings&) = delete;

    // One local human player named after the game manager's player name, no winner. The game mode keeps
    // its value; the targets follow the level's defaults while DefaultTargets is set (see AddPlayer).
    void Reset();
    // Copies players, teams, level, mode, speed, targets, rules, LevelPlayable, Winner and DefaultTargets;
    // Practice, LevelChoicePending and the server level flags stay as they are.
    void Assign(const TGameSettings& source);
    // Reads the settings stream of a replay. A stream with more than nine players or teams, a local index
    // outside the slots, a team member outside the slots, more level flags than a player holds, or one that
    // ends early is refused: the answer is false and nothing changes.
    bool LoadFromStream(TMassFileStream& stream);

    void ClearPlayers();
    // Adds a player and returns its slot (which sorting may have moved), or nullptr when it does not fit:
    // a computer player when nine slots are used, a fifth local human, a fifth human of one remote machine,
    // or a human when nine slots hold no computer player it could replace. Nothing changes when it is
    // refused.
    TMultiPlayer* AddPlayer(const std::u16string& name, bool isBot, int32_t netId, bool isLocal);
    // Whether AddPlayer would take one more human with these arguments.
    bool CanAddPlayer(bool isLocal, int32_t netId) const;
    // Removes the player; removing the main seat of another machine removes all of that machine's players
    // and drops the machine from the session. False when no slot has the key.
    bool RemovePlayerByKey(int32_t key);
    TMultiPlayer* FindPlayerByKey(int32_t key);
    TMultiPlayer* FindPlayerByNetId(int32_t netId);
    // The n-th slot (from 0) with that network id.
    TMultiPlayer* PlayerOfNetId(int32_t n, int32_t netId);
    // The local human with that split index.
    TMultiPlayer* LocalPlayer(int32_t n);
    int32_t NextPlayerKey();
    // The lowest team id no used slot has, 8 when all are taken.
    int32_t FirstFreeTeam() const;
    int32_t CountPlayersOfNetId(int32_t netId) const;
    int32_t BotCount() const;
    int32_t LocalHumanCount() const;
    bool HasRemoteHumans() const;
    void SortPlayers();
    void RenumberSplitIndices();
    // Names a player after its colour slot, or gives it a free computer-player name when that name is taken.
    void AssignDefaultName(TMultiPlayer& player) const;
    // The first of the twenty computer-player names that no used slot bears; empty when all are in use.
    std::u16string FreeBotName() const;
    // Every local player after the first becomes a computer player.
    void ConvertExtraLocalsToBots();
    // Slot 0 is not ready, every other slot is.
    void ResetReadyFlags();
    void SetReadyAll(bool value);

    void RebuildTeams();
    void BuildDisplayOrder();
    // The ranking and score fields of every team; Laps and the final fields are kept.
    void ClearScores(bool keepWinner);
    // The team record with that team id; 0 when none.
    int32_t TeamIndexById(int32_t id) const;
    int32_t TeamAtRank(int32_t n) const;
    int32_t TeamAtFinalRank(int32_t n) const;
    // Teams with a local human among their members.
    int32_t ActiveTeamCount() const;
    bool ScoresTied() const;
    // 0 .. 100, by the game mode of MatchSettings.
    int32_t MatchProgressPercent() const;
    // The team's colour; the alternative colour where the team would look too like another team in play.
    // A team id outside 0 .. 8 counts as the nearest of them.
    uint32_t TeamColor(int32_t teamId) const;
    // Checks LobbySettings, whichever instance it is called on: one of the StartRefused values or
    // StartAllowed.
    int32_t CheckStartable();
    // Splits the players into two teams of equal size.
    void BalanceTwoTeams();

    // No range check: callers pass an index of the built-in level table.
    void SetLevel(int32_t index);
    void LoadLevelDefaults();
    void NextLevel();
    void PrevLevel();
    void PickRandomLevel();
    // Steps the target of the current mode through its table and returns the new target; other modes 0.
    int32_t StepTarget(bool up);
    bool LevelPlayableByAll();

    // The view of a player on the screen for split screen, by the local humans of MatchSettings. Writes
    // the settings' split-screen switches back wrapped into their ranges.
    void GetPlayerViewport(const TMultiPlayer* player, TPlayerViewport& rect) const;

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
    // Dedicated-server game: per built-in level, non-zero when every player of the game may play it.
    std::array<uint8_t, ServerLevelFlagSize> ServerLevelFlags{};
    int32_t ServerLevelFlagCount = 0;
    int32_t Mode = ModeTouchLast;
    std::array<int32_t, ModeCount> Targets{2500, 500, 3, 3};
    bool CatchUp = true;
    bool RaceOnAfterFinish = false;
    // Read by nothing; carried by the lobby state and the settings stream.
    bool ReservedRule = true;
    bool TeamPassing = true;
    int32_t FlagRotation = 0;
    // The four targets follow the selected level's defaults.
    bool DefaultTargets = true;
    // 0 .. 5 into the speed table of the play step.
    int32_t SpeedIndex = 0;
    bool Practice = false;
    // The game's owner is still choosing the level.
    bool LevelChoicePending = false;
    bool LevelPlayable = false;
    // The winning team, -1 while undecided.
    int32_t Winner = 0;

private:
    // Removes slot i, moving the later slots down.
    void RemoveSlot(int32_t i);
    bool LevelFactsOf(int32_t index, TSettingsLevelFacts& facts) const;
};

bool IsModeTouchLast(const TGameSettings& settings);
bool IsModeDiamonds(const TGameSettings& settings);
bool IsModeRace(const TGameSettings& settings);
bool IsModeFlags(const TGameSettings& settings);

// 1 when team t shows its alternative colour beside team o.
int32_t TeamColorVariant(int32_t t, int32_t o);

// Both owned by the game manager; nullptr while it does not exist.
inline TGameSettings* MatchSettings = nullptr;
inline TGameSettings* LobbySettings = nullptr;

// The game manager's player name, which Reset gives the local player; nullptr while there is no game
// manager (the player is then called "player").
inline const std::u16string* GameManPlayerName = nullptr;

} // namespace wx
