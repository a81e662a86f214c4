/*
 * Checks how TWobbixParts answers and acts, both when nothing has been created behind it and once
 * the game manager, menu, sound or network exist. Each test builds its own parts object on the
 * fixture's App and creates only the pieces it needs. Results are then read back partly through
 * the parts and partly through globals such as GameMan, CurrentLevel and MatchSettings, which the
 * parts fill and clear. Those globals are shared state, so a test has to create a piece before it
 * touches the matching pointer.
 */
#include "game/game_parts.h"

#include "game/game_fixture.h"
#include "media/sounds.h"
#include "platform/app.h"
#include "platform/message_box.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

class GamePartsTest : public test::GameFixture {
protected:
    // Must stay above TheApp: members are initialised in declaration order, and the App is
    // constructed from this clock.
    VirtualClock Clock;
    App TheApp{Clock};
};

TEST_F(GamePartsTest, WithoutLevelGameManagerOrMenuEveryQueryAnswersNothingAndEveryCallIsHarmless) {
    TWobbixParts parts(TheApp);

    EXPECT_FALSE(parts.HasLevel());
    EXPECT_FALSE(parts.HasGameMan());
    EXPECT_FALSE(parts.HasWizMenu());
    EXPECT_FALSE(parts.HasNetwork());
    EXPECT_EQ(parts.LevelGameSpeed(), 0.0f);
    EXPECT_EQ(parts.LevelTick(), 0);
    EXPECT_FALSE(parts.LevelSoundStep());
    EXPECT_FALSE(parts.LevelReplayMode());
    EXPECT_FALSE(parts.LevelMatchFinished());
    EXPECT_EQ(parts.LevelFinishHold(), 0);
    EXPECT_EQ(parts.LevelCountdown().Remaining, 0);
    EXPECT_FALSE(parts.LevelCaptureRequested());
    EXPECT_EQ(parts.LevelRecordedLength(), 0);
    EXPECT_FALSE(parts.LevelChatOpen());
    EXPECT_TRUE(parts.LevelTypedText().empty());
    EXPECT_FALSE(parts.LoadLevel("KOS1_Granon.map"));
    EXPECT_FALSE(parts.IsNetworkSlave());
    EXPECT_FALSE(parts.IsAuthority());
    EXPECT_FALSE(parts.NetworkGame());
    EXPECT_FALSE(parts.InMatch());
    EXPECT_FALSE(parts.Paused());
    EXPECT_FALSE(parts.ServerMode());
    EXPECT_FALSE(parts.ServerListReceived());
    EXPECT_EQ(parts.ServerListCount(), 0);
    EXPECT_FALSE(parts.WaitingForPlayers());
    EXPECT_FALSE(parts.AllRemotePlayersLoaded());
    EXPECT_EQ(parts.FramesAhead(), 0);
    EXPECT_EQ(parts.ClientWait(), 0);
    // The empty answer here is -1, while the other integer queries in this block give 0.
    EXPECT_EQ(parts.DecideWinner(), -1);
    EXPECT_FALSE(parts.HasProfile());
    EXPECT_FALSE(parts.ProfilePractice());
    EXPECT_FALSE(parts.MatchPractice());
    EXPECT_TRUE(parts.LocalChatName().empty());
    EXPECT_FALSE(parts.MenuVisible());
    EXPECT_FALSE(parts.MenuEscape());
    EXPECT_FALSE(parts.MenuEnter());
    EXPECT_FALSE(parts.FirewallNoticeVisible());
    EXPECT_FALSE(parts.FirewallNoticeShown());

    // These calls have no expectations of their own; they pass by returning. Any lasting effect is
    // looked for in the four checks at the end.
    parts.DispatchNetMessages(200);
    parts.LanTick(3);
    parts.CloseNetwork();
    // With no game manager this must not bring up a network, which the second HasNetwork check
    // confirms. After CreateGameMan the same call does, as a later test shows.
    parts.InitNetwork();
    parts.SetLevelGameSpeed(2.0f);
    parts.SetLevelMatchFinished(true);
    parts.LevelPlayStep();
    parts.LevelUpdateSounds(1);
    parts.LevelCheckRestartTimer();
    parts.LevelRestart(true, true);
    // The fade carries "~quit~", so the QuitRequested check below also proves that nothing acts on
    // that text without a level.
    parts.LevelStartFade(0, 0xFF000000u, 70, "~quit~");
    parts.LevelSetAllBots();
    parts.LevelShowFirstLogo();
    parts.LevelUpdateChatPanel(4);
    parts.LevelDrawLoadingScreen(-1);
    parts.LevelOpenChatInput();
    parts.LevelCloseChatInput();
    parts.SetLevelChatPrefix(u"x: ");
    parts.RenderFrame();
    parts.SetOtherSlotActive();
    parts.SwapToOtherLevel();
    parts.StopWaitingForPlayers();
    parts.SetClientWait(5);
    parts.SendClientInput(1);
    parts.RequestMissingFrames(1);
    parts.PingDedicatedServer(1);
    parts.SendPeriodicSync(1);
    parts.SendCountdown(10, 300);
    parts.FinishMatch();
    parts.SetInGame(true);
    parts.StartMatch(true);
    parts.StartChallenge(true, false);
    parts.ConnectManual("host", "25778");
    parts.ConnectToListedServer(0);
    parts.PostChatMessage(u"hello", 0);
    parts.ResetMatchSettings();
    parts.PrepareTutorialSettings();
    parts.SetLocalPlayerLevelLoaded(true);
    parts.SetMenuVisible(true);
    parts.ShowMenu();
    parts.HideMenu();
    parts.MenuUpdate();
    parts.MenuGoToPage(18);
    parts.ClearMenuEscapeAndEnter();
    parts.MenuResetNavigation();
    parts.MenuFillResolutionList(22, 0);
    parts.MenuFocusButton("tour");

    EXPECT_FALSE(parts.HasLevel());
    EXPECT_FALSE(parts.HasNetwork());
    EXPECT_FALSE(QuitRequested);
    EXPECT_EQ(MainLoopCommand, 0);
}

TEST_F(GamePartsTest, TheLevelTableNamesItsFilesAndNothingOutsideIt) {
    TWobbixParts parts(TheApp);
    // With 21 entries the valid indexes are 0 to 20. So 20 is the last name, while 21 and -1 fall
    // just outside and give an empty string.
    EXPECT_EQ(parts.LevelTableCount(), 21);
    EXPECT_EQ(parts.LevelTableFile(10), "KOS1_Granon.map");
    EXPECT_EQ(parts.LevelTableFile(20), "Congratulations.map");
    EXPECT_EQ(parts.LevelTableFile(21), "");
    EXPECT_EQ(parts.LevelTableFile(-1), "");
}

TEST_F(GamePartsTest, TheCreatedGameManagerAndMenuAreTheGlobalsUntilThePartsGo) {
    {
        // The inner block ends the lifetime of the parts, so the checks after it see what the
        // destructor leaves behind.
        TWobbixParts parts(TheApp);
        parts.CreateSoundMan();
        parts.CreateGameMan();
        parts.CreateWizMenu();
        parts.InitNetwork();
        EXPECT_NE(SoundMan, nullptr);
        EXPECT_NE(GameMan, nullptr);
        EXPECT_NE(WizMenu, nullptr);
        EXPECT_TRUE(parts.HasNetwork());
        EXPECT_TRUE(parts.IsAuthority());
        EXPECT_EQ(parts.LocalChatName(), u"playername");

        ASSERT_TRUE(parts.LoadLevel("KOS1_Granon.map"));
        // Switching slots leaves the Granon level in the slot it was loaded into and makes an
        // empty one current, hence no level. The next load then fills SlotB, and CurrentLevel
        // points there.
        parts.SetOtherSlotActive();
        EXPECT_FALSE(parts.HasLevel());
        ASSERT_TRUE(parts.LoadLevel(Root + "Levels\\Logo.map"));
        EXPECT_EQ(CurrentLevel, GameMan->SlotB.get());

        parts.CloseNetwork();
        EXPECT_FALSE(parts.HasNetwork());
    }
    EXPECT_EQ(SoundMan, nullptr);
    EXPECT_EQ(GameMan, nullptr);
    EXPECT_EQ(WizMenu, nullptr);
    // CurrentLevel and MatchSettings must be cleared too, or they would point into objects that
    // went away with the parts.
    EXPECT_EQ(CurrentLevel, nullptr);
    EXPECT_EQ(MatchSettings, nullptr);
}

TEST_F(GamePartsTest, TheChatNameComesFromTheLocalPlayersRecordOnceTheLobbyIsKnown) {
    TWobbixParts parts(TheApp);
    parts.CreateGameMan();
    // Lobby and match get different names, so the answer reveals which record was read: the
    // lobby's once Joined is set, the match's as soon as InMatch is set as well.
    GameMan->Joined = true;
    LobbySettings->LocalSlot->Name = u"in the lobby";
    MatchSettings->LocalSlot->Name = u"in the match";
    EXPECT_EQ(parts.LocalChatName(), u"in the lobby");
    GameMan->InMatch = true;
    EXPECT_EQ(parts.LocalChatName(), u"in the match");
    // A missing match slot gives an empty name; there is no fall back to the lobby name, which is
    // still set.
    MatchSettings->LocalSlot = nullptr;
    EXPECT_TRUE(parts.LocalChatName().empty());
}

TEST_F(GamePartsTest, TheTutorialSettingsResetBothAndTheLobbyTakesOverTheMatch) {
    TWobbixParts parts(TheApp);
    parts.CreateGameMan();
    // Values that differ from the expected ones go in first, so the reset is visible: speed 4
    // becomes 0, ModeRace becomes ModeTouchLast, and the extra lobby player no longer counts.
    MatchSettings->SpeedIndex = 4;
    MatchSettings->Mode = ModeRace;
    LobbySettings->AddPlayer(u"bot", true, 0, true);
    parts.PrepareTutorialSettings();
    EXPECT_EQ(MatchSettings->SpeedIndex, 0);
    EXPECT_EQ(MatchSettings->Mode, ModeTouchLast);
    EXPECT_EQ(LobbySettings->Mode, ModeTouchLast);
    EXPECT_EQ(LobbySettings->PlayerCount, 1);
    parts.SetLocalPlayerLevelLoaded(true);
    EXPECT_TRUE(MatchSettings->LocalSlot->LevelLoaded);
}

TEST_F(GamePartsTest, TheFirewallProbeFailsWithoutASessionLayer) {
    TWobbixParts parts(TheApp);
    // Neither CreateGameMan nor InitNetwork has run, so the probe must report failure and leave no
    // network behind.
    EXPECT_FALSE(parts.ProbeFirewall(FirewallProbePort));
    EXPECT_FALSE(parts.HasNetwork());
}

TEST_F(GamePartsTest, ClosingTheFirewallNoticeStartsTheMainTimerAgain) {
    test::ScopedEnv answers("WOBBIX_MESSAGE_ANSWERS", "1");
    TWobbixParts parts(TheApp);
    // The tick is switched off by hand, so finding it on at the end can only come from closing the
    // notice.
    TheApp.SetTickEnabled(false);
    parts.ShowFirewallNotice();
    EXPECT_TRUE(parts.FirewallNoticeVisible());
    EXPECT_TRUE(parts.FirewallNoticeShown());
    EXPECT_FALSE(TheApp.TickEnabled());

    // The notice stays pending until this call handles it, which is why it still counts as visible
    // above.
    ASSERT_TRUE(ShowPendingMessage());

    EXPECT_FALSE(parts.FirewallNoticeVisible());
    // Shown stays true after closing, unlike Visible, so the two flags cannot stand in for each
    // other.
    EXPECT_TRUE(parts.FirewallNoticeShown());
    EXPECT_TRUE(TheApp.TickEnabled());
}

TEST_F(GamePartsTest, TheMenuStaysHiddenOnTheTutorialAndOnLevelsThatAreOnlyWatched) {
    TWobbixParts parts(TheApp);
    parts.CreateWizMenu();
    struct Case {
        const char* Key;
        bool Presentation;
        bool Visible;
    };
    // TUTORIAL stays hidden although its Presentation flag is false, so that flag alone does not
    // decide.
    const Case cases[] = {{"KOS1_GRANON", false, true}, {"TUTORIAL", false, false}, {"LOGO", true, false}};
    for (const Case& c : cases) {
        // The level is never passed to the parts; ShowMenu has to find it through shared state, so
        // it must exist before the call.
        TLevel level;
        level.Key = c.Key;
        level.Presentation = c.Presentation;
        // Hiding first keeps the visible menu of the first case from leaking into the next, where
        // ShowMenu is expected to change nothing.
        parts.HideMenu();
        parts.ShowMenu();
        EXPECT_EQ(parts.MenuVisible(), c.Visible) << c.Key;
    }
}

} // namespace
} // namespace wx
