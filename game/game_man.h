#pragma once
// The game manager: the one object that runs the game between the menus and the level. It owns the two
// level slots (the menu background level and the level that is watched or played), the two match settings
// and the network session, starts and ends matches and knows this program's role in a network game.
//
// Slots: CurrentLevel is always the level of the active slot. Loading replaces the active slot's level; a
// swap makes the other slot's level current and restarts it, so the menu background can be kept loaded
// while another level plays.

#include "game/wob_profile.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "net/dx_network.h"
#include "net/server_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class TGameMusicFacts;
class TSendBuffer;

// Local-network games are hosted on this port.
constexpr int32_t LanGamePort = 50111;

// One local-network game heard of.
struct TMSession {
    // The announced session name, a blank and the host's address.
    std::u16string Name;
    bool Open = false;
    // Dotted IPv4.
    std::string Address;
    int32_t Port = LanGamePort;
    // Steps since its last announcement.
    int32_t Age = 0;
};

// One game of a dedicated server's game list.
struct TDSGame {
    std::u16string Name;
    std::u16string Description;
    // Always empty.
    std::u16string Reserved;
    int32_t GameId = 0;
    // 1 while the game's match runs.
    int32_t InProgress = 0;
    int32_t BotCount = 0;
    int32_t HumanCount = 0;
    // The names of its players, from the game's details.
    std::u16string PlayerNames;
};

class TGameMan {
public:
    // Creates MatchSettings and LobbySettings and resets both, then reads the player profiles from the game
    // save at that path (none: no profiles are read or written).
    explicit TGameMan(std::string gameSaveFile = {});
    ~TGameMan();
    TGameMan(const TGameMan&) = delete;
    TGameMan& operator=(const TGameMan&) = delete;

    // Loads the level file into the active slot, replacing its level, and makes it current. The name is
    // tried as a data file, then below the data root's "Levels\" folder; when neither exists nothing
    // changes and the answer is false.
    bool LoadLevel(const std::string& fileName, int32_t mode);
    // Loads the built-in level of the index for a match, which is played live even on a level that shows
    // its own replay when it is loaded.
    void LoadMatchLevel(int32_t levelIndex);
    // Makes the level (one of the slots' levels, or nullptr) current; the sound manager then plays its sounds.
    void SetActiveLevel(TLevel* level);
    // Makes the other slot's level current and restarts it.
    void SwapToOtherLevel();
    // Enters or leaves the match: entering copies the lobby into the match settings, leaving copies them
    // back and clears the ready flags.
    void SetInGame(bool inGame);

    // This program decides the game: offline, or as the host of a local-network game.
    bool IsAuthority() const;
    // A match runs that another program decides.
    bool IsNetworkSlave() const;
    bool IsNetworkHostInMatch() const;

    // Starts the match of the lobby settings; with load the match level is loaded, else the current level
    // restarts.
    void StartMatch(bool load);
    // Starts the selected profile's current challenge: its settings become the match's, the level loads
    // (with load) or restarts, and the match-type hint pauses it when the profile still shows hints.
    void StartChallenge(bool load, bool practice);

    // Ends a practice and starts the selected profile's challenge for real on the loaded level.
    void FinishPractice();

    // ---- Player profiles (game_man_match.cpp) ----
    // Appends a profile of that name and team and selects it.
    TWobProfile* AddProfile(const std::u16string& name, int32_t teamId);
    // Clamps into the list; without profiles none is selected.
    void SelectProfile(int32_t index);
    // Reads the game save (what could be read stays when it is damaged) and selects the first profile.
    void LoadProfiles();
    // Writes the game save; a failure keeps the old file and is not reported further.
    void SaveProfiles();
    // The winning team by the rules of the match type, -1 while undecided (game_man_match.cpp). It brings the
    // scores up to date first; once a team has won it stays the winner of the match.
    int32_t DecideWinner();
    // Ends the match with the winning team (-1: without a winner): the final values, the voices and the
    // winner's caption, the players' wins and games, the challenge result, then the results page. A second
    // call for one match does nothing.
    void FinishMatch(int32_t winner);
    // The team scores and ranks of the match type, every step.
    void UpdateScores();
    void UpdatePointScores();
    void UpdateRaceScores();
    void UpdateFlagScores();
    // Pauses or resumes; slot -1 is a local pause, any other the player slot who paused.
    void TogglePause(int32_t slot);
    // Leaves the running match for the lobby without results: every character becomes a computer player.
    void ReturnToLobby();

    // ---- Chat lines (game_man_chat.cpp) ----
    // The line decorated by its kind, with a display time that grows with its length; the oldest goes when
    // the list is full.
    void AddChatLine(const std::u16string& text, int32_t kind);
    // Shows a line; with no session it is shown here only. An empty text does nothing.
    void PostChatMessage(const std::u16string& text, int32_t kind);
    // Oldest first, at most ChatLineCapacity.
    std::vector<TChatLine> ChatLines;

    // ---- Lobby set-up and network requests (game_man_lobby.cpp) ----
    // The lobby is edited here when this program is the game's authority (offline, split screen, hosting a
    // local-network game); otherwise the changes go to the host or the dedicated server as requests. Every
    // request needs the session, and a request without one sends nothing.
    //
    // In a dedicated-server game: this machine's first player is the game's owner.
    bool IsLocalPlayerFirst() const;
    // Asks the authority to pause or resume for the player slot.
    void SendPause(bool paused, int32_t slot);
    // Tells the others that the match goes back to the lobby.
    void SendBackToLobby();
    // Leaves the network game and closes the session.
    void LeaveNetworkGame();
    // Leaves the game on the dedicated server, staying connected to the server.
    void LeaveServerGame();
    // A join request is out and not answered yet.
    bool Joining = false;

    // One more human on this machine: the authority seats it (named after PlayerName and its number among
    // the local humans), a client asks its host or server. Nothing in the single-player career.
    void AddLocalPlayer();
    // A computer player of the skill (0 .. 4), named after how many there are already.
    void AddComputerPlayer(int32_t skill);
    // A client asks its host to drop one of its own further players.
    void RemoveLocalPlayer(int32_t key);
    // A client's change of a lobby player: key -1 names none, team and skill -1 keep theirs, an empty name
    // keeps the name. Nothing in a match, without a session or as the authority.
    void SendPlayerSetup(int32_t key, int32_t teamId, int32_t skill, const std::u16string& name, bool ready);
    // The authority publishes the lobby to every remote human main player.
    void SendLobbyStateToAll();
    // Every lobby player is a computer player or ready.
    bool AllPlayersReady() const;
    // A hosted session takes or refuses joining machines.
    void OpenLobby();
    void CloseLobby();
    // Drops every remote human whose machine has left; whether one was dropped.
    bool RemoveAbsentPlayers();
    // A lobby command to the dedicated server (only its game's owner's are obeyed, but 11).
    void SendDSGameCommand(int32_t command, int32_t b, const std::u16string& text = {}, int32_t c = 0);
    // Ends whatever network game there is and closes the session, keeping the object.
    void CloseNetwork();
    // Looks for local-network games as a client.
    void JoinNetworkGame();
    // Hosts a local-network game named GameName on LanGamePort.
    void HostNetworkGame();
    // Connects to a discovered host; only while the session object exists and hosts nothing.
    void JoinLanGame(const std::string& address, int32_t port, const std::u16string& playerName);
    void SendJoinRequest();
    // Dedicated-server games: joining one (with its password, empty for none), the server's game list and
    // one game's details, creating a game with the name, description and password of the settings.
    void JoinServerGame(int32_t gameId, const std::u16string& password);
    void RequestGameList();
    void RequestGameDetails(int32_t gameId);
    void CreateServerGame();
    // Ends the connection to the server but stays in server mode for the next one.
    void DisconnectFromServer();
    // Copies the public server list as it is now into ServerListCopy, each entry with its cached ping.
    void RequestServerList();
    void RefreshServerList();
    // Connects to a server: one of ServerListCopy by its index (nothing for an index outside it), or the
    // address and port typed by the player (a port that is not all digits, or too large, is DefaultServerPort).
    void ConnectToListedServer(int32_t index);
    void ConnectManual(const std::string& address, const std::string& portText);
    void ConnectToServer(const std::string& address, int32_t port, const std::u16string& playerName);
    // The entry of ServerListCopy whose "address:port" is the text; nullptr for none.
    const TWXServer* FindListedServer(const std::string& text) const;
    const TDSGame* FindServerGame(int32_t gameId) const;
    // LAN discovery of the session: browsing as a listener, announcing as a host, or off (which forgets the
    // games heard of).
    void StartLanBrowsing();
    void SetLanRole(bool host);
    void StopLanDiscovery();
    // The session is up: a hosted session, or one that a lobby state or game list arrived through.
    bool SessionConnected() const;

    // Why the last join was refused (1 a match runs, 2 full, 3 versions, 4 password, 5 no such game) and
    // how far the running match was.
    int32_t RefusalCode = 0;
    int32_t RefusalProgress = 0;
    // In a dedicated-server game: this machine's main player is the game's first player. A match
    // recomputes it from the players still present whenever it is asked.
    mutable bool GameOwner = false;
    // The local-network games heard of, in the order they were first heard.
    std::vector<TMSession> LanGames;
    // The public server list as the internet pages show it, and the server being connected to.
    std::vector<TWXServer> ServerListCopy;
    TWXServer CurrentServer;
    // The dedicated server's games and its number of connected players.
    std::vector<TDSGame> ServerGames;
    int32_t ServerPlayerCount = 0;
    // The session object hosts a session (hosting succeeded).
    bool SessionHosted = false;

    // Creates the session object when there is none.
    void InitNetwork();
    // Frees the session object.
    void FreeNetwork();
    // Every remote human has loaded the match level; the authority then stops waiting.
    bool AllRemotePlayersLoaded();
    // The frames the host has confirmed beyond the current level's step.
    int32_t FramesAhead() const;
    // The entries of the public server list.
    int32_t ServerListCount() const;

    bool InMatch = false;
    bool MatchFinished = false;
    // This program hosts the local-network game.
    bool HostRole = true;
    std::unique_ptr<TLevel> SlotA;
    std::unique_ptr<TLevel> SlotB;
    TLevel* ActiveLevel = nullptr;
    TLevel* OtherLevel = nullptr;
    std::u16string PlayerName = u"playername";
    std::u16string GameName = u"game  name";
    // A multiplayer game is entered: on a network or in split screen.
    bool NetworkGame = false;
    // The game runs on a dedicated server.
    bool ServerMode = false;
    // A lobby state has arrived since connecting.
    bool Joined = false;
    // The dedicated server has sent its game list.
    bool GameListReceived = false;
    // The match start waits for the players to load the level.
    bool WaitingForPlayers = false;
    bool WaitPageShown = false;
    bool Paused = false;
    // The player slot who paused last.
    int32_t PauseSlot = 0;
    // The caption the last match ended with ("<winner> wins").
    std::u16string WinnerCaption;
    TWobProfileList Profiles;
    TWobProfile* SelectedProfile = nullptr;
    int32_t SelectedProfileIndex = 0;
    std::string GameSaveFile;
    // The highest step whose inputs have all arrived, with every earlier one; -1 before the first.
    int32_t LastCompleteFrame = -1;
    // Steps a client has waited without frames ahead.
    int32_t ClientWait = 0;
    bool DesynchFlag = false;
    // Steps run while the desynchronisation flag was set.
    int32_t DesyncSteps = 0;

    // The texture registry's usage pass over the screens and the levels of both slots, with the previews
    // of the built-in levels in their slot.
    void RefreshTextures();
    // The character a camera follows for player slot n of the level: a slot's own character for n above 0
    // (the n-th participant beyond the slots), else the local player's character (in a match and in a
    // replay), else in free play the local player's or the first character, else in a match the main
    // player's, the leader's or the first one. nullptr for a level without characters.
    TWobbix* PlayerCharacter(TLevel* level, int32_t n) const;

private:
    // Lets the levels ask the game manager what they need of it; removed by the destructor.
    void InstallLevelHooks();
    // Sorts the teams best first by the match type's rule and stores their ranks, keeping the previous ones.
    void RankTeams();
    // Builds the message and hands it to the session for one player id (0: the host or server from a client,
    // every client from a host); false when it did not go out. Without a session object nothing is built.
    template <class TMessage> bool SendMessage(const TMessage& message, int32_t target, bool guaranteed);
    bool SendToSession(const TSendBuffer& buffer, int32_t target, bool guaranteed);
    // The lobby state for the remote main player of that slot.
    void SendLobbyState(int32_t recipientSlot);
    // What taking up network play resets: the session object made, no match, no pause, no chat, a fresh lobby.
    void EnterNetworkPlay();

    std::unique_ptr<TGameSettings> OwnMatchSettings;
    std::unique_ptr<TGameSettings> OwnLobbySettings;
    std::unique_ptr<TICSNetwork> OwnNetwork;
    // What the music asks of the game: installed as MusicFacts while the manager lives.
    std::unique_ptr<TGameMusicFacts> MusicAnswers;
};

// The one game manager, created by the start-up; nullptr before.
inline TGameMan* GameMan = nullptr;

} // namespace wx
