/*
 * Converts game messages between structs and byte payloads, with numbers stored low byte first and
 * a 32-bit message number at the front. WriteMessage clears a TSendBuffer and appends the fields,
 * and ReadMessage takes them from a TMessageReader in the same order, so the two halves of a
 * layout have to change together. Both helpers keep a failure flag that stays set: later writes
 * add nothing and later reads give zero or empty, so a function can run through its fields and
 * test the flag at the end. Reading checks the number, lengths and counts; value ranges are left
 * to ValidateMessage, a separate call to make after a successful read. GameMessageNumber looks
 * only at the number, from which a caller can pick the struct to read into.
 */
#include "game/game_messages.h"

#include "core/trace.h"
#include "game/level_table.h"
#include "level/game_settings.h"
#include "level/level.h"

#include <cmath>
#include <cstring>

namespace wx {

namespace {

// The least bytes each repeated item can take, for checking a count against what the message still holds.
constexpr int32_t LobbyPlayerMinBytes = 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4 + 4 * 4 + 4 + 4 + 1 + 1;
// An empty text is just its four-byte length, so the smallest line is 4 bytes for that and 4 for
// Kind.
constexpr int32_t ChatLineMinBytes = 4 + 4;
// Three empty texts take 12 bytes, the game id 4 and the three closing byte fields 3, which makes
// 19. If the entry ever shrinks and this does not, CountFits would turn down valid lists.
constexpr int32_t GameEntryMinBytes = 3 * 4 + 4 + 3;
// A step has a fixed size, so here the minimum is also the exact size.
constexpr int32_t StepBytes = 4;

// Taken from the array types, so the loops below follow a change of array size by themselves. A
// message may announce more columns than the array has slots.
constexpr int32_t FrameColumnCapacity = static_cast<int32_t>(std::tuple_size_v<decltype(TMessageFrame::Controls)>);
constexpr int32_t InputCapacity = static_cast<int32_t>(std::tuple_size_v<decltype(TMsgClientInput::Controls)>);
// The highest count one byte can hold; 256 would be cut to 0.
constexpr int32_t ByteCountLimit = 255;
// Follows the length of the speed table, so a new row is accepted by the lobby check without an
// edit here.
constexpr int32_t SpeedCount = static_cast<int32_t>(MatchSpeedTable.size());
// Inclusive: skills 0 to 4 pass the checks that use it.
constexpr int32_t HighestSkill = 4;

// Both ends belong to the range, so callers pass Max - 1 for zero-based indexes. If low is above
// high, no value passes.
bool InRange(int32_t value, int32_t low, int32_t high) {
    Trace(TraceGameMessages + 0);
    return value >= low && value <= high;
}

// Reads the number and checks that it is the expected one.
bool Opens(TMessageReader& reader, int32_t number) {
    // A payload shorter than four bytes gives 0 here, so the flag is tested along with the number.
    // On success the reader stands at the first byte after the number, which lets TMsgMatchStart
    // call this twice in a row.
    Trace(TraceGameMessages + 1);
    const int32_t found = reader.ReadInt32();
    return !reader.Failed() && found == number;
}

// A message with nothing after its number.
bool WriteNumberOnly(TSendBuffer& buffer, int32_t number) {
    Trace(TraceGameMessages + 2);
    // Drops what the previous message left, its failure included; without this one oversized
    // message would block those that follow in the same buffer.
    buffer.Clear();
    buffer.WriteInt32(number);
    return !buffer.Failed();
}

// Bytes after the number are not looked at, so a longer payload with the right number is accepted
// too.
bool ReadNumberOnly(std::span<const uint8_t> payload, int32_t number) {
    Trace(TraceGameMessages + 3);
    TMessageReader reader(payload);
    return Opens(reader, number);
}

// A count written as one byte; a longer list cannot be written.
bool WriteByteCount(TSendBuffer& buffer, size_t count) {
    Trace(TraceGameMessages + 4);
    // Cutting the count to a byte would make the reader take item bytes for the fields that
    // follow, so an overlong list is refused whole instead of shortened.
    if (count > static_cast<size_t>(ByteCountLimit)) {
        buffer.Refuse();
        return false;
    }
    buffer.WriteByte(static_cast<uint8_t>(count));
    return true;
}

// The counted items take at least one byte each, so a count above the buffer size could never fit.
// The test also keeps the cast to int32_t from changing the value.
void WriteInt32Count(TSendBuffer& buffer, size_t count) {
    Trace(TraceGameMessages + 5);
    if (count > static_cast<size_t>(SendBufferSize)) {
        buffer.Refuse();
        return;
    }
    buffer.WriteInt32(static_cast<int32_t>(count));
}

// Writes no count of its own. Callers put it in front, as one byte in the lobby state and the join
// request and as four bytes in the server login.
void WriteBytes(TSendBuffer& buffer, const std::vector<uint8_t>& bytes) {
    Trace(TraceGameMessages + 6);
    for (uint8_t value : bytes) {
        buffer.WriteByte(value);
    }
}

// The caller passes the count because its width differs between messages. Nothing is returned: a
// count that does not fit leaves the vector empty and sets the reader's flag, which the caller
// tests later.
void ReadBytes(TMessageReader& reader, int32_t count, std::vector<uint8_t>& bytes) {
    Trace(TraceGameMessages + 7);
    bytes.clear();
    if (!reader.CountFits(count, 1)) {
        return;
    }
    // Memory is taken only after the count was held against the bytes left, so a claimed count of
    // two billion in a short payload allocates nothing.
    bytes.resize(static_cast<size_t>(count));
    for (uint8_t& value : bytes) {
        value = reader.ReadByte();
    }
}

// The order of these lines is the wire layout, mirrored in ReadLobbyPlayer. With an empty name a
// player takes 55 bytes, the sum in LobbyPlayerMinBytes, so a field added or removed has to change
// all three places.
void WriteLobbyPlayer(TSendBuffer& buffer, const TLobbyPlayer& player) {
    Trace(TraceGameMessages + 8);
    buffer.WriteWideString(player.Name);
    buffer.WriteInt32(player.NetId);
    buffer.WriteInt32(player.TeamId);
    buffer.WriteBoolean(player.IsBot);
    buffer.WriteInt32(player.AISkill);
    buffer.WriteInt32(player.Key);
    buffer.WriteInt32(player.SplitIndex);
    buffer.WriteInt32(player.Wins);
    // No count goes in front of these, so both ends must have the same number of entries;
    // LobbyPlayerMinBytes allows for four.
    for (int32_t wins : player.ModeWins) {
        buffer.WriteInt32(wins);
    }
    buffer.WriteInt32(player.Games);
    buffer.WriteInt32(player.GamesPerWin);
    buffer.WriteBoolean(player.Ready);
    buffer.WriteBoolean(player.Present);
}

// Reports nothing itself. If the payload ends midway, the remaining fields come out as zero, false
// or empty, and ReadLobbyFields returns false at its end. Ranges are tested later by
// ValidLobbyPlayer.
void ReadLobbyPlayer(TMessageReader& reader, TLobbyPlayer& player) {
    Trace(TraceGameMessages + 9);
    player.Name = reader.ReadWideString(MaxReceivedNameLength);
    player.NetId = reader.ReadInt32();
    player.TeamId = reader.ReadInt32();
    player.IsBot = reader.ReadBoolean();
    player.AISkill = reader.ReadInt32();
    player.Key = reader.ReadInt32();
    player.SplitIndex = reader.ReadInt32();
    player.Wins = reader.ReadInt32();
    for (int32_t& wins : player.ModeWins) {
        wins = reader.ReadInt32();
    }
    player.Games = reader.ReadInt32();
    player.GamesPerWin = reader.ReadInt32();
    player.Ready = reader.ReadBoolean();
    player.Present = reader.ReadBoolean();
}

// The lobby state's fields after its number, shared by 1003 and the lobby part of 1001.
void WriteLobbyFields(TSendBuffer& buffer, const TMsgLobbyState& state) {
    Trace(TraceGameMessages + 10);
    // The count is separated from the players by three other fields, so the reader has to hold on
    // to it until it gets to them.
    WriteInt32Count(buffer, state.Players.size());
    buffer.WriteInt32(state.RecipientIndex);
    buffer.WriteWideString(state.GameName);
    buffer.WriteBoolean(state.LevelChoicePending);
    for (const TLobbyPlayer& player : state.Players) {
        WriteLobbyPlayer(buffer, player);
    }
    buffer.WriteInt32(state.Level);
    buffer.WriteInt32(state.Mode);
    buffer.WriteInt32(state.SpeedIndex);
    for (int32_t target : state.Targets) {
        buffer.WriteInt32(target);
    }
    buffer.WriteBoolean(state.CatchUp);
    buffer.WriteBoolean(state.RaceOnAfterFinish);
    buffer.WriteBoolean(state.ReservedRule);
    buffer.WriteInt32(state.RuleBytes);
    buffer.WriteBoolean(state.TeamPassing);
    buffer.WriteByte(state.FlagRotation);
    buffer.WriteBoolean(state.LevelPlayable);
    buffer.WriteByte(state.SenderMark);
    // The flag bytes follow only when their count could be written, as bytes without a count could
    // not be told from other data.
    if (WriteByteCount(buffer, state.LevelFlags.size())) {
        WriteBytes(buffer, state.LevelFlags);
    }
}

// Expects a reader that has already passed the message number. On false the state may be partly
// overwritten, so its contents are usable only after true.
bool ReadLobbyFields(TMessageReader& reader, TMsgLobbyState& state) {
    Trace(TraceGameMessages + 11);
    const int32_t count = reader.ReadInt32();
    state.RecipientIndex = reader.ReadInt32();
    state.GameName = reader.ReadWideString(MaxReceivedNameLength);
    state.LevelChoicePending = reader.ReadBoolean();
    state.Players.clear();
    // Tested here and not where the count was read, because only now do the bytes left start at
    // the first player. With 120 bytes left and 55 a player, a count of 2 passes and 3 fails.
    if (!reader.CountFits(count, LobbyPlayerMinBytes)) {
        return false;
    }
    state.Players.resize(static_cast<size_t>(count));
    // The count check assumed empty names, so longer ones can still use up the payload inside this
    // loop; the final test of the flag catches that.
    for (TLobbyPlayer& player : state.Players) {
        ReadLobbyPlayer(reader, player);
    }
    state.Level = reader.ReadInt32();
    state.Mode = reader.ReadInt32();
    state.SpeedIndex = reader.ReadInt32();
    for (int32_t& target : state.Targets) {
        target = reader.ReadInt32();
    }
    state.CatchUp = reader.ReadBoolean();
    state.RaceOnAfterFinish = reader.ReadBoolean();
    state.ReservedRule = reader.ReadBoolean();
    state.RuleBytes = reader.ReadInt32();
    state.TeamPassing = reader.ReadBoolean();
    state.FlagRotation = reader.ReadByte();
    state.LevelPlayable = reader.ReadBoolean();
    state.SenderMark = reader.ReadByte();
    // Comes from a single byte, so it lies between 0 and 255, and after a failed read it is 0 with
    // the flag set.
    const int32_t flagCount = reader.ReadByte();
    ReadBytes(reader, flagCount, state.LevelFlags);
    return !reader.Failed();
}

// A frame: its step, the column count, and per column the control byte and, in a hosting game's frames,
// the check byte. Columns beyond the ninth are written as zeros and skipped when read.
void WriteFrame(TSendBuffer& buffer, const TMessageFrame& frame, bool withChecks) {
    Trace(TraceGameMessages + 12);
    buffer.WriteInt32(frame.Step);
    // The step is already in the buffer at this point, so a refusal leaves half a frame behind and
    // the whole message has to be dropped.
    if (frame.ColumnCount < 0 || !WriteByteCount(buffer, static_cast<size_t>(frame.ColumnCount))) {
        buffer.Refuse();
        return;
    }
    for (int32_t j = 0; j < frame.ColumnCount; ++j) {
        // A column without a slot still gets its byte or bytes, since leaving it out would send
        // fewer bytes than the count promises and shift whatever follows.
        const bool kept = j < FrameColumnCapacity;
        buffer.WriteByte(kept ? frame.Controls[static_cast<size_t>(j)] : 0);
        if (withChecks) {
            buffer.WriteByte(kept ? frame.Checks[static_cast<size_t>(j)] : 0);
        }
    }
}

// withChecks has to match what the sender used, since nothing in the payload tells the two forms
// apart: TMsgHostFrames passes true and TMsgServerFrames false. With the wrong form, check bytes
// would be read as controls or the other way round.
void ReadFrame(TMessageReader& reader, TMessageFrame& frame, bool withChecks) {
    Trace(TraceGameMessages + 13);
    // Blanks the frame first, so columns past the received count hold nothing from an earlier use.
    frame = TMessageFrame{};
    frame.Step = reader.ReadInt32();
    frame.ColumnCount = reader.ReadByte();
    // Nine columns with checks need 18 bytes, and without checks 9. When they are not there,
    // ColumnCount keeps the announced value while the columns stay blank, so the frame must not be
    // used.
    if (!reader.CountFits(frame.ColumnCount, withChecks ? 2 : 1)) {
        return;
    }
    for (int32_t j = 0; j < frame.ColumnCount; ++j) {
        // The bytes are taken before the slot test, so the reader ends at the next frame however
        // many columns were announced.
        const uint8_t control = reader.ReadByte();
        const uint8_t check = withChecks ? reader.ReadByte() : 0;
        if (j < FrameColumnCapacity) {
            frame.Controls[static_cast<size_t>(j)] = control;
            frame.Checks[static_cast<size_t>(j)] = check;
        }
    }
}

// One byte holds the count, so 255 frames is the most a message can carry. MaxFramesPerMessage is
// not tested here but in ValidFrames.
void WriteFrames(TSendBuffer& buffer, const std::vector<TMessageFrame>& frames, bool withChecks) {
    Trace(TraceGameMessages + 14);
    if (!WriteByteCount(buffer, frames.size())) {
        return;
    }
    for (const TMessageFrame& frame : frames) {
        WriteFrame(buffer, frame, withChecks);
    }
}

// A count of 0 gives an empty list without a failure. With the five-byte minimum, three frames
// need at least 15 bytes left; their columns are checked frame by frame in ReadFrame.
void ReadFrames(TMessageReader& reader, std::vector<TMessageFrame>& frames, bool withChecks) {
    Trace(TraceGameMessages + 15);
    frames.clear();
    const int32_t count = reader.ReadByte();
    // A frame holds at least its step and its column count.
    if (!reader.CountFits(count, 5)) {
        return;
    }
    frames.resize(static_cast<size_t>(count));
    for (TMessageFrame& frame : frames) {
        // Once one frame fails the flag stays set, so the frames after it come out blank with step
        // 0 and the message is refused by the caller.
        ReadFrame(reader, frame, withChecks);
    }
}

// Shared by the game list and the details of a single game. A change here changes both messages
// and needs the same change in ReadGameEntry and GameEntryMinBytes.
void WriteGameEntry(TSendBuffer& buffer, const TGameEntry& game) {
    Trace(TraceGameMessages + 16);
    buffer.WriteWideString(game.Name);
    buffer.WriteWideString(game.Description);
    buffer.WriteWideString(game.Reserved);
    buffer.WriteInt32(game.GameId);
    buffer.WriteByte(game.HumanCount);
    buffer.WriteByte(game.BotCount);
    buffer.WriteByte(game.InProgress);
}

// The name is held to the name limit and the other two texts to the chat limit. A text over its
// limit fails the whole message; it is not cut to fit.
void ReadGameEntry(TMessageReader& reader, TGameEntry& game) {
    Trace(TraceGameMessages + 17);
    game.Name = reader.ReadWideString(MaxReceivedNameLength);
    game.Description = reader.ReadWideString(MaxReceivedChatLength);
    game.Reserved = reader.ReadWideString(MaxReceivedChatLength);
    game.GameId = reader.ReadInt32();
    game.HumanCount = reader.ReadByte();
    game.BotCount = reader.ReadByte();
    game.InProgress = reader.ReadByte();
}

// Narrows what ReadFrames lets through: a column count byte can say 255, but here it may not
// exceed MaxPlayers. An empty list and step 0 pass, and the control and check bytes are not looked
// at.
bool ValidFrames(const std::vector<TMessageFrame>& frames) {
    Trace(TraceGameMessages + 18);
    if (frames.size() > static_cast<size_t>(MaxFramesPerMessage)) {
        return false;
    }
    for (const TMessageFrame& frame : frames) {
        if (frame.Step < 0 || !InRange(frame.ColumnCount, 0, MaxPlayers)) {
            return false;
        }
    }
    return true;
}

// TeamId and AISkill start at 0 here, while a TMsgPlayerSetup may also carry -1. The ids and the
// win and game counts are not bounded.
bool ValidLobbyPlayer(const TLobbyPlayer& player) {
    Trace(TraceGameMessages + 19);
    return InRange(player.TeamId, 0, MaxTeams - 1) && InRange(player.AISkill, 0, HighestSkill) &&
           InRange(player.SplitIndex, 0, MaxPlayers - 1);
}

} // namespace

// Needs only the first four bytes, so a number returned here says nothing about the rest of the
// payload. A payload that is too short and an unknown number both give msgNone.
int32_t GameMessageNumber(std::span<const uint8_t> payload) {
    Trace(TraceGameMessages + 20);
    TMessageReader reader(payload);
    const int32_t number = reader.ReadInt32();
    if (reader.Failed()) {
        return msgNone;
    }
    // Relies on the order of the message numbers, with both ends of each run included. A new
    // message has to fall inside one of these four runs or widen one, or it will be reported as
    // msgNone.
    if (InRange(number, msgJoinRequest, msgJoinRefused) || InRange(number, msgMatchStart, msgPlayerLeft) ||
        InRange(number, msgSyncCheck, msgPing) || InRange(number, msgCreateGame, msgVersionMismatch)) {
        return number;
    }
    return msgNone;
}

// Uses only the lowest byte and leaves the upper three zero. ServerDefaultTargets is the matching
// read.
int32_t ServerRuleBytes(bool defaultTargets) {
    Trace(TraceGameMessages + 21);
    return defaultTargets ? 1 : 0;
}

// Looks at the lowest byte alone: 0x100 gives false and 0x101 gives true. The upper bytes may
// therefore hold anything without changing the answer.
bool ServerDefaultTargets(const TMsgLobbyState& state) {
    Trace(TraceGameMessages + 22);
    return (static_cast<uint32_t>(state.RuleBytes) & 0xFFu) != 0;
}

// --- Send buffer ---

TSendBuffer::TSendBuffer() : SendBuffer(static_cast<size_t>(SendBufferSize)) {
    Trace(TraceGameMessages + 23);
}

// Only the length and the flag are reset; the old bytes stay in place until they are overwritten.
// Content counts only up to SendLength.
void TSendBuffer::Clear() {
    Trace(TraceGameMessages + 24);
    SendLength = 0;
    WriteFailed = false;
}

// Asked before bytes are stored. It reserves nothing, so the caller must advance SendLength by the
// count it asked for. With 3 bytes free, a four-byte write fails and a one-byte write after it is
// refused too, although it would fit; otherwise the message would have a hole in it. Comparing
// with the space left, and not adding count to SendLength, avoids overflow.
bool TSendBuffer::Room(int32_t count) {
    Trace(TraceGameMessages + 25);
    if (WriteFailed || count < 0 || count > SendBufferSize - SendLength) {
        WriteFailed = true;
        return false;
    }
    return true;
}

// Low byte first whatever the machine's own byte order: 0x01020304 goes out as 04 03 02 01. One
// Room call covers the four bytes, so a number is never half written.
void TSendBuffer::WriteInt32(int32_t value) {
    Trace(TraceGameMessages + 26);
    if (!Room(4)) {
        return;
    }
    const auto bits = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i) {
        SendBuffer[static_cast<size_t>(SendLength++)] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

// The same order in two bytes: -2 is 0xFFFE and goes out as FE FF.
void TSendBuffer::WriteInt16(int16_t value) {
    Trace(TraceGameMessages + 27);
    if (!Room(2)) {
        return;
    }
    const auto bits = static_cast<uint16_t>(value);
    SendBuffer[static_cast<size_t>(SendLength++)] = static_cast<uint8_t>(bits);
    SendBuffer[static_cast<size_t>(SendLength++)] = static_cast<uint8_t>(bits >> 8);
}

// Sends the bit pattern, not a converted value, so 1.0f has the bits 0x3F800000 and goes out as 00
// 00 80 3F. The copy by memcpy is needed because a plain cast would round the value to an integer.
void TSendBuffer::WriteSingle(float value) {
    Trace(TraceGameMessages + 28);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt32(static_cast<int32_t>(bits));
}

void TSendBuffer::WriteByte(uint8_t value) {
    Trace(TraceGameMessages + 29);
    if (!Room(1)) {
        return;
    }
    SendBuffer[static_cast<size_t>(SendLength++)] = value;
}

// Sends exactly 1 or 0, while ReadBoolean takes a byte other than 0 as true.
void TSendBuffer::WriteBoolean(bool value) {
    Trace(TraceGameMessages + 30);
    WriteByte(value ? 1 : 0);
}

// The length counts 16-bit units, not bytes or characters, and no terminator follows. The text
// "Hi" becomes 02 00 00 00 48 00 69 00; a character outside the basic plane counts as two units.
void TSendBuffer::WriteWideString(std::u16string_view text) {
    Trace(TraceGameMessages + 31);
    // The whole text or nothing: the count and its units are checked together.
    if (text.size() > static_cast<size_t>(SendBufferSize) || !Room(4 + 2 * static_cast<int32_t>(text.size()))) {
        // Set here as well because an oversized text fails the first test without Room having run.
        WriteFailed = true;
        return;
    }
    // Cannot fail, as the space for the length and the units was granted together above. For the
    // same reason the loop stores its bytes without asking again.
    WriteInt32(static_cast<int32_t>(text.size()));
    for (char16_t unit : text) {
        SendBuffer[static_cast<size_t>(SendLength++)] = static_cast<uint8_t>(unit);
        SendBuffer[static_cast<size_t>(SendLength++)] = static_cast<uint8_t>(unit >> 8);
    }
}

// --- Reader ---

TMessageReader::TMessageReader(std::span<const uint8_t> payload) : Payload(payload) {
    Trace(TraceGameMessages + 32);
}

// The reading side of Room. It does not move Position; the caller does that after a true. After a
// failure Position stays where it was and later reads are turned down, even small ones that would
// fit.
bool TMessageReader::Have(int32_t count) {
    Trace(TraceGameMessages + 33);
    if (ReadFailed || count < 0 || count > Remaining()) {
        ReadFailed = true;
        return false;
    }
    return true;
}

// Tells whether count items of at least itemSize bytes can still follow, without consuming
// anything. Dividing avoids the overflow that count * itemSize could cause: with 10 bytes left and
// items of 4, 10 / 4 gives 2, so a count of 3 fails. A count of 0 passes even at the end of the
// payload, and an item size of 0 is turned down before it can divide.
bool TMessageReader::CountFits(int32_t count, int32_t itemSize) {
    Trace(TraceGameMessages + 34);
    if (ReadFailed || count < 0 || itemSize <= 0 || count > Remaining() / itemSize) {
        ReadFailed = true;
        return false;
    }
    return true;
}

// The 0 given on failure looks like a 0 that was sent, so only the flag tells them apart.
int32_t TMessageReader::ReadInt32() {
    Trace(TraceGameMessages + 35);
    if (!Have(4)) {
        return 0;
    }
    uint32_t bits = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // The byte is widened to unsigned before the shift; as a signed int, a high byte of 0x80
        // or more would be shifted into the sign bit. The bytes 04 03 02 01 give 0x01020304.
        bits |= uint32_t{Payload[static_cast<size_t>(Position++)]} << (8 * i);
    }
    return static_cast<int32_t>(bits);
}

// FE FF gives low 0xFE and high 0xFF, joined to 0xFFFE, which is -2 as a signed value. The shift
// binds tighter than the or, so only the high byte is moved.
int16_t TMessageReader::ReadInt16() {
    Trace(TraceGameMessages + 36);
    if (!Have(2)) {
        return 0;
    }
    const uint32_t low = Payload[static_cast<size_t>(Position++)];
    const uint32_t high = Payload[static_cast<size_t>(Position++)];
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

// Past the end this gives 0, so a missing count byte looks like an empty list until the flag is
// tested.
uint8_t TMessageReader::ReadByte() {
    Trace(TraceGameMessages + 37);
    if (!Have(1)) {
        return 0;
    }
    return Payload[static_cast<size_t>(Position++)];
}

bool TMessageReader::ReadBoolean() {
    Trace(TraceGameMessages + 38);
    return ReadByte() != 0;
}

// Takes the four bytes as a bit pattern, so a NaN or an infinity comes through unchanged.
// TMsgTimeScale sorts these out in its ValidateMessage.
float TMessageReader::ReadSingle() {
    Trace(TraceGameMessages + 39);
    const auto bits = static_cast<uint32_t>(ReadInt32());
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// maxLength is in 16-bit units and is itself allowed. A longer text fails the read and is not cut,
// as cutting would leave the reader in the middle of it. Length 0 gives an empty text without
// failure, so an empty result needs the flag to be understood.
std::u16string TMessageReader::ReadWideString(int32_t maxLength) {
    Trace(TraceGameMessages + 40);
    const int32_t length = ReadInt32();
    // The limit and the bytes left are both tested before the text is allocated. CountFits has
    // then proved that two bytes per unit are there, so the loop below reads without further
    // checks.
    if (ReadFailed || length < 0 || length > maxLength || !CountFits(length, 2)) {
        ReadFailed = true;
        return {};
    }
    std::u16string text(static_cast<size_t>(length), u'\0');
    for (char16_t& unit : text) {
        const uint32_t low = Payload[static_cast<size_t>(Position++)];
        const uint32_t high = Payload[static_cast<size_t>(Position++)];
        unit = static_cast<char16_t>(low | high << 8);
    }
    return text;
}

// Cannot move backwards: a negative count fails like one past the end, and Position stays where it
// was.
void TMessageReader::Skip(int32_t count) {
    Trace(TraceGameMessages + 41);
    if (Have(count)) {
        Position += count;
    }
}

// --- Writers ---

bool WriteMessage(TSendBuffer& buffer, const TMsgJoinRequest& message) {
    Trace(TraceGameMessages + 42);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteWideString(message.PlayerName);
    buffer.WriteInt16(message.ProtocolVersion);
    // Below this protocol version the message ends after the version itself. The reader makes the
    // same comparison on the version it received, so the value sent decides the layout and both
    // tests must stay alike.
    if (message.ProtocolVersion >= PeerProtocolVersion) {
        buffer.WriteInt16(message.PhysicsVersion);
        if (WriteByteCount(buffer, message.LevelAvailability.size())) {
            WriteBytes(buffer, message.LevelAvailability);
        }
    }
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgJoinRefused& message) {
    Trace(TraceGameMessages + 43);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.Code);
    buffer.WriteInt32(message.Progress);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgMatchStart& message) {
    Trace(TraceGameMessages + 44);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    // The lobby state keeps its own number, so the payload opens with two numbers. What follows
    // the first is byte for byte what a separate TMsgLobbyState would be.
    buffer.WriteInt32(message.Lobby.Number);
    WriteLobbyFields(buffer, message.Lobby);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgClientInput& message) {
    Trace(TraceGameMessages + 45);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.Step);
    if (message.Count < 0 || !WriteByteCount(buffer, static_cast<size_t>(message.Count))) {
        buffer.Refuse();
        return false;
    }
    for (int32_t i = 0; i < message.Count; ++i) {
        // The count goes out as given, so positions beyond the array are filled with zeros to keep
        // the number of bytes in step with it.
        buffer.WriteByte(i < InputCapacity ? message.Controls[static_cast<size_t>(i)] : 0);
    }
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgHostFrames& message) {
    Trace(TraceGameMessages + 46);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    // Each control byte is followed by its check byte; the reader of this message has to pass true
    // as well.
    WriteFrames(buffer, message.Frames, true);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgLobbyState& message) {
    Trace(TraceGameMessages + 47);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    WriteLobbyFields(buffer, message);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgPlayerSetup& message) {
    Trace(TraceGameMessages + 48);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.PlayerKey);
    buffer.WriteInt32(message.TeamId);
    buffer.WriteBoolean(message.Ready);
    buffer.WriteWideString(message.NewName);
    buffer.WriteInt32(message.AISkill);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgChat& message) {
    Trace(TraceGameMessages + 49);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    // Four bytes hold the count, so the buffer size is what limits a message. If one line does not
    // fit, the function returns false for the whole message instead of sending fewer lines.
    WriteInt32Count(buffer, message.Lines.size());
    for (const TChatMessageLine& line : message.Lines) {
        buffer.WriteWideString(line.Text);
        buffer.WriteInt32(line.Kind);
    }
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgLevelLoaded& message) {
    Trace(TraceGameMessages + 50);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgCountdown& message) {
    Trace(TraceGameMessages + 51);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.StepsLeft);
    buffer.WriteInt32(message.Length);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgPause& message) {
    Trace(TraceGameMessages + 52);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteBoolean(message.Paused);
    buffer.WriteInt32(message.Slot);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgBackToLobby& message) {
    Trace(TraceGameMessages + 53);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgMatchResults& message) {
    Trace(TraceGameMessages + 54);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.EndStep);
    buffer.WriteInt32(message.Winner);
    // The two arrays go out in full and without counts, teams first, at 16 bytes a team and 12 a
    // player. A change in the size of either array changes the layout for both ends.
    for (const TTeamResult& team : message.Teams) {
        buffer.WriteInt32(team.FinalRank);
        buffer.WriteInt32(team.FinalScore);
        buffer.WriteInt32(team.FinalLaps);
        buffer.WriteInt32(team.FinalFlags);
    }
    for (const TPlayerResult& player : message.Players) {
        buffer.WriteInt32(player.LastScore);
        buffer.WriteInt32(player.LastLaps);
        buffer.WriteInt32(player.LastFlags);
    }
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgKick& message) {
    Trace(TraceGameMessages + 55);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgAddLocalPlayer& message) {
    Trace(TraceGameMessages + 56);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgLobbyCommand& message) {
    Trace(TraceGameMessages + 57);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.Command);
    // Both arguments and the text are sent whatever Command is, so the layout does not depend on
    // the command.
    buffer.WriteInt32(message.B);
    buffer.WriteInt32(message.C);
    buffer.WriteWideString(message.Text);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgResendFrames& message) {
    Trace(TraceGameMessages + 58);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    // An empty or very long list can be written, but ValidateMessage refuses one that is empty or
    // above MaxResendSteps.
    WriteInt32Count(buffer, message.Steps.size());
    for (int32_t step : message.Steps) {
        buffer.WriteInt32(step);
    }
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgRemoveLocalPlayer& message) {
    Trace(TraceGameMessages + 59);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.PlayerKey);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgPlayerLeft& message) {
    Trace(TraceGameMessages + 60);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.PlayerKey);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgSyncCheck& message) {
    Trace(TraceGameMessages + 61);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    // The fields are packed without padding, so Row starts at byte 5 and the whole message is 4 +
    // 1 + 4 + 1 = 10 bytes.
    buffer.WriteByte(message.Progress);
    buffer.WriteInt32(message.Row);
    buffer.WriteByte(message.SyncBits);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgCannotStart& message) {
    Trace(TraceGameMessages + 62);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.Reason);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgServerFrames& message) {
    Trace(TraceGameMessages + 63);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    // These frames carry no check bytes. The flag follows directly after the last frame, so it is
    // found only if the frames are read in the same form.
    WriteFrames(buffer, message.Frames, false);
    buffer.WriteBoolean(message.Desynch);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgPing& message) {
    Trace(TraceGameMessages + 64);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.Slot);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgCreateGame& message) {
    Trace(TraceGameMessages + 65);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteWideString(message.GameName);
    buffer.WriteWideString(message.Description);
    buffer.WriteWideString(message.Password);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgJoinGame& message) {
    Trace(TraceGameMessages + 66);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.GameId);
    // Written even when empty, as a length of 0. The reader also takes a message that leaves it
    // out.
    buffer.WriteWideString(message.Password);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgGameListRequest& message) {
    Trace(TraceGameMessages + 67);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgGameList& message) {
    Trace(TraceGameMessages + 68);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    WriteInt32Count(buffer, message.Games.size());
    for (const TGameEntry& game : message.Games) {
        WriteGameEntry(buffer, game);
    }
    // Stands behind the games, so its position depends on their number and the length of their
    // texts.
    buffer.WriteInt32(message.PlayerCount);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgLeaveGameRequest& message) {
    Trace(TraceGameMessages + 69);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgLeaveGame& message) {
    Trace(TraceGameMessages + 70);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.Reason);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgServerLogin& message) {
    Trace(TraceGameMessages + 71);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteWideString(message.PlayerName);
    // Both versions take four bytes here, while TMsgJoinRequest sends its versions in two.
    buffer.WriteInt32(message.GameTalkVersion);
    buffer.WriteInt32(message.PhysicsVersion);
    // A four-byte count, unlike the single byte in TMsgJoinRequest, so the two layouts cannot
    // share a reader.
    WriteInt32Count(buffer, message.LevelAvailability.size());
    WriteBytes(buffer, message.LevelAvailability);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgGameDetailsRequest& message) {
    Trace(TraceGameMessages + 72);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.GameId);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgGameDetails& message) {
    Trace(TraceGameMessages + 73);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    // The id goes out twice, here and inside the game entry. They are separate fields, and nothing
    // here makes them equal.
    buffer.WriteInt32(message.GameId);
    WriteGameEntry(buffer, message.Game);
    buffer.WriteWideString(message.PlayerNames);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgDesynchWarning& message) {
    Trace(TraceGameMessages + 74);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgTimeScale& message) {
    Trace(TraceGameMessages + 75);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.EventKey);
    // The four numbers travel as raw bits, so the receiver gets the same values without rounding.
    // With the number and the key the message is 24 bytes.
    buffer.WriteSingle(message.Factor);
    buffer.WriteSingle(message.RampUp);
    buffer.WriteSingle(message.Hold);
    buffer.WriteSingle(message.RampDown);
    return !buffer.Failed();
}

bool WriteMessage(TSendBuffer& buffer, const TMsgCreateFailed& message) {
    Trace(TraceGameMessages + 76);
    return WriteNumberOnly(buffer, message.Number);
}

bool WriteMessage(TSendBuffer& buffer, const TMsgVersionMismatch& message) {
    Trace(TraceGameMessages + 77);
    buffer.Clear();
    buffer.WriteInt32(message.Number);
    buffer.WriteInt32(message.Value);
    return !buffer.Failed();
}

// --- Readers ---

bool ReadMessage(std::span<const uint8_t> payload, TMsgJoinRequest& message) {
    Trace(TraceGameMessages + 78);
    TMessageReader reader(payload);
    // Compares with the number the passed struct already holds, so it must be set before the call.
    // As in the readers below, a wrong number leaves the fields untouched, a later failure can
    // leave them partly filled, and bytes after the last field are ignored.
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.PlayerName = reader.ReadWideString(MaxReceivedNameLength);
    message.ProtocolVersion = reader.ReadInt16();
    // Set before the version test, so a sender with the older layout ends up with this physics
    // version and no level bytes instead of leftovers from an earlier message.
    message.PhysicsVersion = PeerPhysicsVersion;
    message.LevelAvailability.clear();
    if (!reader.Failed() && message.ProtocolVersion >= PeerProtocolVersion) {
        message.PhysicsVersion = reader.ReadInt16();
        const int32_t count = reader.ReadByte();
        ReadBytes(reader, count, message.LevelAvailability);
    }
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgJoinRefused& message) {
    Trace(TraceGameMessages + 79);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Code = reader.ReadInt32();
    message.Progress = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgMatchStart& message) {
    Trace(TraceGameMessages + 80);
    TMessageReader reader(payload);
    // The order matters: each call consumes four bytes, and the second runs only if the first
    // number matched. A match start with some other number inside it is refused.
    if (!Opens(reader, message.Number) || !Opens(reader, message.Lobby.Number)) {
        return false;
    }
    return ReadLobbyFields(reader, message.Lobby);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgClientInput& message) {
    Trace(TraceGameMessages + 81);
    TMessageReader reader(payload);
    const int32_t number = reader.ReadInt32();
    // Two message numbers share this layout, so Opens with its single expected number does not do.
    // The number that arrived is not stored, so a caller who needs to tell the two apart has to
    // keep it from GameMessageNumber.
    if (reader.Failed() || (number != msgInputFrames && number != msgServerFrames)) {
        return false;
    }
    message.Step = reader.ReadInt32();
    message.Count = reader.ReadByte();
    // Clears the slots past the received count, which would otherwise keep the controls of an
    // earlier message.
    message.Controls = {};
    if (!reader.CountFits(message.Count, 1)) {
        return false;
    }
    for (int32_t i = 0; i < message.Count; ++i) {
        const uint8_t control = reader.ReadByte();
        // Surplus bytes are read and dropped, but Count keeps the announced value, up to 255. Run
        // ValidateMessage before using Count as a bound for Controls.
        if (i < InputCapacity) {
            message.Controls[static_cast<size_t>(i)] = control;
        }
    }
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgHostFrames& message) {
    Trace(TraceGameMessages + 82);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    // Gives no result of its own; a bad count or a short frame shows only in the flag tested next.
    ReadFrames(reader, message.Frames, true);
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgLobbyState& message) {
    Trace(TraceGameMessages + 83);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    return ReadLobbyFields(reader, message);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgPlayerSetup& message) {
    Trace(TraceGameMessages + 84);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.PlayerKey = reader.ReadInt32();
    message.TeamId = reader.ReadInt32();
    message.Ready = reader.ReadBoolean();
    message.NewName = reader.ReadWideString(MaxReceivedNameLength);
    message.AISkill = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgChat& message) {
    Trace(TraceGameMessages + 85);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    // Cleared before the count is read, so a refused count leaves no lines of an earlier message.
    message.Lines.clear();
    const int32_t count = reader.ReadInt32();
    // With 20 bytes left and at least 8 a line, two lines can fit and a count of 3 is refused
    // before anything is allocated.
    if (!reader.CountFits(count, ChatLineMinBytes)) {
        return false;
    }
    message.Lines.resize(static_cast<size_t>(count));
    for (TChatMessageLine& line : message.Lines) {
        line.Text = reader.ReadWideString(MaxReceivedChatLength);
        line.Kind = reader.ReadInt32();
    }
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgLevelLoaded& message) {
    Trace(TraceGameMessages + 86);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgCountdown& message) {
    Trace(TraceGameMessages + 87);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.StepsLeft = reader.ReadInt32();
    message.Length = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgPause& message) {
    Trace(TraceGameMessages + 88);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Paused = reader.ReadBoolean();
    message.Slot = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgBackToLobby& message) {
    Trace(TraceGameMessages + 89);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgMatchResults& message) {
    Trace(TraceGameMessages + 90);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.EndStep = reader.ReadInt32();
    message.Winner = reader.ReadInt32();
    // The payload has no counts, so the receiver's own array sizes decide how much is read. A
    // short payload fills the rest with zeros and the function returns false.
    for (TTeamResult& team : message.Teams) {
        team.FinalRank = reader.ReadInt32();
        team.FinalScore = reader.ReadInt32();
        team.FinalLaps = reader.ReadInt32();
        team.FinalFlags = reader.ReadInt32();
    }
    for (TPlayerResult& player : message.Players) {
        player.LastScore = reader.ReadInt32();
        player.LastLaps = reader.ReadInt32();
        player.LastFlags = reader.ReadInt32();
    }
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgKick& message) {
    Trace(TraceGameMessages + 91);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgAddLocalPlayer& message) {
    Trace(TraceGameMessages + 92);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgLobbyCommand& message) {
    Trace(TraceGameMessages + 93);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Command = reader.ReadInt32();
    message.B = reader.ReadInt32();
    message.C = reader.ReadInt32();
    // "set", or the new name of a rename.
    message.Text = reader.ReadWideString(MaxReceivedNameLength);
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgResendFrames& message) {
    Trace(TraceGameMessages + 94);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Steps.clear();
    const int32_t count = reader.ReadInt32();
    // Because each step takes exactly four bytes, this one check covers the whole loop, which
    // cannot run short afterwards.
    if (!reader.CountFits(count, StepBytes)) {
        return false;
    }
    message.Steps.resize(static_cast<size_t>(count));
    for (int32_t& step : message.Steps) {
        step = reader.ReadInt32();
    }
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgRemoveLocalPlayer& message) {
    Trace(TraceGameMessages + 95);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.PlayerKey = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgPlayerLeft& message) {
    Trace(TraceGameMessages + 96);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.PlayerKey = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgSyncCheck& message) {
    Trace(TraceGameMessages + 97);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Progress = reader.ReadByte();
    message.Row = reader.ReadInt32();
    message.SyncBits = reader.ReadByte();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgCannotStart& message) {
    Trace(TraceGameMessages + 98);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Reason = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgServerFrames& message) {
    Trace(TraceGameMessages + 99);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    ReadFrames(reader, message.Frames, false);
    // If the frames failed, this comes out false without having been read, so it means something
    // only when the function returns true.
    message.Desynch = reader.ReadBoolean();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgPing& message) {
    Trace(TraceGameMessages + 100);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Slot = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgCreateGame& message) {
    Trace(TraceGameMessages + 101);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.GameName = reader.ReadWideString(MaxReceivedNameLength);
    message.Description = reader.ReadWideString(MaxReceivedChatLength);
    message.Password = reader.ReadWideString(MaxReceivedChatLength);
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgJoinGame& message) {
    Trace(TraceGameMessages + 102);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.GameId = reader.ReadInt32();
    // The server takes a join that ends after the game id as one without a password.
    message.Password.clear();
    // Bytes left over are the only sign that a password follows. One to three of them fail the
    // read, since the text's length alone needs four.
    if (!reader.Failed() && reader.Remaining() > 0) {
        message.Password = reader.ReadWideString(MaxReceivedChatLength);
    }
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgGameListRequest& message) {
    Trace(TraceGameMessages + 103);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgGameList& message) {
    Trace(TraceGameMessages + 104);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Games.clear();
    const int32_t count = reader.ReadInt32();
    // With 40 bytes left and at least 19 a game, a count of 2 passes and 3 is refused.
    if (!reader.CountFits(count, GameEntryMinBytes)) {
        return false;
    }
    message.Games.resize(static_cast<size_t>(count));
    for (TGameEntry& game : message.Games) {
        ReadGameEntry(reader, game);
    }
    message.PlayerCount = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgLeaveGameRequest& message) {
    Trace(TraceGameMessages + 105);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgLeaveGame& message) {
    Trace(TraceGameMessages + 106);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Reason = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgServerLogin& message) {
    Trace(TraceGameMessages + 107);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.PlayerName = reader.ReadWideString(MaxReceivedNameLength);
    message.GameTalkVersion = reader.ReadInt32();
    message.PhysicsVersion = reader.ReadInt32();
    const int32_t count = reader.ReadInt32();
    // The count is a full signed number from the payload; ReadBytes turns down a negative one and
    // one beyond the bytes left.
    ReadBytes(reader, count, message.LevelAvailability);
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgGameDetailsRequest& message) {
    Trace(TraceGameMessages + 108);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.GameId = reader.ReadInt32();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgGameDetails& message) {
    Trace(TraceGameMessages + 109);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.GameId = reader.ReadInt32();
    ReadGameEntry(reader, message.Game);
    // The players come as one text and not as a counted list, so it has a length limit of its own.
    message.PlayerNames = reader.ReadWideString(MaxReceivedPlayerListLength);
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgDesynchWarning& message) {
    Trace(TraceGameMessages + 110);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgTimeScale& message) {
    Trace(TraceGameMessages + 111);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.EventKey = reader.ReadInt32();
    message.Factor = reader.ReadSingle();
    message.RampUp = reader.ReadSingle();
    message.Hold = reader.ReadSingle();
    message.RampDown = reader.ReadSingle();
    return !reader.Failed();
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgCreateFailed& message) {
    Trace(TraceGameMessages + 112);
    return ReadNumberOnly(payload, message.Number);
}

bool ReadMessage(std::span<const uint8_t> payload, TMsgVersionMismatch& message) {
    Trace(TraceGameMessages + 113);
    TMessageReader reader(payload);
    if (!Opens(reader, message.Number)) {
        return false;
    }
    message.Value = reader.ReadInt32();
    return !reader.Failed();
}

// --- Validation ---

bool ValidateMessage(const TMsgJoinRequest& message) {
    Trace(TraceGameMessages + 114);
    // The host keeps the level bytes in the player's slot.
    return message.LevelAvailability.size() <= static_cast<size_t>(PlayerLevelFlagSize);
}

// Any Code and Progress pass, so code that acts on them must cope with values it does not know.
bool ValidateMessage(const TMsgJoinRefused&) {
    Trace(TraceGameMessages + 115);
    return true;
}

bool ValidateMessage(const TMsgMatchStart& message) {
    Trace(TraceGameMessages + 116);
    // The lobby state inside obeys the same rules as one sent alone, so a change to those rules
    // reaches match starts as well.
    return ValidateMessage(message.Lobby);
}

bool ValidateMessage(const TMsgClientInput& message) {
    Trace(TraceGameMessages + 117);
    // The reader accepts counts up to 255 and drops the surplus controls, so this is where a count
    // too large for one machine is refused.
    return InRange(message.Count, 0, MaxHumansPerMachine);
}

bool ValidateMessage(const TMsgHostFrames& message) {
    Trace(TraceGameMessages + 118);
    return ValidFrames(message.Frames);
}

bool ValidateMessage(const TMsgLobbyState& message) {
    Trace(TraceGameMessages + 119);
    // An empty player list passes. RecipientIndex is bounded by MaxPlayers, not by the number of
    // players that arrived.
    if (message.Players.size() > static_cast<size_t>(MaxPlayers) ||
        !InRange(message.RecipientIndex, 0, MaxPlayers - 1)) {
        return false;
    }
    // A pending level choice drops the level number unread.
    if (!message.LevelChoicePending && !InRange(message.Level, 0, NetGameLevelCount - 1)) {
        return false;
    }
    // Both are zero-based indexes, so the count itself is already out of range: with SpeedCount
    // entries the last valid index is SpeedCount - 1.
    if (!InRange(message.Mode, 0, ModeCount - 1) || !InRange(message.SpeedIndex, 0, SpeedCount - 1)) {
        return false;
    }
    // One player out of range refuses the whole state; the others are not kept.
    for (const TLobbyPlayer& player : message.Players) {
        if (!ValidLobbyPlayer(player)) {
            return false;
        }
    }
    return true;
}

bool ValidateMessage(const TMsgPlayerSetup& message) {
    Trace(TraceGameMessages + 120);
    // Both fields also accept -1, which the player entries of a lobby state do not. The key, the
    // ready flag and the name are not tested.
    return InRange(message.TeamId, -1, MaxTeams - 1) && InRange(message.AISkill, -1, HighestSkill);
}

bool ValidateMessage(const TMsgChat& message) {
    Trace(TraceGameMessages + 121);
    for (const TChatMessageLine& line : message.Lines) {
        // Depends on the kinds being numbered without a break from ChatKindTyped to ChatKindLast.
        // A new kind has to stay within them or move the last one. A message without lines passes.
        if (!InRange(line.Kind, ChatKindTyped, ChatKindLast)) {
            return false;
        }
    }
    return true;
}

bool ValidateMessage(const TMsgLevelLoaded&) {
    Trace(TraceGameMessages + 122);
    return true;
}

bool ValidateMessage(const TMsgCountdown&) {
    Trace(TraceGameMessages + 123);
    return true;
}

bool ValidateMessage(const TMsgPause&) {
    Trace(TraceGameMessages + 124);
    // The slot is clamped into the receiver's slots.
    return true;
}

bool ValidateMessage(const TMsgBackToLobby&) {
    Trace(TraceGameMessages + 125);
    return true;
}

bool ValidateMessage(const TMsgMatchResults& message) {
    Trace(TraceGameMessages + 126);
    // Winner may be -1 or a team index. Ranks, scores, laps and flags are passed on unbounded.
    return InRange(message.Winner, -1, MaxTeams - 1);
}

bool ValidateMessage(const TMsgKick&) {
    Trace(TraceGameMessages + 127);
    return true;
}

bool ValidateMessage(const TMsgAddLocalPlayer&) {
    Trace(TraceGameMessages + 128);
    return true;
}

// Works as a condition on one command only: adding a computer player with skill 4 passes and with
// 5 fails, while with another command B may be any number.
bool ValidateMessage(const TMsgLobbyCommand& message) {
    Trace(TraceGameMessages + 129);
    // The server clamps the level, mode, team and speed arguments, but takes the skill of a new computer
    // player as it comes.
    return message.Command != LobbyCommandAddBot || InRange(message.B, 0, HighestSkill);
}

// A request has to name at least one step and at most MaxResendSteps. Step 0 passes, and so does
// the same step named twice.
bool ValidateMessage(const TMsgResendFrames& message) {
    Trace(TraceGameMessages + 130);
    if (message.Steps.empty() || message.Steps.size() > static_cast<size_t>(MaxResendSteps)) {
        return false;
    }
    for (int32_t step : message.Steps) {
        if (step < 0) {
            return false;
        }
    }
    return true;
}

bool ValidateMessage(const TMsgRemoveLocalPlayer&) {
    Trace(TraceGameMessages + 131);
    return true;
}

bool ValidateMessage(const TMsgPlayerLeft&) {
    Trace(TraceGameMessages + 132);
    return true;
}

bool ValidateMessage(const TMsgSyncCheck& message) {
    Trace(TraceGameMessages + 133);
    // Only a negative row is refused. There is no upper bound here, and the two byte fields may
    // hold any value.
    return message.Row >= 0;
}

bool ValidateMessage(const TMsgCannotStart&) {
    Trace(TraceGameMessages + 134);
    return true;
}

bool ValidateMessage(const TMsgServerFrames& message) {
    Trace(TraceGameMessages + 135);
    return ValidFrames(message.Frames);
}

bool ValidateMessage(const TMsgPing& message) {
    Trace(TraceGameMessages + 136);
    // Slots count from 0, so PingSlotCount itself is refused.
    return InRange(message.Slot, 0, PingSlotCount - 1);
}

bool ValidateMessage(const TMsgCreateGame&) {
    Trace(TraceGameMessages + 137);
    return true;
}

bool ValidateMessage(const TMsgJoinGame&) {
    Trace(TraceGameMessages + 138);
    return true;
}

bool ValidateMessage(const TMsgGameListRequest&) {
    Trace(TraceGameMessages + 139);
    return true;
}

// The number of games needs no test here, as the reader has already held it against the size of
// the payload. The values inside the entries are not bounded.
bool ValidateMessage(const TMsgGameList&) {
    Trace(TraceGameMessages + 140);
    return true;
}

bool ValidateMessage(const TMsgLeaveGameRequest&) {
    Trace(TraceGameMessages + 141);
    return true;
}

bool ValidateMessage(const TMsgLeaveGame&) {
    Trace(TraceGameMessages + 142);
    return true;
}

bool ValidateMessage(const TMsgServerLogin& message) {
    Trace(TraceGameMessages + 143);
    // The four-byte count lets a long payload bring far more bytes than a join request can, so
    // this test is what holds them to the same size.
    return message.LevelAvailability.size() <= static_cast<size_t>(PlayerLevelFlagSize);
}

bool ValidateMessage(const TMsgGameDetailsRequest&) {
    Trace(TraceGameMessages + 144);
    return true;
}

bool ValidateMessage(const TMsgGameDetails&) {
    Trace(TraceGameMessages + 145);
    return true;
}

bool ValidateMessage(const TMsgDesynchWarning&) {
    Trace(TraceGameMessages + 146);
    return true;
}

// Tests only that the four numbers are finite, so zero and negative values pass. One field that is
// not finite refuses the message.
bool ValidateMessage(const TMsgTimeScale& message) {
    Trace(TraceGameMessages + 147);
    // The receiver clamps the factor and the times; a NaN or an infinity passes through a clamp and would
    // stall the production of frames.
    return std::isfinite(message.Factor) && std::isfinite(message.RampUp) && std::isfinite(message.Hold) &&
           std::isfinite(message.RampDown);
}

bool ValidateMessage(const TMsgCreateFailed&) {
    Trace(TraceGameMessages + 148);
    return true;
}

bool ValidateMessage(const TMsgVersionMismatch&) {
    Trace(TraceGameMessages + 149);
    return true;
}

} // namespace wx
