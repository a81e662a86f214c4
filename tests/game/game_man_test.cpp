/*
 * Checks how the game manager ties the globals of the running game together. Its constructor
 * creates the two match settings and installs the hooks through which levels and settings ask it
 * questions, and its destructor takes both away again, so several tests put the manager in an
 * inner scope and look at the globals afterwards. Levels live in two slots, of which the active
 * one is the current level. Settings flow from the lobby to the match on entry and back on
 * leaving. Tests that put a local menu or scene behind a global pointer have to mind its lifetime.
 */
#include "game/game_man.h"

#include "game/game_fixture.h"
#include "game/level_table.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "support/character_scene.h"
#include "world/controls.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

using GameManTest = test::GameFixture;

TEST_F(GameManTest, TheGameManagerOwnsBothMatchSettingsResetToItsPlayer) {
    {
        TGameMan manager;
        ASSERT_NE(MatchSettings, nullptr);
        ASSERT_NE(LobbySettings, nullptr);
        EXPECT_NE(MatchSettings, LobbySettings);
        EXPECT_EQ(MatchSettings->PlayerCount, 1);
        EXPECT_EQ(LobbySettings->Players[0].Name, u"playername");
        EXPECT_EQ(manager.GameName, u"game  name");
    }
    EXPECT_EQ(MatchSettings, nullptr);
    EXPECT_EQ(LobbySettings, nullptr);
    EXPECT_EQ(GameManPlayerName, nullptr);
}

// The settings know the level table only through this hook. The last entry is read because it lies
// on the upper bound: one index further and -1 must both be refused. After the manager is gone the
// hook itself is empty, so nothing can call into a dead object.
TEST_F(GameManTest, TheSettingsReadTheBuiltInLevelTableWhileTheGameManagerLives) {
    {
        TGameMan manager;
        ASSERT_TRUE(GameSettingsHooks.LevelFacts);
        const TNetGame_Level& last = NetGameLevels()[NetGameLevelCount - 1];
        TSettingsLevelFacts facts;
        ASSERT_TRUE(GameSettingsHooks.LevelFacts(NetGameLevelCount - 1, facts));
        EXPECT_EQ(facts.Availability, last.Availability);
        EXPECT_EQ(facts.DefaultTargets, last.ModeTargets);
        EXPECT_EQ(facts.FlagTeamLimit, last.FlagTeamLimit);
        EXPECT_FALSE(GameSettingsHooks.LevelFacts(NetGameLevelCount, facts));
        EXPECT_FALSE(GameSettingsHooks.LevelFacts(-1, facts));
    }
    EXPECT_FALSE(GameSettingsHooks.LevelFacts);
}

TEST_F(GameManTest, TheLevelsAndTheSettingsAskTheGameManagerWhileItLives) {
    {
        TGameMan manager;
        // The hooks are checked for being set before they are called below. They answer from the
        // manager's present state, so changing a field of the manager changes the next answer.
        ASSERT_TRUE(LevelHooks.InMatch && LevelHooks.IsAuthority && LevelHooks.NetworkSlave && LevelHooks.FramesAhead);
        ASSERT_TRUE(GameSettingsHooks.InMatch && GameSettingsHooks.IsAuthority);
        EXPECT_FALSE(LevelHooks.InMatch());
        manager.InMatch = true;
        EXPECT_TRUE(LevelHooks.InMatch());
        EXPECT_TRUE(GameSettingsHooks.InMatch());
        EXPECT_TRUE(LevelHooks.IsAuthority());
        manager.NetworkGame = true;
        manager.HostRole = false;
        EXPECT_FALSE(LevelHooks.IsAuthority());
        EXPECT_TRUE(LevelHooks.NetworkSlave());
        manager.Paused = true;
        ASSERT_TRUE(TLevel::FrameHooks.Paused);
        EXPECT_TRUE(TLevel::FrameHooks.Paused());
    }
    EXPECT_FALSE(LevelHooks.InMatch);
    EXPECT_FALSE(GameSettingsHooks.InMatch);
    EXPECT_FALSE(TLevel::FrameHooks.Paused);
}

TEST_F(GameManTest, AMissingLevelChangesNothing) {
    TGameMan manager;
    ASSERT_TRUE(manager.LoadLevel("KOS1_Granon.map", 0));
    TLevel* loaded = CurrentLevel;
    // A missing bare name, a missing file with its data path and an empty name take different ways
    // through the lookup. In each case the level loaded before must stay in its slot and stay
    // current.
    for (const std::string& name : {std::string("Nowhere.map"), Root + "Levels\\Nowhere.map", std::string()}) {
        EXPECT_FALSE(manager.LoadLevel(name, 0)) << name;
        EXPECT_EQ(CurrentLevel, loaded);
        EXPECT_EQ(manager.SlotA.get(), loaded);
        EXPECT_EQ(manager.SlotB, nullptr);
    }
}

// Both spellings lead to the same level, whose key is the file name in capitals without its
// extension.
TEST_F(GameManTest, ALevelIsFoundByItsDataPathOrByItsNameBelowTheLevelsFolder) {
    TGameMan manager;
    for (const std::string& name : {Root + "Levels\\Logo.map", std::string("Logo.map")}) {
        ASSERT_TRUE(manager.LoadLevel(name, 0)) << name;
        ASSERT_NE(CurrentLevel, nullptr);
        EXPECT_EQ(CurrentLevel->Key, "LOGO");
    }
}

TEST_F(GameManTest, LoadingReplacesTheLevelOfTheActiveSlotAndMakesTheNewOneCurrent) {
    TGameMan manager;
    ASSERT_TRUE(manager.LoadLevel("KOS1_Granon.map", 0));
    EXPECT_EQ(CurrentLevel, manager.SlotA.get());
    EXPECT_EQ(manager.ActiveLevel, manager.SlotA.get());
    ASSERT_TRUE(manager.LoadLevel("MED2_Swap.map", 0));
    // No other slot was made active in between, so the second load replaces the level in SlotA.
    // The pointer is read from the slot again, because the first level is gone.
    EXPECT_EQ(CurrentLevel, manager.SlotA.get());
    EXPECT_EQ(CurrentLevel->Key, "MED2_SWAP");
    EXPECT_EQ(manager.SlotB, nullptr);
}

TEST_F(GameManTest, TheStartUpOrderPutsTheMenuBackgroundInOneSlotAndTheCurrentLogoInTheOther) {
    TGameMan manager;
    ASSERT_TRUE(manager.LoadLevel("KOS1_Granon.map", 0));
    // The other slot is still empty, so activating it leaves no current level. The next load then
    // fills SlotB and keeps the level in SlotA, which becomes the other level.
    manager.SetActiveLevel(manager.OtherLevel);
    EXPECT_EQ(CurrentLevel, nullptr);
    ASSERT_TRUE(manager.LoadLevel(Root + "Levels\\Logo.map", 0));

    ASSERT_NE(manager.SlotA, nullptr);
    ASSERT_NE(manager.SlotB, nullptr);
    EXPECT_EQ(manager.SlotA->Key, "KOS1_GRANON");
    EXPECT_EQ(manager.SlotB->Key, "LOGO");
    EXPECT_EQ(CurrentLevel, manager.SlotB.get());
    EXPECT_EQ(manager.OtherLevel, manager.SlotA.get());
}

TEST_F(GameManTest, ASwapMakesTheOtherSlotCurrentAndRestartsIt) {
    TGameMan manager;
    ASSERT_TRUE(manager.LoadLevel("KOS1_Granon.map", 0));
    manager.SetActiveLevel(manager.OtherLevel);
    ASSERT_TRUE(manager.LoadLevel("Logo.map", 0));
    TLevel* background = manager.SlotA.get();
    TLevel* logo = manager.SlotB.get();
    // The tick and the flag are set to values that a swap has to change, so the checks show the
    // restart and not a state that was there before.
    background->Tick = 250;
    ForceOneStep = false;

    manager.SwapToOtherLevel();

    EXPECT_EQ(CurrentLevel, background);
    EXPECT_EQ(manager.ActiveLevel, background);
    EXPECT_EQ(manager.OtherLevel, logo);
    EXPECT_EQ(background->Tick, 0);
    EXPECT_TRUE(ForceOneStep);
}

// The rule the cases spell out is: not a network game, or a network game without server mode in
// which this program is the host. With server mode on, even the host role gives no authority.
TEST_F(GameManTest, TheAuthorityIsThisProgramOfflineOrAsTheHostOfALocalNetworkGame) {
    struct Case {
        bool NetworkGame;
        bool ServerMode;
        bool HostRole;
        bool Authority;
    };
    const Case cases[] = {
        {false, false, false, true}, {false, true, false, true},  {true, true, true, false},
        {true, false, true, true},   {true, false, false, false},
    };
    TGameMan manager;
    for (const Case& c : cases) {
        manager.NetworkGame = c.NetworkGame;
        manager.ServerMode = c.ServerMode;
        manager.HostRole = c.HostRole;
        for (bool inMatch : {false, true}) {
            manager.InMatch = inMatch;
            EXPECT_EQ(manager.IsAuthority(), c.Authority);
            // Outside a match both answers are false. Inside one exactly one of them is true, so
            // an offline match counts as hosted too.
            EXPECT_EQ(manager.IsNetworkSlave(), inMatch && !c.Authority);
            EXPECT_EQ(manager.IsNetworkHostInMatch(), inMatch && c.Authority);
        }
    }
}

// The first entry copies speed 3 into the match. The second call finds the match already entered,
// so the lobby's 5 is not copied. Leaving copies the whole match back: the lobby gets the new
// mode, and its 5 is overwritten by 3.
TEST_F(GameManTest, EnteringAMatchCopiesTheLobbyOnceAndLeavingCopiesItBack) {
    TGameMan manager;
    LobbySettings->SpeedIndex = 3;
    manager.SetInGame(true);
    EXPECT_EQ(MatchSettings->SpeedIndex, 3);
    LobbySettings->SpeedIndex = 5;
    manager.SetInGame(true);
    EXPECT_EQ(MatchSettings->SpeedIndex, 3);
    MatchSettings->Mode = ModeDiamonds;
    manager.SetInGame(false);
    EXPECT_FALSE(manager.InMatch);
    EXPECT_EQ(LobbySettings->Mode, ModeDiamonds);
    EXPECT_EQ(LobbySettings->SpeedIndex, 3);
}

TEST_F(GameManTest, AnOfflineMatchLoadsItsLevelStartsTheCountdownAndStopsWaitingAtTheFirstStep) {
    TGameMan manager;
    TWizMenu menu;
    WizMenu = &menu;
    menu.Visible = true;
    LobbySettings->SetLevel(10);
    LobbySettings->SpeedIndex = 0;

    manager.StartMatch(true);

    ASSERT_NE(CurrentLevel, nullptr);
    EXPECT_EQ(CurrentLevel->Key, "KOS1_GRANON");
    EXPECT_TRUE(manager.InMatch);
    EXPECT_FALSE(menu.Visible);
    EXPECT_EQ(CurrentLevel->GameSpeed, 0.6f);
    EXPECT_EQ(CurrentLevel->CountdownLeft, 180);
    EXPECT_TRUE(MatchSettings->LocalSlot->LevelLoaded);
    EXPECT_FALSE(ShowMatchInformation);
    // The order of these three checks matters. The flag stays set after the start, and the
    // question whether all remote players have loaded is what clears it when the answer is yes.
    EXPECT_TRUE(manager.WaitingForPlayers);
    EXPECT_TRUE(manager.AllRemotePlayersLoaded());
    EXPECT_FALSE(manager.WaitingForPlayers);
}

TEST_F(GameManTest, AHostWaitsUntilEveryRemoteHumanHasLoadedTheLevel) {
    TGameMan manager;
    manager.NetworkGame = true;
    // The guest is neither a computer player nor local, so its loading is waited for.
    TMultiPlayer* guest = LobbySettings->AddPlayer(u"guest", false, 7, false);
    ASSERT_NE(guest, nullptr);
    manager.StartMatch(false);
    EXPECT_FALSE(manager.AllRemotePlayersLoaded());
    EXPECT_TRUE(manager.WaitingForPlayers);
    for (int32_t i = 0; i < MatchSettings->PlayerCount; ++i) {
        // The mark belongs on the match settings, because StartMatch has already copied the lobby
        // and the match is what gets asked.
        MatchSettings->Players[i].LevelLoaded = true;
    }
    EXPECT_TRUE(manager.AllRemotePlayersLoaded());
    EXPECT_FALSE(manager.WaitingForPlayers);
}

// A match without a winner holds for 100 and leaves the menu hidden; one with a winner holds for
// 400 and shows it.
TEST_F(GameManTest, FinishingAMatchHoldsTheResultAndASecondFinishChangesNothing) {
    struct Case {
        int32_t Winner;
        int32_t Hold;
        bool MenuShown;
    };
    const Case cases[] = {{-1, 100, false}, {0, 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Winner);
        TGameMan manager;
        TWizMenu menu;
        WizMenu = &menu;
        ASSERT_TRUE(manager.LoadLevel("MED2_Swap.map", 0));
        manager.StartMatch(false);

        manager.FinishMatch(c.Winner);
        EXPECT_TRUE(manager.MatchFinished);
        EXPECT_FALSE(manager.InMatch);
        EXPECT_EQ(CurrentLevel->FinishHold, c.Hold);
        EXPECT_EQ(menu.Visible, c.MenuShown);

        // The hold is changed by hand, so a second finish that started it again would be noticed.
        CurrentLevel->FinishHold = 1;
        manager.FinishMatch(0);
        EXPECT_EQ(CurrentLevel->FinishHold, 1);
        // The menu is local to this round of the loop, so the global is cleared before it goes out
        // of scope.
        WizMenu = nullptr;
    }
}

TEST_F(GameManTest, TheNetworkObjectIsCreatedOnceAndFreedWithTheManager) {
    {
        TGameMan manager;
        manager.InitNetwork();
        TICSNetwork* first = Network;
        ASSERT_NE(first, nullptr);
        manager.InitNetwork();
        EXPECT_EQ(Network, first);
    }
    EXPECT_EQ(Network, nullptr);
}

TEST_F(GameManTest, ACharacterOutOfStepWithItsRecordRaisesTheDesynchronisationFlag) {
    TGameMan manager;
    test::TCharacterScene scene;
    TWobbix& body = scene.AddComputerPlayer(500.0f, 700.0f);
    TLevel& level = *scene.Level;
    level.ReplayMode = true;
    // The record says the character stood elsewhere in every step.
    const int32_t wrong = CheckValue(body.CenterX) + 7;
    for (int32_t tick = 0; tick < 4; ++tick) {
        level.InputRecord.RecordControl(0, body.PlayerIndex(), wrong, tick);
    }
    // The counter starts at a value other than 0, so that its reset at the first mismatch shows.
    // The second step begins with 3 and must leave it, because the flag is already raised.
    manager.DesyncSteps = 5;
    scene.Step();
    EXPECT_TRUE(manager.DesynchFlag);
    // The counter starts when the flag is first raised and runs on after that.
    EXPECT_EQ(manager.DesyncSteps, 0);
    manager.DesyncSteps = 3;
    scene.Step();
    EXPECT_TRUE(manager.DesynchFlag);
    EXPECT_EQ(manager.DesyncSteps, 3);
    scene.RemoveCharacters();
    // The level belongs to the scene and not to a slot of the manager, so the global is cleared by
    // hand.
    CurrentLevel = nullptr;
}

// FollowPlayer takes the number of a view, finds the local player of that view and uses its
// CharacterIndex to pick from the level's characters. View 0 follows the local slot, and view 1
// the second local player.
TEST_F(GameManTest, TheCameraFollowsTheCharacterOfTheLocalPlayerOfEachView) {
    TGameMan manager;
    test::TCharacterScene scene;
    for (int32_t i = 0; i < 3; ++i) {
        scene.AddComputerPlayer(300.0f + 200.0f * static_cast<float>(i), 700.0f);
    }
    TLevel& level = *scene.Level;
    ASSERT_NE(MatchSettings->LocalSlot, nullptr);
    MatchSettings->LocalSlot->CharacterIndex = 1;
    level.FollowPlayer(0);
    EXPECT_EQ(level.Player, level.Characters[1]);
    // A second local player in split screen sees its own character.
    TMultiPlayer* second = MatchSettings->AddPlayer(u"second", false, 0, true);
    ASSERT_NE(second, nullptr);
    second->CharacterIndex = 2;
    ASSERT_EQ(MatchSettings->LocalPlayer(1), second);
    level.FollowPlayer(1);
    EXPECT_EQ(level.Player, level.Characters[2]);
    // A local player without a character in the roster: the first character.
    MatchSettings->LocalSlot->CharacterIndex = 9;
    level.FollowPlayer(0);
    EXPECT_EQ(level.Player, level.Characters[0]);
    // In a match the lobby's main player.
    manager.InMatch = true;
    MatchSettings->LocalIndex = 0;
    MatchSettings->Players[0].CharacterIndex = 2;
    EXPECT_EQ(manager.PlayerCharacter(&level, 0), level.Characters[2]);
    scene.RemoveCharacters();
    CurrentLevel = nullptr;
}

TEST_F(GameManTest, TheTutorialsLastCommandShowsTheMenuOnItsTourButton) {
    TGameMan manager;
    TWizMenu menu;
    TWizMenuList page(&menu);
    for (const char* name : {"back", "tour", "play"}) {
        page.AddButton()->Name = name;
    }
    // The menu holds plain pointers to the page, which lives on the stack of this test.
    menu.Pages.push_back(&page);
    menu.CurrentPage = &page;
    WizMenu = &menu;
    ASSERT_TRUE(LevelHooks.ShowTourMenu);
    LevelHooks.ShowTourMenu();
    EXPECT_TRUE(menu.Visible);
    // The button is found by its name; "tour" was added second, which makes its index 1.
    EXPECT_EQ(menu.CurrentPage->FocusedIndex, 1);
    WizMenu = nullptr;
}

} // namespace
} // namespace wx
