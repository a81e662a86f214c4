// The chat lines of the game manager: their decoration by kind, their display time and the list's limit;
// and in the running game, F4 outside a network game shows why the chat does not open.

#include "core/texts.h"
#include "game/game_man.h"
#include "level/level.h"
#include "platform/keyboard.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace wx {
namespace {

// Two entries of the global text table are replaced for these tests, so the expected lines do not
// depend on a loaded language. The whole table is kept in Saved and put back, or later tests would
// read the replacements.
class GameManChat : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = LanguageTexts;
        LanguageTexts[1814] = u"joined";
        LanguageTexts[1819] = u"created";
    }
    void TearDown() override { LanguageTexts = Saved; }

    decltype(LanguageTexts) Saved;
    TGameMan Manager;
};

TEST_F(GameManChat, ALineIsDecoratedByItsKindAndShownLongerTheLongerItIs) {
    const std::u16string thirty(30, u'x');
    // InMatch selects the formula at the moment a line is added. Thirty units are two steps of 15,
    // so 200 + 2 * 200 = 600 in a match and 300 + 2 * 300 = 900 outside one.
    Manager.InMatch = true;
    Manager.AddChatLine(thirty, 0);
    Manager.InMatch = false;
    Manager.AddChatLine(thirty, 0);
    Manager.AddChatLine(u"Ann", 1);
    Manager.AddChatLine(u"Ann~", 6);
    Manager.AddChatLine(u"Ann~Pit~stop", 6);
    ASSERT_EQ(Manager.ChatLines.size(), 5u);
    EXPECT_EQ(Manager.ChatLines[0].TimeLeft, 600) << "200 and 200 per 15 code units in a match";
    EXPECT_EQ(Manager.ChatLines[1].TimeLeft, 900) << "300 and 300 per 15 code units in the menus";
    EXPECT_EQ(Manager.ChatLines[2].Text, u"Ann joined");
    EXPECT_EQ(Manager.ChatLines[3].Text, u"Ann created") << "no game name, nothing quoted";
    EXPECT_EQ(Manager.ChatLines[4].Text, u"Ann created \"Pit~stop\"") << "split at the first ~ only";
    EXPECT_EQ(Manager.ChatLines[4].Kind, 6);
}

TEST_F(GameManChat, TheNineteenthLinePushesTheOldestOut) {
    for (int32_t i = 0; i < 19; ++i) {
        Manager.PostChatMessage(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i)), 0);
    }
    // The list is already full here. An empty line would leave the size at 18 but push "line b"
    // out, so the check of the front is what proves that nothing was added.
    Manager.PostChatMessage(u"", 0);
    ASSERT_EQ(Manager.ChatLines.size(), 18u) << "an empty post adds nothing";
    EXPECT_EQ(Manager.ChatLines.front().Text, u"line b");
    EXPECT_EQ(Manager.ChatLines.back().Text, u"line s");
}

using GameChat = test::ProgramFixture;

TEST_F(GameChat, F4OutsideANetworkGameShowsTheNoticeOnThePanelAndLeavesTheInputClosed) {
    Start();
    // The steps below dereference GameMan and CurrentLevel, so the start-up has to be over first.
    ASSERT_TRUE(RunUntil([] { return !StartupPending && GameMan != nullptr && CurrentLevel != nullptr; }));
    Program->MainForm().FormKeyDown(VkF4, 0);
    // The key stays down until the line has appeared, and is released after that.
    ASSERT_TRUE(RunUntil([] { return !GameMan->ChatLines.empty(); }, 10));
    Program->MainForm().FormKeyUp(VkF4, 0);
    EXPECT_EQ(GameMan->ChatLines.back().Text, LanguageTexts[1795]);
    EXPECT_FALSE(CurrentLevel->ChatOpen);
    // The panel slides up to show the line.
    ASSERT_TRUE(RunUntil([] { return CurrentLevel->ChatOffset < -20.0f; }, 100));
}

} // namespace
} // namespace wx
