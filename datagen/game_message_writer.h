#pragma once
// Writers of the game messages that hosting games, joined games and the dedicated server exchange: each
// function returns one whole payload, its Int32 number first, the fields after it in the order and widths
// of the message's layout (little-endian, Booleans as 1 and 0, texts as an Int32 count of UTF-16 units and
// the units). Counts are written from the lists they describe; a test that wants a damaged count patches
// the bytes afterwards (TypedWriter::PatchInt32 or by hand).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wx::datagen {

using MessageBytes = std::vector<uint8_t>;

// A player record of a lobby state.
struct LobbyPlayerFields {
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
};

// A lobby state. A hosting game and the server fill the four bytes after the reserved rule, the byte
// after the playable flag and the level flags differently: a hosting game writes NextKey as an Int32, the
// byte 1 and no level flags; the server writes DefaultTargets as one Boolean and three zero bytes, the
// byte 0 and LevelFlags.
struct LobbyStateFields {
    bool FromServer = false;
    int32_t RecipientIndex = 0;
    std::u16string GameName;
    bool LevelChoicePending = false;
    std::vector<LobbyPlayerFields> Players;
    int32_t Level = 0;
    int32_t Mode = 0;
    int32_t SpeedIndex = 0;
    std::array<int32_t, 4> Targets{};
    bool CatchUp = false;
    bool RaceOnAfterFinish = false;
    bool ReservedRule = false;
    int32_t NextKey = 0;
    bool DefaultTargets = false;
    bool TeamPassing = false;
    uint8_t FlagRotation = 0;
    bool LevelPlayable = false;
    std::vector<uint8_t> LevelFlags;
};

// One frame: its step and one control byte per column; frames of a hosting game also carry one check
// byte per column (Checks, as long as Controls).
struct FrameFields {
    int32_t Step = 0;
    std::vector<uint8_t> Controls;
    std::vector<uint8_t> Checks;
};

// A game of a server's game list.
struct GameEntryFields {
    std::u16string Name;
    std::u16string Description;
    std::u16string Reserved;
    int32_t GameId = 0;
    uint8_t HumanCount = 0;
    uint8_t BotCount = 0;
    uint8_t InProgress = 0;
};

struct ChatLineFields {
    std::u16string Text;
    int32_t Kind = 0;
};

// Per team slot: final rank, score, laps, flags. Per player slot: last score, laps, flags.
using TeamResultFields = std::array<int32_t, 4>;
using PlayerResultFields = std::array<int32_t, 3>;

// 998. A protocol version below 3 writes neither the physics version nor the level bytes.
MessageBytes JoinRequestMessage(std::u16string_view playerName, int16_t protocolVersion, int16_t physicsVersion,
                                std::span<const uint8_t> levelAvailability);
MessageBytes JoinRefusedMessage(int32_t code, int32_t progress);
// 1001: the number, then the whole lobby state with its own number 1003.
MessageBytes MatchStartMessage(const LobbyStateFields& lobby);
// 1002 from a client.
MessageBytes ClientInputMessage(int32_t step, std::span<const uint8_t> controls);
// 1002 from a hosting game.
MessageBytes HostFramesMessage(std::span<const FrameFields> frames);
MessageBytes LobbyStateMessage(const LobbyStateFields& lobby);
MessageBytes PlayerSetupMessage(int32_t playerKey, int32_t teamId, bool ready, std::u16string_view newName,
                                int32_t skill);
MessageBytes ChatMessage(std::span<const ChatLineFields> lines);
MessageBytes LevelLoadedMessage();
MessageBytes CountdownMessage(int32_t stepsLeft, int32_t length);
MessageBytes PauseMessage(bool paused, int32_t slot);
MessageBytes BackToLobbyMessage();
MessageBytes MatchResultsMessage(int32_t endStep, int32_t winner, const std::array<TeamResultFields, 9>& teams,
                                 const std::array<PlayerResultFields, 9>& players);
MessageBytes KickMessage();
MessageBytes AddLocalPlayerMessage();
MessageBytes LobbyCommandMessage(int32_t command, int32_t b, int32_t c, std::u16string_view text);
MessageBytes ResendFramesMessage(std::span<const int32_t> steps);
MessageBytes RemoveLocalPlayerMessage(int32_t playerKey);
MessageBytes PlayerLeftMessage(int32_t playerKey);
MessageBytes SyncCheckMessage(uint8_t progress, int32_t row, uint8_t syncBits);
MessageBytes CannotStartMessage(int32_t reason);
// 1020: frames without check bytes, then the desynch flag.
MessageBytes ServerFramesMessage(std::span<const FrameFields> frames, bool desynch);
MessageBytes PingMessage(int32_t slot);
MessageBytes CreateGameMessage(std::u16string_view gameName, std::u16string_view description,
                               std::u16string_view password);
MessageBytes JoinGameMessage(int32_t gameId, std::u16string_view password);
MessageBytes GameListRequestMessage();
MessageBytes GameListMessage(std::span<const GameEntryFields> games, int32_t playerCount);
MessageBytes LeaveGameRequestMessage();
MessageBytes LeaveGameMessage(int32_t reason);
MessageBytes ServerLoginMessage(std::u16string_view playerName, int32_t gameTalkVersion, int32_t physicsVersion,
                                std::span<const uint8_t> levelAvailability);
MessageBytes GameDetailsRequestMessage(int32_t gameId);
MessageBytes GameDetailsMessage(int32_t gameId, const GameEntryFields& game, std::u16string_view playerNames);
MessageBytes DesynchWarningMessage();
MessageBytes TimeScaleMessage(int32_t eventKey, float factor, float rampUp, float hold, float rampDown);
MessageBytes CreateFailedMessage();
MessageBytes VersionMismatchMessage();

} // namespace wx::datagen
