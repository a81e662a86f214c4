// A split-screen match set up in the game its composition root builds, on the demo menu, with the keyboard:
// from the main menu through the player's name and the level choice to a lobby of two local players and a
// computer player, whose "play" starts the match.

#include "core/main_form.h"
#include "game/game_man.h"
#include "game/menu.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "platform/keyboard.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace wx {
namespace {

class SplitScreenProgram : public test::ProgramFixture {
protected:
    // The player moves the focus to the button and presses Enter.
    bool Choose(const std::string& name) {
        if (!RunUntil([] { return WizMenu->Visible && !WizMenu->InTransition && WizMenu->InputLock == 0; }, 500)) {
            return false;
        }
        if (WizMenu->CurrentPage == nullptr || !WizMenu->CurrentPage->FocusButton(name)) {
            return false;
        }
        Program->MainForm().FormKeyDown(VkReturn, 0);
        Program->MainForm().FormKeyUp(VkReturn, 0);
        RunUntil([] { return false; }, 2);
        return true;
    }
    bool OnPage(int32_t pageType) {
        return RunUntil([pageType] { return WizMenu->CurrentPageType() == pageType && !WizMenu->InTransition; }, 500);
    }
};

TEST_F(SplitScreenProgram, TwoPlayersOnOneMachineAndAComputerPlayerStartASplitScreenMatchFromTheMenu) {
    Start();
    ASSERT_TRUE(
        RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "LOGO" && CurrentLevel->Tick > 25; }));
    Program->MainForm().FormKeyDown(VkEscape, 0);
    Program->MainForm().FormKeyUp(VkEscape, 0);
    ASSERT_TRUE(RunUntil([] { return CurrentLevel != nullptr && CurrentLevel->Key == "KOS1_GRANON"; }, 500));
    // On the menu's background level a key brings the menu up.
    RunUntil([] { return false; }, 20);
    Program->MainForm().FormKeyDown(VkSpace, 0);
    Program->MainForm().FormKeyUp(VkSpace, 0);
    ASSERT_TRUE(
        RunUntil([] { return WizMenu != nullptr && WizMenu->Visible && WizMenu->CurrentPageType() == 1; }, 300));

    ASSERT_TRUE(Choose("multisplit"));
    ASSERT_TRUE(OnPage(15));
    CurrentLevel->TypedText = u"Wob";
    ASSERT_TRUE(Choose("next"));
    ASSERT_TRUE(OnPage(9));
    EXPECT_TRUE(GameMan->NetworkGame);
    EXPECT_TRUE(GameMan->IsAuthority());
    // The level after the menu's background level, in diamonds.
    const int32_t shown = LobbySettings->Level;
    ASSERT_TRUE(Choose("level_up"));
    const int32_t chosen = LobbySettings->Level;
    ASSERT_NE(chosen, shown);
    ASSERT_TRUE(Choose("match_diamonds"));
    EXPECT_EQ(LobbySettings->Mode, ModeDiamonds);
    ASSERT_TRUE(Choose("next"));
    ASSERT_TRUE(OnPage(10));

    // The skill list's first row is a human.
    WizMenu->NewPlayerSkill = -1;
    ASSERT_TRUE(Choose("add_player"));
    WizMenu->NewPlayerSkill = 2;
    ASSERT_TRUE(Choose("add_player"));
    ASSERT_EQ(LobbySettings->PlayerCount, 3);
    EXPECT_EQ(LobbySettings->Players[1].Name, u"Wob2");
    EXPECT_EQ(LobbySettings->LocalHumanCount(), 2);
    EXPECT_TRUE(LobbySettings->Players[2].IsBot);

    ASSERT_TRUE(Choose("play"));
    ASSERT_TRUE(RunUntil([] { return GameMan->InMatch && CurrentLevel->Tick > 10; }, 3000));
    EXPECT_FALSE(CurrentLevel->ReplayMode);
    EXPECT_EQ(MatchSettings->Level, chosen);
    EXPECT_EQ(MatchSettings->Mode, ModeDiamonds);
    EXPECT_EQ(MatchSettings->PlayerCount, 3);
    EXPECT_EQ(MatchSettings->LocalHumanCount(), 2);
    EXPECT_FALSE(WizMenu->Visible);
}

} // namespace
} // namespace wx
