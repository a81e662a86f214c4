// A match as a player plays one, in the game its composition root builds: started from the lobby by the main
// loop's command, paused, played by computer players to its winner, shown on the results page, replayed in a
// loop, and left for the menu's background level by the tournament command.

#include "core/main_form.h"
#include "game/game_man.h"
#include "game/level_table.h"
#include "game/menu.h"
#include "game/wob_profile.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "platform/keyboard.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace wx {
namespace {

using MatchFlow = test::ProgramFixture;

TEST_F(MatchFlow, AMatchGoesFromTheLobbyToItsResultsAndItsReplayAndBackToTheMenuLevel) {
    Start();
    ASSERT_TRUE(
        RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "LOGO" && CurrentLevel->Tick > 25; }));
    Program->MainForm().FormKeyDown(VkEscape, 0);
    Program->MainForm().FormKeyUp(VkEscape, 0);
    ASSERT_TRUE(RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "KOS1_GRANON"; }));

    // A race of one lap on Blower against three computer players.
    TGameSettings& lobby = *LobbySettings;
    lobby.Mode = ModeRace;
    lobby.SetLevel(NetGameLevelIndex("TUK1_TukTuk.map"));
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(lobby.AddPlayer(u"comp", true, 0, true), nullptr);
        lobby.Players[static_cast<size_t>(lobby.PlayerCount - 1)].AISkill = 4;
    }
    lobby.DefaultTargets = false;
    lobby.Targets[ModeRace] = 1;
    MainLoopCommand = CommandStartMatch;
    ASSERT_TRUE(
        RunUntil([] { return GameMan->InMatch && CurrentLevel->Key == "TUK1_TUKTUK" && CurrentLevel->Tick > 50; }));

    // While paused the match stands still.
    GameMan->Paused = true;
    const int32_t pausedAt = CurrentLevel->Tick;
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(CurrentLevel->Tick, pausedAt);
    GameMan->Paused = false;

    ASSERT_TRUE(RunUntil([] { return GameMan->MatchFinished; }, 20000)) << "nobody finished the lap";
    EXPECT_FALSE(GameMan->InMatch);
    EXPECT_GE(MatchSettings->Winner, 1) << "slot 0's person pressed nothing; a computer player won";
    // The menu comes up for the results (its pages come with the menu file).
    ASSERT_NE(WizMenu, nullptr);
    EXPECT_TRUE(WizMenu->Visible);

    // After the result has been shown the level replays the match, and keeps replaying it.
    ASSERT_TRUE(RunUntil([] { return CurrentLevel->ReplayMode; }, 2000));
    EXPECT_EQ(CurrentLevel->Key, "TUK1_TUKTUK");

    MainLoopCommand = CommandTournamentMenu;
    ASSERT_TRUE(RunUntil([] { return CurrentLevel->Key == "KOS1_GRANON"; }, 200));
}

TEST_F(MatchFlow, ACareerChallengePlayedInTheGameIsKeptInTheGameSaveThatTheNextStartReads) {
    Start();
    ASSERT_TRUE(
        RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "LOGO" && CurrentLevel->Tick > 5; }));
    ASSERT_EQ(GameMan->SelectedProfile, nullptr) << "a first start has no profiles";
    TWobProfile& profile = *GameMan->AddProfile(u"Ann", 5);
    ASSERT_EQ(profile.CurrentChallenge, 0);
    // The first challenge: diamonds on Chamber bee against one computer player.
    MainLoopCommand = CommandStartChallenge;
    ASSERT_TRUE(RunUntil([] { return GameMan->InMatch && CurrentLevel->Key == "MED1_BACBAC"; }));
    EXPECT_EQ(MatchSettings->Mode, ModeDiamonds);
    EXPECT_EQ(MatchSettings->PlayerCount, 2);
    // The match-type hint holds the match until the person reads on: Enter on the hint's "play", then on
    // the mode's picture, lets it go.
    EXPECT_TRUE(GameMan->Paused);
    for (const int32_t page : {MenuPageMatchHint, MenuPageModePicture}) {
        ASSERT_TRUE(RunUntil([page] { return WizMenu->CurrentPageType() == page && WizMenu->InputLock == 0; }))
            << "page " << page;
        Program->MainForm().FormKeyDown(VkReturn, 0);
        Program->MainForm().FormKeyUp(VkReturn, 0);
    }
    ASSERT_TRUE(RunUntil([] { return !GameMan->Paused && !WizMenu->Visible; }, 100));
    ASSERT_TRUE(RunUntil([] { return GameMan->MatchFinished; }, 20000)) << "the computer player never won";
    EXPECT_EQ(profile.Challenges[0].Attempts, 1);
    EXPECT_EQ(profile.Challenges[0].BestRank, 1) << "the person pressed nothing and came second";
    EXPECT_FALSE(profile.Challenges[0].Completed);

    // The next start reads the profile back from the game save.
    Program.reset();
    Start();
    ASSERT_TRUE(RunUntil([] { return GameMan != nullptr; }));
    ASSERT_NE(GameMan->SelectedProfile, nullptr);
    EXPECT_EQ(GameMan->SelectedProfile->Name, u"Ann");
    EXPECT_EQ(GameMan->SelectedProfile->Challenges[0].Attempts, 1);
    EXPECT_EQ(GameMan->SelectedProfile->Challenges[0].BestRank, 1);
}

} // namespace
} // namespace wx
