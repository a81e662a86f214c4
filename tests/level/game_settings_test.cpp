#include "level/game_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace wx {
namespace {

class GameSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { GameManPlayerName = nullptr; }
};

TEST_F(GameSettingsTest, ResetLeavesOneLocalHumanNamedAfterTheGameManagersPlayer) {
    const std::u16string name = u"Wobbler";
    struct Case {
        const std::u16string* ManagerName;
        std::u16string Expected;
    };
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
        // The game mode and the targets survive a reset.
        EXPECT_EQ(settings.Mode, ModeRace);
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
    EXPECT_EQ(match.LocalSlot, &match.Players[0]);
    EXPECT_FALSE(match.Practice);
}

TEST_F(GameSettingsTest, HumansSortBeforeComputerPlayersInTheirSplitOrder) {
    TGameSettings settings;
    settings.AddPlayer(u"bot 1", true, 0, true);
    settings.AddPlayer(u"first", false, 0, true);
    settings.AddPlayer(u"bot 2", true, 0, true);
    settings.AddPlayer(u"second", false, 0, true);
    const std::u16string expected[] = {u"first", u"second", u"bot 1", u"bot 2"};
    ASSERT_EQ(settings.PlayerCount, 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(settings.Players[i].Name, expected[i]) << "slot " << i;
    }
    EXPECT_EQ(settings.Players[1].SplitIndex, 1);
    EXPECT_EQ(settings.LocalHumanCount(), 2);
}

TEST_F(GameSettingsTest, AFullGameTakesAHumanInPlaceOfAComputerPlayerButRefusesAnotherComputerPlayer) {
    TGameSettings settings;
    settings.AddPlayer(u"host", false, 0, true);
    for (int32_t i = 1; i < MaxPlayers; ++i) {
        ASSERT_NE(settings.AddPlayer(u"bot", true, 0, true), nullptr);
    }
    EXPECT_EQ(settings.AddPlayer(u"one too many", true, 0, true), nullptr);
    TMultiPlayer* human = settings.AddPlayer(u"guest", false, 5, false);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->Name, u"guest");
    EXPECT_EQ(settings.PlayerCount, MaxPlayers);
}

TEST_F(GameSettingsTest, AMachineSeatsAtMostFourHumans) {
    TGameSettings settings;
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
    for (int32_t mode = -1; mode <= 4; ++mode) {
        settings.Mode = mode;
        SCOPED_TRACE(mode);
        EXPECT_EQ(IsModeTouchLast(settings), mode == 0);
        EXPECT_EQ(IsModeDiamonds(settings), mode == 1);
        EXPECT_EQ(IsModeRace(settings), mode == 2);
        EXPECT_EQ(IsModeFlags(settings), mode == 3);
    }
}

} // namespace
} // namespace wx
