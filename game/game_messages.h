#pragma once
// The game messages: the application messages that hosting games, joined games and the dedicated server
// exchange, with the send buffer that builds them and the cursor that reads them.
//
// Every message is one session payload that starts with its Int32 number; the fields follow in a fixed
// order with no length or checksum, little-endian, texts as an Int32 count of UTF-16 units and the units.
// Each message has a plain struct, a writer (WriteMessage: struct to the send buffer) and a reader
// (ReadMessage: a whole payload to the struct). A reader returns the whole struct or nothing: a payload that
// ends before its last field, that holds a count its bytes cannot carry, or a received text longer than its
// bound is refused, so a handler never applies half a message (the one short form taken is a join of a
// server game that ends after the game id: no password). Bytes after the last field are ignored.
//
// ValidateMessage refuses values out of the ranges the game can hold (slot and team indexes, level, mode,
// speed, skill, frame widths and steps, chat kinds); what a value means for the receiver's own state (does
// it know that key, does it hold that step) is checked where the message is applied.
//
// Two numbers carry two layouts each, told apart by the direction: 1002 is a client's input on its way to
// the authority and a hosting game's frames on the way back; 2002, 2003 and 2005 are a request from a
// server client and the server's answer. 1003 has one layout whose four rule bytes and last fields a
// hosting game and the server fill differently.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wx {

enum TGameMessageNumber : int32_t {
    msgNone = 0,
    msgJoinRequest = 998,
    msgJoinRefused = 999,
    msgMatchStart = 1001,
    msgInputFrames = 1002,
    msgLobbyState = 1003,
    msgPlayerSetup = 1004,
    msgChat = 1005,
    msgLevelLoaded = 1006,
    msgCountdown = 1007,
    msgPause = 1008,
    msgBackToLobby = 1009,
    msgMatchResults = 1010,
    msgKick = 1011,
    msgAddLocalPlayer = 1012,
    msgLobbyCommand = 1013,
    msgResendFrames = 1014,
    msgRemoveLocalPlayer = 1015,
    msgPlayerLeft = 1016,
    msgSyncCheck = 1018,
    msgCannotStart = 1019,
    msgServerFrames = 1020,
    msgPing = 1021,
    msgCreateGame = 2000,
    msgJoinGame = 2001,
    msgGameList = 2002,
    msgLeaveGame = 2003,
    msgServerLogin = 2004,
    msgGameDetails = 2005,
    msgDesynchWarning = 2006,
    msgTimeScale = 2007,
    msgCreateFailed = 2008,
    msgVersionMismatch = 2009,
};

// The number of a received payload, or msgNone when it is shorter than the number or the number is not one
// of the game messages: such payloads are ignored.
int32_t GameMessageNumber(std::span<const uint8_t> payload);

// The longest message the game builds (a lobby state with nine players) stays far below this.
constexpr int32_t SendBufferSize = 100000;

// Received texts longer than these are refused with their whole message rather than cut: a cut name would
// differ from the one its sender shows, and no program of ours sends a longer one (the menus take player
// names of 10 characters, game names of 20, and chat lines fit one line of the chat panel).
constexpr int32_t MaxReceivedNameLength = 32;
constexpr int32_t MaxReceivedChatLength = 256;
// The server's list of a game's player names: nine names joined by ", ".
constexpr int32_t MaxReceivedPlayerListLength = 9 * MaxReceivedNameLength + 8 * 2;

// The versions this program speaks; a peer with others is refused.
constexpr int16_t PeerProtocolVersion = 3;
constexpr int16_t PeerPhysicsVersion = 1;
constexpr int32_t ServerGameTalkVersion = 1;
constexpr int32_t ServerPhysicsVersion = 1;

// A resend request asks for at most this many steps.
constexpr int32_t MaxResendSteps = 100;
// The count byte of a frame message.
constexpr int32_t MaxFramesPerMessage = 255;
// Chat kinds 0 (typed chat) to 7 (removed by the game's owner); kinds 1 and above are notices.
constexpr int32_t ChatKindTyped = 0;
constexpr int32_t ChatKindLast = 7;
// The ping slots of a server client.
constexpr int32_t PingSlotCount = 10;

// The message being built: SendLength bytes of SendBuffer. A value that does not fit is not written and
// sets Failed, which stays set until the next Clear; such a message must not be sent.
class TSendBuffer {
public:
    TSendBuffer();

    // Starts a new message.
    void Clear();
    void WriteInt32(int32_t value);
    void WriteInt16(int16_t value);
    void WriteSingle(float value);
    void WriteByte(uint8_t value);
    // Booleans go out as 1 and 0.
    void WriteBoolean(bool value);
    void WriteWideString(std::u16string_view text);

    std::span<const uint8_t> Message() const { return {SendBuffer.data(), static_cast<size_t>(SendLength)}; }
    bool Failed() const { return WriteFailed; }
    // Marks the message as one that cannot be built (a count beyond its field's width).
    void Refuse() { WriteFailed = true; }

    std::vector<uint8_t> SendBuffer;
    int32_t SendLength = 0;

private:
    // Room for count more bytes; sets the failure when there is none.
    bool Room(int32_t count);

    bool WriteFailed = false;
};

// A cursor over one received payload. A read that runs past the end fails, yields zero or empty, and
// every later read fails too.
class TMessageReader {
public:
    explicit TMessageReader(std::span<const uint8_t> payload);

    int32_t ReadInt32();
    int16_t ReadInt16();
    uint8_t ReadByte();
    // Any byte other than 0 is true.
    bool ReadBoolean();
    float ReadSingle();
    // A text of at most maxLength code units; a longer one, a negative count or one the payload cannot
    // hold fails the reader.
    std::u16string ReadWideString(int32_t maxLength);
    void Skip(int32_t count);
    // Whether count items of at least itemSize bytes each can still follow; fails the reader when not, so
    // that a count in a message never makes the receiver allocate more than the message holds.
    bool CountFits(int32_t count, int32_t itemSize);

    bool Failed() const { return ReadFailed; }
    int32_t Remaining() const { return static_cast<int32_t>(Payload.size()) - Position; }

private:
    // Whether count more bytes are there; fails the reader when not.
    bool Have(int32_t count);

    std::span<const uint8_t> Payload;
    int32_t Position = 0;
    bool ReadFailed = false;
};

// --- The player record of a lobby state and the frame of a frame message ---

struct TLobbyPlayer {
    std::u16string Name;
    int32_t NetId = 0;
    int32_t TeamId = 0;
    bool IsBot = false;
    int32_t AISkill = 0;
    int32_t Key = 0;
    int32_t SplitIndex = 0;
    int32_t Wins = 0;
    std::array<int32_t, 4> ModeWins{};
    int32_t Games = 0;
    int32_t GamesPerWin = 0;
    bool Ready = false;
    bool Present = false;
    bool operator==(const TLobbyPlayer&) const = default;
};

// One step of inputs. A received frame keeps the first nine columns (a match has no more player slots);
// ColumnCount is the count the message gave. Check bytes are 0 in frames of the server, which carry none.
struct TMessageFrame {
    int32_t Step = 0;
    int32_t ColumnCount = 0;
    std::array<uint8_t, 9> Controls{};
    std::array<uint8_t, 9> Checks{};
    bool operator==(const TMessageFrame&) const = default;
};

// A game of a dedicated server's game list.
struct TGameEntry {
    std::u16string Name;
    std::u16string Description;
    // Always empty.
    std::u16string Reserved;
    int32_t GameId = 0;
    uint8_t HumanCount = 0;
    uint8_t BotCount = 0;
    // 1 while the game's match runs.
    uint8_t InProgress = 0;
    bool operator==(const TGameEntry&) const = default;
};

// --- The messages ---

struct TMsgJoinRequest {
    static constexpr int32_t Number = msgJoinRequest;
    std::u16string PlayerName;
    int16_t ProtocolVersion = PeerProtocolVersion;
    // Programs of protocol versions below 3 send neither the physics version nor the level bytes: the
    // reader then gives physics version 1 and no level bytes, and the writer writes neither.
    int16_t PhysicsVersion = PeerPhysicsVersion;
    // The low byte of each built-in level's availability, in table order.
    std::vector<uint8_t> LevelAvailability;
    bool operator==(const TMsgJoinRequest&) const = default;
};

// Refusal codes.
constexpr int32_t JoinRefusedMatchRunning = 1;
constexpr int32_t JoinRefusedGameFull = 2;
constexpr int32_t JoinRefusedVersionOrOther = 3;
constexpr int32_t JoinRefusedPassword = 4;
constexpr int32_t JoinRefusedNoSuchGame = 5;

struct TMsgJoinRefused {
    static constexpr int32_t Number = msgJoinRefused;
    int32_t Code = 0;
    // The progress of the running match in percent, 0 when the player is in no game.
    int32_t Progress = 0;
    bool operator==(const TMsgJoinRefused&) const = default;
};

struct TMsgLobbyState {
    static constexpr int32_t Number = msgLobbyState;
    // The slot of the receiver's main player; 0 makes the receiver the game's owner.
    int32_t RecipientIndex = 0;
    std::u16string GameName;
    bool LevelChoicePending = false;
    // The message's player count is the size of this list.
    std::vector<TLobbyPlayer> Players;
    // Read and dropped by the receiver while the level choice is pending.
    int32_t Level = 0;
    int32_t Mode = 0;
    int32_t SpeedIndex = 0;
    std::array<int32_t, 4> Targets{};
    bool CatchUp = false;
    bool RaceOnAfterFinish = false;
    bool ReservedRule = false;
    // The four bytes after the reserved rule, as an Int32: a hosting game's NextKey; the server's
    // DefaultTargets flag as one Boolean byte and three zero bytes (see ServerDefaultTargets).
    int32_t RuleBytes = 0;
    bool TeamPassing = false;
    uint8_t FlagRotation = 0;
    bool LevelPlayable = false;
    // Ignored by receivers: a hosting game sends 1, the server 0.
    uint8_t SenderMark = 0;
    // Non-zero when every player may play that built-in level; only the server sends any, and only to a
    // game's owner. A receiver keeps at most the first 204.
    std::vector<uint8_t> LevelFlags;
    bool operator==(const TMsgLobbyState&) const = default;
};

// The rule bytes as the server writes them and a client of the server reads them.
int32_t ServerRuleBytes(bool defaultTargets);
bool ServerDefaultTargets(const TMsgLobbyState& state);

// The lobby state with which the match starts; it is sent whole, with its own number 1003.
struct TMsgMatchStart {
    static constexpr int32_t Number = msgMatchStart;
    TMsgLobbyState Lobby;
    bool operator==(const TMsgMatchStart&) const = default;
};

// 1002 from a client: the control bytes of its local players, in the order of their split indexes. The
// server also takes a 1020 from a client as input, so the reader accepts both numbers.
struct TMsgClientInput {
    static constexpr int32_t Number = msgInputFrames;
    // Not read by any receiver.
    int32_t Step = 0;
    // The count the message gave; the first four are kept (a machine seats at most four humans).
    int32_t Count = 0;
    std::array<uint8_t, 4> Controls{};
    bool operator==(const TMsgClientInput&) const = default;
};

// 1002 from a hosting game: frames with a check byte per column. The answer to a resend request lists the
// frames in the reverse order of the request.
struct TMsgHostFrames {
    static constexpr int32_t Number = msgInputFrames;
    std::vector<TMessageFrame> Frames;
    bool operator==(const TMsgHostFrames&) const = default;
};

struct TMsgPlayerSetup {
    static constexpr int32_t Number = msgPlayerSetup;
    // -1: no player, only ask for the lobby state.
    int32_t PlayerKey = -1;
    // -1 keeps the team.
    int32_t TeamId = -1;
    bool Ready = false;
    // Empty keeps the name.
    std::u16string NewName;
    // -1 keeps the computer player's skill.
    int32_t AISkill = -1;
    bool operator==(const TMsgPlayerSetup&) const = default;
};

struct TChatMessageLine {
    std::u16string Text;
    int32_t Kind = ChatKindTyped;
    bool operator==(const TChatMessageLine&) const = default;
};

struct TMsgChat {
    static constexpr int32_t Number = msgChat;
    // Every sender sends one line.
    std::vector<TChatMessageLine> Lines;
    bool operator==(const TMsgChat&) const = default;
};

struct TMsgLevelLoaded {
    static constexpr int32_t Number = msgLevelLoaded;
    bool operator==(const TMsgLevelLoaded&) const = default;
};

struct TMsgCountdown {
    static constexpr int32_t Number = msgCountdown;
    int32_t StepsLeft = 0;
    int32_t Length = 0;
    bool operator==(const TMsgCountdown&) const = default;
};

struct TMsgPause {
    static constexpr int32_t Number = msgPause;
    bool Paused = false;
    // The slot of the player who paused; the receiver clamps it into its slots.
    int32_t Slot = 0;
    bool operator==(const TMsgPause&) const = default;
};

struct TMsgBackToLobby {
    static constexpr int32_t Number = msgBackToLobby;
    bool operator==(const TMsgBackToLobby&) const = default;
};

struct TTeamResult {
    int32_t FinalRank = 0;
    int32_t FinalScore = 0;
    int32_t FinalLaps = 0;
    int32_t FinalFlags = 0;
    bool operator==(const TTeamResult&) const = default;
};

struct TPlayerResult {
    int32_t LastScore = 0;
    int32_t LastLaps = 0;
    int32_t LastFlags = 0;
    bool operator==(const TPlayerResult&) const = default;
};

// Every team and player slot is sent, also those beyond the counts.
struct TMsgMatchResults {
    static constexpr int32_t Number = msgMatchResults;
    int32_t EndStep = 0;
    // -1 when no team won.
    int32_t Winner = -1;
    std::array<TTeamResult, 9> Teams{};
    std::array<TPlayerResult, 9> Players{};
    bool operator==(const TMsgMatchResults&) const = default;
};

struct TMsgKick {
    static constexpr int32_t Number = msgKick;
    bool operator==(const TMsgKick&) const = default;
};

struct TMsgAddLocalPlayer {
    static constexpr int32_t Number = msgAddLocalPlayer;
    bool operator==(const TMsgAddLocalPlayer&) const = default;
};

// Lobby commands of a server game's owner.
constexpr int32_t LobbyCommandRemovePlayer = 9;
constexpr int32_t LobbyCommandAddBot = 10;
constexpr int32_t LobbyCommandAddLocalPlayer = 11;
constexpr int32_t LobbyCommandSetTeam = 12;
constexpr int32_t LobbyCommandChooseLevel = 13;
constexpr int32_t LobbyCommandTarget = 15;
constexpr int32_t LobbyCommandRename = 16;
constexpr int32_t LobbyCommandSpeed = 18;

struct TMsgLobbyCommand {
    static constexpr int32_t Number = msgLobbyCommand;
    int32_t Command = 0;
    int32_t B = 0;
    int32_t C = 0;
    // "set" when the owner chooses the level again; the new name of command 16.
    std::u16string Text;
    bool operator==(const TMsgLobbyCommand&) const = default;
};

struct TMsgResendFrames {
    static constexpr int32_t Number = msgResendFrames;
    std::vector<int32_t> Steps;
    bool operator==(const TMsgResendFrames&) const = default;
};

struct TMsgRemoveLocalPlayer {
    static constexpr int32_t Number = msgRemoveLocalPlayer;
    int32_t PlayerKey = 0;
    bool operator==(const TMsgRemoveLocalPlayer&) const = default;
};

struct TMsgPlayerLeft {
    static constexpr int32_t Number = msgPlayerLeft;
    int32_t PlayerKey = 0;
    bool operator==(const TMsgPlayerLeft&) const = default;
};

struct TMsgSyncCheck {
    static constexpr int32_t Number = msgSyncCheck;
    uint8_t Progress = 0;
    // The step number divided by 200.
    int32_t Row = 0;
    // Bit i: the truncated horizontal position of slot i's character is odd.
    uint8_t SyncBits = 0;
    bool operator==(const TMsgSyncCheck&) const = default;
};

struct TMsgCannotStart {
    static constexpr int32_t Number = msgCannotStart;
    // 0 fewer than two players, 1 one team, 2 more teams than the level takes, 3 a level not every player
    // may play.
    int32_t Reason = 0;
    bool operator==(const TMsgCannotStart&) const = default;
};

// Frames of the server: no check bytes (the frames hold 0), and the game's desynch flag after them.
struct TMsgServerFrames {
    static constexpr int32_t Number = msgServerFrames;
    std::vector<TMessageFrame> Frames;
    bool Desynch = false;
    bool operator==(const TMsgServerFrames&) const = default;
};

struct TMsgPing {
    static constexpr int32_t Number = msgPing;
    int32_t Slot = 0;
    bool operator==(const TMsgPing&) const = default;
};

struct TMsgCreateGame {
    static constexpr int32_t Number = msgCreateGame;
    std::u16string GameName;
    std::u16string Description;
    std::u16string Password;
    bool operator==(const TMsgCreateGame&) const = default;
};

struct TMsgJoinGame {
    static constexpr int32_t Number = msgJoinGame;
    int32_t GameId = 0;
    // Empty when none is given; a message that ends after the game id reads as one with an empty password.
    std::u16string Password;
    bool operator==(const TMsgJoinGame&) const = default;
};

struct TMsgGameListRequest {
    static constexpr int32_t Number = msgGameList;
    bool operator==(const TMsgGameListRequest&) const = default;
};

struct TMsgGameList {
    static constexpr int32_t Number = msgGameList;
    std::vector<TGameEntry> Games;
    // Players connected to the server.
    int32_t PlayerCount = 0;
    bool operator==(const TMsgGameList&) const = default;
};

struct TMsgLeaveGameRequest {
    static constexpr int32_t Number = msgLeaveGame;
    bool operator==(const TMsgLeaveGameRequest&) const = default;
};

// The server removed the player: reason 7, removed by the game's owner (any other value is a plain removal).
struct TMsgLeaveGame {
    static constexpr int32_t Number = msgLeaveGame;
    int32_t Reason = 0;
    bool operator==(const TMsgLeaveGame&) const = default;
};

struct TMsgServerLogin {
    static constexpr int32_t Number = msgServerLogin;
    std::u16string PlayerName;
    int32_t GameTalkVersion = ServerGameTalkVersion;
    int32_t PhysicsVersion = ServerPhysicsVersion;
    std::vector<uint8_t> LevelAvailability;
    bool operator==(const TMsgServerLogin&) const = default;
};

struct TMsgGameDetailsRequest {
    static constexpr int32_t Number = msgGameDetails;
    int32_t GameId = 0;
    bool operator==(const TMsgGameDetailsRequest&) const = default;
};

struct TMsgGameDetails {
    static constexpr int32_t Number = msgGameDetails;
    int32_t GameId = 0;
    TGameEntry Game;
    // The names of the game's players joined by ", ".
    std::u16string PlayerNames;
    bool operator==(const TMsgGameDetails&) const = default;
};

struct TMsgDesynchWarning {
    static constexpr int32_t Number = msgDesynchWarning;
    bool operator==(const TMsgDesynchWarning&) const = default;
};

struct TMsgTimeScale {
    static constexpr int32_t Number = msgTimeScale;
    // The step at which the event happened; one event per key.
    int32_t EventKey = 0;
    float Factor = 1.0f;
    float RampUp = 0.0f;
    float Hold = 0.0f;
    float RampDown = 0.0f;
    bool operator==(const TMsgTimeScale&) const = default;
};

struct TMsgCreateFailed {
    static constexpr int32_t Number = msgCreateFailed;
    bool operator==(const TMsgCreateFailed&) const = default;
};

struct TMsgVersionMismatch {
    static constexpr int32_t Number = msgVersionMismatch;
    // Always 0.
    int32_t Value = 0;
    bool operator==(const TMsgVersionMismatch&) const = default;
};

// Writers: start a new message in the buffer and write the whole of it. False when it did not fit (the
// buffer's failure is then set and the message must not be sent).
bool WriteMessage(TSendBuffer& buffer, const TMsgJoinRequest& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgJoinRefused& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgMatchStart& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgClientInput& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgHostFrames& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgLobbyState& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgPlayerSetup& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgChat& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgLevelLoaded& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgCountdown& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgPause& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgBackToLobby& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgMatchResults& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgKick& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgAddLocalPlayer& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgLobbyCommand& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgResendFrames& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgRemoveLocalPlayer& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgPlayerLeft& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgSyncCheck& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgCannotStart& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgServerFrames& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgPing& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgCreateGame& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgJoinGame& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgGameListRequest& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgGameList& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgLeaveGameRequest& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgLeaveGame& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgServerLogin& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgGameDetailsRequest& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgGameDetails& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgDesynchWarning& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgTimeScale& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgCreateFailed& message);
bool WriteMessage(TSendBuffer& buffer, const TMsgVersionMismatch& message);

// Readers: the whole payload, number included. True with the struct filled when the payload is that
// message whole; false (and the struct in an unspecified state) otherwise.
bool ReadMessage(std::span<const uint8_t> payload, TMsgJoinRequest& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgJoinRefused& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgMatchStart& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgClientInput& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgHostFrames& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgLobbyState& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgPlayerSetup& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgChat& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgLevelLoaded& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgCountdown& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgPause& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgBackToLobby& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgMatchResults& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgKick& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgAddLocalPlayer& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgLobbyCommand& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgResendFrames& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgRemoveLocalPlayer& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgPlayerLeft& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgSyncCheck& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgCannotStart& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgServerFrames& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgPing& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgCreateGame& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgJoinGame& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgGameListRequest& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgGameList& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgLeaveGameRequest& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgLeaveGame& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgServerLogin& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgGameDetailsRequest& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgGameDetails& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgDesynchWarning& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgTimeScale& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgCreateFailed& message);
bool ReadMessage(std::span<const uint8_t> payload, TMsgVersionMismatch& message);

// Validation: false when a value lies outside what the receiver can hold or the game ever sends. Messages
// whose values are all taken as they come (or clamped by their handler) always pass.
bool ValidateMessage(const TMsgJoinRequest& message);
bool ValidateMessage(const TMsgJoinRefused& message);
bool ValidateMessage(const TMsgMatchStart& message);
bool ValidateMessage(const TMsgClientInput& message);
bool ValidateMessage(const TMsgHostFrames& message);
bool ValidateMessage(const TMsgLobbyState& message);
bool ValidateMessage(const TMsgPlayerSetup& message);
bool ValidateMessage(const TMsgChat& message);
bool ValidateMessage(const TMsgLevelLoaded& message);
bool ValidateMessage(const TMsgCountdown& message);
bool ValidateMessage(const TMsgPause& message);
bool ValidateMessage(const TMsgBackToLobby& message);
bool ValidateMessage(const TMsgMatchResults& message);
bool ValidateMessage(const TMsgKick& message);
bool ValidateMessage(const TMsgAddLocalPlayer& message);
bool ValidateMessage(const TMsgLobbyCommand& message);
bool ValidateMessage(const TMsgResendFrames& message);
bool ValidateMessage(const TMsgRemoveLocalPlayer& message);
bool ValidateMessage(const TMsgPlayerLeft& message);
bool ValidateMessage(const TMsgSyncCheck& message);
bool ValidateMessage(const TMsgCannotStart& message);
bool ValidateMessage(const TMsgServerFrames& message);
bool ValidateMessage(const TMsgPing& message);
bool ValidateMessage(const TMsgCreateGame& message);
bool ValidateMessage(const TMsgJoinGame& message);
bool ValidateMessage(const TMsgGameListRequest& message);
bool ValidateMessage(const TMsgGameList& message);
bool ValidateMessage(const TMsgLeaveGameRequest& message);
bool ValidateMessage(const TMsgLeaveGame& message);
bool ValidateMessage(const TMsgServerLogin& message);
bool ValidateMessage(const TMsgGameDetailsRequest& message);
bool ValidateMessage(const TMsgGameDetails& message);
bool ValidateMessage(const TMsgDesynchWarning& message);
bool ValidateMessage(const TMsgTimeScale& message);
bool ValidateMessage(const TMsgCreateFailed& message);
bool ValidateMessage(const TMsgVersionMismatch& message);

} // namespace wx
