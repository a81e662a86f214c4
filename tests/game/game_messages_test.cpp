/*
 * Checks the binary form of the game's network messages in both directions. A message struct is
 * written into a send buffer, the bytes are compared with those of an independent data writer or
 * with bytes spelled out by hand, and then they are read back. Reading and validating are two
 * separate steps: ReadMessage refuses what does not fit the layout or its length bounds, and
 * ValidateMessage refuses values outside their ranges. The later tests damage valid messages one
 * value at a time and finish with the limits of the reader and the send buffer themselves.
 */
#include "game/game_messages.h"

#include "datagen/game_message_writer.h"
#include "datagen/typed_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace dg = wx::datagen;
using Bytes = std::vector<uint8_t>;

// The message is copied out of the buffer, so the bytes outlive it. Message() covers what was
// written and not the buffer's whole capacity.
Bytes Written(const TSendBuffer& buffer) {
    return {buffer.Message().begin(), buffer.Message().end()};
}

template <typename Message> Bytes Write(const Message& message) {
    TSendBuffer buffer;
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. If the
    // write fails, the bytes so far are still returned and the comparison in the caller fails as
    // well.
    EXPECT_TRUE(WriteMessage(buffer, message));
    return Written(buffer);
}

// The game's writer makes the bytes the data writer makes from the layout; the reader gives the message
// back whole, valid and under its own number; and no shorter payload reads as the message, but for the
// lengths the receiver takes short on purpose.
template <typename Message>
void ExpectWholeTrip(const char* name, const Message& message, const Bytes& layout,
                     const std::vector<size_t>& shortLengthsTaken = {}) {
    SCOPED_TRACE(name);
    const Bytes bytes = Write(message);
    EXPECT_EQ(bytes, layout);
    Message read;
    // Reading has to succeed before the comparisons below mean anything, hence the ASSERT.
    ASSERT_TRUE(ReadMessage(bytes, read));
    EXPECT_TRUE(read == message);
    EXPECT_TRUE(ValidateMessage(read));
    EXPECT_EQ(GameMessageNumber(bytes), Message::Number);
    // Each proper prefix is tried, from the empty payload to one byte less than the whole. The
    // target is built anew for every length, so nothing from an earlier read can help a later one.
    for (size_t length = 0; length < bytes.size(); ++length) {
        Message cut;
        const bool taken =
            std::find(shortLengthsTaken.begin(), shortLengthsTaken.end(), length) != shortLengthsTaken.end();
        EXPECT_EQ(ReadMessage(std::span(bytes.data(), length), cut), taken) << "cut to " << length << " bytes";
    }
}

// The values are derived from the key, so that records differ and a swapped or shifted field shows
// up. Key 2 as a human gives net id 0x5002, split index 1, 2 wins, mode wins 1 0 2 2 and ready; a
// computer player has net id 0 and skill 3.
dg::LobbyPlayerFields SamplePlayer(std::u16string name, int32_t key, int32_t team, bool bot) {
    dg::LobbyPlayerFields player;
    player.Name = std::move(name);
    player.NetId = bot ? 0 : 0x5000 + key;
    player.TeamId = team;
    player.IsBot = bot;
    player.AISkill = bot ? 3 : 0;
    player.Key = key;
    player.SplitIndex = key == 2 ? 1 : 0;
    player.Wins = key;
    player.ModeWins = {1, 0, 2, key};
    player.Games = 7;
    player.GamesPerWin = -1;
    player.Ready = key % 2 == 0;
    player.Present = true;
    return player;
}

// Builds the lobby in the two forms that exist on the wire, one sent by a hosting game and one
// sent by the server. Level 20, mode 3, speed 5 and team 8 are the highest values that validation
// accepts, so the samples also travel at the upper bounds.
dg::LobbyStateFields SampleLobby(bool fromServer) {
    dg::LobbyStateFields lobby;
    lobby.FromServer = fromServer;
    lobby.RecipientIndex = fromServer ? 0 : 2;
    lobby.GameName = u"Wobbix \u00c4rena";
    lobby.LevelChoicePending = false;
    lobby.Players = {SamplePlayer(u"Ann", 1, 0, false), SamplePlayer(u"Bo", 2, 4, false),
                     SamplePlayer(u"Robo", 3, 8, true)};
    lobby.Level = 20;
    lobby.Mode = 3;
    lobby.SpeedIndex = 5;
    lobby.Targets = {2500, 500, 3, 7};
    lobby.CatchUp = true;
    lobby.RaceOnAfterFinish = false;
    lobby.ReservedRule = true;
    // Four different bytes make a wrong byte order visible.
    lobby.NextKey = 0x01020304;
    lobby.DefaultTargets = true;
    lobby.TeamPassing = true;
    lobby.FlagRotation = 2;
    lobby.LevelPlayable = true;
    if (fromServer) {
        // Only the server's form carries flags per level; in the other form the list stays empty.
        lobby.LevelFlags = {4, 0, 4, 4, 0};
    }
    return lobby;
}

// The same lobby as the game holds it.
TMsgLobbyState GameLobby(const dg::LobbyStateFields& lobby) {
    TMsgLobbyState state;
    state.RecipientIndex = lobby.RecipientIndex;
    state.GameName = lobby.GameName;
    state.LevelChoicePending = lobby.LevelChoicePending;
    for (const dg::LobbyPlayerFields& p : lobby.Players) {
        // The record is filled by position, so this order has to match the order of the fields in
        // TLobbyPlayer.
        state.Players.push_back({p.Name, p.NetId, p.TeamId, p.IsBot, p.AISkill, p.Key, p.SplitIndex, p.Wins, p.ModeWins,
                                 p.Games, p.GamesPerWin, p.Ready, p.Present});
    }
    state.Level = lobby.Level;
    state.Mode = lobby.Mode;
    state.SpeedIndex = lobby.SpeedIndex;
    state.Targets = lobby.Targets;
    state.CatchUp = lobby.CatchUp;
    state.RaceOnAfterFinish = lobby.RaceOnAfterFinish;
    state.ReservedRule = lobby.ReservedRule;
    // The same four bytes mean different things by sender: the server puts the default-targets
    // flag there, a hosting game its next key. A hosting game's DefaultTargets is therefore not
    // carried over, although the sample sets it.
    state.RuleBytes = lobby.FromServer ? ServerRuleBytes(lobby.DefaultTargets) : lobby.NextKey;
    state.TeamPassing = lobby.TeamPassing;
    state.FlagRotation = lobby.FlagRotation;
    state.LevelPlayable = lobby.LevelPlayable;
    // The mark tells the receiver which of the two forms it has: 0 for the server, 1 for a hosting
    // game.
    state.SenderMark = lobby.FromServer ? 0 : 1;
    state.LevelFlags = lobby.FromServer ? lobby.LevelFlags : Bytes{};
    return state;
}

// Builds a frame whose column count follows from the controls; checks that are not given become 0.
// A frame has nine places for checks, so no more than nine controls may be passed. A wider frame
// has to be made by changing ColumnCount afterwards.
TMessageFrame Frame(int32_t step, std::vector<uint8_t> controls, std::vector<uint8_t> checks) {
    TMessageFrame frame;
    frame.Step = step;
    frame.ColumnCount = static_cast<int32_t>(controls.size());
    for (size_t j = 0; j < controls.size(); ++j) {
        frame.Controls[j] = controls[j];
        frame.Checks[j] = j < checks.size() ? checks[j] : 0;
    }
    return frame;
}

TEST(GameMessagesTest, EveryLobbyAndMatchMessageTravelsWholeInItsLayout) {
    const Bytes levels = {4, 4, 0, 4};
    ExpectWholeTrip("join request", TMsgJoinRequest{u"Ann", 3, 1, levels},
                    dg::JoinRequestMessage(u"Ann", 3, 1, levels));
    // With 2 in the place where the request above has 3, neither the 7 nor the level bytes handed
    // to the data writer may reach the wire. The reader then supplies 1 and an empty list, which
    // is what the message on the left expects.
    ExpectWholeTrip("join request of an old program", TMsgJoinRequest{u"Old", 2, 1, {}},
                    dg::JoinRequestMessage(u"Old", 2, 7, levels));
    // The data writer takes the plain number 1, which pins the value of the named constant on the
    // wire. Other calls here and below do the same.
    ExpectWholeTrip("join refused", TMsgJoinRefused{JoinRefusedMatchRunning, 42}, dg::JoinRefusedMessage(1, 42));
    ExpectWholeTrip("lobby state of a hosting game", GameLobby(SampleLobby(false)),
                    dg::LobbyStateMessage(SampleLobby(false)));
    ExpectWholeTrip("lobby state of the server", GameLobby(SampleLobby(true)),
                    dg::LobbyStateMessage(SampleLobby(true)));
    ExpectWholeTrip("match start", TMsgMatchStart{GameLobby(SampleLobby(false))},
                    dg::MatchStartMessage(SampleLobby(false)));
    ExpectWholeTrip("player setup", TMsgPlayerSetup{7, -1, true, u"Neo", 2},
                    dg::PlayerSetupMessage(7, -1, true, u"Neo", 2));
    const std::vector<dg::ChatLineFields> lines = {{u"hello", 0}, {u"Bo", 2}};
    ExpectWholeTrip("chat", TMsgChat{{{u"hello", 0}, {u"Bo", 2}}}, dg::ChatMessage(lines));
    ExpectWholeTrip("level loaded", TMsgLevelLoaded{}, dg::LevelLoadedMessage());
    ExpectWholeTrip("countdown", TMsgCountdown{180, 240}, dg::CountdownMessage(180, 240));
    ExpectWholeTrip("pause", TMsgPause{true, 3}, dg::PauseMessage(true, 3));
    ExpectWholeTrip("back to lobby", TMsgBackToLobby{}, dg::BackToLobbyMessage());

    TMsgMatchResults results;
    results.EndStep = 12345;
    results.Winner = 4;
    std::array<dg::TeamResultFields, 9> teams{};
    std::array<dg::PlayerResultFields, 9> players{};
    for (int32_t i = 0; i < 9; ++i) {
        // Each row has its own values, some of them negative, so exchanged rows or fields are
        // noticed. Row 4 is a team of 5, 400, 1, -4 and a player of 40, 4, 5.
        results.Teams[i] = {i + 1, 100 * i, i % 3, -i};
        results.Players[i] = {10 * i, i, 9 - i};
        teams[i] = {i + 1, 100 * i, i % 3, -i};
        players[i] = {10 * i, i, 9 - i};
    }
    ExpectWholeTrip("match results", results, dg::MatchResultsMessage(12345, 4, teams, players));
    ExpectWholeTrip("kick", TMsgKick{}, dg::KickMessage());
    ExpectWholeTrip("add local player", TMsgAddLocalPlayer{}, dg::AddLocalPlayerMessage());
    ExpectWholeTrip("remove local player", TMsgRemoveLocalPlayer{11}, dg::RemoveLocalPlayerMessage(11));
    ExpectWholeTrip("player left", TMsgPlayerLeft{12}, dg::PlayerLeftMessage(12));
}

TEST(GameMessagesTest, EveryLockstepMessageTravelsWholeInItsLayout) {
    const Bytes controls = {0x11, 0x80};
    // The struct has room for four local players, but just the first two controls are sent, as the
    // count says. The other two must be 0, because the reader leaves them so and the messages are
    // compared whole.
    ExpectWholeTrip("client input", TMsgClientInput{900, 2, {0x11, 0x80, 0, 0}}, dg::ClientInputMessage(900, controls));

    // The middle frame has no columns at all, which is allowed and must not disturb the frame
    // after it.
    const std::vector<dg::FrameFields> hostFrames = {{31, {1, 2, 3}, {9, 8, 7}}, {30, {}, {}}, {29, {5}, {0}}};
    ExpectWholeTrip("frames of a hosting game",
                    TMsgHostFrames{{Frame(31, {1, 2, 3}, {9, 8, 7}), Frame(30, {}, {}), Frame(29, {5}, {0})}},
                    dg::HostFramesMessage(hostFrames));
    ExpectWholeTrip("frames of a hosting game with no frame", TMsgHostFrames{}, dg::HostFramesMessage({}));

    // The server's frames are written without check bytes, so the checks stay empty here. The flag
    // after the list travels with the message.
    const std::vector<dg::FrameFields> serverFrames = {{100, {1, 2}, {}}, {101, {3, 4}, {}}};
    ExpectWholeTrip("frames of the server", TMsgServerFrames{{Frame(100, {1, 2}, {}), Frame(101, {3, 4}, {})}, true},
                    dg::ServerFramesMessage(serverFrames, true));
    const std::vector<int32_t> steps = {40, 41, 45};
    ExpectWholeTrip("resend request", TMsgResendFrames{steps}, dg::ResendFramesMessage(steps));
    ExpectWholeTrip("sync check", TMsgSyncCheck{55, 12, 0xA5}, dg::SyncCheckMessage(55, 12, 0xA5));
    ExpectWholeTrip("time scale", TMsgTimeScale{6000, 1.3f, 50.0f, 400.5f, 25.0f},
                    dg::TimeScaleMessage(6000, 1.3f, 50.0f, 400.5f, 25.0f));
}

TEST(GameMessagesTest, EveryServerMessageTravelsWholeInItsLayout) {
    ExpectWholeTrip("lobby command", TMsgLobbyCommand{LobbyCommandChooseLevel, 0, 0, u"set"},
                    dg::LobbyCommandMessage(13, 0, 0, u"set"));
    ExpectWholeTrip("cannot start", TMsgCannotStart{2}, dg::CannotStartMessage(2));
    ExpectWholeTrip("ping", TMsgPing{9}, dg::PingMessage(9));
    ExpectWholeTrip("create game", TMsgCreateGame{u"Fun", u"all welcome", u"pw"},
                    dg::CreateGameMessage(u"Fun", u"all welcome", u"pw"));
    // A join that ends after the game id is one without a password.
    ExpectWholeTrip("join game", TMsgJoinGame{77, u"pw"}, dg::JoinGameMessage(77, u"pw"), {8});
    // An empty password is still written with its length, so the full message is longer than 8
    // bytes. Cut after the 4 bytes of the number and the 4 of the game id, it is accepted and
    // means the same.
    ExpectWholeTrip("join game without a password", TMsgJoinGame{77, u""}, dg::JoinGameMessage(77, u""), {8});
    TMsgJoinGame join;
    // The bytes are little-endian: 0x07D1 is 2001, the message's number, and 0x4D is game 77.
    const Bytes idOnly = {0xD1, 0x07, 0x00, 0x00, 0x4D, 0x00, 0x00, 0x00};
    ASSERT_TRUE(ReadMessage(idOnly, join));
    EXPECT_EQ(join.GameId, 77);
    EXPECT_EQ(join.Password, u"");
    ExpectWholeTrip("game list request", TMsgGameListRequest{}, dg::GameListRequestMessage());
    const std::vector<dg::GameEntryFields> games = {{u"Fun", u"all welcome", u"", 77, 3, 2, 1},
                                                    {u"Quiet", u"", u"", 78, 1, 0, 0}};
    ExpectWholeTrip("game list",
                    TMsgGameList{{{u"Fun", u"all welcome", u"", 77, 3, 2, 1}, {u"Quiet", u"", u"", 78, 1, 0, 0}}, 31},
                    dg::GameListMessage(games, 31));
    ExpectWholeTrip("leave game request", TMsgLeaveGameRequest{}, dg::LeaveGameRequestMessage());
    ExpectWholeTrip("leave game", TMsgLeaveGame{7}, dg::LeaveGameMessage(7));
    // With parentheses this is 21 bytes of value 4; braces would make a list of the two bytes 21
    // and 4.
    const Bytes levels(21, 4);
    ExpectWholeTrip("server login", TMsgServerLogin{u"Ann", 1, 1, levels},
                    dg::ServerLoginMessage(u"Ann", 1, 1, levels));
    ExpectWholeTrip("game details request", TMsgGameDetailsRequest{78}, dg::GameDetailsRequestMessage(78));
    ExpectWholeTrip("game details", TMsgGameDetails{78, {u"Quiet", u"", u"", 78, 1, 0, 0}, u"Ann, Bo"},
                    dg::GameDetailsMessage(78, games[1], u"Ann, Bo"));
    ExpectWholeTrip("desynch warning", TMsgDesynchWarning{}, dg::DesynchWarningMessage());
    ExpectWholeTrip("create failed", TMsgCreateFailed{}, dg::CreateFailedMessage());
    ExpectWholeTrip("version mismatch", TMsgVersionMismatch{}, dg::VersionMismatchMessage());
}

// Spelled-out bytes catch a change that the game's writer and the data writer would make together.
// 0x03EA is 1002 and 0x2710 is step 10000, lowest byte first. After the count of 2 exactly two
// control bytes follow, not the four the struct has room for.
TEST(GameMessagesTest, AClientsInputHasItsFixedBytes) {
    const Bytes golden = {0xEA, 0x03, 0x00, 0x00, // 1002
                          0x10, 0x27, 0x00, 0x00, // step 10000
                          0x02,                   // two local players
                          0x05, 0xC0};
    EXPECT_EQ(Write(TMsgClientInput{10000, 2, {0x05, 0xC0, 0, 0}}), golden);
    TMsgClientInput read;
    ASSERT_TRUE(ReadMessage(golden, read));
    EXPECT_EQ(read.Count, 2);
    EXPECT_EQ(read.Controls[1], 0xC0);
}

// The number 1002 is the same as that of a client's input, so the bytes alone do not tell the two
// apart; the receiver has to know which one it expects. Each column is a pair of control and
// check, so a frame takes 4 + 1 + 2 * columns bytes: 9 for step 42 and 7 for step 41.
TEST(GameMessagesTest, AHostingGamesFramesHaveTheirFixedBytes) {
    const Bytes golden = {0xEA, 0x03, 0x00, 0x00,       // 1002
                          0x02,                         // two frames, newest first
                          0x2A, 0x00, 0x00, 0x00, 0x02, // step 42, two columns
                          0x01, 0x07, 0x00, 0x00,       // (control, check) of slots 0 and 1
                          0x29, 0x00, 0x00, 0x00, 0x01, 0x81, 0xFF};
    EXPECT_EQ(Write(TMsgHostFrames{{Frame(42, {1, 0}, {7, 0}), Frame(41, {0x81}, {0xFF})}}), golden);
    TMsgHostFrames read;
    ASSERT_TRUE(ReadMessage(golden, read));
    ASSERT_EQ(read.Frames.size(), 2u);
    EXPECT_EQ(read.Frames[1].Checks[0], 0xFF);
}

// One player, so that the record's layout shows whole.
TMsgLobbyState OnePlayerLobby() {
    // The rule bytes, the sender's mark, the level flags and the playable flag are not set here,
    // because the two tests that use this lobby differ in them.
    TMsgLobbyState state;
    state.RecipientIndex = 1;
    state.GameName = u"G";
    state.Players = {{u"A", 5, 2, false, 0, 9, 0, 1, {0, 1, 0, 0}, 3, 0, true, true}};
    state.Level = 7;
    state.Mode = 2;
    state.SpeedIndex = 4;
    state.Targets = {2500, 500, 3, 3};
    state.CatchUp = true;
    state.ReservedRule = true;
    state.TeamPassing = true;
    state.FlagRotation = 1;
    return state;
}

// This is the part that both senders write alike, up to the reserved rule. Numbers have four
// bytes, lowest first, so 2500 is C4 09 00 00. A text is its count of units followed by two bytes
// per unit, and a flag is one byte. The tests add the tail that depends on the sender.
const Bytes LobbyHead = {0xEB, 0x03, 0x00, 0x00,             // 1003
                         0x01, 0x00, 0x00, 0x00,             // one player
                         0x01, 0x00, 0x00, 0x00,             // the recipient is slot 1
                         0x01, 0x00, 0x00, 0x00, 0x47, 0x00, // "G"
                         0x00,                               // the level is chosen
                         // the player: "A", net id 5, team 2, human, skill 0, key 9, split 0, 1 win, mode wins
                         // 0 1 0 0, 3 games, 0 games per win, ready, present
                         0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01,
                         // level 7, race, speed 4, targets 2500 500 3 3
                         0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xC4, 0x09, 0x00, 0x00,
                         0xF4, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                         // catch-up, no race on after finish, the reserved rule
                         0x01, 0x00, 0x01};

TEST(GameMessagesTest, AHostingGamesLobbyStateHasItsFixedBytes) {
    TMsgLobbyState state = OnePlayerLobby();
    state.RuleBytes = 10; // NextKey
    state.SenderMark = 1;
    // The shared head is copied and then extended, so that the constant stays as it is for the
    // other test.
    Bytes golden = LobbyHead;
    golden.insert(golden.end(), {0x0A, 0x00, 0x00, 0x00, // NextKey 10
                                 0x01, 0x01, 0x00,       // team passing, flag rotation 1, not playable by all
                                 0x01,                   // a hosting game's mark
                                 0x00});                 // no level flags
    EXPECT_EQ(Write(state), golden);
    TMsgLobbyState read;
    ASSERT_TRUE(ReadMessage(golden, read));
    EXPECT_TRUE(read == state);
}

TEST(GameMessagesTest, TheServersLobbyStateHasItsFixedBytes) {
    TMsgLobbyState state = OnePlayerLobby();
    // The flag takes the lowest of the four bytes, so true is written as 01 00 00 00, at the place
    // where a hosting game has its next key.
    state.RuleBytes = ServerRuleBytes(true);
    state.LevelPlayable = true;
    state.LevelFlags = {4, 0, 4};
    Bytes golden = LobbyHead;
    // The count of level flags is a single byte, 3, and the three flags follow it directly.
    golden.insert(golden.end(), {0x01, 0x00, 0x00, 0x00, // DefaultTargets, then three zero bytes
                                 0x01, 0x01, 0x01,       // team passing, flag rotation 1, playable by all
                                 0x00,                   // the server's mark
                                 0x03, 0x04, 0x00, 0x04});
    EXPECT_EQ(Write(state), golden);
    TMsgLobbyState read;
    ASSERT_TRUE(ReadMessage(golden, read));
    EXPECT_TRUE(ServerDefaultTargets(read));
    EXPECT_EQ(read.LevelFlags, (Bytes{4, 0, 4}));
    // Only the rule bytes are changed, which shows that ServerDefaultTargets follows them and no
    // other field.
    read.RuleBytes = ServerRuleBytes(false);
    EXPECT_FALSE(ServerDefaultTargets(read));
}

// Each bound is tried on both sides where it matters: the last accepted value and the first
// refused one. A case changes one thing in an otherwise valid message, so a refusal can be put
// down to that change. The checks are stored as functions and run in the loop at the end.
TEST(GameMessagesTest, OutOfRangeValuesAreRefusedAndTheirBoundsAccepted) {
    struct Case {
        const char* What;
        std::function<bool()> Valid;
        bool Expected;
    };
    // Starts from a valid lobby every time and applies the given change to a fresh copy, so the
    // cases cannot influence each other.
    auto lobby = [](auto change) {
        TMsgLobbyState state = GameLobby(SampleLobby(false));
        change(state);
        return ValidateMessage(state);
    };
    // Changes the first player only. One bad record must be enough to have the whole lobby
    // refused.
    auto player = [&lobby](auto change) { return lobby([&](TMsgLobbyState& s) { change(s.Players[0]); }); };
    const std::vector<TLobbyPlayer> ninePlayers(9, GameLobby(SampleLobby(false)).Players[0]);
    const Case cases[] = {
        {"nine players", [&] { return lobby([&](TMsgLobbyState& s) { s.Players = ninePlayers; }); }, true},
        {"ten players", [&] { return lobby([&](TMsgLobbyState& s) { s.Players.resize(10, ninePlayers[0]); }); }, false},
        {"no players, recipient 0",
         [&] {
             // With an empty player list, recipient 0 is still accepted, because the recipient is
             // held against fixed bounds and not against the number of players. Recipient 8 in a
             // lobby of three passes for the same reason.
             return lobby([](TMsgLobbyState& s) {
                 s.Players.clear();
                 s.RecipientIndex = 0;
             });
         },
         true},
        {"recipient -1", [&] { return lobby([](TMsgLobbyState& s) { s.RecipientIndex = -1; }); }, false},
        {"recipient 8", [&] { return lobby([](TMsgLobbyState& s) { s.RecipientIndex = 8; }); }, true},
        {"recipient 9", [&] { return lobby([](TMsgLobbyState& s) { s.RecipientIndex = 9; }); }, false},
        {"level 21", [&] { return lobby([](TMsgLobbyState& s) { s.Level = 21; }); }, false},
        {"level -1", [&] { return lobby([](TMsgLobbyState& s) { s.Level = -1; }); }, false},
        {"level -1 while the choice is pending",
         [&] {
             return lobby([](TMsgLobbyState& s) {
                 // Level -1 stands for no level yet and is valid only together with the pending
                 // flag; the case before it shows the same value being refused without it.
                 s.Level = -1;
                 s.LevelChoicePending = true;
             });
         },
         true},
        {"mode 4", [&] { return lobby([](TMsgLobbyState& s) { s.Mode = 4; }); }, false},
        {"mode -1", [&] { return lobby([](TMsgLobbyState& s) { s.Mode = -1; }); }, false},
        {"speed 6", [&] { return lobby([](TMsgLobbyState& s) { s.SpeedIndex = 6; }); }, false},
        {"speed -1", [&] { return lobby([](TMsgLobbyState& s) { s.SpeedIndex = -1; }); }, false},
        {"team 9", [&] { return player([](TLobbyPlayer& p) { p.TeamId = 9; }); }, false},
        {"team -1 in the lobby", [&] { return player([](TLobbyPlayer& p) { p.TeamId = -1; }); }, false},
        {"skill 5", [&] { return player([](TLobbyPlayer& p) { p.AISkill = 5; }); }, false},
        {"skill -1 in the lobby", [&] { return player([](TLobbyPlayer& p) { p.AISkill = -1; }); }, false},
        {"split index 9", [&] { return player([](TLobbyPlayer& p) { p.SplitIndex = 9; }); }, false},
        {"split index -1", [&] { return player([](TLobbyPlayer& p) { p.SplitIndex = -1; }); }, false},
        {"a match start with a bad lobby",
         [&] {
             // A match start contains a whole lobby, so its validation has to go down into that
             // lobby too.
             TMsgMatchStart start{GameLobby(SampleLobby(true))};
             start.Lobby.Mode = 9;
             return ValidateMessage(start);
         },
         false},
        {"setup keeping team and skill",
         [] {
             // In a setup -1 means that the team or the skill stays as it is. In a lobby the same
             // value is refused, because a lobby states the actual values.
             return ValidateMessage(TMsgPlayerSetup{1, -1, false, u"", -1});
         },
         true},
        {"setup team 8, skill 4",
         [] {
             return ValidateMessage(TMsgPlayerSetup{1, 8, false, u"", 4});
         },
         true},
        {"setup team -2",
         [] {
             return ValidateMessage(TMsgPlayerSetup{1, -2, false, u"", 0});
         },
         false},
        {"setup team 9",
         [] {
             return ValidateMessage(TMsgPlayerSetup{1, 9, false, u"", 0});
         },
         false},
        {"setup skill 5",
         [] {
             return ValidateMessage(TMsgPlayerSetup{1, 0, false, u"", 5});
         },
         false},
        {"setup skill -2",
         [] {
             return ValidateMessage(TMsgPlayerSetup{1, 0, false, u"", -2});
         },
         false},
        {"chat kind 7",
         [] {
             return ValidateMessage(TMsgChat{{{u"x", 7}}});
         },
         true},
        {"chat kind 8",
         [] {
             // The first line is valid and the second is not, so looking at the first line alone
             // would not be enough. The resend of the steps 4 and -1 tests the same for a list of
             // steps.
             return ValidateMessage(TMsgChat{{{u"x", 0}, {u"y", 8}}});
         },
         false},
        {"chat kind -1",
         [] {
             return ValidateMessage(TMsgChat{{{u"x", -1}}});
         },
         false},
        {"no winner",
         [] {
             return ValidateMessage(TMsgMatchResults{0, -1, {}, {}});
         },
         true},
        {"winner 8",
         [] {
             return ValidateMessage(TMsgMatchResults{0, 8, {}, {}});
         },
         true},
        {"winner 9",
         [] {
             return ValidateMessage(TMsgMatchResults{0, 9, {}, {}});
         },
         false},
        {"winner -2",
         [] {
             return ValidateMessage(TMsgMatchResults{0, -2, {}, {}});
         },
         false},
        {"four local inputs",
         [] {
             return ValidateMessage(TMsgClientInput{0, 4, {}});
         },
         true},
        {"five local inputs",
         [] {
             return ValidateMessage(TMsgClientInput{0, 5, {}});
         },
         false},
        {"a frame of nine columns", [] { return ValidateMessage(TMsgHostFrames{{Frame(0, Bytes(9, 1), {})}}); }, true},
        {"a frame of ten columns",
         [] {
             // Frame cannot build ten columns, as its arrays are too short. The frame is therefore
             // made with nine, and the count alone is raised afterwards.
             TMessageFrame wide = Frame(3, Bytes(9, 1), {});
             wide.ColumnCount = 10;
             return ValidateMessage(TMsgServerFrames{{wide}, false});
         },
         false},
        {"a frame of step -1",
         [] {
             return ValidateMessage(TMsgServerFrames{{Frame(-1, {1}, {})}, false});
         },
         false},
        {"a resend of nothing", [] { return ValidateMessage(TMsgResendFrames{}); }, false},
        {"a resend of 100 steps", [] { return ValidateMessage(TMsgResendFrames{std::vector<int32_t>(100, 5)}); }, true},
        {"a resend of 101 steps", [] { return ValidateMessage(TMsgResendFrames{std::vector<int32_t>(101, 5)}); },
         false},
        {"a resend of step -1",
         [] {
             return ValidateMessage(TMsgResendFrames{{4, -1}});
         },
         false},
        {"sync row -1",
         [] {
             return ValidateMessage(TMsgSyncCheck{50, -1, 0});
         },
         false},
        {"ping slot 10", [] { return ValidateMessage(TMsgPing{10}); }, false},
        {"ping slot -1", [] { return ValidateMessage(TMsgPing{-1}); }, false},
        {"a computer player of skill 4",
         [] {
             // For this command the first number is the skill of the new computer player and has
             // the same upper bound, 4, as a skill in the lobby.
             return ValidateMessage(TMsgLobbyCommand{LobbyCommandAddBot, 4, 0, u""});
         },
         true},
        {"a computer player of skill 5",
         [] {
             return ValidateMessage(TMsgLobbyCommand{LobbyCommandAddBot, 5, 0, u""});
         },
         false},
        {"a time factor that is not a number",
         [] {
             // A comparison with a value that is not a number is false, so a range check written
             // the wrong way round would let it through. Infinity in the next case needs a check
             // of its own as well.
             return ValidateMessage(TMsgTimeScale{1, std::nanf(""), 0, 0, 0});
         },
         false},
        {"an endless hold",
         [] {
             return ValidateMessage(TMsgTimeScale{1, 1.2f, 0, std::numeric_limits<float>::infinity(), 0});
         },
         false},
        {"201 level bytes of a joining program",
         [] {
             // The limit of 201 level bytes applies to the join request and to the server login
             // alike.
             return ValidateMessage(TMsgJoinRequest{u"A", 3, 1, Bytes(201, 4)});
         },
         true},
        {"202 level bytes of a joining program",
         [] {
             return ValidateMessage(TMsgJoinRequest{u"A", 3, 1, Bytes(202, 4)});
         },
         false},
        {"202 level bytes of a server login",
         [] {
             return ValidateMessage(TMsgServerLogin{u"A", 1, 1, Bytes(202, 4)});
         },
         false},
    };
    for (const Case& c : cases) {
        // The name of the case goes into the failure text, because the line number is the same for
        // all of them.
        EXPECT_EQ(c.Valid(), c.Expected) << c.What;
    }
}

TEST(GameMessagesTest, ReceivedNamesAndChatLinesLongerThanTheirBoundsAreRefusedWhole) {
    const std::u16string name32(32, u'n');
    const std::u16string line256(256, u'c');
    const std::vector<dg::ChatLineFields> fits = {{line256, 0}};
    // The first line fits and the second is one unit too long, yet the message is refused as a
    // whole.
    const std::vector<dg::ChatLineFields> tooLong = {{u"first", 0}, {line256 + u"c", 0}};
    TMsgJoinRequest join;
    EXPECT_TRUE(ReadMessage(dg::JoinRequestMessage(name32, 3, 1, {}), join));
    EXPECT_EQ(join.PlayerName, name32);
    EXPECT_FALSE(ReadMessage(dg::JoinRequestMessage(name32 + u"n", 3, 1, {}), join));
    TMsgChat chat;
    EXPECT_TRUE(ReadMessage(dg::ChatMessage(fits), chat));
    EXPECT_FALSE(ReadMessage(dg::ChatMessage(tooLong), chat));
    TMsgPlayerSetup setup;
    EXPECT_FALSE(ReadMessage(dg::PlayerSetupMessage(1, -1, false, name32 + u"n", -1), setup));
    TMsgLobbyState state;
    dg::LobbyStateFields lobby = SampleLobby(false);
    // The last of the three players gets the long name, so the records before it are read without
    // complaint and the message still fails.
    lobby.Players[2].Name = name32 + u"n";
    EXPECT_FALSE(ReadMessage(dg::LobbyStateMessage(lobby), state));
    TMsgGameDetails details;
    // One letter and the rest of the limit make a text of exactly the greatest length; the one
    // unit added below goes over it.
    const std::u16string nineNames = u"A" + std::u16string(MaxReceivedPlayerListLength - 1, u'x');
    EXPECT_TRUE(ReadMessage(dg::GameDetailsMessage(1, {}, nineNames), details));
    EXPECT_FALSE(ReadMessage(dg::GameDetailsMessage(1, {}, nineNames + u"x"), details));
}

TEST(GameMessagesTest, CountsThatTheMessageCannotHoldAreRefusedBeforeAnythingIsKept) {
    struct Case {
        const char* What;
        Bytes Message;
        // The offset is counted in bytes from the start of the message. A count right after the
        // message number is at 4, and the unit count of the first chat text is at 8, behind the
        // line count. The login's level count is at 18: 4 for the number, 4 + 2 for the name "A"
        // and 4 + 4 for two numbers.
        size_t CountOffset;
        int32_t Count;
        std::function<bool(const Bytes&)> Reads;
    };
    const std::vector<dg::ChatLineFields> line = {{u"hi", 0}};
    const std::vector<int32_t> steps = {1, 2};
    const std::vector<dg::GameEntryFields> games = {{u"g", u"", u"", 1, 1, 0, 0}};
    // Wraps a read into one message type as a function of the bytes, so that cases of different
    // types fit into one table. The lambda is mutable because it reads into its own copy of the
    // message.
    auto reads = [](auto message) {
        return [message](const Bytes& bytes) mutable { return ReadMessage(bytes, message); };
    };
    const Case cases[] = {
        {"a lobby of a million players", dg::LobbyStateMessage(SampleLobby(true)), 4, 1000000, reads(TMsgLobbyState{})},
        {"a lobby of -1 players", dg::LobbyStateMessage(SampleLobby(true)), 4, -1, reads(TMsgLobbyState{})},
        {"a lobby of four players and three records", dg::LobbyStateMessage(SampleLobby(true)), 4, 4,
         reads(TMsgLobbyState{})},
        {"chat of 2^31-1 lines", dg::ChatMessage(line), 4, std::numeric_limits<int32_t>::max(), reads(TMsgChat{})},
        {"chat of -5 lines", dg::ChatMessage(line), 4, -5, reads(TMsgChat{})},
        {"a chat text of -1 units", dg::ChatMessage(line), 8, -1, reads(TMsgChat{})},
        {"a resend of a billion steps", dg::ResendFramesMessage(steps), 4, 1000000000, reads(TMsgResendFrames{})},
        {"a list of 100000 games", dg::GameListMessage(games, 3), 4, 100000, reads(TMsgGameList{})},
        {"a login with -1 level bytes", dg::ServerLoginMessage(u"A", 1, 1, Bytes(21, 4)), 18, -1,
         reads(TMsgServerLogin{})},
        {"a login with 22 level bytes sent 21", dg::ServerLoginMessage(u"A", 1, 1, Bytes(21, 4)), 18, 22,
         reads(TMsgServerLogin{})},
    };
    for (const Case& c : cases) {
        // The message must be readable before the damage; otherwise a refusal afterwards would say
        // nothing about the count.
        ASSERT_TRUE(c.Reads(c.Message)) << c.What << " (undamaged)";
        dg::TypedWriter damaged;
        damaged.Bytes(c.Message);
        ASSERT_TRUE(damaged.PatchInt32(c.CountOffset, c.Count)) << c.What;
        EXPECT_FALSE(c.Reads(damaged.Data())) << c.What;
    }
    // A frame count or column count byte beyond the bytes that follow.
    Bytes frames = dg::ServerFramesMessage(std::vector<dg::FrameFields>{{5, {1, 2}, {}}}, false);
    TMsgServerFrames serverFrames;
    // Byte 4 is the number of frames, bytes 5 to 8 are the step and byte 9 is the number of
    // columns. First two frames are announced where one follows, then the count is put back to 1
    // and 200 columns are announced where two follow.
    frames[4] = 2;
    EXPECT_FALSE(ReadMessage(frames, serverFrames));
    frames[4] = 1;
    frames[9] = 200;
    EXPECT_FALSE(ReadMessage(frames, serverFrames));
}

// The server's frame has twelve columns, more than a frame has places for. Reading succeeds, keeps
// the first nine controls and leaves the count at 12. That count is what makes ValidateMessage
// refuse the frame afterwards, so a caller must not use a frame that was read but not validated.
TEST(GameMessagesTest, FramesOfTheServerCarryNoCheckBytesAndWiderFramesAreKeptOnlyToBeRefused) {
    const std::vector<dg::FrameFields> wide = {{8, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}}};
    TMsgServerFrames read;
    ASSERT_TRUE(ReadMessage(dg::ServerFramesMessage(wide, false), read));
    ASSERT_EQ(read.Frames.size(), 1u);
    EXPECT_EQ(read.Frames[0].ColumnCount, 12);
    EXPECT_EQ(read.Frames[0].Controls[8], 9);
    EXPECT_EQ(read.Frames[0].Checks, (std::array<uint8_t, 9>{}));
    EXPECT_FALSE(read.Desynch);
    EXPECT_FALSE(ValidateMessage(read));
}

TEST(GameMessagesTest, TheServerTakesAClientsFrameMessageAsInput) {
    Bytes input = dg::ClientInputMessage(77, Bytes{3, 4});
    // Replacing the lowest byte turns 0x03EA into 0x03FC, which is 1020; the rest of the layout is
    // the same. Input is thus accepted under two numbers, and 0x03EB shows that a neighbouring
    // number is not.
    input[0] = 0xFC; // 1020
    TMsgClientInput read;
    ASSERT_TRUE(ReadMessage(input, read));
    EXPECT_EQ(read.Count, 2);
    EXPECT_EQ(read.Controls[0], 3);
    input[0] = 0xEB; // 1003 is not input
    EXPECT_FALSE(ReadMessage(input, read));
}

TEST(GameMessagesTest, AReaderRefusesAMessageOfAnotherNumber) {
    TMsgPlayerLeft left;
    // Both messages are a number followed by one player key, so nothing but the number tells them
    // apart.
    EXPECT_FALSE(ReadMessage(dg::RemoveLocalPlayerMessage(4), left));
    TMsgLobbyState state;
    EXPECT_FALSE(ReadMessage(dg::MatchStartMessage(SampleLobby(false)), state));
    TMsgMatchStart start;
    Bytes notALobby = dg::MatchStartMessage(SampleLobby(false));
    // A match start is its own number followed by a complete lobby message that has a number too,
    // at offset 4. Changing that byte from 0xEB to 0xEA spoils only the inner number, and the read
    // still has to fail.
    notALobby[4] = 0xEA; // the inner number is 1002
    EXPECT_FALSE(ReadMessage(notALobby, start));
}

TEST(GameMessagesTest, BytesAfterTheLastFieldAreIgnored) {
    Bytes bytes = dg::PlayerLeftMessage(12);
    // Extra bytes at the end do no harm, in contrast to missing ones, which make the read fail.
    bytes.insert(bytes.end(), {1, 2, 3});
    TMsgPlayerLeft left;
    ASSERT_TRUE(ReadMessage(bytes, left));
    EXPECT_EQ(left.PlayerKey, 12);
}

TEST(GameMessagesTest, ShortPayloadsAndUnknownNumbersAreIgnored) {
    struct Case {
        Bytes Payload;
        int32_t Number;
    };
    // A payload of three bytes cannot hold a number and gives msgNone. 0x03E6 is 998, the join
    // request. In the last case the low half is the valid 1002, but the highest byte is set, so
    // the number must be compared in its full 32 bits.
    const Case cases[] = {
        {{}, msgNone},
        {{0xE6, 0x03, 0x00}, msgNone},
        {{0xE6, 0x03, 0x00, 0x00}, msgJoinRequest},
        {{0xE5, 0x03, 0x00, 0x00}, msgNone},            // 997
        {{0xE8, 0x03, 0x00, 0x00}, msgNone},            // 1000
        {{0xF9, 0x03, 0x00, 0x00}, msgNone},            // 1017 is not used
        {{0xFD, 0x03, 0x00, 0x00, 0x09}, msgPing},      // 1021
        {{0xFE, 0x03, 0x00, 0x00}, msgNone},            // 1022
        {{0xD9, 0x07, 0x00, 0x00}, msgVersionMismatch}, // 2009
        {{0xDA, 0x07, 0x00, 0x00}, msgNone},            // 2010
        {{0xEA, 0x03, 0x00, 0x80}, msgNone},            // 1002 with a high byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameMessageNumber(c.Payload), c.Number) << c.Payload.size() << " bytes";
    }
}

TEST(GameMessagesTest, AReadPastTheEndFailsEveryLaterRead) {
    const Bytes bytes = {1, 2, 3};
    TMessageReader reader(bytes);
    // Three bytes are too few for a number, so the read yields 0 and marks the reader as failed.
    // ReadByte then returns 0 although the first byte is 1 and was never consumed. Callers can
    // therefore read all fields in a row and look at Failed() once at the end.
    EXPECT_EQ(reader.ReadInt32(), 0);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_EQ(reader.ReadWideString(MaxReceivedNameLength), u"");
    EXPECT_TRUE(reader.Failed());

    // The first text has one unit and fits the bound of 1. The second announces two units, which
    // is over that bound, so it comes back empty and the reader has failed.
    const Bytes texts = {0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x02, 0x00, 0x00, 0x00, 0x42, 0x00};
    TMessageReader text(texts);
    EXPECT_EQ(text.ReadWideString(1), u"A");
    EXPECT_EQ(text.ReadWideString(1), u"");
    EXPECT_TRUE(text.Failed());
}

TEST(GameMessagesTest, TheSendBufferWritesNothingPastItsCapacity) {
    TSendBuffer buffer;
    // The number, the line count, the text's count, 2 × 49992 bytes of text and the kind fill it exactly.
    const TMsgChat full{{{std::u16string(49992, u'x'), 0}}};
    // The sum is 4 + 4 + 4 + 2 * 49992 + 4 = 100000 bytes, exactly the capacity, so a message that
    // fills the buffer to the last byte is still accepted.
    ASSERT_TRUE(WriteMessage(buffer, full));
    EXPECT_EQ(buffer.SendLength, SendBufferSize);

    buffer.Clear();
    buffer.WriteInt32(msgChat);
    // The text needs twice the buffer's size in bytes. Nothing of it is written, not even its
    // count, so the length stays at the 4 bytes of the message number.
    buffer.WriteWideString(std::u16string(SendBufferSize, u'y'));
    EXPECT_TRUE(buffer.Failed());
    EXPECT_EQ(buffer.SendLength, 4);
    buffer.WriteByte(1);
    EXPECT_EQ(buffer.SendLength, 4) << "the failure stays until the next message";

    // One unit more than the full message above needs 100002 bytes.
    EXPECT_FALSE(WriteMessage(buffer, TMsgChat{{{std::u16string(49993, u'x'), 0}}}));
    buffer.Clear();
    EXPECT_FALSE(buffer.Failed());

    // A count of 256 would not fit into the byte and would wrap to 0, so the write has to fail
    // although the frames themselves are small. 255 is the largest list that can be sent.
    EXPECT_FALSE(WriteMessage(buffer, TMsgHostFrames{std::vector<TMessageFrame>(256)})) << "the count is one byte";
    EXPECT_TRUE(WriteMessage(buffer, TMsgHostFrames{std::vector<TMessageFrame>(255)}));
}

} // namespace
} // namespace wx
