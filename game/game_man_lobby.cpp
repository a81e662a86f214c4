// The game manager's lobby and network requests: seating players, the changes a client asks of its host
// or of the dedicated server, hosting and joining local-network games, and the server's lists.
//
// The authority of a game (offline, split screen, the host of a local-network game) edits LobbySettings
// itself and publishes the result; every other program only asks. The session that carries the messages
// hosts and joins nothing yet: a message is built only while the session object exists, and then goes
// nowhere, so the lists that only a session fills (games heard of, the server's games) stay empty.

#include "game/game_man.h"

#include "core/net_data_lock.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "game/game_messages.h"
#include "game/level_table.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "platform/text.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace wx {

namespace {

// Computer players are named by the language entries from here on, by how many there are already.
constexpr int32_t FirstComputerNameEntry = 1060;
constexpr int32_t HighestSkill = 4;
constexpr const char* DisconnectVoice = "Dubb\\net_DisConnect.ogg";

void PlayVoice(const char* file) {
    Trace(TraceGameMan + 45);
    if (CurrentLevel != nullptr) {
        CurrentLevel->PlayVoice(file);
    }
}

// The availability byte of every built-in level, as joining programs report them.
std::vector<uint8_t> LevelAvailability() {
    Trace(TraceGameMan + 46);
    std::vector<uint8_t> bytes;
    for (const TNetGame_Level& level : NetGameLevels()) {
        bytes.push_back(static_cast<uint8_t>(level.Availability & 0xFF));
    }
    return bytes;
}

TLobbyPlayer LobbyPlayerOf(const TMultiPlayer& player) {
    Trace(TraceGameMan + 47);
    TLobbyPlayer record;
    record.Name = player.Name;
    record.NetId = player.NetId;
    record.TeamId = player.TeamId;
    record.IsBot = player.IsBot;
    record.AISkill = player.AISkill;
    record.Key = player.Key;
    record.SplitIndex = player.SplitIndex;
    record.Wins = player.Wins;
    record.ModeWins = player.ModeWins;
    record.Games = player.Games;
    record.GamesPerWin = player.GamesPerWin;
    record.Ready = player.Ready;
    record.Present = player.Present;
    return record;
}

// The ping of the cache for the address, -1 when it has none. The caller holds NetDataLock.
int32_t CachedPing(const std::string& address) {
    Trace(TraceGameMan + 48);
    for (const TWXAdressesPingCache& entry : PingCache) {
        if (entry.Address == address) {
            return entry.Ping;
        }
    }
    return -1;
}

// The value of a port typed by the player: digits only and within an Int32, else the default.
int32_t PortOfText(const std::string& text) {
    Trace(TraceGameMan + 49);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return DefaultServerPort;
    }
    int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max()) {
            return DefaultServerPort;
        }
    }
    return static_cast<int32_t>(value);
}

} // namespace

template <class TMessage> bool TGameMan::SendMessage(const TMessage& message, int32_t target, bool guaranteed) {
    Trace(TraceGameMan + 50);
    if (Network == nullptr) {
        return false;
    }
    TSendBuffer buffer;
    if (!WriteMessage(buffer, message)) {
        return false;
    }
    return SendToSession(buffer, target, guaranteed);
}

bool TGameMan::SendToSession(const TSendBuffer& buffer, int32_t target, bool guaranteed) {
    Trace(TraceGameMan + 51);
    static_cast<void>(target);
    static_cast<void>(guaranteed);
    if (Network == nullptr || buffer.Failed()) {
        return false;
    }
    // The session hosts and joins nothing yet, so there is nobody to hand the payload to.
    return false;
}

bool TGameMan::IsLocalPlayerFirst() const {
    Trace(TraceGameMan + 52);
    if (!ServerMode || !NetworkGame) {
        return false;
    }
    if (InMatch && MatchSettings != nullptr) {
        // The first player still present owns the game: the owner may have left during the match.
        GameOwner = false;
        for (int32_t i = 0; i < MatchSettings->PlayerCount; ++i) {
            if (MatchSettings->Players[static_cast<size_t>(i)].Present) {
                GameOwner = i == MatchSettings->LocalIndex;
                break;
            }
        }
    }
    return GameOwner;
}

void TGameMan::SendPause(bool paused, int32_t slot) {
    Trace(TraceGameMan + 53);
    SendMessage(TMsgPause{paused, slot}, 0, true);
}

void TGameMan::SendBackToLobby() {
    Trace(TraceGameMan + 54);
    if (IsAuthority() || IsLocalPlayerFirst()) {
        SendMessage(TMsgBackToLobby{}, 0, true);
    }
}

void TGameMan::LeaveNetworkGame() {
    Trace(TraceGameMan + 55);
    PlayVoice(DisconnectVoice);
    // Closing the network ends the match and clears the session's flags.
    CloseNetwork();
    LastCompleteFrame = -1;
    ClientWait = 0;
    LobbySettings->Reset();
}

void TGameMan::LeaveServerGame() {
    Trace(TraceGameMan + 56);
    if (ServerMode) {
        SendMessage(TMsgLeaveGameRequest{}, 0, true);
    }
}

void TGameMan::AddLocalPlayer() {
    Trace(TraceGameMan + 57);
    if (ServerMode) {
        SendDSGameCommand(LobbyCommandAddLocalPlayer, 0);
        return;
    }
    // The single-player career has its one player.
    if (!NetworkGame) {
        return;
    }
    TGameSettings& lobby = *LobbySettings;
    const TMultiPlayer* main = lobby.LocalSlot;
    if (IsAuthority()) {
        // Split screen and a hosted game seat the player here; the second is the main player's name and 2.
        const std::u16string name = PlayerName + Utf8ToUtf16(std::to_string(lobby.LocalHumanCount() + 1));
        if (lobby.AddPlayer(name, false, main != nullptr ? main->NetId : 0, true) != nullptr) {
            SendLobbyStateToAll();
        }
        return;
    }
    SendMessage(TMsgAddLocalPlayer{}, 0, true);
    if (main != nullptr) {
        SendPlayerSetup(main->Key, main->TeamId, main->AISkill, {}, false);
    }
}

void TGameMan::AddComputerPlayer(int32_t skill) {
    Trace(TraceGameMan + 58);
    if (ServerMode) {
        if (IsLocalPlayerFirst()) {
            SendDSGameCommand(LobbyCommandAddBot, std::clamp(skill, 0, HighestSkill));
        }
        return;
    }
    if (!IsAuthority()) {
        return;
    }
    TGameSettings& lobby = *LobbySettings;
    const int32_t entry = FirstComputerNameEntry + lobby.BotCount();
    const std::u16string name =
        entry < LanguageTextCount ? LanguageTexts[static_cast<size_t>(entry)] : std::u16string();
    if (TMultiPlayer* bot = lobby.AddPlayer(name, true, 0, true); bot != nullptr) {
        bot->AISkill = std::clamp(skill, 0, HighestSkill);
        SendLobbyStateToAll();
    }
}

void TGameMan::RemoveLocalPlayer(int32_t key) {
    Trace(TraceGameMan + 59);
    SendMessage(TMsgRemoveLocalPlayer{key}, 0, true);
}

void TGameMan::SendPlayerSetup(int32_t key, int32_t teamId, int32_t skill, const std::u16string& name, bool ready) {
    Trace(TraceGameMan + 60);
    if (InMatch || Network == nullptr || IsAuthority()) {
        return;
    }
    // A change of a player while not ready takes back the lobby's own ready mark; the keep-alive (no key,
    // no team, no name) leaves it.
    if (!ready && (key != -1 || teamId != -1 || !name.empty()) && WizMenu != nullptr) {
        WizMenu->AutoReady = false;
    }
    SendMessage(TMsgPlayerSetup{key, teamId, ready, name, skill}, 0, true);
}

void TGameMan::SendLobbyState(int32_t recipientSlot) {
    Trace(TraceGameMan + 61);
    const TGameSettings& lobby = *LobbySettings;
    TMsgLobbyState state;
    state.RecipientIndex = recipientSlot;
    state.GameName = GameName;
    state.LevelChoicePending = lobby.LevelChoicePending;
    for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
        state.Players.push_back(LobbyPlayerOf(lobby.Players[static_cast<size_t>(i)]));
    }
    state.Level = lobby.Level;
    state.Mode = lobby.Mode;
    state.SpeedIndex = lobby.SpeedIndex;
    state.Targets = lobby.Targets;
    state.CatchUp = lobby.CatchUp;
    state.RaceOnAfterFinish = lobby.RaceOnAfterFinish;
    state.ReservedRule = lobby.ReservedRule;
    // A hosting game sends its next player key in the four rule bytes.
    state.RuleBytes = lobby.NextKey;
    state.TeamPassing = lobby.TeamPassing;
    state.FlagRotation = static_cast<uint8_t>(lobby.FlagRotation);
    state.LevelPlayable = lobby.LevelPlayable;
    state.SenderMark = 1;
    SendMessage(state, lobby.Players[static_cast<size_t>(recipientSlot)].NetId, true);
}

void TGameMan::SendLobbyStateToAll() {
    Trace(TraceGameMan + 62);
    if (!IsAuthority() || Network == nullptr) {
        return;
    }
    const TGameSettings& lobby = *LobbySettings;
    // Once to each other machine, through its main player, which learns its own slot from the message.
    for (int32_t i = 1; i < lobby.PlayerCount; ++i) {
        const TMultiPlayer& player = lobby.Players[static_cast<size_t>(i)];
        if (!player.IsBot && !player.IsLocal && player.SplitIndex == 0) {
            SendLobbyState(i);
        }
    }
}

bool TGameMan::AllPlayersReady() const {
    Trace(TraceGameMan + 63);
    const TGameSettings& lobby = *LobbySettings;
    for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
        const TMultiPlayer& player = lobby.Players[static_cast<size_t>(i)];
        if (!player.IsBot && !player.Ready) {
            return false;
        }
    }
    return true;
}

void TGameMan::OpenLobby() {
    Trace(TraceGameMan + 64);
    // The open-for-joining mark travels in the hosted session's announcements; without a hosted session
    // there is nothing to mark.
    if (Network == nullptr || !SessionHosted) {
        return;
    }
}

void TGameMan::CloseLobby() {
    Trace(TraceGameMan + 65);
    if (Network == nullptr || !SessionHosted) {
        return;
    }
}

bool TGameMan::RemoveAbsentPlayers() {
    Trace(TraceGameMan + 66);
    TGameSettings& lobby = *LobbySettings;
    bool dropped = false;
    // Removing a machine's main seat takes its other seats along, so the slots are looked at afresh after
    // every removal and a key is only ever removed while it is there.
    for (bool found = true; found;) {
        found = false;
        for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
            const TMultiPlayer& player = lobby.Players[static_cast<size_t>(i)];
            if (!player.IsBot && !player.IsLocal && !player.Present) {
                found = lobby.RemovePlayerByKey(player.Key);
                dropped = dropped || found;
                break;
            }
        }
    }
    return dropped;
}

void TGameMan::SendDSGameCommand(int32_t command, int32_t b, const std::u16string& text, int32_t c) {
    Trace(TraceGameMan + 67);
    if (ServerMode) {
        SendMessage(TMsgLobbyCommand{command, b, c, text}, 0, true);
    }
}

void TGameMan::CloseNetwork() {
    Trace(TraceGameMan + 68);
    Joined = false;
    Joining = false;
    NetworkGame = false;
    WaitingForPlayers = false;
    WaitPageShown = false;
    Paused = false;
    DesynchFlag = false;
    GameListReceived = false;
    HostRole = true;
    SetInGame(false);
    if (Network != nullptr) {
        Network->CloseSession();
    }
    // Closing the session ends its discovery too.
    SessionHosted = false;
    LanGames.clear();
}

void TGameMan::EnterNetworkPlay() {
    Trace(TraceGameMan + 69);
    InitNetwork();
    NetworkGame = true;
    LastCompleteFrame = -1;
    ClientWait = 0;
    SetInGame(false);
    Paused = false;
    DesynchFlag = false;
    ChatLines.clear();
    LobbySettings->Reset();
}

void TGameMan::HostNetworkGame() {
    Trace(TraceGameMan + 70);
    ServerMode = false;
    EnterNetworkPlay();
    HostRole = true;
    SetInGame(false);
    Joined = false;
    Joining = false;
    GameListReceived = false;
    SessionHosted = Network->Host(GameName, PlayerName, false, 0, LanGamePort) == NetResultOk;
    LobbySettings->Reset();
    // The host's own players belong to no remote machine.
    if (LobbySettings->PlayerCount > 0) {
        LobbySettings->Players[0].NetId = 0;
    }
}

void TGameMan::JoinNetworkGame() {
    Trace(TraceGameMan + 71);
    EnterNetworkPlay();
    HostRole = false;
    SetInGame(false);
    Joined = false;
    Joining = false;
    GameListReceived = false;
    StartLanBrowsing();
}

void TGameMan::JoinLanGame(const std::string& address, int32_t port, const std::u16string& playerName) {
    Trace(TraceGameMan + 72);
    if (Network == nullptr || HostRole || SessionHosted) {
        return;
    }
    Joining = true;
    Joined = false;
    PlayerName = playerName;
    RefusalCode = 0;
    RefusalProgress = 0;
    ServerMode = false;
    // Connecting ends the discovery; the connection itself is made by the session, which joins nothing yet,
    // so the join stays under way until the player gives up.
    StopLanDiscovery();
    static_cast<void>(address);
    static_cast<void>(port);
}

void TGameMan::SendJoinRequest() {
    Trace(TraceGameMan + 73);
    if (HostRole || SessionHosted || ServerMode) {
        return;
    }
    TMsgJoinRequest request;
    request.PlayerName = PlayerName;
    request.LevelAvailability = LevelAvailability();
    SendMessage(request, 0, true);
}

void TGameMan::JoinServerGame(int32_t gameId, const std::u16string& password) {
    Trace(TraceGameMan + 74);
    if (!ServerMode) {
        return;
    }
    Joining = true;
    SendMessage(TMsgJoinGame{gameId, password}, 0, true);
}

void TGameMan::RequestGameList() {
    Trace(TraceGameMan + 75);
    if (ServerMode) {
        SendMessage(TMsgGameListRequest{}, 0, true);
    }
}

void TGameMan::RequestGameDetails(int32_t gameId) {
    Trace(TraceGameMan + 76);
    if (ServerMode) {
        SendMessage(TMsgGameDetailsRequest{gameId}, 0, true);
    }
}

void TGameMan::CreateServerGame() {
    Trace(TraceGameMan + 77);
    if (!ServerMode || Setup == nullptr) {
        return;
    }
    SendMessage(TMsgCreateGame{Setup->GameName, Setup->GameDesc, Setup->GamePass}, 0, true);
}

void TGameMan::DisconnectFromServer() {
    Trace(TraceGameMan + 78);
    PlayVoice(DisconnectVoice);
    CloseNetwork();
    LastCompleteFrame = -1;
    ClientWait = 0;
    HostRole = false;
    // Still on the internet pages: the next server is a click away.
    NetworkGame = true;
    ServerMode = true;
    LobbySettings->Reset();
}

void TGameMan::RequestServerList() {
    Trace(TraceGameMan + 79);
    // The list is fetched from the registration centre by a thread of its own, which replaces the shared
    // list when the answer arrives; the pages show the list as it is now and the next refresh the newer one.
    std::shared_lock lock(NetDataLock);
    ServerListCopy = ServerList;
    for (TWXServer& server : ServerListCopy) {
        server.Ping = CachedPing(server.Address);
    }
}

void TGameMan::RefreshServerList() {
    Trace(TraceGameMan + 80);
    RequestServerList();
}

void TGameMan::ConnectToListedServer(int32_t index) {
    Trace(TraceGameMan + 81);
    if (index < 0 || index >= static_cast<int32_t>(ServerListCopy.size())) {
        return;
    }
    CurrentServer = ServerListCopy[static_cast<size_t>(index)];
    ConnectToServer(CurrentServer.Address, CurrentServer.Port, PlayerName);
}

void TGameMan::ConnectManual(const std::string& address, const std::string& portText) {
    Trace(TraceGameMan + 82);
    CurrentServer = TWXServer{};
    CurrentServer.Identifier = -1;
    CurrentServer.Name = u"unknown";
    CurrentServer.Address = address;
    CurrentServer.Port = PortOfText(portText);
    ConnectToServer(CurrentServer.Address, CurrentServer.Port, PlayerName);
}

void TGameMan::ConnectToServer(const std::string& address, int32_t port, const std::u16string& playerName) {
    Trace(TraceGameMan + 83);
    if (Network == nullptr) {
        return;
    }
    Network->CloseSession();
    SessionHosted = false;
    HostRole = false;
    StopLanDiscovery();
    Joining = true;
    Joined = false;
    PlayerName = playerName;
    RefusalCode = 0;
    RefusalProgress = 0;
    NetworkGame = true;
    ServerMode = true;
    GameListReceived = false;
    // The session makes the connection once it can join; the game list then follows it.
    static_cast<void>(address);
    static_cast<void>(port);
}

const TWXServer* TGameMan::FindListedServer(const std::string& text) const {
    Trace(TraceGameMan + 84);
    for (const TWXServer& server : ServerListCopy) {
        if (server.Address + ":" + std::to_string(server.Port) == text) {
            return &server;
        }
    }
    return nullptr;
}

const TDSGame* TGameMan::FindServerGame(int32_t gameId) const {
    Trace(TraceGameMan + 85);
    for (const TDSGame& game : ServerGames) {
        if (game.GameId == gameId) {
            return &game;
        }
    }
    return nullptr;
}

void TGameMan::StartLanBrowsing() {
    Trace(TraceGameMan + 86);
    if (Network == nullptr) {
        return;
    }
    SessionHosted = false;
    SetLanRole(false);
}

void TGameMan::SetLanRole(bool host) {
    Trace(TraceGameMan + 87);
    static_cast<void>(host);
    if (Network != nullptr) {
        Network->LanDiscoveryActive = true;
    }
}

void TGameMan::StopLanDiscovery() {
    Trace(TraceGameMan + 88);
    if (Network != nullptr) {
        Network->LanDiscoveryActive = false;
    }
    LanGames.clear();
}

bool TGameMan::SessionConnected() const {
    Trace(TraceGameMan + 89);
    return Network != nullptr && (SessionHosted || Joined || GameListReceived);
}

} // namespace wx
