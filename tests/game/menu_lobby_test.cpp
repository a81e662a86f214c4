/*
 * Plays through the lobby's menu pages with pages and texts built by the fixture, and checks what
 * each button press does to the shared game state. A test opens a page, presses buttons by name or
 * types text, then reads the results from the lobby and match settings, the menu, the button
 * captions and MainLoopCommand. Where a test writes a setting directly, it usually calls Step
 * before reading the page, so that the buttons can catch up. Split screen, client, host and
 * dedicated server cases differ in the Manager flags set before the lobby page opens.
 */
#include "game/lobby_menu_fixture.h"

#include "core/declars.h"
#include "game/level_table.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace wx {
namespace {

// These numbers serve both as the keys under which SetUp adds the pages and as the values compared
// with PageType(), so they have to agree with the pages the menu itself switches to.
constexpr int32_t PageName = 15;
constexpr int32_t PageLevel = 9;
constexpr int32_t PageLobby = 10;
constexpr int32_t PageRename = 16;
constexpr int32_t PageProblem = 17;
constexpr int32_t PageLevelMissing = 68;
constexpr int32_t PageLeaveServerGame = 46;
// With this level set, "play" is expected to end on the level-missing page instead of starting the
// match.
constexpr int32_t FinalCareerLevel = 20;

// Numbers run from 0 to count - 1: Numbered("speed_", 5) gives "speed_0" to "speed_4". A count of
// zero gives an empty list.
std::vector<std::string> Numbered(const std::string& prefix, int32_t count) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        names.push_back(prefix + std::to_string(i));
    }
    return names;
}

class LobbyPagesTest : public test::LobbyMenuFixture {
protected:
    // The base fixture is set up first, since the pages and texts are added to what it prepares. A
    // button has to be named here before a test can press it or ask whether it is shown.
    void SetUp() override {
        LobbyMenuFixture::SetUp();
        AddPage(PageName, {"type_name", "next", "back"});
        // The entry "next>10" is pressed as plain "next" and leads to page 10, the lobby. The
        // problem page's "ok>10" works the same way.
        AddPage(PageLevel, {"level_scr", "level_name", "level_up", "level_down", "level_versions", "recommend",
                            "level_match_ico", "match_touchlast", "match_diamonds", "match_race", "match_flags",
                            "lock_race", "moder", "settings", "next>10", "back"});
        std::vector<std::string> lobby{"settings",
                                       "change_ai_skill",
                                       "add_player",
                                       "add_player_client",
                                       "limit",
                                       "limit_up",
                                       "limit_down",
                                       "limit_default",
                                       "auto_start",
                                       "speed",
                                       "pickwz_window",
                                       "level_scr",
                                       "level_name_label",
                                       "level_match_ico",
                                       "level_versions",
                                       "moder",
                                       "play",
                                       "back"};
        // Five marks and five backgrounds, numbered 0 to 4, match the range of SpeedIndex.
        for (const char* prefix : {"speed_", "speedbg_"}) {
            for (const std::string& name : Numbered(prefix, 5)) {
                lobby.push_back(name);
            }
        }
        // Nine of each: the rows 0 to 8 for players, and for "pickwz" the nine buttons of the face
        // picker's three by three grid.
        for (const char* prefix :
             {"pickwz", "ico_player", "ai_player", "player", "del_player", "player_ready", "pl_line", "player_wins"}) {
            for (const std::string& name : Numbered(prefix, 9)) {
                lobby.push_back(name);
            }
        }
        TWizMenuList& page = AddPage(PageLobby, lobby);
        TWizButton* skills = page.FindButton("change_ai_skill");
        // ChooseSkill depends on this button opening as a list. Six rows hold the human entry and
        // the skills 0 to 4.
        skills->IsList = true;
        skills->VisibleRows = 6;
        // The player rows lie far apart, so that the face picker's place tells them apart.
        for (int32_t i = 0; i < 9; ++i) {
            // Row 0 lies at Y -200, row 1 at -150 and row 8 at 200, with the same X for all of
            // them.
            page.FindButton("ico_player" + std::to_string(i))->Position = {-300.0f, -200.0f + 50.0f * i};
        }
        AddPage(PageRename, {"type_name", "yes", "no"});
        AddPage(PageProblem, {"title", "caption", "ok>10"});
        AddPage(PageLevelMissing, {"cancel", "set_common"});
        AddPage(PageLeaveServerGame, {"no", "yes"});
        // Gives texts 1060 to 1063 the names CompA to CompD, which new computer players receive in
        // turn.
        for (int32_t k = 0; k < 4; ++k) {
            SetText(1060 + k, u"Comp" + std::u16string(1, static_cast<char16_t>(u'A' + k)));
        }
        // The limit caption is put together from these: text 1596, the target, then 1598 for a
        // race or 1597 for the other modes, as in "Limit: 5 laps".
        SetText(1596, u"Limit");
        SetText(1597, u"points");
        SetText(1598, u"laps");
        SetText(1764, u"choosing");
        // Titles and captions of the problem page: 1633 with 1441 for too few players, 1634 with
        // 1636 for a single team.
        SetText(1633, u"few");
        SetText(1634, u"teams");
        SetText(1636, u"one team");
        SetText(1441, u"add some");
    }

    // The skill list's choice: -1 a human, 0 .. 4 a computer player of that skill.
    void ChooseSkill(int32_t skill) {
        Press("change_ai_skill");
        ASSERT_TRUE(Button("change_ai_skill").ListOpen);
        Button("change_ai_skill").ItemIndex = skill + 1;
        Press("change_ai_skill");
        ASSERT_FALSE(Button("change_ai_skill").ListOpen);
    }

    // Skips the name and level pages. The lobby then holds one player, this machine's main human,
    // so the first one added gets index 1.
    void OpenSplitScreenLobby() {
        EnterSplitScreen();
        Open(PageLobby);
    }

    // Hands out the live settings, so a test that writes through it changes what the menu works
    // on.
    TGameSettings& Lobby() { return *LobbySettings; }
};

TEST_F(LobbyPagesTest, SplitScreenRunsFromTheNamePageThroughTheLevelChoiceToALobbyOfLocalAndComputerPlayers) {
    // Set before the name page opens, because "next" is expected to set up the game from it: a
    // network game without a server, with this machine as the authority.
    Menu->NetworkKind = 2;
    Open(PageName);
    Type(u"Wob");
    EXPECT_EQ(Menu->TypedName, u"Wob");
    Press("next");
    ASSERT_EQ(PageType(), PageLevel);
    EXPECT_TRUE(Manager->NetworkGame);
    EXPECT_FALSE(Manager->ServerMode);
    EXPECT_TRUE(Manager->IsAuthority());
    EXPECT_EQ(Settings->PlayerName, u"Wob");
    ASSERT_EQ(Lobby().PlayerCount, 1);
    EXPECT_EQ(Lobby().Players[0].Name, u"Wob");
    // The flag stays on while the level page is open and goes off once the lobby is reached.
    EXPECT_TRUE(Lobby().LevelChoicePending);

    Press("match_race");
    EXPECT_EQ(Lobby().Mode, ModeRace);
    Press("next");
    ASSERT_EQ(PageType(), PageLobby);
    EXPECT_FALSE(Lobby().LevelChoicePending);
    // The two add buttons exclude each other: the authority gets this one, a client the other.
    EXPECT_TRUE(Shown("add_player"));
    EXPECT_FALSE(Shown("add_player_client"));

    // A second human on this machine, then two computer players of the chosen skill.
    ChooseSkill(-1);
    EXPECT_EQ(Menu->NewPlayerSkill, -1);
    Press("add_player");
    ChooseSkill(3);
    Press("add_player");
    Press("add_player");
    ASSERT_EQ(Lobby().PlayerCount, 4);
    // Refers to slot 1, so it is read only before "del_player1" below changes what the slot holds.
    const TMultiPlayer& second = Lobby().Players[1];
    EXPECT_EQ(second.Name, u"Wob2");
    EXPECT_TRUE(second.IsLocal);
    EXPECT_FALSE(second.IsBot);
    EXPECT_EQ(second.SplitIndex, 1);
    EXPECT_EQ(Lobby().LocalHumanCount(), 2);
    // Computer players are named by their own count, not by their slot: the first one sits in slot
    // 2 and is still CompA.
    EXPECT_EQ(Lobby().Players[2].Name, u"CompA");
    EXPECT_EQ(Lobby().Players[3].Name, u"CompB");
    for (int32_t i : {2, 3}) {
        EXPECT_TRUE(Lobby().Players[i].IsBot);
        EXPECT_EQ(Lobby().Players[i].AISkill, 3);
    }

    // The rows follow the players; this machine's main player cannot be dropped, everyone else can.
    Step();
    EXPECT_EQ(CaptionOf("player1"), u"Wob2");
    EXPECT_FALSE(Shown("del_player0"));
    for (const char* name : {"del_player1", "del_player2", "del_player3", "ico_player3", "pl_line3"}) {
        EXPECT_TRUE(Shown(name)) << name;
    }
    // Four players fill the rows 0 to 3, which makes row 4 the first that has to be hidden.
    for (const char* name : {"ico_player4", "player4", "del_player4", "pl_line4"}) {
        EXPECT_FALSE(Shown(name)) << name;
    }
    // The computer player's ready mark shows without anyone pressing "play"; the second human has
    // not been marked ready.
    EXPECT_TRUE(Shown("player_ready2"));
    EXPECT_FALSE(Shown("player_ready1"));
    EXPECT_TRUE(Button("ai_player2").Selectable);
    EXPECT_FALSE(Button("ai_player1").Selectable);

    // Removes the second human, so the main player and the two computer players are left.
    Press("del_player1");
    ASSERT_EQ(Lobby().PlayerCount, 3);
    EXPECT_EQ(Lobby().LocalHumanCount(), 1);
}

TEST_F(LobbyPagesTest, AComputerPlayersSkillStepsDownAndWrapsAround) {
    OpenSplitScreenLobby();
    ChooseSkill(0);
    Press("add_player");
    ASSERT_EQ(Lobby().PlayerCount, 2);
    // The player starts at skill 0, so the first press already wraps to 4. Five more presses walk
    // down to 0 and wrap again.
    for (int32_t expected : {4, 3, 2, 1, 0, 4}) {
        Press("ai_player1");
        EXPECT_EQ(Lobby().Players[1].AISkill, expected);
    }
    // A human's row has no skill to step.
    Press("ai_player0");
    EXPECT_EQ(Lobby().Players[0].AISkill, 0);
}

TEST_F(LobbyPagesTest, TheFacePickerGivesItsButtonsColoursInItsOwnOrderAndAnyOtherButtonClosesIt) {
    OpenSplitScreenLobby();
    ChooseSkill(2);
    Press("add_player");
    // Indexed by picker button, the value being the TeamId it gives: button 0 gives 2, button 4
    // gives 0. Each of 0 to 8 occurs once.
    const std::array<int32_t, 9> colours{2, 1, 4, 8, 0, 3, 6, 5, 7};
    for (int32_t n = 0; n < 9; ++n) {
        Press("ico_player1");
        // Holds the key of the player being changed while the picker is open, and -1 when it is
        // closed. A choice closes the picker, so each round opens it anew.
        ASSERT_NE(Menu->PickerPlayerKey, -1);
        EXPECT_TRUE(Shown("pickwz" + std::to_string(n)));
        EXPECT_TRUE(Shown("pickwz_window"));
        Press("pickwz" + std::to_string(n));
        EXPECT_EQ(Lobby().Players[1].TeamId, colours[static_cast<size_t>(n)]) << "picker button " << n;
        EXPECT_EQ(Menu->PickerPlayerKey, -1);
        EXPECT_FALSE(Shown("pickwz" + std::to_string(n)));
        // Focus goes back to the icon that opened the picker, as the picker's own buttons are
        // hidden again.
        EXPECT_EQ(Menu->CurrentPage->Focused, &Button("ico_player1"));
    }

    // The picker sits on the icon of its player, in a three by three grid.
    Press("ico_player1");
    // The picker opens with its middle button focused.
    EXPECT_EQ(Menu->CurrentPage->Focused, &Button("pickwz4"));
    // The grid is centred on the icon with 53 units between neighbours. For row 1 at (-300, -150),
    // button 0 lands at (-353, -203) and button 8 at (-247, -97).
    const TMyPoint icon = Button("ico_player1").Position;
    EXPECT_EQ(Button("pickwz_window").Position.X, icon.X);
    EXPECT_EQ(Button("pickwz_window").Position.Y, icon.Y);
    EXPECT_EQ(Button("pickwz0").Position.X, icon.X - 53.0f);
    EXPECT_EQ(Button("pickwz0").Position.Y, icon.Y - 53.0f);
    EXPECT_EQ(Button("pickwz8").Position.X, icon.X + 53.0f);
    EXPECT_EQ(Button("pickwz8").Position.Y, icon.Y + 53.0f);

    // Read before the press, because "speed" both closes the picker and still does its own work.
    const int32_t speed = Lobby().SpeedIndex;
    Press("speed");
    EXPECT_EQ(Menu->PickerPlayerKey, -1);
    EXPECT_FALSE(Shown("pickwz4"));
    EXPECT_NE(Lobby().SpeedIndex, speed);
}

TEST_F(LobbyPagesTest, TheTargetCaptionFollowsTheModeAndTheTargetStepsUntilTheLevelsDefaultsAreChosenAgain) {
    OpenSplitScreenLobby();
    // A copy of the level table's targets, one per mode, kept so that later steps can be compared
    // with it.
    const std::array<int32_t, 4> defaults = NetGameLevels()[static_cast<size_t>(Lobby().Level)].ModeTargets;
    ASSERT_TRUE(Lobby().DefaultTargets);
    ASSERT_EQ(Lobby().Targets, defaults);

    struct Case {
        int32_t Mode;
        std::u16string Caption;
    };
    // The numbers are the level's default targets. From a thousand up the caption groups digits
    // with a dot, so 1000 reads "1.000".
    const Case cases[] = {{ModeTouchLast, u"Limit: 1.000 points"},
                          {ModeDiamonds, u"Limit: 3.000 points"},
                          {ModeRace, u"Limit: 5 laps"},
                          {ModeFlags, u"Limit: 5 points"}};
    for (const Case& c : cases) {
        Lobby().Mode = c.Mode;
        Step();
        EXPECT_EQ(CaptionOf("limit"), c.Caption);
    }
    // While the defaults hold, the stepping button is hidden and layer 2 of "limit_default" shows
    // as its mark.
    EXPECT_FALSE(Shown("limit_up"));
    EXPECT_TRUE(Shown("limit_default"));
    EXPECT_TRUE(Button("limit_default").Layers[2].Visible);

    Lobby().Mode = ModeRace;
    // The button is still hidden at this point, yet the press has to count: it raises the race
    // target and ends the use of defaults, which brings the button into view.
    Press("limit_up");
    EXPECT_FALSE(Lobby().DefaultTargets);
    const int32_t raised = Lobby().Targets[ModeRace];
    EXPECT_GT(raised, defaults[ModeRace]);
    EXPECT_EQ(CaptionOf("limit"), u"Limit: " + Utf8ToUtf16(std::to_string(raised)) + u" laps");
    EXPECT_TRUE(Shown("limit_up"));
    EXPECT_FALSE(Button("limit_default").Layers[2].Visible);
    // One step down undoes one step up, and pressing the caption itself steps up by the same
    // amount.
    Press("limit_down");
    EXPECT_EQ(Lobby().Targets[ModeRace], defaults[ModeRace]);
    Press("limit");
    EXPECT_EQ(Lobby().Targets[ModeRace], raised);

    // Brings back the targets of all four modes, not just the one on show.
    Press("limit_default");
    EXPECT_TRUE(Lobby().DefaultTargets);
    EXPECT_EQ(Lobby().Targets, defaults);
}

TEST_F(LobbyPagesTest, TheSpeedCyclesThroughFiveStepsInBothSettingsAndItsMarksShowUpToIt) {
    OpenSplitScreenLobby();
    // A known start makes the cycle predictable: 1, 2, 3, 4, then back to 0.
    Lobby().SpeedIndex = 0;
    for (int32_t expected : {1, 2, 3, 4, 0}) {
        Press("speed");
        EXPECT_EQ(Lobby().SpeedIndex, expected);
        EXPECT_EQ(MatchSettings->SpeedIndex, expected);
    }
    // A mark or its background sets the speed to its own number at once, without cycling through
    // the steps between.
    Press("speedbg_3");
    EXPECT_EQ(Lobby().SpeedIndex, 3);
    Press("speed_1");
    EXPECT_EQ(Lobby().SpeedIndex, 1);
    EXPECT_EQ(MatchSettings->SpeedIndex, 1);
    Step();
    // At speed 1 the marks 0 and 1 show and mark 2 does not.
    EXPECT_TRUE(Shown("speed_0"));
    EXPECT_TRUE(Shown("speed_1"));
    EXPECT_FALSE(Shown("speed_2"));
}

TEST_F(LobbyPagesTest, RenamingAPlayerTakesTheTypedNameAndAnEmptyNameChangesNothing) {
    OpenSplitScreenLobby();
    ChooseSkill(-1);
    Press("add_player");
    Press("player1");
    ASSERT_EQ(PageType(), PageRename);
    // The page remembers the player by Key rather than by row, and starts with the current name as
    // the typed text.
    EXPECT_EQ(Menu->RenameKey, Lobby().Players[1].Key);
    EXPECT_EQ(Level->TypedText, Lobby().Players[1].Name);
    EXPECT_TRUE(Level->NameEntry);

    // An empty name leaves the page open, so the next name can be typed without pressing the
    // player again.
    Type(u"");
    Press("yes");
    EXPECT_EQ(PageType(), PageRename);
    Type(u"Zed");
    Press("yes");
    ASSERT_EQ(PageType(), PageLobby);
    EXPECT_EQ(Lobby().Players[1].Name, u"Zed");

    // A computer player can be renamed too; "no" keeps the old name.
    ChooseSkill(1);
    Press("add_player");
    const std::u16string name = Lobby().Players[2].Name;
    Press("player2");
    ASSERT_EQ(PageType(), PageRename);
    Type(u"Other");
    Press("no");
    EXPECT_EQ(PageType(), PageLobby);
    EXPECT_EQ(Lobby().Players[2].Name, name);
}

TEST_F(LobbyPagesTest, AStartWithTooFewPlayersOrOneTeamShowsTheProblemAndItsOkMendsIt) {
    OpenSplitScreenLobby();
    // Zero lies below the skill that "ok" gives at least, so the 1 expected further down shows the
    // minimum being applied.
    Menu->NewPlayerSkill = 0;
    Press("play");
    ASSERT_EQ(PageType(), PageProblem);
    EXPECT_EQ(Menu->StartCheck, StartRefusedTooFewPlayers);
    // Zero means no command was given, so the refused start has not reached the main loop.
    EXPECT_EQ(MainLoopCommand, 0);
    EXPECT_EQ(CaptionOf("title"), u"few");
    EXPECT_EQ(CaptionOf("caption"), u"add some");
    // The level wants two players: one computer player joins, at least of skill 1.
    Press("ok");
    EXPECT_EQ(PageType(), PageLobby);
    ASSERT_EQ(Lobby().PlayerCount, NetGameLevels()[static_cast<size_t>(Lobby().Level)].MinPlayers);
    EXPECT_TRUE(Lobby().Players[1].IsBot);
    EXPECT_EQ(Lobby().Players[1].AISkill, 1);

    // TeamId is written directly here, so the teams are rebuilt before "play" checks them. Both
    // players then share one team.
    Lobby().Players[1].TeamId = Lobby().Players[0].TeamId;
    Lobby().RebuildTeams();
    Press("play");
    ASSERT_EQ(PageType(), PageProblem);
    EXPECT_EQ(Menu->StartCheck, StartRefusedOneTeam);
    EXPECT_EQ(CaptionOf("title"), u"teams");
    EXPECT_EQ(CaptionOf("caption"), u"one team");
    Press("ok");
    EXPECT_EQ(PageType(), PageLobby);
    // "ok" has to separate the two players, after which the same check allows the start.
    EXPECT_NE(Lobby().Players[0].TeamId, Lobby().Players[1].TeamId);
    EXPECT_EQ(Lobby().CheckStartable(), StartAllowed);
}

TEST_F(LobbyPagesTest, PlayMarksTheLocalPlayersReadyAndStartsTheMatchOnceEveryoneIs) {
    OpenSplitScreenLobby();
    ChooseSkill(2);
    Press("add_player");
    // Only the local human needs marking; the computer player does not hold up the start, so this
    // one press already gives the command.
    Press("play");
    EXPECT_TRUE(Lobby().Players[0].Ready);
    EXPECT_EQ(MainLoopCommand, CommandStartMatch);
    // Layer 3 of the button shows while the local player is ready, layer 2 while not.
    EXPECT_TRUE(Button("play").Layers[3].Visible);

    // Pressed again it takes the mark back.
    MainLoopCommand = 0;
    Press("play");
    EXPECT_FALSE(Lobby().Players[0].Ready);
    EXPECT_EQ(MainLoopCommand, 0);
    Step();
    EXPECT_TRUE(Button("play").Layers[2].Visible);
    EXPECT_FALSE(Button("play").Layers[3].Visible);
}

TEST_F(LobbyPagesTest, WithEveryPlayerReadyTheLobbyStartsTheMatchByItselfOnTheNextStepOnceItTakesInput) {
    OpenSplitScreenLobby();
    ChooseSkill(2);
    Press("add_player");
    ASSERT_EQ(MainLoopCommand, 0);
    // Set directly instead of through "play", so the start can only come from the lobby's own
    // step.
    Lobby().Players[0].Ready = true;
    // The first step falls within the lock and must not start anything, though the player stays
    // ready. Three more steps get past it.
    Menu->InputLock = 3;
    Step();
    EXPECT_EQ(MainLoopCommand, 0);
    EXPECT_TRUE(Lobby().Players[0].Ready);
    Step(3);
    EXPECT_EQ(MainLoopCommand, CommandStartMatch);
    EXPECT_TRUE(Lobby().Players[0].Ready);
}

TEST_F(LobbyPagesTest, ALevelNotEveryPlayerHasSendsTheLobbyToPickACommonOne) {
    OpenSplitScreenLobby();
    Menu->NewPlayerSkill = 1;
    Press("add_player");
    Lobby().SetLevel(FinalCareerLevel);
    Press("play");
    ASSERT_EQ(PageType(), PageLevelMissing);
    EXPECT_EQ(MainLoopCommand, 0);
    EXPECT_FALSE(Lobby().Players[0].Ready);
    Press("cancel");
    EXPECT_EQ(PageType(), PageLevel);

    // "cancel" left for the level page without changing the level, so the reopened lobby refuses
    // the start again.
    Open(PageLobby);
    Press("play");
    ASSERT_EQ(PageType(), PageLevelMissing);
    Press("set_common");
    EXPECT_EQ(PageType(), PageLobby);
    EXPECT_NE(Lobby().Level, FinalCareerLevel);
    EXPECT_TRUE(Lobby().LevelPlayableByAll());
}

TEST_F(LobbyPagesTest, AClientsLobbyShowsTheLevelBeingChosenAndChangesNothingItDoesNotOwn) {
    // A client of a local-network host: the host's lobby state named this machine's players.
    Manager->NetworkGame = true;
    // Both role flags are in place before InitNetwork and Reset run. After the reset, this
    // machine's player has row 0 and the host's computer player gets row 1.
    Manager->HostRole = false;
    Manager->InitNetwork();
    LobbySettings->Reset();
    TMultiPlayer* bot = Lobby().AddPlayer(u"Bot", true, 0, false);
    ASSERT_NE(bot, nullptr);
    // While the host is still choosing, the level's name and limit are hidden and the level
    // picture's caption says so.
    Lobby().LevelChoicePending = true;
    Open(PageLobby);
    Step();
    EXPECT_EQ(CaptionOf("level_scr"), u"choosing");
    EXPECT_FALSE(Shown("level_name_label"));
    EXPECT_FALSE(Shown("limit"));
    EXPECT_TRUE(Shown("add_player_client"));
    EXPECT_FALSE(Shown("add_player"));
    EXPECT_FALSE(Shown("limit_default"));
    EXPECT_FALSE(Shown("del_player1"));
    EXPECT_FALSE(Button("speed").Selectable);
    EXPECT_TRUE(Shown("auto_start"));
    // Its own name in the settings' cyan, the host's computer player in white.
    EXPECT_EQ(Button("player0").Layers[0].CaptionColor1, PackColor(0, 255, 255, 255));
    EXPECT_EQ(Button("player1").Layers[0].CaptionColor1, 0xFFFFFFFFu);

    // Its requests go to the host; its own copy of the lobby stays as the host last sent it.
    const int32_t speed = Lobby().SpeedIndex;
    const int32_t players = Lobby().PlayerCount;
    Press("speed");
    Press("add_player_client");
    EXPECT_EQ(Lobby().SpeedIndex, speed);
    EXPECT_EQ(Lobby().PlayerCount, players);
    EXPECT_EQ(Menu->NewPlayerSkill, -1);

    Lobby().LevelChoicePending = false;
    Step();
    EXPECT_EQ(CaptionOf("level_scr"), u"");
    EXPECT_TRUE(Shown("level_name_label"));
    EXPECT_TRUE(Shown("limit"));
    // The limit is visible to a client again but cannot be pressed, since it belongs to the host.
    EXPECT_FALSE(Button("limit").Selectable);
}

TEST_F(LobbyPagesTest, TheHostsLobbyDropsThePlayersOfAMachineThatHasLeft) {
    Manager->NetworkGame = true;
    Manager->HostRole = true;
    LobbySettings->Reset();
    // Two neighbouring players share NetId 7, so dropping the first must not make the lobby pass
    // over the second.
    ASSERT_NE(Lobby().AddPlayer(u"Away", false, 7, false), nullptr);
    ASSERT_NE(Lobby().AddPlayer(u"Away2", false, 7, false), nullptr);
    ASSERT_NE(Lobby().AddPlayer(u"Stays", false, 9, false), nullptr);
    // The lobby holds four players: this machine's own, the two from 7 and the one from 9. Marking
    // the two absent leaves 2 after the step.
    for (int32_t i = 0; i < Lobby().PlayerCount; ++i) {
        Lobby().Players[i].Present = Lobby().Players[i].NetId != 7;
    }
    Open(PageLobby);
    Step();
    ASSERT_EQ(Lobby().PlayerCount, 2);
    EXPECT_EQ(Lobby().Players[1].Name, u"Stays");
    // False means there was nobody left to remove: the step had already dropped them.
    EXPECT_FALSE(Manager->RemoveAbsentPlayers());
    EXPECT_EQ(Lobby().PlayerCount, 2);
}

TEST_F(LobbyPagesTest, OnADedicatedServerTheGamesOwnerLeadsTheLobbyAndTheOthersOnlyLeaveIt) {
    struct Case {
        bool Owner;
        int32_t BackPage;
    };
    // Each round sets the flags and resets the lobby again, so the second does not depend on where
    // the first ended.
    for (const Case& c : {Case{true, PageLevel}, Case{false, PageLeaveServerGame}}) {
        SCOPED_TRACE(c.Owner ? "owner" : "other player");
        Manager->NetworkGame = true;
        Manager->ServerMode = true;
        Manager->HostRole = false;
        Manager->GameOwner = c.Owner;
        LobbySettings->Reset();
        Open(PageLobby);
        Step();
        // Even the owner is no authority here, as the server is. The owner's controls follow
        // IsLocalPlayerFirst instead.
        EXPECT_FALSE(Manager->IsAuthority());
        EXPECT_EQ(Manager->IsLocalPlayerFirst(), c.Owner);
        EXPECT_EQ(Shown("add_player"), c.Owner);
        EXPECT_EQ(Shown("limit_default"), c.Owner);
        EXPECT_EQ(Button("limit").Selectable, c.Owner);
        // The server changes the lobby; this program's copy waits for its word.
        const int32_t speed = Lobby().SpeedIndex;
        Press("speed");
        EXPECT_EQ(Lobby().SpeedIndex, speed);
        Press("back");
        EXPECT_EQ(PageType(), c.BackPage);
    }

    // In a match the owner is the first player still present.
    Manager->GameOwner = false;
    Manager->SetInGame(true);
    EXPECT_TRUE(Manager->IsLocalPlayerFirst());
    // Once the first entry is absent, the newly added player of another machine is the first one
    // present, and this machine loses the lead.
    MatchSettings->Players[0].Present = false;
    ASSERT_NE(MatchSettings->AddPlayer(u"Next", false, 5, false), nullptr);
    EXPECT_FALSE(Manager->IsLocalPlayerFirst());
}

} // namespace
} // namespace wx
