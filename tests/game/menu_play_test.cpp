// The pages shown while a level plays: the pause menu, leaving a match and the notices after it, and the
// replay controls.

#include "game/menu.h"

#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/texts.h"
#include "game/game_man.h"
#include "game/menu_page_fixture.h"
#include "game/wob_profile.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "support/demo_data.h"
#include "world/wobbix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// Plays the part of someone pressing buttons on the pages around a running match, and checks what
// each press leaves in the menu, the manager and the level. A case usually runs in one order: Play
// sets the role, Open puts the page on screen, Step lets Update refresh it, and Press sends a name
// through ButtonAction. Play has to come before Open and Step, because captions, places and
// visibility are read for the role then in force. The manager and the globals MatchSettings,
// CurrentLevel and LanguageTexts are shared, so loops set their inputs again for each case.
class MenuPlayTest : public test::MenuPageFixture {
protected:
    // The base set-up runs first: AddPage needs the menu and its first layer, and the text table
    // must be saved before the entries below overwrite it, so that TearDown can put it back.
    void SetUp() override {
        MenuPageFixture::SetUp();
        // Two layers for each button, because the tests compare captions and textures on layers 0
        // and 1.
        AddPage(MenuPagePause, {"continue", "pause", "chat", "restart", "settings", "leave", "abort"}, 2);
        LanguageTexts[1410] = u"pause hint";
        LanguageTexts[1411] = u"continue hint";
        LanguageTexts[1613] = u"Continue";
        LanguageTexts[1619] = u"Leave match";
        LanguageTexts[1768] = u"Pause";
        LanguageTexts[1769] = u"Leave game";
        LanguageTexts[1770] = u"Back to lobby";
    }

    // Single player, a network host or client, or a player or the owner of a dedicated-server game.
    enum class TRole { Single, Host, Client, ServerPlayer, ServerOwner };
    // Assigns each role flag both ways, so nothing carries over from the previous case of a loop.
    // ServerPlayer, for example, gives NetworkGame true, HostRole false and ServerMode true.
    // Paused is left alone and is the caller's to set.
    void Play(TRole role) {
        Manager->NetworkGame = role != TRole::Single;
        Manager->HostRole = role == TRole::Host;
        Manager->ServerMode = role == TRole::ServerPlayer || role == TRole::ServerOwner;
        Manager->InMatch = true;
        // The first player of a dedicated-server game still there owns it.
        MatchSettings->LocalIndex = 0;
        // Slot 0 is the local player's. ServerOwner marks it present, while ServerPlayer leaves it
        // absent, so there the local player is not the first one still in the game.
        MatchSettings->Players[0].Present = role == TRole::ServerOwner;
    }
};

// Each case is checked after a single Update, which must be enough to bring the page in line with
// the role and the pause.
TEST_F(MenuPlayTest, ThePauseMenuPlacesItsButtonsAndNamesLeavingByTheGameAndItsPause) {
    struct Case {
        const char* What;
        TRole Role;
        bool Paused;
        // Chat and restart have equal places in each case, since just one of the two is visible
        // for a given role.
        std::vector<float> Places; // continue, pause, chat, restart, settings, leave
        const char16_t* Leave;
        bool Abort;
    };
    // The places divide a fixed span evenly. From -80 to 120, a running game has four steps of 50;
    // when paused, continue and pause share -80, leaving three steps of about 66.7: -80, -14, 53,
    // 120. The owner's abort button stretches the span to 160, giving five steps of 48, or four of
    // 60 when paused.
    const std::vector<Case> cases = {
        {"single player", TRole::Single, false, {-80, -30, 20, 20, 70, 120}, u"Leave match", false},
        {"single player paused", TRole::Single, true, {-80, -80, -14, -14, 53, 120}, u"Leave match", false},
        {"host", TRole::Host, false, {-80, -30, 20, 20, 70, 120}, u"Back to lobby", false},
        {"client paused", TRole::Client, true, {-80, -80, -14, -14, 53, 120}, u"Leave game", false},
        {"dedicated server", TRole::ServerPlayer, false, {-80, -30, 20, 20, 70, 120}, u"Leave game", false},
        {"owner", TRole::ServerOwner, false, {-80, -32, 16, 16, 64, 112}, u"Leave game", true},
        {"owner paused", TRole::ServerOwner, true, {-80, -80, -20, -20, 40, 100}, u"Leave game", true},
    };
    // Same order as Places, which is read with the same index.
    const std::vector<std::string> names = {"continue", "pause", "chat", "restart", "settings", "leave"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Play(c.Role);
        Manager->Paused = c.Paused;
        Open(MenuPagePause);
        Step();
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(Button(names[i]).Position.Y, c.Places[i]) << names[i];
        }
        EXPECT_EQ(Button("abort").Visible, c.Abort) << "only the owner of a dedicated-server game ends it for everyone";
        if (c.Abort) {
            EXPECT_EQ(Button("abort").Position.Y, 160.0f);
        }
        // While paused, the pause button stands in the continue button's place and carries its
        // caption, so the real one must be hidden.
        EXPECT_EQ(Button("continue").Visible, !c.Paused);
        EXPECT_EQ(Button("restart").Visible, c.Role == TRole::Single);
        EXPECT_EQ(Button("chat").Visible, c.Role != TRole::Single);
        EXPECT_EQ(Caption("leave", 0), c.Leave);
        EXPECT_EQ(Caption("leave", 1), c.Leave);
        const TWizButton& pause = Button("pause");
        EXPECT_EQ(Caption("pause", 0), c.Paused ? u"Continue" : u"Pause");
        EXPECT_EQ(Caption("pause", 1), c.Paused ? u"Continue" : u"Pause");
        EXPECT_EQ(pause.Hint, c.Paused ? u"continue hint" : u"pause hint");
        EXPECT_EQ(pause.Layers[0].TexturePath,
                  c.Paused ? "TourMenu\\icoPlayContinue.png" : "TourMenu\\icoPlayPause.png");
        EXPECT_EQ(pause.Layers[1].TexturePath,
                  c.Paused ? "TourMenu\\icoPlayContinueOn.png" : "TourMenu\\icoPlayPauseOn.png");
    }
}

// Compares three results of one press: whether the button's link is followed, whether the menu
// stays open and whether the game is paused afterwards. For the client, Paused must keep the value
// it had before the press, and the menu must stay.
TEST_F(MenuPlayTest, OnlyTheAuthorityPausesAndResumesAClientOnlyAsks) {
    struct Case {
        const char* What;
        TRole Role;
        bool Paused;
        const char* Button;
        bool FollowsLink;
        bool MenuStays;
        bool PausedAfter;
    };
    const std::vector<Case> cases = {
        {"continue a running game", TRole::Single, false, "continue", false, false, false},
        {"continue a paused game", TRole::Single, true, "continue", false, false, false},
        {"host continues", TRole::Host, true, "continue", false, false, false},
        {"client asks to continue", TRole::Client, true, "continue", false, true, true},
        {"pause", TRole::Single, false, "pause", true, true, true},
        {"resume by the pause button", TRole::Single, true, "pause", true, false, false},
        {"client asks to pause", TRole::Client, false, "pause", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Play(c.Role);
        // Set for each case, because the press before it may have changed the pause.
        Manager->Paused = c.Paused;
        Open(MenuPagePause);
        EXPECT_EQ(Press(c.Button), c.FollowsLink);
        EXPECT_EQ(Menu->Visible, c.MenuStays);
        EXPECT_EQ(Manager->Paused, c.PausedAfter);
    }
}

TEST_F(MenuPlayTest, ThePauseMenusOtherButtonsRestartChatSetUpOrLeave) {
    AddPage(11, {"ok"});
    AddPage(20, {"back"});
    Play(TRole::Single);
    Open(MenuPagePause);
    EXPECT_TRUE(Press("restart"));
    EXPECT_EQ(MainLoopCommand, CommandPractice);
    // Counted beforehand, so the check holds whatever lines the chat already has.
    const size_t lines = Manager->ChatLines.size();
    EXPECT_TRUE(Press("chat"));
    EXPECT_EQ(Manager->ChatLines.size(), lines + 1) << "without a connection the chat says so";
    // Press reports that the link is to be followed but does not follow it, so the pause page must
    // still be the current one.
    EXPECT_TRUE(Press("leave")) << "the single player's leave asks first, by its link";
    EXPECT_EQ(Menu->CurrentPageType(), MenuPagePause);
    EXPECT_FALSE(Press("settings"));
    EXPECT_EQ(Menu->SettingsReturn, 1);
    ExpectSwitchTo(20, 2);

    // The settings press moved to page 20, so the pause page is opened again before the client's
    // leave, which must switch pages itself instead of using the link.
    Play(TRole::Client);
    Open(MenuPagePause);
    EXPECT_FALSE(Press("leave"));
    ExpectSwitchTo(11, 1);
}

// Adds the leave question (56), the notice after it (57) and the pages these lead to. The caption
// of page 56 is made as a button so that Caption can read it.
class MenuLeaveTest : public MenuPlayTest {
protected:
    void SetUp() override {
        MenuPlayTest::SetUp();
        for (const int32_t page : {5, 7, 10, 43}) {
            AddPage(page, {"back"});
        }
        AddPage(56, {"caption", "yes", "no"});
        AddPage(57, {"ok"});
    }
};

// Runs on a real challenge, so that the end of the match can be seen in the profile and in the
// level's characters.
TEST_F(MenuLeaveTest, LeavingASinglePlayerMatchEndsItWithoutAWinnerAndReturnsToTheStageAtOnce) {
    ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed";
    TMassFile demo(test::DemoDataRoot().string() + "/");
    MassFile = &demo;
    ASSERT_TRUE(Manager->LoadLevel("MED5_Sepaw.map", 0));
    TWobProfile& profile = *Manager->AddProfile(u"Ann", 5);
    profile.HintFlags = {false, false, false, false};
    Manager->StartChallenge(false, false);
    ASSERT_TRUE(Manager->InMatch);
    // These flags are raised by hand so that the checks after the press prove that leaving clears
    // them.
    MatchSettings->Practice = true;
    Manager->Paused = true;
    Manager->WaitingForPlayers = true;
    Manager->WaitPageShown = true;
    // Guards the last loop of the test: without a participant that is not a bot at the start, that
    // loop would pass even if leaving changed nothing.
    bool steered = false;
    for (const TWobbix* body : CurrentLevel->Characters) {
        steered = steered || (body->Participant && !body->Bot);
    }
    ASSERT_TRUE(steered) << "the player steers a character of the match";

    Open(56);
    Step();
    EXPECT_EQ(Caption("caption"), u"Leave match");
    EXPECT_FALSE(Press("yes"));
    ExpectSwitchTo(5, 4);
    EXPECT_TRUE(Manager->MatchFinished);
    EXPECT_FALSE(Manager->InMatch);
    EXPECT_FALSE(Manager->Paused);
    EXPECT_FALSE(Manager->WaitingForPlayers);
    EXPECT_FALSE(Manager->WaitPageShown);
    EXPECT_FALSE(MatchSettings->Practice);
    EXPECT_EQ(profile.Challenges[0].BestRank, NoRankYet) << "a match left has no result";
    for (const TWobbix* body : CurrentLevel->Characters) {
        // No participant may still be steered by a player: each character is either outside the
        // match or a bot.
        EXPECT_TRUE(!body->Participant || body->Bot);
    }
    // The demo file is local to this test, so the global pointer to it is cleared and the manager
    // destroyed while it still exists. The reset in TearDown then finds an empty pointer and does
    // nothing.
    MassFile = nullptr;
    Manager.reset();
    GameMan = nullptr;
}

TEST_F(MenuLeaveTest, LeavingANetworkMatchTakesTheHostToTheLobbyAndTheOthersOutOfTheGame) {
    struct Case {
        const char* What;
        TRole Role;
        const char16_t* Caption;
        bool NoFollowsLink;
        int32_t YesPage;
    };
    // The owner's caption here is the lobby one, although the pause menu calls the same step
    // "Leave game".
    const std::vector<Case> cases = {
        {"host", TRole::Host, u"Back to lobby", true, 57},
        {"client", TRole::Client, u"Leave game", false, 57},
        {"dedicated-server player", TRole::ServerPlayer, u"Leave game", false, 43},
        {"dedicated-server owner", TRole::ServerOwner, u"Back to lobby", false, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Play(c.Role);
        // Both are raised for each role, so that the dedicated-server player's yes can be seen to
        // clear them.
        Manager->Joined = true;
        Manager->Joining = true;
        Open(56);
        Step();
        EXPECT_EQ(Caption("caption"), c.Caption);
        EXPECT_EQ(Press("no"), c.NoFollowsLink);
        EXPECT_EQ(Menu->Visible, c.NoFollowsLink) << "a client's no goes back to the match";
        // Opened again because a no that does not follow its link has closed the menu.
        Open(56);
        EXPECT_FALSE(Press("yes"));
        ExpectSwitchTo(c.YesPage, 4);
        if (c.Role == TRole::Host || c.Role == TRole::ServerOwner) {
            EXPECT_FALSE(Manager->InMatch);
            // Press acts on the current page, which the yes has just changed to 57; its ok takes
            // these two roles on to the lobby page.
            EXPECT_FALSE(Press("ok"));
            ExpectSwitchTo(10, 4);
        } else if (c.Role == TRole::ServerPlayer) {
            EXPECT_FALSE(Manager->InMatch);
            EXPECT_FALSE(Manager->Joined);
            EXPECT_FALSE(Manager->Joining);
        }
    }
    // The same notice without a network game leads to page 7 instead, with a slide.
    Play(TRole::Single);
    Open(57);
    EXPECT_FALSE(Press("ok"));
    ExpectSwitchTo(7, 1);
}

TEST_F(MenuPlayTest, TheNoticesGoBackWhereTheyCameFromOrBackToTheGame) {
    AddPage(10, {"play"});
    AddPage(59, {"yes"});
    AddPage(63, {"ok"});
    AddPage(64, {"ok"});
    Play(TRole::Host);
    Open(59);
    EXPECT_TRUE(Press("yes"));
    EXPECT_FALSE(Manager->InMatch) << "everyone goes back to the lobby";

    Open(10);
    // Reached from page 10 without another Open, so that page is the one the ok has to return to.
    Menu->GoToPage(63);
    EXPECT_FALSE(Press("ok"));
    ExpectSwitchTo(10, 4);

    Open(64);
    EXPECT_FALSE(Press("ok"));
    EXPECT_FALSE(Menu->Visible);
}

TEST_F(MenuPlayTest, TheReplaySpeedButtonsMarkExactlyTheSpeedThatPlays) {
    AddPage(18, {"next"});
    AddPage(MenuPageReplay, {"playhalf", "play", "play3", "play10", "cancel", "restart"});
    const std::vector<std::string> speeds = {"playhalf", "play", "play3", "play10"};
    struct Case {
        float Speed;
        const char* Marked;
    };
    // Speeds need not equal a button's own: 0.25 marks playhalf just as 0.5 does, though pressing
    // that button sets 0.5.
    for (const Case& c : {Case{0.25f, "playhalf"}, Case{0.5f, "playhalf"}, Case{1.0f, "play"}, Case{3.0f, "play3"},
                          Case{10.0f, "play10"}, Case{2.0f, ""}}) {
        SCOPED_TRACE(c.Speed);
        CurrentLevel->ReplaySpeed = c.Speed;
        Open(MenuPageReplay);
        Step();
        // All four buttons are checked, so a mark left over from the previous speed fails the
        // case.
        for (const std::string& name : speeds) {
            EXPECT_EQ(Button(name).Layers[1].Visible, name == c.Marked) << name;
        }
    }
    // In the order of the speeds list, with which it shares its index.
    const std::vector<float> set = {0.5f, 1.0f, 3.0f, 10.0f};
    for (size_t i = 0; i < speeds.size(); ++i) {
        EXPECT_FALSE(Press(speeds[i]));
        EXPECT_EQ(CurrentLevel->ReplaySpeed, set[i]);
    }

    // A tick other than zero, so that the restart's return to 0 shows.
    CurrentLevel->Tick = 500;
    EXPECT_FALSE(Press("restart"));
    EXPECT_TRUE(CurrentLevel->ReplayMode);
    EXPECT_EQ(CurrentLevel->Tick, 0);

    // Page 18 comes first to give cancel a page to go back to, and the speed is set to 3 so that
    // its return to normal can be seen.
    Open(18);
    Menu->GoToPage(MenuPageReplay);
    CurrentLevel->ReplaySpeed = 3.0f;
    EXPECT_FALSE(Press("cancel"));
    EXPECT_EQ(Menu->CurrentPageType(), 18);
    EXPECT_EQ(CurrentLevel->ReplaySpeed, 1.0f);
}

} // namespace
} // namespace wx
