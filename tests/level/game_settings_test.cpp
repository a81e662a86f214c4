/*
 * Tests the match settings object: who plays, in which slot and team, with which targets and
 * level, and what share of the screen a local player gets. A test builds settings through
 * AddPlayer, sets fields or installs hooks where the settings ask the rest of the game, and
 * compares the outcome with fixed values. The settings also read global pointers to the match, the
 * lobby and the player name, so the base fixture clears these and the hooks after a test. Two
 * derived fixtures add to this: one supplies a screen setup for split-screen views, the other
 * fills a match, serialises it with the separate datagen writer and loads the bytes back. Tests
 * that load damaged or shortened bytes start from a reset object, so that an unwanted change
 * shows.
 */
#include "level/game_settings.h"

#include "core/declars.h"
#include "core/mass_file_stream.h"
#include "core/setup.h"
#include "core/texts.h"
#include "datagen/match_settings_writer.h"
#include "datagen/typed_writer.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    // Tests point these globals at objects on their own stack and install lambdas that capture
    // locals by reference. Those locals are gone once the test body returns, so the globals must
    // be cleared before another test runs.
    void TearDown() override {
        GameManPlayerName = nullptr;
        GameSettingsHooks = {};
        MatchSettings = nullptr;
        LobbySettings = nullptr;
    }
};

TEST_F(GameSettingsTest, ResetLeavesOneLocalHumanNamedAfterTheGameManagersPlayer) {
    const std::u16string name = u"Wobbler";
    struct Case {
        const std::u16string* ManagerName;
        std::u16string Expected;
    };
    // With no manager name the reset falls back to "player"; with one it uses that name. The old
    // mode and targets are set before the reset so that their survival can be seen.
    const Case cases[] = {{nullptr, u"player"}, {&name, u"Wobbler"}};
    for (const Case& c : cases) {
        GameManPlayerName = c.ManagerName;
        TGameSettings settings;
        settings.Mode = ModeRace;
        settings.Targets = {1, 2, 3, 4};
        settings.Reset();
        ASSERT_EQ(settings.PlayerCount, 1);
        const TMultiPlayer& player = settings.Players[0];
        EXPECT_EQ(player.Name, c.Expected);
        EXPECT_EQ(player.Key, 1);
        EXPECT_EQ(player.TeamId, 0);
        EXPECT_TRUE(player.IsLocal);
        EXPECT_FALSE(player.IsBot);
        EXPECT_FALSE(player.Ready);
        EXPECT_EQ(settings.LocalSlot, &settings.Players[0]);
        EXPECT_EQ(settings.TeamCount, 1);
        EXPECT_EQ(settings.Winner, -1);
        // The game mode survives a reset, and so do the targets while no level table gives defaults.
        EXPECT_EQ(settings.Mode, ModeRace);
        // The outer parentheses keep the preprocessor from taking the commas inside the braces as
        // separators between macro arguments.
        EXPECT_EQ(settings.Targets, (std::array<int32_t, 4>{1, 2, 3, 4}));
    }
}

TEST_F(GameSettingsTest, AssignCopiesTheMatchButPointsTheLocalSlotIntoTheReceiver) {
    TGameSettings lobby;
    lobby.Reset();
    lobby.AddPlayer(u"bot", true, 0, true);
    lobby.SetLevel(7);
    lobby.Mode = ModeFlags;
    lobby.SpeedIndex = 4;
    lobby.Players[0].LevelLoaded = true;
    // Practice is the one value set here that must not reach the receiver: the checks below expect
    // it to be false after Assign.
    lobby.Practice = true;

    TGameSettings match;
    match.Assign(lobby);

    EXPECT_EQ(match.PlayerCount, 2);
    EXPECT_EQ(match.Players[1].Name, u"bot");
    EXPECT_TRUE(match.Players[0].LevelLoaded);
    EXPECT_EQ(match.TeamCount, 2);
    EXPECT_EQ(match.Level, 7);
    EXPECT_EQ(match.Mode, ModeFlags);
    EXPECT_EQ(match.SpeedIndex, 4);
    EXPECT_EQ(match.NextKey, lobby.NextKey);
    // LocalSlot is a pointer into the Players array of its own object. A plain copy would still
    // point into the lobby and would dangle once the lobby is gone, so Assign has to aim it at the
    // receiver's slot.
    EXPECT_EQ(match.LocalSlot, &match.Players[0]);
    EXPECT_FALSE(match.Practice);
}

TEST_F(GameSettingsTest, HumansSortBeforeComputerPlayersInTheirSplitOrder) {
    TGameSettings settings;
    settings.AddPlayer(u"bot 1", true, 0, true);
    settings.AddPlayer(u"first", false, 0, true);
    settings.AddPlayer(u"bot 2", true, 0, true);
    settings.AddPlayer(u"second", false, 0, true);
    // The computer players were added first and third, yet end up behind both humans. Within the
    // two groups the order of adding is kept.
    const std::u16string expected[] = {u"first", u"second", u"bot 1", u"bot 2"};
    ASSERT_EQ(settings.PlayerCount, 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(settings.Players[i].Name, expected[i]) << "slot " << i;
    }
    // Split indexes count the humans of one machine from 0, so the second local human has 1.
    EXPECT_EQ(settings.Players[1].SplitIndex, 1);
    EXPECT_EQ(settings.LocalHumanCount(), 2);
}

TEST_F(GameSettingsTest, AFullGameTakesAHumanInPlaceOfAComputerPlayerButRefusesAnotherComputerPlayer) {
    TGameSettings settings;
    settings.AddPlayer(u"host", false, 0, true);
    // The loop starts at 1 because the host already fills one place; after it the game holds
    // MaxPlayers players.
    for (int32_t i = 1; i < MaxPlayers; ++i) {
        ASSERT_NE(settings.AddPlayer(u"bot", true, 0, true), nullptr);
    }
    EXPECT_EQ(settings.AddPlayer(u"one too many", true, 0, true), nullptr);
    // The game is full, so the guest can come in only by taking the place of a computer player.
    // That is why the count stays at MaxPlayers afterwards.
    TMultiPlayer* human = settings.AddPlayer(u"guest", false, 5, false);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->Name, u"guest");
    EXPECT_EQ(settings.PlayerCount, MaxPlayers);
}

TEST_F(GameSettingsTest, AMachineSeatsAtMostFourHumans) {
    TGameSettings settings;
    // Adding four local and four remote humans makes eight players, one below the limit of nine.
    // The refusals that follow therefore come from the limit per machine and not from a full game.
    for (int32_t i = 0; i < MaxHumansPerMachine; ++i) {
        ASSERT_NE(settings.AddPlayer(u"local", false, 0, true), nullptr);
        ASSERT_NE(settings.AddPlayer(u"remote", false, 9, false), nullptr);
    }
    EXPECT_EQ(settings.AddPlayer(u"fifth local", false, 0, true), nullptr);
    EXPECT_EQ(settings.AddPlayer(u"fifth remote", false, 9, false), nullptr);
    EXPECT_EQ(settings.PlayerCount, 8);
}

TEST_F(GameSettingsTest, TheModeTestsNameTheFourMatchTypes) {
    TGameSettings settings;
    // The loop runs one step past both ends, so -1 and 4 check that a mode outside the four types
    // matches none of the tests.
    for (int32_t mode = -1; mode <= 4; ++mode) {
        settings.Mode = mode;
        SCOPED_TRACE(mode);
        EXPECT_EQ(IsModeTouchLast(settings), mode == 0);
        EXPECT_EQ(IsModeDiamonds(settings), mode == 1);
        EXPECT_EQ(IsModeRace(settings), mode == 2);
        EXPECT_EQ(IsModeFlags(settings), mode == 3);
    }
}

// A built-in level table for the tests: level i has the targets {1000 + i, 100 + i, 1 + i % 5, 2 + i % 3},
// allows two flag teams, and can be chosen unless it is listed as unavailable.
void InstallLevelTable(std::vector<int32_t> unavailable = {}) {
    // The list is captured by value because the hook stays installed after this function has
    // returned.
    GameSettingsHooks.LevelFacts = [unavailable](int32_t index, TSettingsLevelFacts& facts) {
        // Returning false tells the caller that there is no such level, and the facts are left as
        // they were passed in.
        if (index < 0 || index >= SettingsLevelCount) {
            return false;
        }
        facts.Availability = 0x100;
        for (const int32_t level : unavailable) {
            if (level == index) {
                facts.Availability = 0x200;
            }
        }
        // An unlisted level still holds 0x100 here and leaves with 0x1FF, while a listed one keeps
        // 0x200. With the list {1, 2, 19}, level 3 reports 0x1FF and level 2 reports 0x200.
        if (facts.Availability == 0x100) {
            facts.Availability = 0x1FF;
        }
        // Level 7, for example, gets {1007, 107, 1 + 2, 2 + 1}, that is {1007, 107, 3, 3}.
        facts.DefaultTargets = {1000 + index, 100 + index, 1 + index % 5, 2 + index % 3};
        facts.FlagTeamLimit = 2;
        return true;
    };
}

TEST_F(GameSettingsTest, WithTheLevelTableAResetTakesTheTargetsOfTheLevelWhileTheyFollowTheLevel) {
    InstallLevelTable();
    TGameSettings settings;
    settings.Reset();
    EXPECT_EQ(settings.Targets, (std::array<int32_t, 4>{1000, 100, 1, 2}));
    EXPECT_EQ(settings.Players[0].Key, 1);
    EXPECT_EQ(settings.Players[0].TeamId, 0);

    // Choosing the level does not touch the targets by itself. They are taken over when a player
    // is added while DefaultTargets is set: the first bot leaves the values of level 0, the second
    // brings in those of level 7.
    settings.SetLevel(7);
    settings.DefaultTargets = false;
    settings.AddPlayer(u"bot", true, 0, true);
    EXPECT_EQ(settings.Targets, (std::array<int32_t, 4>{1000, 100, 1, 2}));
    settings.DefaultTargets = true;
    settings.AddPlayer(u"bot", true, 0, true);
    EXPECT_EQ(settings.Targets, (std::array<int32_t, 4>{1007, 107, 3, 3}));
}

TEST_F(GameSettingsTest, NinePlayersFitAndARefusedPlayerChangesNothing) {
    TGameSettings settings;
    settings.AddPlayer(u"host", false, 0, true);
    settings.AddPlayer(u"bot a", true, 0, true);
    settings.AddPlayer(u"guest", false, 5, false);
    settings.AddPlayer(u"bot b", true, 0, true);
    // Four players are already in, so the loop adds the remaining five and the game reaches nine.
    for (int32_t i = 4; i < MaxPlayers; ++i) {
        ASSERT_NE(settings.AddPlayer(u"bot", true, 0, true), nullptr) << i;
    }
    ASSERT_EQ(settings.PlayerCount, MaxPlayers);
    // Every slot has its own key and team.
    for (int32_t i = 0; i < MaxPlayers; ++i) {
        for (int32_t k = i + 1; k < MaxPlayers; ++k) {
            EXPECT_NE(settings.Players[i].Key, settings.Players[k].Key);
            EXPECT_NE(settings.Players[i].TeamId, settings.Players[k].TeamId);
        }
    }
    EXPECT_EQ(settings.TeamCount, MaxTeams);

    // Keys are handed out from NextKey. A refused player must not use one up, so the counter is
    // compared before and after the refusal.
    const int32_t keyBefore = settings.NextKey;
    EXPECT_EQ(settings.AddPlayer(u"refused", true, 0, true), nullptr);
    EXPECT_EQ(settings.NextKey, keyBefore);
    EXPECT_EQ(settings.PlayerCount, MaxPlayers);

    // The first computer player in slot order gives way to a human; slots 0 and 1 hold the humans.
    ASSERT_EQ(settings.Players[2].Name, u"bot a");
    ASSERT_TRUE(settings.CanAddPlayer(false, 7));
    // The humans sort ahead of the computer players, which puts "bot a" in slot 2 as the first one
    // that can give way.
    TMultiPlayer* late = settings.AddPlayer(u"late", false, 7, false);
    ASSERT_NE(late, nullptr);
    // Host, guest and the late player are three humans, so six of the nine places are still held
    // by computer players.
    EXPECT_EQ(settings.BotCount(), MaxPlayers - 3);
    for (int32_t i = 0; i < settings.PlayerCount; ++i) {
        EXPECT_NE(settings.Players[i].Name, u"bot a");
    }
    // The newcomer takes the place of a computer player but must not carry over that player's
    // flags.
    EXPECT_FALSE(late->Ready);
    EXPECT_FALSE(late->IsBot);
}

TEST_F(GameSettingsTest, CanAddPlayerAnswersAsAddPlayerWould) {
    struct Case {
        const char* What;
        int32_t LocalHumans;
        // Humans of machine 6 and of machine 8.
        int32_t MachineSix;
        int32_t MachineEight;
        int32_t Bots;
        bool IsLocal;
        int32_t NetId;
        bool Expected;
    };
    // The counts are chosen so that one limit at a time decides. In a game of nine humans, 4 + 4 +
    // 1, machine 8 has a single player, so the refusal is due to the full game. With 4 + 4 humans
    // and one computer player the game is just as full, but the computer player can give way.
    const Case cases[] = {
        {"a second local human", 1, 0, 0, 0, true, 0, true},
        {"a fifth local human", 4, 0, 0, 0, true, 0, false},
        {"a fourth human of a remote machine", 1, 3, 0, 0, false, 6, true},
        {"a fifth human of a remote machine", 1, 4, 0, 0, false, 6, false},
        {"a human of another machine beside a full one", 1, 4, 0, 0, false, 8, true},
        {"a human in place of the computer player of a full game", 4, 4, 0, 1, false, 8, true},
        {"a human in a game of nine humans", 4, 4, 1, 0, false, 8, false},
        {"a human of no machine in a game of nine humans", 4, 4, 1, 0, false, -1, false},
        {"a human of no machine is not counted by machine", 1, 0, 0, 0, false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TGameSettings settings;
        for (int32_t i = 0; i < c.LocalHumans; ++i) {
            settings.AddPlayer(u"local", false, 0, true);
        }
        for (int32_t i = 0; i < c.MachineSix; ++i) {
            settings.AddPlayer(u"six", false, 6, false);
        }
        for (int32_t i = 0; i < c.MachineEight; ++i) {
            settings.AddPlayer(u"eight", false, 8, false);
        }
        for (int32_t i = 0; i < c.Bots; ++i) {
            settings.AddPlayer(u"bot", true, 0, true);
        }
        const int32_t countBefore = settings.PlayerCount;
        const int32_t keyBefore = settings.NextKey;
        // The question has to be asked before the player is added, because a successful AddPlayer
        // changes the very state that CanAddPlayer judges.
        EXPECT_EQ(settings.CanAddPlayer(c.IsLocal, c.NetId), c.Expected);
        EXPECT_EQ(settings.AddPlayer(u"new", false, c.NetId, c.IsLocal) != nullptr, c.Expected);
        if (!c.Expected) {
            // A refused player leaves no trace, not even a used key.
            EXPECT_EQ(settings.PlayerCount, countBefore);
            EXPECT_EQ(settings.NextKey, keyBefore);
        }
    }
}

TEST_F(GameSettingsTest, PlayersSortByMachineThenSplitIndexWithHigherNetworkIdsFirst) {
    TGameSettings settings;
    // Added out of order: bots, then machines 5, 0, 0x90000000 (above 5 when compared unsigned) and 12.
    settings.AddPlayer(u"bot 1", true, 0, true);
    settings.AddPlayer(u"five a", false, 5, false);
    settings.AddPlayer(u"host", false, 0, true);
    // As a signed number this id is negative and would sort below 5. The expected order puts it
    // ahead of 12 and 5, which holds only if ids are compared as unsigned values.
    settings.AddPlayer(u"high", false, static_cast<int32_t>(0x90000000u), false);
    settings.AddPlayer(u"five b", false, 5, false);
    settings.AddPlayer(u"twelve", false, 12, false);
    settings.AddPlayer(u"bot 2", true, 0, true);
    settings.AddPlayer(u"host two", false, 0, true);
    const std::u16string expected[] = {u"host",   u"host two", u"high",  u"twelve",
                                       u"five a", u"five b",   u"bot 1", u"bot 2"};
    // The split index restarts at 0 for each machine: "host two" and "five b" are second on theirs
    // and have 1. Computer players have 0 wherever they stand.
    const int32_t expectedSplit[] = {0, 1, 0, 0, 0, 1, 0, 0};
    ASSERT_EQ(settings.PlayerCount, 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(settings.Players[i].Name, expected[i]) << "slot " << i;
        EXPECT_EQ(settings.Players[i].SplitIndex, expectedSplit[i]) << "slot " << i;
    }
    EXPECT_EQ(settings.LocalPlayer(1)->Name, u"host two");
    EXPECT_EQ(settings.LocalPlayer(2), nullptr);
    // The split index comes first and the network id second. Swapping the two compiles without
    // complaint, as both are plain integers.
    EXPECT_EQ(settings.PlayerOfNetId(1, 5)->Name, u"five b");
    EXPECT_EQ(settings.PlayerOfNetId(2, 5), nullptr);
    EXPECT_EQ(settings.FindPlayerByNetId(12)->Name, u"twelve");
    EXPECT_TRUE(settings.HasRemoteHumans());

    // A machine's players keep their split order wherever they stand.
    std::swap(settings.Players[4], settings.Players[5]);
    // The swap exchanged whole records, split indexes included. Sorting goes by those indexes and
    // not by the present position, so the two players return to their former slots.
    settings.SortPlayers();
    EXPECT_EQ(settings.Players[4].Name, u"five a");
    EXPECT_EQ(settings.Players[5].Name, u"five b");
}

TEST_F(GameSettingsTest, RemovingAMainSeatDropsItsMachineWhileASecondSeatLeavesAlone) {
    std::vector<std::string> calls;
    // The three hooks write into one list, so the test can check not just which calls are made but
    // also their order.
    GameSettingsHooks.PostChatLine = [&calls](int32_t kind, const std::u16string& name) {
        // This narrows UTF-16 units to char one at a time, which works because the names in this
        // test are plain ASCII.
        calls.push_back("chat " + std::to_string(kind) + " " + std::string(name.begin(), name.end()));
    };
    GameSettingsHooks.KickMachine = [&calls](int32_t netId) { calls.push_back("kick " + std::to_string(netId)); };
    GameSettingsHooks.DestroyClient = [&calls](int32_t netId) { calls.push_back("destroy " + std::to_string(netId)); };

    TGameSettings settings;
    settings.AddPlayer(u"host", false, 0, true);
    // The key is read at once instead of keeping the returned pointer. Later additions sort the
    // slots, after which the pointer could refer to another player.
    const int32_t mainKey = settings.AddPlayer(u"main", false, 6, false)->Key;
    const int32_t secondKey = settings.AddPlayer(u"second", false, 6, false)->Key;
    settings.AddPlayer(u"third", false, 6, false);
    settings.AddPlayer(u"other", false, 3, false);
    settings.AddPlayer(u"bot", true, 0, true);
    ASSERT_EQ(settings.PlayerCount, 6);

    // "second" has split index 1, so it leaves without any message or kick. "third" moves up
    // behind "main" and its split index drops from 2 to 1.
    EXPECT_TRUE(settings.RemovePlayerByKey(secondKey));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(settings.PlayerCount, 5);
    EXPECT_EQ(settings.Players[2].Name, u"third");
    EXPECT_EQ(settings.Players[2].SplitIndex, 1);

    // "main" has split index 0 on machine 6, so the machine goes as a whole and takes "third"
    // along: five players become three. The chat line comes before the kick, and the client is
    // destroyed last.
    EXPECT_TRUE(settings.RemovePlayerByKey(mainKey));
    EXPECT_EQ(calls, (std::vector<std::string>{"chat 2 main", "kick 6", "destroy 6"}));
    ASSERT_EQ(settings.PlayerCount, 3);
    const std::u16string left[] = {u"host", u"other", u"bot"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(settings.Players[i].Name, left[i]);
    }
    EXPECT_EQ(settings.TeamCount, 3);
    EXPECT_EQ(settings.LocalSlot, &settings.Players[0]);

    // A key that is gone, such as one of the machine just dropped, changes nothing at all: not the winner,
    // not the scores, not the targets.
    calls.clear();
    settings.Winner = 1;
    settings.Teams[1].Score = 40;
    settings.DefaultTargets = true;
    settings.Targets = {1, 2, 3, 4};
    // With DefaultTargets set and a level table that offers nines, any recalculation on the way
    // would overwrite the targets 1 to 4 and be noticed.
    GameSettingsHooks.LevelFacts = [](int32_t, TSettingsLevelFacts& facts) {
        facts.DefaultTargets = {9, 9, 9, 9};
        return true;
    };
    // 999 was never handed out, while the other two keys belonged to players already removed. Keys
    // are not reused here, so neither of them finds anyone.
    for (int32_t key : {999, secondKey, mainKey}) {
        EXPECT_FALSE(settings.RemovePlayerByKey(key));
    }
    EXPECT_EQ(settings.PlayerCount, 3);
    EXPECT_EQ(settings.Winner, 1);
    EXPECT_EQ(settings.Teams[1].Score, 40);
    EXPECT_EQ(settings.Targets, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(settings.FindPlayerByKey(-1), nullptr);
    EXPECT_EQ(settings.FindPlayerByKey(mainKey), nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameSettingsTest, ExtraLocalPlayersBecomeComputerPlayersOnTheWayBackToTheLobby) {
    TGameSettings settings;
    settings.AddPlayer(u"one", false, 0, true);
    settings.AddPlayer(u"two", false, 0, true);
    settings.AddPlayer(u"three", false, 0, true);
    settings.AddPlayer(u"guest", false, 4, false);
    // One local human stays and the two others become computer players. The remote guest is
    // neither converted nor counted as local.
    settings.ConvertExtraLocalsToBots();
    EXPECT_EQ(settings.LocalHumanCount(), 1);
    EXPECT_EQ(settings.BotCount(), 2);
    EXPECT_TRUE(settings.Players[0].IsLocal);
    for (int32_t i = 0; i < settings.PlayerCount; ++i) {
        if (settings.Players[i].IsBot) {
            // A former second or third local player must lose its split index, since computer
            // players have no view of their own.
            EXPECT_EQ(settings.Players[i].SplitIndex, 0);
        }
    }
    settings.SetReadyAll(true);
    EXPECT_TRUE(settings.Players[0].Ready);
    settings.ResetReadyFlags();
    EXPECT_FALSE(settings.Players[0].Ready);
    EXPECT_TRUE(settings.Players[1].Ready);
}

TEST_F(GameSettingsTest, TeamsGatherTheirMembersInSlotOrderAndTheDisplayShowsThemTeamByTeam) {
    TGameSettings settings;
    for (int32_t i = 0; i < 5; ++i) {
        settings.AddPlayer(u"p", i > 0, 0, true);
    }
    // Teams by slot: 3, 1, 3, 1, 0.
    const int32_t teamIds[] = {3, 1, 3, 1, 0};
    for (int32_t i = 0; i < 5; ++i) {
        // Writing TeamId directly does not update the Teams array, so RebuildTeams has to run
        // before the teams are read.
        settings.Players[i].TeamId = teamIds[i];
    }
    settings.RebuildTeams();
    ASSERT_EQ(settings.TeamCount, 3);
    EXPECT_EQ(settings.Teams[0].TeamId, 3);
    EXPECT_EQ(settings.Teams[0].MemberCount, 2);
    EXPECT_EQ(settings.Teams[0].Members[1], 2);
    EXPECT_EQ(settings.Teams[2].TeamId, 0);
    // Team 3 appears first and holds slots 0 and 2, team 1 holds 1 and 3, and team 0 holds 4.
    // Strung together this gives 0, 2, 1, 3, 4, and the unused entries are zero.
    EXPECT_EQ(settings.DisplayOrder, (std::array<int32_t, MaxPlayers>{0, 2, 1, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(settings.TeamIndexById(1), 1);
    // An id that no team has answers with index 0, which is also the answer for the first team, so
    // a caller can't tell the two apart by the result. TeamAtRank does the same for an unknown
    // rank.
    EXPECT_EQ(settings.TeamIndexById(8), 0);
    // Ids 0, 1 and 3 are taken, so 2 is the lowest one left.
    EXPECT_EQ(settings.FirstFreeTeam(), 2);
    // This is not the same figure as TeamCount: three teams were gathered above, yet the answer is
    // 1.
    EXPECT_EQ(settings.ActiveTeamCount(), 1);

    settings.Teams[0].Rank = 2;
    settings.Teams[1].Rank = 0;
    settings.Teams[2].Rank = 1;
    settings.Teams[2].FinalRank = 2;
    EXPECT_EQ(settings.TeamAtRank(1), 2);
    EXPECT_EQ(settings.TeamAtRank(3), 0);
    EXPECT_EQ(settings.TeamAtRank(-1), 0);
    // The final rank is a separate field. By Rank, place 2 would belong to the team at index 0; by
    // FinalRank it is the one at index 2.
    EXPECT_EQ(settings.TeamAtFinalRank(2), 2);

    // Ties are judged by the value of the mode.
    struct Tie {
        int32_t Mode;
        bool Expected;
    };
    // The three teams have equal scores, so the modes judged by score are tied. RaceProgress and
    // Flags are then set for one team each, which breaks the tie in the race and flag modes.
    settings.Teams[0].Score = 5;
    settings.Teams[1].Score = 5;
    settings.Teams[2].Score = 5;
    settings.Teams[1].RaceProgress = 4;
    settings.Teams[2].Flags = 1;
    for (const Tie t :
         {Tie{ModeTouchLast, true}, Tie{ModeDiamonds, true}, Tie{ModeRace, false}, Tie{ModeFlags, false}}) {
        settings.Mode = t.Mode;
        EXPECT_EQ(settings.ScoresTied(), t.Expected) << t.Mode;
    }
    // The running scores are cleared, while the final rank set earlier has to remain.
    settings.ClearScores(true);
    EXPECT_EQ(settings.Teams[0].Score, 0);
    EXPECT_EQ(settings.Teams[2].FinalRank, 2);
}

TEST_F(GameSettingsTest, TargetsStepThroughTheirTablesAndWrap) {
    struct Case {
        int32_t Mode;
        int32_t From;
        bool Up;
        int32_t Expected;
    };
    // Past either end the step wraps: 10000 going up gives 500, and 500 going down gives 10000. A
    // value that is not in its table does not simply move to the nearest entry: 11 going down
    // gives 20, which fits a start from the first entry.
    const Case cases[] = {
        {ModeTouchLast, 10000, true, 500}, {ModeDiamonds, 500, false, 10000}, {ModeTouchLast, 4000, true, 5000},
        {ModeRace, 1, false, 20},          {ModeFlags, 10, true, 15},         {ModeRace, 20, true, 1},
        {ModeTouchLast, 777, true, 1000},  {ModeFlags, 11, false, 20},
    };
    for (const Case& c : cases) {
        TGameSettings settings;
        settings.Mode = c.Mode;
        settings.Targets[static_cast<size_t>(c.Mode)] = c.From;
        EXPECT_EQ(settings.StepTarget(c.Up), c.Expected) << c.Mode << " from " << c.From;
        EXPECT_EQ(settings.Targets[static_cast<size_t>(c.Mode)], c.Expected);
    }
    TGameSettings other;
    // Mode 7 has no entry in Targets. The step must answer 0 and write nothing, since indexing
    // with 7 would leave the array of four.
    other.Mode = 7;
    const auto before = other.Targets;
    EXPECT_EQ(other.StepTarget(true), 0);
    EXPECT_EQ(other.Targets, before);
}

TEST_F(GameSettingsTest, MatchProgressFollowsTheBestTeamAgainstTheTarget) {
    TGameSettings match;
    MatchSettings = &match;
    match.AddPlayer(u"a", false, 0, true);
    match.AddPlayer(u"b", true, 0, true);
    struct Case {
        int32_t Mode;
        int32_t Target;
        int32_t Best;
        int32_t Expected;
    };
    // The percentage is cut to a whole number and capped at 100: 1250 of 2500 gives 50, 1 of 3
    // gives 33, and 5 laps of 3 gives 100. A target of 0 or an unknown mode gives 0 instead of
    // dividing. For 2000000000 the multiplication by 100 no longer fits in 32 bits, so it must be
    // done in a wider type or avoided.
    const Case cases[] = {
        {ModeTouchLast, 2500, 1250, 50},
        {ModeDiamonds, 0, 30, 0},
        {ModeRace, 3, 5, 100},
        {ModeFlags, 3, 1, 33},
        {9, 3, 1, 0},
        {ModeTouchLast, 2, 2000000000, 100},
    };
    for (const Case& c : cases) {
        match.Mode = c.Mode;
        // The same match serves all the cases, so what the previous one left must be cleared
        // first.
        match.ClearScores(false);
        match.Teams[0].Laps = 0;
        // Mode 9 is one of the cases, and using it as an index would write past the four targets.
        if (c.Mode >= 0 && c.Mode < ModeCount) {
            match.Targets[static_cast<size_t>(c.Mode)] = c.Target;
        }
        // The three fields have the same type, so the conditional expression below yields the
        // chosen field itself and can be assigned to. The best value goes to the second team,
        // which shows that the search doesn't stop at the first.
        TMultiTeam& team = match.Teams[1];
        (c.Mode == ModeRace ? team.Laps : (c.Mode == ModeFlags ? team.Flags : team.Score)) = c.Best;
        EXPECT_EQ(match.MatchProgressPercent(), c.Expected) << c.Mode;
    }
}

TEST_F(GameSettingsTest, TeamColorsTakeTheAlternativeBesideALookAlikeAndStayInTheirTable) {
    struct Case {
        std::vector<int32_t> TeamsInPlay;
        int32_t TeamId;
        uint32_t Expected;
    };
    // Team 0 keeps its colour alone or beside team 1 but changes it beside team 4. A team need not
    // be in play to have a colour, as the empty list shows. Ids outside the table are pulled to
    // its ends: -1 answers like team 0, and 9 or 1000000 like team 8.
    const Case cases[] = {
        {{0}, 0, 0xFF003B19},     {{0, 4}, 0, 0xFF550400}, {{0, 1}, 0, 0xFF003B19},       {{3, 2}, 3, 0xFF46371C},
        {{6, 0}, 6, 0xFF351C2F},  {{7, 3}, 7, 0xFF443B1C}, {{8, 1}, 8, 0xFF4B1844},       {{}, 2, 0xFF133442},
        {{0, 1}, -1, 0xFF003B19}, {{0, 1}, 9, 0xFF4B1844}, {{0, 1}, 1000000, 0xFF4B1844},
    };
    for (const Case& c : cases) {
        TGameSettings settings;
        for (const int32_t teamId : c.TeamsInPlay) {
            // The team is set straight on the new player and RebuildTeams is not called
            // afterwards, so the colour has to be worked out from the team ids of the players.
            settings.AddPlayer(u"p", true, 0, true)->TeamId = teamId;
        }
        EXPECT_EQ(settings.TeamColor(c.TeamId), c.Expected) << "team " << c.TeamId;
    }
}

TEST_F(GameSettingsTest, TheStartCheckLooksAtTheLobby) {
    InstallLevelTable();
    TGameSettings lobby;
    TGameSettings other;
    // The check is called on an empty second object. Its answers follow the lobby, which shows
    // that the global pointer is consulted and not the object itself.
    LobbySettings = &lobby;
    lobby.AddPlayer(u"host", false, 0, true);
    EXPECT_EQ(other.CheckStartable(), StartRefusedTooFewPlayers);
    // The host is in team 0 as well, so there are now enough players but a single team.
    lobby.AddPlayer(u"bot", true, 0, true)->TeamId = 0;
    EXPECT_EQ(other.CheckStartable(), StartRefusedOneTeam);
    lobby.Players[1].TeamId = 1;
    EXPECT_EQ(other.CheckStartable(), StartAllowed);
    // The third player brings a third team. The level table allows two flag teams, so the same
    // lineup is refused in flag mode and accepted in a race.
    lobby.AddPlayer(u"bot", true, 0, true);
    lobby.Mode = ModeFlags;
    EXPECT_EQ(other.CheckStartable(), StartRefusedTooManyFlagTeams);
    lobby.Mode = ModeRace;
    EXPECT_EQ(other.CheckStartable(), StartAllowed);
}

TEST_F(GameSettingsTest, BalancingSplitsThePlayersIntoTwoHalves) {
    TGameSettings settings;
    for (int32_t i = 0; i < 5; ++i) {
        settings.AddPlayer(u"p", i > 0, 0, true);
    }
    for (int32_t i = 0; i < 5; ++i) {
        settings.Players[i].TeamId = 6;
    }
    settings.BalanceTwoTeams();
    // No second team: the other half takes team 6 + 4 wrapped, 1.
    const int32_t expected[] = {6, 6, 1, 1, 1};
    // Half of five rounds down to two, so slots 0 and 1 keep team 6 and the other three change.
    // The wrap works over nine team ids: 6 + 4 = 10, and 10 - 9 = 1.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(settings.Players[i].TeamId, expected[i]) << i;
    }
    settings.Players[4].TeamId = 3;
    settings.BalanceTwoTeams();
    EXPECT_EQ(settings.Players[2].TeamId, 1);

    // In a match nothing changes; in a dedicated-server game only its owner asks the server.
    std::vector<int32_t> commands;
    GameSettingsHooks.SendLobbyCommand = [&commands](int32_t command) { commands.push_back(command); };
    bool inMatch = true;
    bool owner = false;
    // The hooks read the two locals by reference, so changing a variable below changes the answer
    // without installing the hook again.
    GameSettingsHooks.InMatch = [&inMatch] { return inMatch; };
    GameSettingsHooks.ServerGame = [] { return true; };
    GameSettingsHooks.IsLocalPlayerFirst = [&owner] { return owner; };
    // Team 5 serves as a marker. It must still be there at the end, because none of the calls that
    // follow may rebalance the players locally.
    settings.Players[0].TeamId = 5;
    settings.BalanceTwoTeams();
    inMatch = false;
    settings.BalanceTwoTeams();
    settings.PickRandomLevel();
    EXPECT_TRUE(commands.empty());
    // The calls up to here were stopped first by the running match and then by the player not
    // being the owner. Now both conditions are met, and the two requests go to the server in the
    // order they were made.
    owner = true;
    settings.BalanceTwoTeams();
    settings.PickRandomLevel();
    EXPECT_EQ(commands, (std::vector<int32_t>{LobbyCommandBalanceTeams, LobbyCommandRandomLevel}));
    EXPECT_EQ(settings.Players[0].TeamId, 5);
}

TEST_F(GameSettingsTest, LevelStepsSkipUnavailableLevelsAndWrap) {
    InstallLevelTable({1, 2, 19});
    TGameSettings settings;
    struct Case {
        int32_t From;
        bool Forward;
        int32_t Expected;
    };
    // With levels 1, 2 and 19 blocked, going forward from 0 lands on 3 and from 18 on 20. Level 20
    // is the last one, so going forward from it wraps to 0 and going back from 0 wraps to 20.
    const Case cases[] = {{0, true, 3}, {3, false, 0}, {18, true, 20}, {20, true, 0}, {0, false, 20}, {20, false, 18}};
    for (const Case& c : cases) {
        settings.SetLevel(c.From);
        c.Forward ? settings.NextLevel() : settings.PrevLevel();
        EXPECT_EQ(settings.Level, c.Expected) << c.From << (c.Forward ? " forward" : " back");
    }
    // Without any available level the level stays.
    std::vector<int32_t> all;
    for (int32_t i = 0; i < SettingsLevelCount; ++i) {
        all.push_back(i);
    }
    InstallLevelTable(all);
    settings.SetLevel(5);
    // With every level blocked the search has to give up after one round; otherwise this call
    // would never return.
    settings.NextLevel();
    settings.PrevLevel();
    EXPECT_EQ(settings.Level, 5);
}

TEST_F(GameSettingsTest, ARandomLevelIsTheFirstAvailableOneAfterTheDrawnOne) {
    // The draw the walk starts from, made from the same seed.
    TRandomState reference;
    reference.RandSeed = 4242;
    int32_t drawn = 0;
    {
        // While the scope object lives, Random draws from the given state. The braces end it right
        // after the draw, so the tests below install their own state with nothing left over from
        // this one.
        TRandomScope scope(reference);
        drawn = Random(SettingsLevelCount);
    }
    std::vector<int32_t> unavailable;
    for (int32_t i = 0; i < SettingsLevelCount; ++i) {
        if (i != drawn) {
            unavailable.push_back(i);
        }
    }
    struct Case {
        const char* What;
        std::vector<int32_t> Unavailable;
        int32_t Expected;
    };
    // The walk begins one level after the drawn number and goes round once, so the drawn level
    // comes last. Had 20 been drawn with all 21 levels available, the result would be (20 + 1) %
    // 21 = 0. If nothing is available, the walk ends where it started, on the drawn level.
    const Case cases[] = {
        {"the drawn level is tried last", {}, (drawn + 1) % SettingsLevelCount},
        {"only the drawn level is available", unavailable, drawn},
        {"every level is unavailable",
         [&] {
             std::vector<int32_t> all = unavailable;
             all.push_back(drawn);
             return all;
         }(),
         drawn},
    };
    for (const Case& c : cases) {
        InstallLevelTable(c.Unavailable);
        TRandomState state;
        // The same seed makes PickRandomLevel draw the number that was found above. It has to be
        // set afresh for each case, because a draw moves the state on.
        state.RandSeed = 4242;
        TRandomScope scope(state);
        TGameSettings settings;
        settings.PickRandomLevel();
        EXPECT_EQ(settings.Level, c.Expected) << c.What;
    }
}

TEST_F(GameSettingsTest, TheHostChecksTheLevelAgainstEveryRemoteMainSeat) {
    InstallLevelTable({4});
    bool network = false;
    GameSettingsHooks.NetworkGame = [&network] { return network; };
    TGameSettings settings;
    settings.AddPlayer(u"host", false, 0, true);
    // These pointers are used after further additions. That works here because whoever is added
    // later sorts behind: the second guest has a higher split index, and computer players come
    // last.
    TMultiPlayer* guest = settings.AddPlayer(u"guest", false, 3, false);
    TMultiPlayer* second = settings.AddPlayer(u"guest two", false, 3, false);
    settings.AddPlayer(u"bot", true, 0, true);
    // Ten flags cover levels 0 to 9. The array itself is filled completely, so a refusal beyond
    // that range must come from the count and not from the flag byte.
    guest->LevelFlagCount = 10;
    guest->LevelFlags.fill(0xFF);
    // The second seat of a machine is not asked.
    second->LevelFlagCount = 0;
    settings.SetLevel(6);

    EXPECT_TRUE(settings.LevelPlayableByAll());
    EXPECT_TRUE(settings.LevelPlayable);
    network = true;
    // The stored answer is set to the wrong value on purpose, so that a true result must come from
    // asking the guests.
    settings.LevelPlayable = false;
    EXPECT_TRUE(settings.LevelPlayableByAll());
    // 0xFE differs from 0xFF in the lowest bit alone, so that bit decides whether the guest can
    // play level 6.
    guest->LevelFlags[6] = 0xFE;
    EXPECT_FALSE(settings.LevelPlayableByAll());
    guest->LevelFlags[6] = 0xFF;
    // Level 10 is the first one past the ten flags the guest reported, and a level the guest said
    // nothing about counts as not playable.
    settings.SetLevel(10);
    EXPECT_FALSE(settings.LevelPlayableByAll());
    // The guest's flags allow level 4, but the host's own table has it blocked, so both sides must
    // agree.
    settings.SetLevel(4);
    EXPECT_FALSE(settings.LevelPlayableByAll());
    settings.SetLevel(-3);
    EXPECT_FALSE(settings.LevelPlayableByAll());
    // The method also stores its answer, so the field now holds the last refusal.
    EXPECT_FALSE(settings.LevelPlayable);

    // A joined client and a dedicated-server game go by what they were told.
    GameSettingsHooks.IsAuthority = [] { return false; };
    // The level is still -3 from above, which the host has just refused. A joined client does not
    // judge for itself and returns the stored value unchanged.
    settings.LevelPlayable = true;
    EXPECT_TRUE(settings.LevelPlayableByAll());
    GameSettingsHooks.ServerGame = [] { return true; };
    GameSettingsHooks.IsLocalPlayerFirst = [] { return true; };
    settings.SetLevel(2);
    settings.ServerLevelFlags[2] = 1;
    EXPECT_TRUE(settings.LevelPlayableByAll());
    // A number this large must be refused before it is used as an index into the server's flags.
    settings.SetLevel(500);
    EXPECT_FALSE(settings.LevelPlayableByAll());
}

TEST_F(GameSettingsTest, DefaultNamesFollowTheColourSlotUntilItIsTaken) {
    // The texts are a global table that the fixture does not reset. The copy is put back at the
    // end of the test, which is why the checks in between use EXPECT: a failed ASSERT would return
    // early and skip that.
    const auto saved = LanguageTexts;
    for (int32_t i = 0; i < 20; ++i) {
        // Entries 1060 to 1079 become "bot a" to "bot t", so a name tells which entry it came
        // from.
        LanguageTexts[static_cast<size_t>(1060 + i)] = u"bot " + std::u16string(1, static_cast<char16_t>(u'a' + i));
    }
    LanguageTexts[1092] = u"Blue";
    TGameSettings settings;
    settings.AddPlayer(u"host", false, 0, true);
    TMultiPlayer* bot = settings.AddPlayer(u"", true, 0, true);
    bot->TeamId = 2;
    settings.AssignDefaultName(*bot);
    EXPECT_EQ(bot->Name, u"Blue");
    TMultiPlayer* other = settings.AddPlayer(u"", true, 0, true);
    // Both computer players are now in team 2, whose text "Blue" is already in use. The second one
    // falls back to the first free entry of the general list.
    other->TeamId = 2;
    settings.AssignDefaultName(*other);
    EXPECT_EQ(other->Name, u"bot a");
    // Team 40 has no colour text, and the result is an empty name rather than one from the general
    // list.
    other->TeamId = 40;
    settings.AssignDefaultName(*other);
    EXPECT_EQ(other->Name, u"");
    LanguageTexts = saved;
}

TEST_F(GameSettingsTest, TheGameManagersPlayerNameStaysUtf16) {
    // The name mixes accented letters, characters outside the Latin script and one that takes two
    // UTF-16 units. A detour through a narrower encoding would alter it.
    const std::u16string name = u"Žluťoučký 日本 \U0001F600";
    GameManPlayerName = &name;
    TGameSettings settings;
    settings.Reset();
    EXPECT_EQ(settings.Players[0].Name, name);
}

// Split screen.

class PlayerViewportTest : public GameSettingsTest {
protected:
    // GetPlayerViewport works from the global setup and the global match settings, so both are
    // pointed at members of the fixture before a test starts.
    void SetUp() override {
        ASSERT_FALSE(UserFolder.Path().empty());
        Settings = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
        Settings->ResolutionX = 1024;
        Settings->ResolutionY = 768;
        wx::Setup = Settings.get();
        MatchSettings = &Match;
    }
    // The members are destroyed after TearDown, so the globals are cleared while the objects they
    // point at still exist.
    void TearDown() override {
        wx::Setup = nullptr;
        GameSettingsHooks.LevelViewportOffset = nullptr;
        GameSettingsTest::TearDown();
    }
    // The computer player added at the end makes the total differ from the number of local humans,
    // so a layout chosen by the total would fail the tests.
    void AddLocals(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            Match.AddPlayer(u"local", false, 0, true);
        }
        Match.AddPlayer(u"bot", true, 0, true);
    }
    TPlayerViewport ViewOf(int32_t splitIndex) {
        // No real view has these values, so a rectangle that was never filled in stands out in the
        // comparison.
        TPlayerViewport rect{-1, -1, -1, -1};
        TMultiPlayer* player = Match.LocalPlayer(splitIndex);
        if (player == nullptr) {
            // ASSERT macros can be used only in functions that return void, so the failure is
            // recorded by hand and the untouched rectangle is returned.
            ADD_FAILURE() << "no local player " << splitIndex;
            return rect;
        }
        Match.GetPlayerViewport(player, rect);
        return rect;
    }

    // Members are destroyed in reverse order. The setup is built from the folder path and the
    // display list, so both are declared before it and outlive it.
    test::TempFolder UserFolder{"wobbix-settings"};
    FakeDisplayEnumerator Displays;
    std::unique_ptr<TSetup> Settings;
    TGameSettings Match;
};

TEST_F(PlayerViewportTest, OnePlayerAndComputerPlayersSeeTheWholeScreen) {
    AddLocals(1);
    // A single player must ignore this offset: the expected view starts at 0, 0 and not at 10, 20.
    GameSettingsHooks.LevelViewportOffset = [](int32_t& x, int32_t& y) {
        x = 10;
        y = 20;
    };
    EXPECT_EQ(ViewOf(0), (TPlayerViewport{0, 0, 1024, 768}));
    Match.AddPlayer(u"second", false, 0, true);
    TPlayerViewport rect;
    // The second human was sorted in ahead of the computer player, so the last slot is the
    // computer player's. It gets the whole screen even though the two humans now share it.
    Match.GetPlayerViewport(&Match.Players[Match.PlayerCount - 1], rect);
    EXPECT_EQ(rect, (TPlayerViewport{0, 0, 1024, 768}));
    // The old contents show that a null player resets the rectangle instead of leaving it alone.
    rect = {1, 2, 3, 4};
    Match.GetPlayerViewport(nullptr, rect);
    EXPECT_EQ(rect, (TPlayerViewport{}));
}

TEST_F(PlayerViewportTest, TwoPlayersShareTheScreenSideBySideOrOneAboveTheOther) {
    AddLocals(2);
    GameSettingsHooks.LevelViewportOffset = [](int32_t& x, int32_t& y) {
        x = 3;
        y = 5;
    };
    struct Case {
        int32_t Switch;
        int32_t Stored;
        TPlayerViewport First;
        TPlayerViewport Second;
    };
    // The first player gets the right or lower half and the second the left or upper one, both
    // moved by the level's offset of 3 and 5. A switch out of range is pulled to the nearest valid
    // value and written back: 5 becomes 1 and -2 becomes 0.
    const Case cases[] = {
        {0, 0, {3 + 512, 5, 512, 768}, {3, 5, 512, 768}},
        {1, 1, {3, 5 + 384, 1024, 384}, {3, 5, 1024, 384}},
        {5, 1, {3, 5 + 384, 1024, 384}, {3, 5, 1024, 384}},
        {-2, 0, {3 + 512, 5, 512, 768}, {3, 5, 512, 768}},
    };
    for (const Case& c : cases) {
        Settings->SplitScreens2 = c.Switch;
        EXPECT_EQ(ViewOf(0), c.First) << "switch " << c.Switch;
        EXPECT_EQ(ViewOf(1), c.Second) << "switch " << c.Switch;
        EXPECT_EQ(Settings->SplitScreens2, c.Stored);
    }
    // Odd sizes give the right or lower view the extra pixel; a split index past the two leaves the rect.
    Settings->ResolutionX = 801;
    // The resolution is read from the setup at each call, so the new width takes effect at once.
    // 801 splits into 400 on the left and 401 on the right, which begins at 3 + 400.
    Settings->SplitScreens2 = 0;
    EXPECT_EQ(ViewOf(0), (TPlayerViewport{3 + 400, 5, 401, 768}));
    // This gives the second player an index the two-player layout does not know, while the number
    // of local players is still two.
    Match.LocalPlayer(1)->SplitIndex = 2;
    TPlayerViewport rect{7, 7, 7, 7};
    Match.GetPlayerViewport(Match.LocalPlayer(2), rect);
    EXPECT_EQ(rect, (TPlayerViewport{7, 7, 7, 7}));
}

TEST_F(PlayerViewportTest, ThreePlayersGetColumnsOrRows) {
    AddLocals(3);
    // A third of 1024 is 341 with one pixel over. The columns start at 0, 341 and 682, and the
    // last one takes the remainder and is 342 wide.
    Settings->SplitScreens3 = 1;
    EXPECT_EQ(ViewOf(0), (TPlayerViewport{0, 0, 341, 768}));
    EXPECT_EQ(ViewOf(1), (TPlayerViewport{341, 0, 341, 768}));
    EXPECT_EQ(ViewOf(2), (TPlayerViewport{682, 0, 342, 768}));
    // With three players, 2 is not a valid choice and is stored as 0, which means rows. This
    // differs from the two-player switch, where a value that is too high becomes the highest valid
    // one.
    Settings->SplitScreens3 = 2;
    EXPECT_EQ(ViewOf(0), (TPlayerViewport{0, 0, 1024, 256}));
    EXPECT_EQ(ViewOf(2), (TPlayerViewport{0, 512, 1024, 256}));
    EXPECT_EQ(Settings->SplitScreens3, 0);
}

TEST_F(PlayerViewportTest, FourPlayersGetQuartersRowsOrColumns) {
    AddLocals(4);
    Settings->ResolutionX = 1023;
    Settings->ResolutionY = 767;
    Settings->SplitScreens4 = 0;
    // The odd size of 1023 by 767 splits into 511 and 512 across and 383 and 384 down, so the
    // right and lower views get the extra pixel.
    const TPlayerViewport quarters[] = {{0, 0, 511, 383}, {511, 0, 512, 383}, {0, 383, 511, 384}, {511, 383, 512, 384}};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(ViewOf(k), quarters[k]) << k;
    }
    // The edges are whole parts of k * 767 / 4, that is 191, 383 and 575. Row 1 reaches from 191
    // to 383 and is 192 high; multiplying a rounded height of 191 would put the last row at 573
    // instead of 575.
    Settings->SplitScreens4 = 1;
    EXPECT_EQ(ViewOf(1), (TPlayerViewport{0, 191, 1023, 192}));
    EXPECT_EQ(ViewOf(3), (TPlayerViewport{0, 575, 1023, 192}));
    // A value that is too high is stored as 2, the column layout. Its edges follow the same rule:
    // 1023 / 4 gives 255, and the second column runs from there to 511.
    Settings->SplitScreens4 = 5;
    EXPECT_EQ(ViewOf(1), (TPlayerViewport{255, 0, 256, 767}));
    EXPECT_EQ(Settings->SplitScreens4, 2);
    // The views are chosen by the local players of the match settings.
    TGameSettings lobby;
    // This lobby has one local player, who would get the whole screen by its own count. The result
    // is the first of four columns, because the global match has four.
    lobby.AddPlayer(u"only", false, 0, true);
    TPlayerViewport rect;
    lobby.GetPlayerViewport(&lobby.Players[0], rect);
    EXPECT_EQ(rect, (TPlayerViewport{0, 0, 255, 767}));
}

// The settings stream.

datagen::MatchPlayerRecord RecordOf(const TMultiPlayer& player) {
    // The record type belongs to the test data writer. A field added to the player and to the
    // stream has to be copied here too, or the round trip compares it with the record's default.
    datagen::MatchPlayerRecord record;
    record.Name = player.Name;
    record.Key = player.Key;
    record.TeamId = player.TeamId;
    record.CharacterIndex = player.CharacterIndex;
    record.SplitIndex = player.SplitIndex;
    record.NetId = player.NetId;
    record.Present = player.Present;
    record.IsBot = player.IsBot;
    record.AISkill = player.AISkill;
    record.Wins = player.Wins;
    record.ModeWins = player.ModeWins;
    record.LastScore = player.LastScore;
    record.LastFlags = player.LastFlags;
    record.LastLaps = player.LastLaps;
    record.Games = player.Games;
    record.GamesPerWin = player.GamesPerWin;
    record.Ready = player.Ready;
    record.IsLocal = player.IsLocal;
    record.LevelLoaded = player.LevelLoaded;
    record.ProtocolVersion = player.ProtocolVersion;
    record.LevelFlags = player.LevelFlags;
    record.LevelFlagCount = player.LevelFlagCount;
    return record;
}

datagen::MatchTeamRecord RecordOf(const TMultiTeam& team) {
    // As with the players, the fields are copied one by one, so a new team field in the stream
    // needs a line here.
    datagen::MatchTeamRecord record;
    record.TeamId = team.TeamId;
    record.Members = team.Members;
    record.MemberCount = team.MemberCount;
    record.Rank = team.Rank;
    record.PrevRank = team.PrevRank;
    record.Score = team.Score;
    record.Laps = team.Laps;
    record.RaceProgress = team.RaceProgress;
    record.RaceTime = team.RaceTime;
    record.Flags = team.Flags;
    record.FlagTime = team.FlagTime;
    record.FinalRank = team.FinalRank;
    record.FinalScore = team.FinalScore;
    record.FinalLaps = team.FinalLaps;
    record.FinalFlags = team.FinalFlags;
    return record;
}

// A match of a host with two local players, a remote machine and a computer player, with statistics and
// scores in every field, as a replay would store it.
class SettingsStreamTest : public GameSettingsTest {
protected:
    void SetUp() override {
        Source.AddPlayer(u"Hostí \U0001F600", false, 0, true);
        Source.AddPlayer(u"second", false, 0, true);
        Source.AddPlayer(u"Гость", false, 77, false);
        Source.AddPlayer(u"bot", true, 0, true);
        // The second local player joins the host's team, so four players form three teams and one
        // team has two members. The teams have to be rebuilt after the direct change.
        Source.Players[1].TeamId = Source.Players[0].TeamId;
        Source.RebuildTeams();
        for (int32_t i = 0; i < Source.PlayerCount; ++i) {
            TMultiPlayer& player = Source.Players[i];
            // The values depend on the slot, so two players or two fields mixed up by the loader
            // show as a difference.
            player.CharacterIndex = 3 - i;
            player.AISkill = i;
            player.Wins = 10 + i;
            player.ModeWins = {i, i + 1, i + 2, i + 3};
            player.LastScore = 100 * i;
            player.LastFlags = i;
            player.LastLaps = 2 * i;
            player.Games = 20 + i;
            player.GamesPerWin = 150 + i;
            player.Ready = i % 2 == 1;
            player.LevelLoaded = i == 2;
            player.ProtocolVersion = static_cast<int16_t>(3 + i);
            // The remote player in slot 2 has the largest count a player can hold, which must
            // still load. The damage test goes one beyond it.
            player.LevelFlagCount = i == 2 ? PlayerLevelFlagSize : 21;
            for (size_t f = 0; f < player.LevelFlags.size(); ++f) {
                player.LevelFlags[f] = static_cast<uint8_t>(f * 7 + static_cast<size_t>(i));
            }
        }
        for (int32_t t = 0; t < Source.TeamCount; ++t) {
            TMultiTeam& team = Source.Teams[t];
            // With three teams the ranks run 2, 1, 0 while the previous ranks run 0, 1, 2, so
            // swapping the two fields would be noticed.
            team.Rank = Source.TeamCount - 1 - t;
            team.PrevRank = t;
            team.Score = 1000 + t;
            team.Laps = t;
            team.RaceProgress = 9 + t;
            team.RaceTime = 5000 + t;
            team.Flags = 2 * t;
            team.FlagTime = 7 * t;
            team.FinalRank = t;
            team.FinalScore = 3 * t;
            team.FinalLaps = 4 * t;
            team.FinalFlags = 5 * t;
        }
        Source.SetLevel(13);
        // The local index names the second slot and not the first, so a loader that always picked
        // slot 0 would fail.
        Source.LocalIndex = 1;
        Source.Mode = ModeRace;
        Source.Targets = {3000, 600, 5, 4};
        Source.CatchUp = false;
        Source.RaceOnAfterFinish = true;
        Source.ReservedRule = false;
        Source.TeamPassing = false;
        Source.FlagRotation = 2;
        Source.DefaultTargets = false;
        Source.SpeedIndex = 5;
        Source.Practice = true;
    }

    datagen::MatchSettingsRecord Record() const {
        datagen::MatchSettingsRecord record;
        record.Level = Source.Level;
        record.LocalIndex = Source.LocalIndex;
        // Only the slots in use go into the record. Its player and team counts therefore match the
        // source unless a test states other ones.
        for (int32_t i = 0; i < Source.PlayerCount; ++i) {
            record.Players.push_back(RecordOf(Source.Players[i]));
        }
        for (int32_t t = 0; t < Source.TeamCount; ++t) {
            record.Teams.push_back(RecordOf(Source.Teams[t]));
        }
        record.Mode = Source.Mode;
        record.Targets = Source.Targets;
        record.CatchUp = Source.CatchUp;
        record.RaceOnAfterFinish = Source.RaceOnAfterFinish;
        record.ReservedRule = Source.ReservedRule;
        record.TeamPassing = Source.TeamPassing;
        record.FlagRotation = Source.FlagRotation;
        record.DefaultTargets = Source.DefaultTargets;
        record.SpeedIndex = Source.SpeedIndex;
        record.Practice = Source.Practice;
        return record;
    }

    static std::vector<uint8_t> Bytes(const datagen::MatchSettingsRecord& record) {
        datagen::TypedWriter writer;
        datagen::WriteMatchSettings(writer, record);
        return writer.Take();
    }

    // The bytes are taken by value and moved into the stream, so a caller can pass a shortened
    // copy or keep its own for another load.
    static bool Load(TGameSettings& settings, std::vector<uint8_t> bytes) {
        TMassFileStream stream("replay settings", std::move(bytes));
        return settings.LoadFromStream(stream);
    }

    TGameSettings Source;
};

// The checks use EXPECT, so one run reports all the fields that differ and not just the first.
void ExpectSamePlayer(const TMultiPlayer& a, const TMultiPlayer& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Key, b.Key);
    EXPECT_EQ(a.TeamId, b.TeamId);
    EXPECT_EQ(a.CharacterIndex, b.CharacterIndex);
    EXPECT_EQ(a.SplitIndex, b.SplitIndex);
    EXPECT_EQ(a.NetId, b.NetId);
    EXPECT_EQ(a.Present, b.Present);
    EXPECT_EQ(a.IsBot, b.IsBot);
    EXPECT_EQ(a.AISkill, b.AISkill);
    EXPECT_EQ(a.Wins, b.Wins);
    EXPECT_EQ(a.ModeWins, b.ModeWins);
    EXPECT_EQ(a.LastScore, b.LastScore);
    EXPECT_EQ(a.LastFlags, b.LastFlags);
    EXPECT_EQ(a.LastLaps, b.LastLaps);
    EXPECT_EQ(a.Games, b.Games);
    EXPECT_EQ(a.GamesPerWin, b.GamesPerWin);
    EXPECT_EQ(a.Ready, b.Ready);
    EXPECT_EQ(a.IsLocal, b.IsLocal);
    EXPECT_EQ(a.LevelLoaded, b.LevelLoaded);
    EXPECT_EQ(a.ProtocolVersion, b.ProtocolVersion);
    EXPECT_EQ(a.LevelFlags, b.LevelFlags);
    EXPECT_EQ(a.LevelFlagCount, b.LevelFlagCount);
}

TEST_F(SettingsStreamTest, AStreamReadsBackTheMatchItWasWrittenFrom) {
    TGameSettings read;
    // These four values are not part of the stream. They are set before loading so that the end of
    // the test can show that the load leaves them alone.
    read.NextKey = 40;
    read.Winner = 2;
    read.LevelPlayable = true;
    read.LevelChoicePending = true;
    ASSERT_TRUE(Load(read, Bytes(Record())));

    // The count is asserted because the loop below uses the source's count to index the slots that
    // were read.
    ASSERT_EQ(read.PlayerCount, Source.PlayerCount);
    for (int32_t i = 0; i < Source.PlayerCount; ++i) {
        SCOPED_TRACE(i);
        ExpectSamePlayer(read.Players[i], Source.Players[i]);
    }
    ASSERT_EQ(read.TeamCount, 3);
    for (int32_t t = 0; t < read.TeamCount; ++t) {
        const TMultiTeam& a = read.Teams[t];
        const TMultiTeam& b = Source.Teams[t];
        EXPECT_EQ(a.TeamId, b.TeamId);
        EXPECT_EQ(a.MemberCount, b.MemberCount);
        EXPECT_EQ(a.Members, b.Members);
        EXPECT_EQ(a.Rank, b.Rank);
        EXPECT_EQ(a.PrevRank, b.PrevRank);
        EXPECT_EQ(a.Score, b.Score);
        EXPECT_EQ(a.Laps, b.Laps);
        EXPECT_EQ(a.RaceProgress, b.RaceProgress);
        EXPECT_EQ(a.RaceTime, b.RaceTime);
        EXPECT_EQ(a.Flags, b.Flags);
        EXPECT_EQ(a.FlagTime, b.FlagTime);
        EXPECT_EQ(a.FinalRank, b.FinalRank);
        EXPECT_EQ(a.FinalScore, b.FinalScore);
        EXPECT_EQ(a.FinalLaps, b.FinalLaps);
        EXPECT_EQ(a.FinalFlags, b.FinalFlags);
    }
    EXPECT_EQ(read.DisplayOrder, Source.DisplayOrder);
    EXPECT_EQ(read.Level, 13);
    EXPECT_EQ(read.LocalIndex, 1);
    // The stream holds just the index. The pointer has to be derived from it and aim into the
    // object that was loaded.
    EXPECT_EQ(read.LocalSlot, &read.Players[1]);
    EXPECT_EQ(read.Mode, ModeRace);
    EXPECT_EQ(read.Targets, Source.Targets);
    EXPECT_FALSE(read.CatchUp);
    EXPECT_TRUE(read.RaceOnAfterFinish);
    EXPECT_FALSE(read.ReservedRule);
    EXPECT_FALSE(read.TeamPassing);
    EXPECT_EQ(read.FlagRotation, 2);
    EXPECT_FALSE(read.DefaultTargets);
    EXPECT_EQ(read.SpeedIndex, 5);
    EXPECT_TRUE(read.Practice);
    // What the stream does not hold stays.
    EXPECT_EQ(read.NextKey, 40);
    EXPECT_EQ(read.Winner, 2);
    EXPECT_TRUE(read.LevelPlayable);
    EXPECT_TRUE(read.LevelChoicePending);
}

TEST_F(SettingsStreamTest, TheTeamsFollowThePlayersReadAndKeepTheScoresRead) {
    datagen::MatchSettingsRecord record = Record();
    // The stream's team records disagree with its players: two teams where the players form three.
    record.Teams.resize(2);
    // The record claims that team 0 has all four players, although by their team ids only slots 0
    // and 1 belong to it.
    record.Teams[0].MemberCount = 4;
    record.Teams[0].Members = {0, 1, 2, 3, 0, 0, 0, 0, 0};
    TGameSettings read;
    ASSERT_TRUE(Load(read, Bytes(record)));
    // Members are counted again from the players, giving three teams with two members in the
    // first. The score at index 0 still comes from the stream.
    EXPECT_EQ(read.TeamCount, 3);
    EXPECT_EQ(read.Teams[0].MemberCount, 2);
    EXPECT_EQ(read.Teams[0].Score, Source.Teams[0].Score);
    // Only the used entries of the display order count.
    for (int32_t k = 0; k < read.PlayerCount; ++k) {
        EXPECT_EQ(read.DisplayOrder[k], Source.DisplayOrder[k]) << k;
    }
}

TEST_F(SettingsStreamTest, ADamagedStreamIsRefusedAndChangesNothing) {
    struct Damage {
        const char* What;
        // A plain function pointer is enough here, because lambdas without captures convert to it.
        void (*Apply)(datagen::MatchSettingsRecord&);
    };
    // The entries cover counts, indexes and lengths on both sides of their limits. A stated count
    // replaces the real number of records when the stream is written, so 1 << 30 promises far more
    // players than there are bytes, and the loader must refuse it without relying on the count.
    const Damage damages[] = {
        {"ten players", [](datagen::MatchSettingsRecord& r) { r.Players.resize(10, r.Players.back()); }},
        {"a negative player count", [](datagen::MatchSettingsRecord& r) { r.StatedPlayerCount = -1; }},
        {"a player count far beyond the data", [](datagen::MatchSettingsRecord& r) { r.StatedPlayerCount = 1 << 30; }},
        {"ten teams", [](datagen::MatchSettingsRecord& r) { r.Teams.resize(10); }},
        {"a negative team count", [](datagen::MatchSettingsRecord& r) { r.StatedTeamCount = -5; }},
        {"a local index below the slots", [](datagen::MatchSettingsRecord& r) { r.LocalIndex = -1; }},
        {"a local index past the slots", [](datagen::MatchSettingsRecord& r) { r.LocalIndex = MaxPlayers; }},
        {"more level flags than a player holds",
         [](datagen::MatchSettingsRecord& r) { r.Players[2].LevelFlagCount = PlayerLevelFlagSize + 1; }},
        {"a team of ten members", [](datagen::MatchSettingsRecord& r) { r.Teams[1].MemberCount = 10; }},
        {"a negative member count", [](datagen::MatchSettingsRecord& r) { r.Teams[1].MemberCount = -1; }},
        {"a member past the slots", [](datagen::MatchSettingsRecord& r) { r.Teams[0].Members[1] = MaxPlayers; }},
        {"a negative member", [](datagen::MatchSettingsRecord& r) { r.Teams[2].Members[0] = -7; }},
        {"a name longer than the stream",
         [](datagen::MatchSettingsRecord& r) {
             // One player and no teams make the stream short, so a name length of 100000 is
             // certain to run past its end.
             r.Players.resize(1);
             r.Teams.clear();
         }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.What);
        datagen::MatchSettingsRecord record = Record();
        damage.Apply(record);
        std::vector<uint8_t> bytes = Bytes(record);
        // The record has no way to state a false name length, so this damage is done to the
        // finished bytes.
        if (std::string(damage.What) == "a name longer than the stream") {
            // The first name's length field sits after the three leading Int32.
            const int32_t huge = 100000;
            // Three fields of four bytes come first, which puts the length at offset 12. Copying
            // the bytes avoids writing through a pointer that may be misaligned.
            std::memcpy(bytes.data() + 12, &huge, sizeof(huge));
        }
        TGameSettings target;
        // The reset gives a known state of one player and one team at level 0. The damaged streams
        // carry other values, such as level 13, so a partial load would be seen.
        target.Reset();
        target.Mode = ModeDiamonds;
        ASSERT_FALSE(Load(target, bytes));
        EXPECT_EQ(target.PlayerCount, 1);
        EXPECT_EQ(target.TeamCount, 1);
        EXPECT_EQ(target.Mode, ModeDiamonds);
        EXPECT_EQ(target.Level, 0);
        EXPECT_EQ(target.LocalSlot, &target.Players[0]);
    }
}

TEST_F(SettingsStreamTest, EveryTruncationOfAStreamIsRefused) {
    const std::vector<uint8_t> bytes = Bytes(Record());
    // The loop stops one byte short of the full length, so even a stream missing just its last
    // byte has to be refused.
    for (size_t length = 0; length < bytes.size(); ++length) {
        TGameSettings target;
        target.Reset();
        ASSERT_FALSE(Load(target, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length))))
            << length << " of " << bytes.size();
        ASSERT_EQ(target.PlayerCount, 1);
    }
    // The complete stream must load; otherwise the refusals above would prove nothing about the
    // cuts.
    TGameSettings target;
    EXPECT_TRUE(Load(target, bytes));
}

TEST_F(SettingsStreamTest, AReplayOfNineComputerPlayersAndNoTeamRecordsLoads) {
    datagen::MatchSettingsRecord record;
    for (int32_t i = 0; i < MaxPlayers; ++i) {
        datagen::MatchPlayerRecord player;
        player.Name = u"bot";
        player.Key = i + 1;
        player.TeamId = i;
        player.IsBot = true;
        // This is the largest flag count allowed, and together with nine players and the last slot
        // as local index it puts the loader at its upper limits.
        player.LevelFlagCount = PlayerLevelFlagSize;
        record.Players.push_back(player);
    }
    record.LocalIndex = MaxPlayers - 1;
    TGameSettings read;
    ASSERT_TRUE(Load(read, Bytes(record)));
    EXPECT_EQ(read.PlayerCount, MaxPlayers);
    // The record holds no teams at all. The nine teams come from the players, each of whom has a
    // different team id.
    EXPECT_EQ(read.TeamCount, MaxTeams);
    EXPECT_EQ(read.LocalSlot, &read.Players[MaxPlayers - 1]);
}

} // namespace
} // namespace wx
