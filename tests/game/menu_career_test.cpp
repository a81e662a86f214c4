// The main menu and the single-player career pages: the profile list, a new profile, the profile's home,
// the career stage, the match-type hints before a challenge, the results and the quit confirmation.

#include "game/menu.h"

#include "core/declars.h"
#include "core/main_form.h"
#include "core/setup.h"
#include "core/texts.h"
#include "game/game_man.h"
#include "game/menu_page_fixture.h"
#include "game/wob_profile.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "platform/displays.h"
#include "platform/keyboard.h"
#include "platform/web.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wx {
namespace {

// Adds two shortcuts to the page fixture: one fills Manager with profiles, the other writes a
// finished match straight into MatchSettings, so that the results page can be tested without
// playing. The tests work alike: AddPage sets up a page with the named buttons, Open enters it,
// Step lets it refresh, and Press returns whether the button's own link is followed. A false from
// Press therefore means that the handler decided for itself where to go, or to stay.
class MenuCareerTest : public test::MenuPageFixture {
protected:
    void AddProfiles(const std::vector<std::u16string>& names) {
        // Teams count up from 0 in the order of the names, so a profile can be told by its team as
        // well: of Ann, Bob and Cid, Bob gets team 1.
        int32_t team = 0;
        for (const std::u16string& name : names) {
            Manager->AddProfile(name, team++);
        }
    }

    // A match whose slot i is a player of team teams[i] with the final rank of its team from ranks;
    // locals[i] marks this machine's humans (slot 0 is its main player).
    void FinishedMatch(const std::vector<int32_t>& teams, const std::vector<bool>& locals,
                       const std::vector<int32_t>& ranks) {
        TGameSettings& settings = *MatchSettings;
        settings.Reset();
        // Starts at 1 because slot 0 is already there after the reset; the loop adds one computer
        // player for each further entry of teams. All slots are then overwritten below, so what
        // AddPlayer gave them does not matter.
        for (size_t i = 1; i < teams.size(); ++i) {
            settings.AddPlayer(u"comp", true, 0, true);
        }
        for (size_t i = 0; i < teams.size(); ++i) {
            TMultiPlayer& player = settings.Players[i];
            player.TeamId = teams[i];
            // Names follow the slots, P0, P1, P2 and so on, which lets a test tell from the title
            // which slot won.
            player.Name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            player.IsLocal = locals[i];
            player.IsBot = !locals[i];
        }
        settings.LocalSlot = &settings.Players[0];
        // The teams are built from the TeamId of the slots, so this has to come after the loop
        // above and before the ranks, which are stored in the teams.
        settings.RebuildTeams();
        for (int32_t t = 0; t < settings.TeamCount; ++t) {
            // The ranks go by position in Teams, not by slot or team number, and 0 is the winner.
            // Slots of teams 0, 2, 2 make two teams, so ranks {1, 0} put team 0 second and team 2
            // first. There must be at least TeamCount ranks.
            settings.Teams[static_cast<size_t>(t)].FinalRank = ranks[static_cast<size_t>(t)];
        }
    }
};

TEST_F(MenuCareerTest, TheMainMenuSendsANewPlayerToMakeAProfileAndChoosesTheKindOfMultiplayer) {
    AddPage(MenuPageMain, {"singleplayer", "multilan", "multinet", "multisplit", "settings", "version"});
    AddPage(3, {"type_name"});
    AddPage(15, {"type_name"});
    LanguageTexts[1885] = u"Version";
    Open(MenuPageMain);
    // Set beforehand so that the check after the step shows the main page clearing it.
    Menu->AutoReady = true;
    Step();
    EXPECT_FALSE(Menu->AutoReady);
    EXPECT_EQ(Caption("version"), u"Version 1.8");

    EXPECT_FALSE(Press("singleplayer")) << "without a profile the button's own link is not taken";
    ExpectSwitchTo(3, 3);

    Open(MenuPageMain);
    Manager->AddProfile(u"Ann", 2);
    EXPECT_TRUE(Press("singleplayer"));
    EXPECT_EQ(Menu->CurrentPageType(), MenuPageMain);

    struct Case {
        const char* Button;
        bool FollowsLink;
        int32_t NetworkKind;
    };
    // The network game comes last on purpose: its button does not follow its own link, and the
    // switch to page 15 checked after the loop is the one this last press began.
    for (const Case& c : {Case{"multilan", true, 0}, Case{"multisplit", true, 2}, Case{"multinet", false, 1}}) {
        Open(MenuPageMain);
        // A value that none of the buttons sets, so a press that left the field alone would show.
        Menu->NetworkKind = -1;
        EXPECT_EQ(Press(c.Button), c.FollowsLink) << c.Button;
        EXPECT_EQ(Menu->NetworkKind, c.NetworkKind) << c.Button;
    }
    ExpectSwitchTo(15, 2);
    Open(MenuPageMain);
    // Stands for a return page left by an earlier visit. Settings opened from the main menu must
    // put it back to 0, whereas the profile's home stores its own page number there.
    Menu->SettingsReturn = 3;
    EXPECT_TRUE(Press("settings"));
    EXPECT_EQ(Menu->SettingsReturn, 0);
}

TEST_F(MenuCareerTest, TheWebsiteButtonsMinimiseTheGameAndOpenTheProductPageAsAWebAddress) {
    AddPage(MenuPageMain, {"website"});
    AddPage(40, {"website"});
    AddPage(41, {"website"});
    RecordingWebOpener opener;
    // The opener and the setup below live on this test's stack while the menu reaches them through
    // globals, so both globals are put back before the test ends. The checks in between are
    // EXPECTs, which carry on after a failure, so the restoring lines are still reached.
    SetWebOpener(&opener);
    int32_t minimised = 0;
    Menu->MinimizeWindow = [&minimised] { ++minimised; };

    FakeDisplayEnumerator displays;
    TSetup settings(Folder.Path().string(), displays);
    TSetup* savedSetup = wx::Setup;
    wx::Setup = &settings;
    for (const int32_t page : {MenuPageMain, 40, 41}) {
        Open(page);
        EXPECT_TRUE(Press("website"));
    }
    // An address that already has a scheme is opened as it stands; the earlier three presses had
    // https put in front.
    settings.WebAddress = "http://example.org/wobbix";
    Open(MenuPageMain);
    EXPECT_TRUE(Press("website"));
    wx::Setup = savedSetup;
    SetWebOpener(nullptr);

    // One for each of the three pages and one for the changed address.
    EXPECT_EQ(minimised, 4);
    // The setting holds the address the logo shows, without a scheme.
    EXPECT_EQ(opener.Opened, (std::vector<std::string>{"https://www.wobbix.com", "https://www.wobbix.com",
                                                       "https://www.wobbix.com", "http://example.org/wobbix"}));
}

TEST_F(MenuCareerTest, ThreeProfilesShowNewestFirstInTheTopRowsWithoutScrollButtons) {
    TWizMenuList& page =
        AddPage(2, {"profile0", "profile1", "profile2", "profile3", "profile4", "profile_line0", "profile_line1",
                    "profile_line2", "profile_line3", "profile_line4", "profiles_up", "profiles_down"});
    AddPage(4, {"player"});
    AddProfiles({u"Ann", u"Bob", u"Cid"});
    Open(2);
    Step();
    // With n profiles, row r shows profile n - 1 - scroll - r. Here n is 3 and the scroll 0, so
    // row 0 shows index 2, Cid, and rows 3 and 4 fall below index 0 and are hidden.
    const std::vector<std::u16string> shown = {u"Cid", u"Bob", u"Ann"};
    for (int32_t row = 0; row < 5; ++row) {
        const std::string r = std::to_string(row);
        EXPECT_EQ(page.FindButton("profile" + r)->Visible, row < 3) << row;
        EXPECT_EQ(page.FindButton("profile_line" + r)->Visible, row < 3) << row;
        if (row < 3) {
            EXPECT_EQ(Caption("profile" + r), shown[static_cast<size_t>(row)]);
        }
    }
    EXPECT_FALSE(Button("profiles_up").Visible);
    EXPECT_FALSE(Button("profiles_down").Visible);

    // A press on an empty row changes nothing.
    EXPECT_FALSE(Press("profile3"));
    EXPECT_EQ(Menu->CurrentPageType(), 2);
    EXPECT_EQ(Manager->SelectedProfileIndex, 2) << "the last profile added stays selected";

    // Row 1 stands for index 1, Bob, whose team is 1. Choosing him also loads his name and face
    // into the fields that the profile's pages work with.
    EXPECT_FALSE(Press("profile1"));
    ExpectSwitchTo(4, 2);
    EXPECT_EQ(Manager->SelectedProfile->Name, u"Bob");
    EXPECT_EQ(Menu->TypedName, u"Bob");
    EXPECT_EQ(Menu->ChosenFace, 1);
}

TEST_F(MenuCareerTest, TheProfileListScrollsWithinItsProfilesAndAStalePressOutsideThemDoesNothing) {
    AddPage(2, {"profile0", "profile1", "profile2", "profile3", "profile4", "profiles_up", "profiles_down"});
    AddPage(4, {"player"});
    AddProfiles({u"A", u"B", u"C", u"D", u"E", u"F", u"G"});
    Open(2);
    Step();
    EXPECT_FALSE(Button("profiles_up").Visible);
    EXPECT_TRUE(Button("profiles_down").Visible);
    // Two presses more than the list can take: seven profiles in five rows leave 7 - 5 = 2 steps,
    // and further presses must not move it.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Press("profiles_down"));
    }
    EXPECT_EQ(Menu->ProfileScroll, 2) << "seven profiles scroll by two at most";
    Step();
    EXPECT_TRUE(Button("profiles_up").Visible);
    EXPECT_FALSE(Button("profiles_down").Visible);
    // At scroll 2 the top row shows index 7 - 1 - 2 = 4, E, and the bottom row index 0, A.
    EXPECT_EQ(Caption("profile0"), u"E");
    EXPECT_EQ(Caption("profile4"), u"A");

    // Profiles go while the page still shows the old rows: the rows pressed now name nobody.
    Manager->Profiles.resize(3);
    // The last profile added was selected and the resize has just dropped it, so the selection is
    // moved to one that still exists before the menu uses it again.
    Manager->SelectProfile(0);
    for (const char* row : {"profile3", "profile4"}) {
        EXPECT_FALSE(Press(row)) << row;
        EXPECT_EQ(Menu->CurrentPageType(), 2) << row;
        EXPECT_EQ(Manager->SelectedProfileIndex, 0) << row;
    }
    // With three profiles left the scroll of 2 is out of range. Kept, it would make the top row
    // index 3 - 1 - 2 = 0, A; brought back to 0, the row means index 2, C.
    EXPECT_FALSE(Press("profile0"));
    EXPECT_EQ(Manager->SelectedProfile->Name, u"C") << "the kept scroll fell back to the list's top";
    EXPECT_EQ(Menu->ProfileScroll, 0);
}

TEST_F(MenuCareerTest, ANewProfileTakesTheTypedNameAndThePickedFaceButNotAnEmptyName) {
    std::vector<std::string> names = {"type_name", "create_profile", "back"};
    for (int32_t n = 0; n < 9; ++n) {
        names.push_back("face" + std::to_string(n));
    }
    AddPage(MenuPageMain, {"singleplayer"});
    AddPage(3, names);
    AddPage(4, {"player"});
    Open(MenuPageMain);
    // Leftovers in all three places, the menu's name, the chosen face and the level's typing
    // buffer, which entering page 3 has to clear.
    Menu->TypedName = u"old";
    Menu->ChosenFace = 6;
    CurrentLevel->TypedText = u"old";
    Menu->GoToPage(3);
    EXPECT_TRUE(Menu->TypedName.empty());
    EXPECT_EQ(Menu->ChosenFace, 0);
    EXPECT_TRUE(CurrentLevel->TypedText.empty());
    EXPECT_EQ(CurrentLevel->NameMaxLength, 10);
    // The other faces start hidden; face0 is the button that opens the picker.
    for (int32_t n = 1; n < 9; ++n) {
        EXPECT_FALSE(Button("face" + std::to_string(n)).Visible) << n;
    }

    // Nothing typed yet: no profile, and the page stays.
    Step();
    EXPECT_TRUE(CurrentLevel->NameEntry);
    EXPECT_FALSE(Press("create_profile"));
    EXPECT_TRUE(Manager->Profiles.empty());
    EXPECT_EQ(Menu->CurrentPageType(), 3);

    // Typing goes into the level's TypedText, and the page copies it to TypedName on its next
    // step. That is why a Step stands between the typing and each check or press that needs the
    // name.
    CurrentLevel->TypedText = u"Ann";
    Step();
    EXPECT_EQ(Menu->TypedName, u"Ann");
    // Compares the first three characters and leaves open what the caption carries after the name.
    EXPECT_EQ(Caption("type_name").substr(0, 3), u"Ann");
    CurrentLevel->ChatOpen = true;
    Step();
    EXPECT_TRUE(Menu->TypedName.empty()) << "the chat line's text is not the name";
    CurrentLevel->ChatOpen = false;
    Step();

    // Enter in the name field moves on to the face.
    Menu->CurrentPage->FocusButton("type_name");
    SetKeyState(VkReturn, true);
    Step();
    // Releases Enter again, so that the later steps do not see it still held down.
    ClearKeyStates();
    EXPECT_EQ(Menu->CurrentPage->Focused->Name, "face0");

    // The face opens the picker; a face picked in it closes it again.
    EXPECT_TRUE(Press("face0"));
    for (int32_t n = 1; n < 9; ++n) {
        EXPECT_TRUE(Button("face" + std::to_string(n)).Visible) << n;
    }
    // The focus moves from face0 to a face of the open picker, which must not count as leaving it.
    // Further down the focus goes to the back button, and the next step closes the picker.
    Menu->CurrentPage->FocusButton("face4");
    Step();
    EXPECT_TRUE(Button("face8").Visible) << "the picker stays open while one of its faces is focused";
    EXPECT_TRUE(Press("face4"));
    EXPECT_EQ(Menu->ChosenFace, 4);
    EXPECT_EQ(Menu->CurrentPage->Focused->Name, "face0");
    EXPECT_FALSE(Button("face4").Visible);
    EXPECT_TRUE(Press("face0"));
    Menu->CurrentPage->FocusButton("back");
    Step();
    EXPECT_FALSE(Button("face1").Visible) << "the picker closes when the focus leaves it";

    EXPECT_FALSE(Press("back")) << "without a profile the way back leads to the main menu";
    ExpectSwitchTo(MenuPageMain, 2);
    Open(3);
    CurrentLevel->TypedText = u"Ann";
    // The name and face are put in after the page has opened, since going to page 3 clears both.
    // The face chosen here becomes the profile's TeamId.
    Menu->ChosenFace = 4;
    Step();
    EXPECT_TRUE(Press("create_profile"));
    ASSERT_EQ(Manager->Profiles.size(), 1u);
    EXPECT_EQ(Manager->SelectedProfile, Manager->Profiles[0].get());
    EXPECT_EQ(Manager->SelectedProfile->Name, u"Ann");
    EXPECT_EQ(Manager->SelectedProfile->TeamId, 4);
    // Now that there is a profile, the back button follows its own link; before, the same press
    // went to the main menu.
    EXPECT_TRUE(Press("back"));
}

TEST_F(MenuCareerTest, TheProfileHomeSavesOnTheWayBackAndStartsTheTutorialOrTheOptions) {
    const std::string save = (Folder.Path() / "save").string();
    // Points the save into the test's own folder, where the check after the back button looks for
    // the file.
    Manager->GameSaveFile = save;
    AddPage(4, {"player", "tour", "back", "tutorial", "settings"});
    AddPage(20, {"back"});
    Manager->AddProfile(u"Ann", 3);
    LanguageTexts[1576] = u"Tour";
    Open(4);
    Menu->TypedName = u"Ann";
    Step();
    EXPECT_EQ(Caption("player"), u"Ann");
    EXPECT_EQ(Caption("tour", 0), u"Tour");
    EXPECT_EQ(Caption("tour", 1), u"Tour");

    EXPECT_TRUE(Press("back"));
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_TRUE(Press("tutorial"));
    EXPECT_EQ(MainLoopCommand, CommandTutorial);
    EXPECT_FALSE(Press("settings"));
    // The number of this page, kept so that the settings know which page they were opened from.
    EXPECT_EQ(Menu->SettingsReturn, 4);
    ExpectSwitchTo(20, 2);
}

// Opens the career stage, page 5, for a profile that has just been made, with the rows and speed
// buttons its tests look at. Page 23, the controls, is there as the target for a new player's
// first start.
class MenuStageTest : public MenuCareerTest {
protected:
    void SetUp() override {
        MenuCareerTest::SetUp();
        std::vector<std::string> names = {"stage_name", "stage_scr", "level_match_ico", "prev_stage", "next_stage",
                                          "speed",      "play",      "playx",           "practise"};
        for (int32_t n = 0; n < 5; ++n) {
            names.push_back("speed_" + std::to_string(n));
            names.push_back("speedbg_" + std::to_string(n));
        }
        for (int32_t i = 0; i < 9; ++i) {
            for (const char* row : {"ico_player", "player", "del_player", "player_ready", "pl_line", "player_wins"}) {
                names.push_back(row + std::to_string(i));
            }
        }
        AddPage(5, names);
        AddPage(23, {"next"});
        // The stage shows the selected profile's challenge, so the profile is made, and thereby
        // selected, before the page opens.
        Profile = Manager->AddProfile(u"Ann", 5);
        LanguageTexts[1685] = u"Stage";
        Open(5);
    }

    // Belongs to Manager's list of profiles; the test merely points to it.
    TWobProfile* Profile = nullptr;
};

TEST_F(MenuStageTest, TheStageShowsTheChallengesPlayersAndOffersNoPracticeOfTheFinal) {
    Step();
    const TGameSettings& lobby = *LobbySettings;
    // Fatal, because the row checks below would say little about a lobby without its opponent.
    ASSERT_GE(lobby.PlayerCount, 2) << "the first challenge brings an opponent";
    EXPECT_EQ(lobby.Mode, Profile->Challenges[0].Mode);
    EXPECT_EQ(lobby.Level, Profile->Challenges[0].Level);
    EXPECT_EQ(Caption("stage_name"), u"Stage 1");
    for (int32_t i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        const bool used = i < lobby.PlayerCount;
        EXPECT_EQ(Button("player" + n).Visible, used) << i;
        EXPECT_EQ(Button("pl_line" + n).Visible, used) << i;
        EXPECT_EQ(Button("ico_player" + n).Visible, used) << i;
        EXPECT_FALSE(Button("player_wins" + n).Visible) << "nobody has won yet";
        if (used) {
            EXPECT_EQ(Caption("player" + n), lobby.Players[static_cast<size_t>(i)].Name);
        } else {
            EXPECT_FALSE(Button("del_player" + n).Visible) << i;
            EXPECT_FALSE(Button("player_ready" + n).Visible) << i;
        }
    }
    EXPECT_TRUE(Button("practise").Visible);

    // A completed challenge gets the check mark as its picture, and the caption moves 15 units to
    // the right of its usual place. Both are undone when an uncompleted challenge is chosen
    // further down.
    Profile->Challenges[0].Completed = true;
    Step();
    EXPECT_EQ(Button("stage_name").Layers[0].CaptionPos.X, 15.0f);
    EXPECT_EQ(Button("stage_name").Layers[0].TexturePath, "TourMenu\\check_mark-gold.png");

    // A locked challenge cannot be chosen; an open one can.
    EXPECT_TRUE(Press("next_stage"));
    EXPECT_EQ(Profile->CurrentChallenge, 0);
    Profile->Challenges[1].Unlocked = true;
    // A press on the stage's name moves on to the next challenge, as next_stage does.
    EXPECT_TRUE(Press("stage_name"));
    EXPECT_EQ(Profile->CurrentChallenge, 1);
    Step();
    EXPECT_EQ(Caption("stage_name"), u"Stage 2");
    EXPECT_EQ(Button("stage_name").Layers[0].CaptionPos.X, 0.0f);
    EXPECT_TRUE(Button("stage_name").Layers[0].TexturePath.empty());
    EXPECT_TRUE(Press("prev_stage"));
    EXPECT_EQ(Profile->CurrentChallenge, 0);

    // The challenge is unlocked first, since a locked one cannot be chosen. The index counts from
    // 0 and the caption from 1, so index 80 reads as Stage 81.
    Profile->Challenges[CareerChallengeCount - 1].Unlocked = true;
    Profile->SelectChallenge(CareerChallengeCount - 1);
    ASSERT_EQ(Profile->CurrentChallenge, 80);
    Step();
    EXPECT_FALSE(Button("practise").Visible);
    EXPECT_EQ(Caption("stage_name"), u"Stage 81");
}

TEST_F(MenuStageTest, TheGameSpeedIsOfferedOnlyOnceThePlayerHasStartedAChallenge) {
    // Both settings start on a speed other than 0, so the step is seen to put both back for a
    // player who has not started yet.
    LobbySettings->SpeedIndex = 3;
    MatchSettings->SpeedIndex = 3;
    Step();
    EXPECT_FALSE(Button("speed").Visible);
    EXPECT_FALSE(Button("speedbg_0").Visible);
    EXPECT_FALSE(Button("speed_0").Visible);
    EXPECT_EQ(LobbySettings->SpeedIndex, 0);
    EXPECT_EQ(MatchSettings->SpeedIndex, 0);

    Profile->Started = true;
    EXPECT_TRUE(Press("speed_3"));
    Step();
    EXPECT_EQ(LobbySettings->SpeedIndex, 3);
    EXPECT_EQ(MatchSettings->SpeedIndex, 3);
    EXPECT_TRUE(Button("speed").Visible);
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_TRUE(Button("speedbg_" + std::to_string(n)).Visible) << n;
        // The buttons fill up to the chosen speed like a bar: at speed 3 numbers 0 to 3 show and 4
        // does not, while all five backgrounds stay visible.
        EXPECT_EQ(Button("speed_" + std::to_string(n)).Visible, n <= 3) << n;
    }
    // From speed 3, each press on the speed button goes one up and wraps after 4: 4, 0, 1.
    const std::vector<int32_t> presses = {4, 0, 1};
    for (const int32_t expected : presses) {
        EXPECT_TRUE(Press("speed"));
        EXPECT_EQ(LobbySettings->SpeedIndex, expected);
        EXPECT_EQ(MatchSettings->SpeedIndex, expected);
    }
    EXPECT_TRUE(Press("speedbg_2"));
    EXPECT_EQ(LobbySettings->SpeedIndex, 2);
}

TEST_F(MenuStageTest, PlayStartsAStartedCareerAtOnceAndShowsANewPlayerTheControlsFirst) {
    struct Case {
        const char* Button;
        bool Started;
        bool Practice;
    };
    for (const Case& c : {Case{"play", true, false}, Case{"playx", true, false}, Case{"practise", true, true},
                          Case{"play", false, false}, Case{"practise", false, true}}) {
        SCOPED_TRACE(std::string(c.Button) + (c.Started ? " started" : " new"));
        Open(5);
        // Cleared every round, since the rounds of a started player leave CommandStartChallenge
        // here, which would hide a wrong start in a later round.
        MainLoopCommand = 0;
        Profile->Started = c.Started;
        // Set to the opposite of what is expected, so the check passes only if the press wrote it.
        Profile->Practice = !c.Practice;
        EXPECT_FALSE(Press(c.Button));
        EXPECT_EQ(Profile->Practice, c.Practice);
        if (c.Started) {
            EXPECT_EQ(MainLoopCommand, CommandStartChallenge);
            EXPECT_EQ(Menu->CurrentPageType(), 5);
        } else {
            EXPECT_EQ(MainLoopCommand, 0);
            ExpectSwitchTo(23, 2);
        }
    }
}

TEST_F(MenuCareerTest, TheResultsCupShowsTheRankOfThisMachinesPlayersAndTheTitleNamesTheWinner) {
    AddPage(18, {"pohar", "title", "next", "watch_replay"});
    LanguageTexts[1663] = u"wins";
    LanguageTexts[1822] = u"Team Two";
    Open(18);
    struct Case {
        const char* What;
        std::vector<int32_t> Teams;
        std::vector<bool> Locals;
        std::vector<int32_t> Ranks;
        const char* Cup;
        const char16_t* Title;
    };
    // The cup goes by the best rank among the teams with a player of this machine: 0 gold, 1
    // silver, 2 bronze, anything lower none. The title names the team of rank 0, by its player if
    // it has one and by the team's name if it has several. In the last case the local teams hold
    // ranks 2 and 1, so the cup is silver, while P2's team has rank 0 and gives the title.
    const std::vector<Case> cases = {
        {"won alone", {0, 1}, {true, false}, {0, 1}, "TourMenu\\pohar_gold-large.png", u"P0 wins"},
        {"second", {0, 1}, {true, false}, {1, 0}, "TourMenu\\pohar_silver-large.png", u"P1 wins"},
        {"third", {0, 1, 2}, {true, false, false}, {2, 0, 1}, "TourMenu\\pohar_bronze-large.png", u"P1 wins"},
        {"fourth",
         {0, 1, 3, 4},
         {true, false, false, false},
         {3, 0, 1, 2},
         "TourMenu\\pohar_none-large.png",
         u"P1 wins"},
        {"a team of two wins",
         {0, 2, 2},
         {true, false, false},
         {1, 0},
         "TourMenu\\pohar_silver-large.png",
         u"Team Two wins"},
        // Two local players in two teams: the better of them counts, whichever the main player is in.
        {"draw of local teams",
         {0, 1, 2},
         {true, true, false},
         {1, 0, 2},
         "TourMenu\\pohar_gold-large.png",
         u"P1 wins"},
        {"local teams both behind",
         {0, 1, 2},
         {true, true, false},
         {2, 1, 0},
         "TourMenu\\pohar_silver-large.png",
         u"P2 wins"},
    };
    // The page is opened once, before the loop, so every case also shows that a step reads the
    // match anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        FinishedMatch(c.Teams, c.Locals, c.Ranks);
        Step();
        EXPECT_EQ(Button("pohar").Layers[0].TexturePath, c.Cup);
        EXPECT_EQ(Caption("title"), c.Title);
    }
}

TEST_F(MenuCareerTest, NextOnTheResultsLeadsBackToTheStageOrTheLobbyAndOpensTheFinalToAWinner) {
    AddPage(5, {"play"});
    AddPage(9, {"next"});
    AddPage(10, {"play"});
    AddPage(18, {"pohar", "title", "next", "watch_replay"});
    TWobProfile& profile = *Manager->AddProfile(u"Ann", 5);

    struct Case {
        const char* What;
        bool Network;
        bool Host;
        int32_t Page;
    };
    for (const Case& c :
         {Case{"host", true, true, 9}, Case{"client", true, false, 10}, Case{"career", false, true, 5}}) {
        SCOPED_TRACE(c.What);
        Manager->NetworkGame = c.Network;
        Manager->HostRole = c.Host;
        Open(18);
        EXPECT_FALSE(Press("next"));
        ExpectSwitchTo(c.Page, 2);
    }
    Manager->NetworkGame = false;

    // Every challenge but the final completed and the one before it won: the final starts.
    for (int32_t i = 0; i < CareerChallengeCount - 1; ++i) {
        profile.Challenges[static_cast<size_t>(i)].Unlocked = true;
        profile.Challenges[static_cast<size_t>(i)].Completed = true;
    }
    // Index 79, the challenge before the final at index 80.
    profile.CurrentChallenge = CareerChallengeCount - 2;
    FinishedMatch({2, 5}, {false, true}, {1, 0});
    // Checks the helper itself: the second slot's team 5 was given rank 0, so the lookup must find
    // it there. The match is replaced by the next line.
    EXPECT_EQ(MatchSettings->Teams[static_cast<size_t>(MatchSettings->TeamAtFinalRank(0))].TeamId, 5);
    FinishedMatch({5, 2}, {true, false}, {1, 0});
    Open(18);
    EXPECT_FALSE(Press("next"));
    EXPECT_EQ(MainLoopCommand, 0) << "lost the last but one";
    ExpectSwitchTo(5, 2);
    EXPECT_FALSE(profile.Challenges[CareerChallengeCount - 1].Unlocked);

    // The same two teams with the ranks turned round: the person's team 5 now won, which is the
    // one thing that differs from the lost match above.
    FinishedMatch({5, 2}, {true, false}, {0, 1});
    Open(18);
    EXPECT_FALSE(Press("next"));
    EXPECT_EQ(MainLoopCommand, CommandStartChallenge);
    // Starting the final is left to the main loop's command, so the menu stays on the results
    // page.
    EXPECT_EQ(Menu->CurrentPageType(), 18);
    EXPECT_EQ(profile.CurrentChallenge, CareerChallengeCount - 1);
    EXPECT_TRUE(profile.Challenges[CareerChallengeCount - 1].Unlocked);
    EXPECT_TRUE(profile.Challenges[CareerChallengeCount - 1].Completed);
}

TEST_F(MenuCareerTest, WatchingTheReplayHidesTheMenuAndReplaysTheMatchWithItsVoiceAndQuitFadesOut) {
    AddPage(MenuPageMain, {"quit"});
    AddPage(18, {"pohar", "title", "next", "watch_replay"});
    AddPage(30, {"quit_yes"});
    std::vector<std::string> voices;
    CurrentLevel->CueListener = [&voices](const TLevel::TCue& cue) {
        // Keeps the voices alone, since the level may report cues of other kinds to the same
        // listener.
        if (cue.Kind == TLevel::TCueKind::Voice) {
            voices.push_back(cue.Name);
        }
    };
    Open(18);
    Menu->NavConfirm = true;
    EXPECT_TRUE(Press("watch_replay"));
    EXPECT_FALSE(Menu->Visible);
    EXPECT_TRUE(CurrentLevel->ReplayMode);
    EXPECT_FALSE(Menu->NavConfirm);

    Open(MenuPageMain);
    EXPECT_TRUE(Press("quit"));
    EXPECT_EQ(voices, (std::vector<std::string>{"Dubb\\Previously_On_Wobbix.ogg", "Dubb\\quit_Wobbix.ogg"}));

    Open(30);
    EXPECT_TRUE(Press("quit_yes"));
    const TLevelFade& fade = CurrentLevel->Fade;
    EXPECT_TRUE(fade.Active);
    // Colours are alpha first: from fully transparent to opaque black, after which the fade's
    // command quits the game.
    EXPECT_EQ(fade.FromColor, 0x00000000u);
    EXPECT_EQ(fade.ToColor, 0xFF000000u);
    EXPECT_EQ(fade.Length, 25);
    EXPECT_EQ(fade.Command, FadeQuit);
}

TEST_F(MenuCareerTest, AChallengeWaitsPausedBehindItsHintsUntilThePlayerGoesOn) {
    AddPage(MenuPageMatchHint, {"show_hint", "stage", "title", "match", "text", "play"});
    AddPage(35, {"stage", "play"});
    AddPage(36, {"hintpic", "hinttxt", "play"});
    LanguageTexts[1685] = u"Stage";
    // The title and the hint's text are looked up at a base number plus the mode, so the challenge
    // is forced to the mode whose two entries are filled here.
    LanguageTexts[1686 + ModeDiamonds] = u"Diamonds";
    LanguageTexts[1420 + ModeDiamonds] = u"Collect diamonds";
    LanguageTexts[1696] = u"Practice";
    TWobProfile& profile = *Manager->AddProfile(u"Ann", 5);
    profile.Challenges[0].Mode = ModeDiamonds;
    Menu->Visible = true;

    // The game manager starts the challenge on the hint page, paused.
    Manager->StartChallenge(false, false);
    ASSERT_EQ(Menu->CurrentPageType(), MenuPageMatchHint);
    Menu->InputLock = 0;
    // Takes away the pause that the start itself may have set, so the pause checked below comes
    // from the page.
    Manager->Paused = false;
    Step(2);
    EXPECT_TRUE(Manager->Paused) << "the hint page pauses the match, once";
    Menu->Hide();
    Manager->Paused = false;
    Step();
    EXPECT_FALSE(Manager->Paused) << "a hint that does not show holds nothing";
    // Shown again after having been hidden, the page pauses the match a second time.
    Menu->Visible = true;
    Step();
    EXPECT_TRUE(Manager->Paused);
    EXPECT_EQ(Caption("stage"), u"Stage 1");
    EXPECT_EQ(Caption("title"), u"Diamonds");
    EXPECT_FALSE(Button("show_hint").Layers[1].Visible);
    EXPECT_TRUE(Press("show_hint"));
    // The press turns the mode's flag off, and the button's layers follow on the next step.
    EXPECT_FALSE(profile.HintFlags[ModeDiamonds]);
    Step();
    EXPECT_TRUE(Button("show_hint").Layers[1].Visible);
    EXPECT_TRUE(Button("show_hint").Layers[2].Visible);

    EXPECT_FALSE(Press("play"));
    ExpectSwitchTo(36, 4);
    Step();
    EXPECT_EQ(Caption("hinttxt"), u"Collect diamonds");
    EXPECT_FALSE(Press("play"));
    EXPECT_FALSE(Menu->Visible);
    EXPECT_FALSE(Manager->Paused);

    // A practice shows its notice after the picture.
    MatchSettings->Practice = true;
    // The press above let the match go, so it is paused by hand again before the practice's way
    // through the pages.
    Manager->Paused = true;
    Open(36);
    EXPECT_FALSE(Press("play"));
    ExpectSwitchTo(35, 1);
    EXPECT_TRUE(Manager->Paused);
    Step();
    EXPECT_EQ(Caption("stage"), u"Practice 1");
    EXPECT_FALSE(Press("play"));
    EXPECT_FALSE(Menu->Visible);
    EXPECT_FALSE(Manager->Paused);
}

} // namespace
} // namespace wx
