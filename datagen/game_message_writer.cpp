/*
 * Builds the byte form of the network messages, one function per message. Each starts with an
 * Int32 message number, appends its fields in a fixed order through a TypedWriter and hands back
 * the finished bytes. The lobby block, the frame list and the game entry are shared by several
 * messages, so a change to one of those helpers changes every message that uses it. Nothing here
 * checks values: counts and lengths follow directly from what the caller passes.
 */
#include "datagen/game_message_writer.h"

#include "datagen/typed_writer.h"

namespace wx::datagen {

namespace {

// Starts a message with its number, which a reader needs first to tell which fields follow.
TypedWriter Begin(int32_t number) {
    TypedWriter writer;
    writer.Int32(number);
    return writer;
}

MessageBytes NumberOnly(int32_t number) {
    // The writer is a temporary that lives until the end of this expression, so the bytes are
    // taken in the same chain. The longer messages keep it in a variable instead.
    return Begin(number).Take();
}

// Writes the lobby block for both the lobby state and the match start. FromServer selects between
// two forms that differ in two places, after the rule flags and at the end; a reader must know
// which form it is getting, since no field here names it.
void LobbyFields(TypedWriter& writer, const LobbyStateFields& lobby) {
    writer.Int32(static_cast<int32_t>(lobby.Players.size()));
    writer.Int32(lobby.RecipientIndex);
    writer.WideString(lobby.GameName);
    writer.Bool(lobby.LevelChoicePending);
    for (const LobbyPlayerFields& player : lobby.Players) {
        writer.WideString(player.Name);
        writer.Int32(player.NetId).Int32(player.TeamId).Bool(player.IsBot).Int32(player.AISkill);
        writer.Int32(player.Key).Int32(player.SplitIndex).Int32(player.Wins);
        // No count goes before these wins, so their number is part of the format; the same holds
        // for the targets further down.
        for (int32_t wins : player.ModeWins) {
            writer.Int32(wins);
        }
        writer.Int32(player.Games).Int32(player.GamesPerWin).Bool(player.Ready).Bool(player.Present);
    }
    writer.Int32(lobby.Level).Int32(lobby.Mode).Int32(lobby.SpeedIndex);
    for (int32_t target : lobby.Targets) {
        writer.Int32(target);
    }
    writer.Bool(lobby.CatchUp).Bool(lobby.RaceOnAfterFinish).Bool(lobby.ReservedRule);
    // The server form puts a Bool and three zero bytes where the other form has the Int32 NextKey.
    if (lobby.FromServer) {
        writer.Bool(lobby.DefaultTargets).Zeros(3);
    } else {
        writer.Int32(lobby.NextKey);
    }
    writer.Bool(lobby.TeamPassing).Byte(lobby.FlagRotation).Bool(lobby.LevelPlayable);
    if (lobby.FromServer) {
        // The flag count is a single byte, so the list must not exceed 255 entries. The other form
        // writes 1 and a zero instead and carries no flags.
        writer.Byte(0).Byte(static_cast<uint8_t>(lobby.LevelFlags.size())).Bytes(lobby.LevelFlags);
    } else {
        writer.Byte(1).Byte(0);
    }
}

// Writes a frame count, then for each frame its step, its control count and its controls. With
// checks, every control is followed by its check byte: controls 5, 6 with the single check 9 give
// 2, 5, 9, 6, 0 after the step, and without checks 2, 5, 6. Both counts are one byte, so neither
// list may exceed 255.
void Frames(TypedWriter& writer, std::span<const FrameFields> frames, bool withChecks) {
    writer.Byte(static_cast<uint8_t>(frames.size()));
    for (const FrameFields& frame : frames) {
        writer.Int32(frame.Step).Byte(static_cast<uint8_t>(frame.Controls.size()));
        for (size_t j = 0; j < frame.Controls.size(); ++j) {
            writer.Byte(frame.Controls[j]);
            if (withChecks) {
                // A missing check becomes 0, which keeps the pairs aligned for the reader.
                writer.Byte(j < frame.Checks.size() ? frame.Checks[j] : 0);
            }
        }
    }
}

void GameEntry(TypedWriter& writer, const GameEntryFields& game) {
    writer.WideString(game.Name).WideString(game.Description).WideString(game.Reserved);
    writer.Int32(game.GameId).Byte(game.HumanCount).Byte(game.BotCount).Byte(game.InProgress);
}

} // namespace

MessageBytes JoinRequestMessage(std::u16string_view playerName, int16_t protocolVersion, int16_t physicsVersion,
                                std::span<const uint8_t> levelAvailability) {
    TypedWriter writer = Begin(998);
    writer.WideString(playerName).Int16(protocolVersion);
    // Below version 3 the message ends after the protocol version, and the physics version and
    // level list passed in are ignored.
    if (protocolVersion >= 3) {
        writer.Int16(physicsVersion).Byte(static_cast<uint8_t>(levelAvailability.size())).Bytes(levelAvailability);
    }
    return writer.Take();
}

MessageBytes JoinRefusedMessage(int32_t code, int32_t progress) {
    return Begin(999).Int32(code).Int32(progress).Take();
}

MessageBytes MatchStartMessage(const LobbyStateFields& lobby) {
    TypedWriter writer = Begin(1001);
    // A second message number follows the first, so everything after the leading 1001 is byte for
    // byte what LobbyStateMessage gives for the same lobby.
    writer.Int32(1003);
    LobbyFields(writer, lobby);
    return writer.Take();
}

// Shares number 1002 with HostFramesMessage but not its layout: this one has a single step, no
// frame count and no checks. A reader must tell them apart by who sent the message.
MessageBytes ClientInputMessage(int32_t step, std::span<const uint8_t> controls) {
    return Begin(1002).Int32(step).Byte(static_cast<uint8_t>(controls.size())).Bytes(controls).Take();
}

MessageBytes HostFramesMessage(std::span<const FrameFields> frames) {
    TypedWriter writer = Begin(1002);
    Frames(writer, frames, true);
    return writer.Take();
}

MessageBytes LobbyStateMessage(const LobbyStateFields& lobby) {
    TypedWriter writer = Begin(1003);
    LobbyFields(writer, lobby);
    return writer.Take();
}

MessageBytes PlayerSetupMessage(int32_t playerKey, int32_t teamId, bool ready, std::u16string_view newName,
                                int32_t skill) {
    return Begin(1004).Int32(playerKey).Int32(teamId).Bool(ready).WideString(newName).Int32(skill).Take();
}

MessageBytes ChatMessage(std::span<const ChatLineFields> lines) {
    TypedWriter writer = Begin(1005);
    writer.Int32(static_cast<int32_t>(lines.size()));
    for (const ChatLineFields& line : lines) {
        writer.WideString(line.Text).Int32(line.Kind);
    }
    return writer.Take();
}

MessageBytes LevelLoadedMessage() {
    return NumberOnly(1006);
}

MessageBytes CountdownMessage(int32_t stepsLeft, int32_t length) {
    return Begin(1007).Int32(stepsLeft).Int32(length).Take();
}

MessageBytes PauseMessage(bool paused, int32_t slot) {
    return Begin(1008).Bool(paused).Int32(slot).Take();
}

MessageBytes BackToLobbyMessage() {
    return NumberOnly(1009);
}

MessageBytes MatchResultsMessage(int32_t endStep, int32_t winner, const std::array<TeamResultFields, 9>& teams,
                                 const std::array<PlayerResultFields, 9>& players) {
    TypedWriter writer = Begin(1010);
    writer.Int32(endStep).Int32(winner);
    // Teams and players are fixed tables of nine rows without a count, so unused rows must be
    // passed in and are written too.
    for (const TeamResultFields& team : teams) {
        for (int32_t value : team) {
            writer.Int32(value);
        }
    }
    for (const PlayerResultFields& player : players) {
        for (int32_t value : player) {
            writer.Int32(value);
        }
    }
    return writer.Take();
}

MessageBytes KickMessage() {
    return NumberOnly(1011);
}

MessageBytes AddLocalPlayerMessage() {
    return NumberOnly(1012);
}

MessageBytes LobbyCommandMessage(int32_t command, int32_t b, int32_t c, std::u16string_view text) {
    return Begin(1013).Int32(command).Int32(b).Int32(c).WideString(text).Take();
}

// The step count is an Int32 here, unlike the one-byte counts of the frame lists.
MessageBytes ResendFramesMessage(std::span<const int32_t> steps) {
    TypedWriter writer = Begin(1014);
    writer.Int32(static_cast<int32_t>(steps.size()));
    for (int32_t step : steps) {
        writer.Int32(step);
    }
    return writer.Take();
}

MessageBytes RemoveLocalPlayerMessage(int32_t playerKey) {
    return Begin(1015).Int32(playerKey).Take();
}

MessageBytes PlayerLeftMessage(int32_t playerKey) {
    return Begin(1016).Int32(playerKey).Take();
}

MessageBytes SyncCheckMessage(uint8_t progress, int32_t row, uint8_t syncBits) {
    return Begin(1018).Byte(progress).Int32(row).Byte(syncBits).Take();
}

MessageBytes CannotStartMessage(int32_t reason) {
    return Begin(1019).Int32(reason).Take();
}

// Uses the frame list without check bytes and ends with the desynch flag, so its frames cannot be
// read with the layout of HostFramesMessage.
MessageBytes ServerFramesMessage(std::span<const FrameFields> frames, bool desynch) {
    TypedWriter writer = Begin(1020);
    Frames(writer, frames, false);
    writer.Bool(desynch);
    return writer.Take();
}

MessageBytes PingMessage(int32_t slot) {
    return Begin(1021).Int32(slot).Take();
}

MessageBytes CreateGameMessage(std::u16string_view gameName, std::u16string_view description,
                               std::u16string_view password) {
    return Begin(2000).WideString(gameName).WideString(description).WideString(password).Take();
}

MessageBytes JoinGameMessage(int32_t gameId, std::u16string_view password) {
    return Begin(2001).Int32(gameId).WideString(password).Take();
}

// The request is the bare number 2002; the list sent under the same number goes on with a game
// count, the entries and the player count. Number 2003 is likewise used both bare and with a
// reason.
MessageBytes GameListRequestMessage() {
    return NumberOnly(2002);
}

MessageBytes GameListMessage(std::span<const GameEntryFields> games, int32_t playerCount) {
    TypedWriter writer = Begin(2002);
    writer.Int32(static_cast<int32_t>(games.size()));
    for (const GameEntryFields& game : games) {
        GameEntry(writer, game);
    }
    writer.Int32(playerCount);
    return writer.Take();
}

MessageBytes LeaveGameRequestMessage() {
    return NumberOnly(2003);
}

MessageBytes LeaveGameMessage(int32_t reason) {
    return Begin(2003).Int32(reason).Take();
}

// Carries data like that of JoinRequestMessage in wider fields: both versions and the level count
// are Int32, and none of them depends on the protocol version.
MessageBytes ServerLoginMessage(std::u16string_view playerName, int32_t gameTalkVersion, int32_t physicsVersion,
                                std::span<const uint8_t> levelAvailability) {
    TypedWriter writer = Begin(2004);
    writer.WideString(playerName).Int32(gameTalkVersion).Int32(physicsVersion);
    writer.Int32(static_cast<int32_t>(levelAvailability.size())).Bytes(levelAvailability);
    return writer.Take();
}

MessageBytes GameDetailsRequestMessage(int32_t gameId) {
    return Begin(2005).Int32(gameId).Take();
}

MessageBytes GameDetailsMessage(int32_t gameId, const GameEntryFields& game, std::u16string_view playerNames) {
    TypedWriter writer = Begin(2005);
    // The id is written here and again inside the entry from game.GameId; the two are not
    // compared, so the caller must keep them equal.
    writer.Int32(gameId);
    GameEntry(writer, game);
    writer.WideString(playerNames);
    return writer.Take();
}

MessageBytes DesynchWarningMessage() {
    return NumberOnly(2006);
}

MessageBytes TimeScaleMessage(int32_t eventKey, float factor, float rampUp, float hold, float rampDown) {
    return Begin(2007).Int32(eventKey).Single(factor).Single(rampUp).Single(hold).Single(rampDown).Take();
}

MessageBytes CreateFailedMessage() {
    return NumberOnly(2008);
}

MessageBytes VersionMismatchMessage() {
    // The number is followed by an Int32 that is always 0, so this message is longer than the
    // bare-number ones.
    return Begin(2009).Int32(0).Take();
}

} // namespace wx::datagen
