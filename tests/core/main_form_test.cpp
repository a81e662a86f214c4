/*
 * Runs the main form's tick, start-up, queued commands and shut-down without a window or real
 * time, against a fake of the game parts that records its calls as strings. The fixture builds the
 * archive, settings and form; a test then moves the virtual clock, runs a tick or a loop pass, and
 * compares the recorded calls with the loop's globals. Those globals outlive a test, so they are
 * reset before and after each one. Tests of play call StartPlaying first, because a tick with the
 * start-up still pending would run the start-up; start-up tests use Pass, which also answers a
 * waiting message.
 */
#include "core/main_form.h"

#include "core/declars.h"
#include "core/game_parts.h"
#include "core/mass_file.h"
#include "core/message_dlg.h"
#include "core/options_form.h"
#include "core/start_form.h"
#include "core/texts.h"
#include "core/trace.h"
#include "datagen/archive_writer.h"
#include "fake_game_parts.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/message_box.h"
#include "platform/web.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wx {
namespace {

using test::FakeParts;
using testing::ElementsAre;
using testing::ElementsAreArray;
namespace fs = std::filesystem;

// The main loop's globals as a fresh program has them.
void ResetMainLoopGlobals() {
    // While this is set a tick goes into the start-up instead of running steps; StartPlaying
    // clears it for the tests of play.
    StartupPending = true;
    QuitRequested = false;
    OtherInstanceFound = false;
    FullscreenAsked = false;
    TickSteps = 0;
    ForceOneStep = false;
    MainLoopCommand = 0;
    ServerChoice = 0;
    DisplaySwitching = false;
}

// A program without a window: settings in a temporary user folder, an archive set holding the fake's
// level table and the logo, a virtual clock, and the forms around a fake of the game parts. Messages are
// answered from WOBBIX_MESSAGE_ANSWERS, never by a box on the screen.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in here or in a helper called from here keeps googletest from running
        // the test body; inside a helper it only returns from that helper.
        ASSERT_FALSE(UserFolder.Path().empty());
        ASSERT_FALSE(DataFolder.Path().empty());
        ResetMainLoopGlobals();
        ResetTraceAndErrorsForTesting();
        FakeDisplayEnumerator::Display display;
        display.Bounds = DisplayBounds{0, 0, 1920, 1080};
        display.Desktop = DisplayMode{1920, 1080, 32, 60};
        // The desktop mode is what full screen is expected to use; the second mode lets a test
        // switch to something other than the desktop.
        display.Modes = {DisplayMode{1920, 1080, 32, 60}, DisplayMode{1024, 768, 32, 60}};
        display.Primary = true;
        Displays.Displays = {display};
        SetWebOpener(&Web);
        // The archive gets exactly the levels the fake lists, so the level check passes until a
        // test changes one of the two sides.
        MakeData(Parts.Levels);
        MakeSetup();
        // Creating and showing the form may already have recorded calls; the test starts from an
        // empty list.
        Parts.Calls.clear();
    }
    void TearDown() override {
        // Drains the messages a test left behind. This comes first because an answer can change
        // the settings and globals, which must still exist.
        while (ShowPendingMessage()) {
        }
        Form.reset();
        // The global pointer is cleared before its object is destroyed, so nothing can reach freed
        // settings through it; the archive set below follows the same order.
        wx::Setup = nullptr;
        TheSetup.reset();
        MassFile = nullptr;
        TheMassFile.reset();
        SetWebOpener(nullptr);
        SetErrorLogPath("");
        ResetTraceAndErrorsForTesting();
        ResetMainLoopGlobals();
    }

    // Writes an archive with the given level files (and the logo) and opens it as the archive set.
    void MakeData(const std::vector<std::string>& levels) {
        datagen::ArchiveWriter archive;
        for (const std::string& level : levels) {
            // A few bytes are enough for a level, as loading goes to the fake, which only records
            // the name. Names inside the archive use a backslash.
            ASSERT_TRUE(archive.AddFile("Levels\\" + level, {1, 2, 3}));
        }
        ASSERT_TRUE(archive.AddFile("Levels\\Logo.map", {4, 5, 6}));
        ASSERT_TRUE(archive.WriteTo((DataFolder.Path() / datagen::ArchiveFileName(1)).string()));
        // A test may call this again. The assignment below destroys the previous archive set, so
        // the global must not still point at it.
        MassFile = nullptr;
        // The root needs its trailing slash because names are appended directly, giving the root
        // followed by "/Levels\Logo.map".
        TheMassFile = std::make_unique<TMassFile>(DataFolder.Path().string() + "/");
        MassFile = TheMassFile.get();
    }

    // The settings as a first start makes them, then the changes a test asks for, and the forms over them.
    void MakeSetup(const std::function<void(TSetup&)>& change = {}) {
        // The form works on the settings, so it is destroyed before they are replaced. A test can
        // therefore call this again to start over with other settings.
        Form.reset();
        wx::Setup = nullptr;
        TheSetup = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
        wx::Setup = TheSetup.get();
        // The changes come before the form is created, so FormCreate and FormShow already see
        // them.
        if (change) {
            change(*wx::Setup);
        }
        Form = std::make_unique<TForm1>(TheApp, Clock, Parts, Message, Options, Start);
        Form->FormCreate();
        // Showing the form switches the timer on, which Pass relies on to run its first tick.
        Form->FormShow();
    }

    // A started game whose ticks run steps: the start-up has passed and the first tick has read the clock.
    void StartPlaying() {
        StartupPending = false;
        // The first reading only sets the reference time and yields no step. After it, advancing
        // the clock by 20 ms makes exactly two steps due.
        Form->FrameTimer();
        Parts.Calls.clear();
    }

    // One pass of the program's loop: the tick when the timer is on, then the waiting message.
    void Pass() {
        // A message or the firewall notice switches the timer off, and then no tick may run. The
        // message comes after the tick, so one raised by the tick is answered in the same pass and
        // its effect shows in the next.
        if (TheApp.TickEnabled()) {
            Form->RunTick();
        }
        ShowPendingMessage();
    }

    // Reads the settings folder into a second object, so the result is what was saved and not what
    // the running program holds in memory.
    bool SavedUnblockMessage() {
        TSetup reread(UserFolder.Path().string(), Displays);
        return reread.UnblockMessage;
    }

    // Members are destroyed in reverse order, so the folders outlive all that reads or writes
    // them. The order also matters for construction: the application takes the clock, the message
    // form takes the application, and the options form takes the displays.
    test::TempFolder UserFolder{"wobbix-main-form-user"};
    test::TempFolder DataFolder{"wobbix-main-form-data"};
    // Replaces whatever the surrounding environment holds for the length of the test; a test that
    // needs a particular answer sets its own over it.
    test::ScopedEnv Answers{"WOBBIX_MESSAGE_ANSWERS", ""};
    // Starts away from zero, so a first reading wrongly measured from zero would yield a step
    // where the tests expect none.
    VirtualClock Clock{1000000};
    App TheApp{Clock};
    FakeDisplayEnumerator Displays;
    RecordingWebOpener Web;
    FakeParts Parts;
    TMessageForm Message{TheApp};
    TOptionsForm Options{Displays, [] { return std::vector<std::string>(); }};
    TStartForm Start;
    std::unique_ptr<TSetup> TheSetup;
    std::unique_ptr<TMassFile> TheMassFile;
    std::unique_ptr<TForm1> Form;
};

// Frame timer.

struct FrameCase {
    const char* Name;
    // Scales the passed time: at 0.6, 50 ms count as 30 ms and give three steps.
    float Speed;
    // Whether ForceOneStep is set once the clock has been read for the first time.
    bool Force;
    // Milliseconds passed before each call after the first; the steps each of those calls yields.
    std::vector<int64_t> Advances;
    // Needs one entry for each entry of Advances, as the two runs are compared as whole vectors.
    std::vector<int32_t> Steps;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the raw bytes of the case.
void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.Name;
}

// The parameter interface is added separately because the base fixture is also used by tests
// without parameters.
class FrameTimerCases : public MainFormTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTimerCases, ElapsedTimeBecomesWholeStepsOfTenMilliseconds) {
    const FrameCase& c = GetParam();
    Parts.Speed = c.Speed;
    Form->FrameTimer();
    EXPECT_EQ(TickSteps, 0) << "the first reading only starts the clock";
    // Set after the first reading, so the forced step falls on one of the timed calls.
    ForceOneStep = c.Force;
    std::vector<int32_t> steps;
    for (int64_t advance : c.Advances) {
        Clock.Advance(advance);
        Form->FrameTimer();
        steps.push_back(TickSteps);
    }
    EXPECT_EQ(steps, c.Steps);
    // Only the cases that force a step are held to this; in the others the flag was never set.
    EXPECT_FALSE(c.Force && ForceOneStep) << "a forced step is used up";
}

// 35 ms give three steps and keep 5 ms, which the next 5 ms complete to a fourth. 500 ms are still
// caught up as 50 steps, but 600 ms would be 60, so one step runs and the rest is dropped: the
// following 20 ms give just two. A forced step turns 4000 ms into one step, yet stays pending
// while no time passes. At speed 0.6 the calls add 30, 6 and 6 scaled ms: three steps, none with 6
// kept, then one from 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTimerCases,
    testing::Values(FrameCase{"ThirtyFiveMsGiveThreeStepsAndKeepFive", 1.0f, false, {35, 5}, {3, 1}},
                    FrameCase{"NoTimeGivesNoStep", 1.0f, false, {0, 0}, {0, 0}},
                    FrameCase{"FiftyStepsAreCaughtUp", 1.0f, false, {500}, {50}},
                    FrameCase{"AStallBeyondFiftyStepsGivesOne", 1.0f, false, {600, 20}, {1, 2}},
                    FrameCase{"AForcedStepIsOneWhateverTimePassed", 1.0f, true, {4000, 10}, {1, 1}},
                    FrameCase{"AForcedStepWaitsForTimeToPass", 1.0f, true, {0, 3}, {0, 1}},
                    FrameCase{"SpeedSixTenthsStretchesTheSteps", 0.6f, false, {50, 10, 10}, {3, 0, 1}},
                    FrameCase{"ANegativeSpeedRunsNoStep", -1.0f, false, {100, 10}, {0, 0}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, TheFirstFrameTimerCallAfterStartYieldsNoStepHoweverLongTheMachineRan) {
    // A whole day in milliseconds. Under the stall rule such a gap would still give one step, so
    // zero shows that the first call measures nothing.
    Clock.Advance(86400000);
    Form->FrameTimer();
    EXPECT_EQ(TickSteps, 0);
    Clock.Advance(10);
    Form->FrameTimer();
    EXPECT_EQ(TickSteps, 1);
}

TEST_F(MainFormTest, ARequestedClockRestartDropsTheTimeThatPassedBeforeIt) {
    Form->FrameTimer();
    Clock.Advance(300);
    // Only leaves a request, which the next FrameTimer call carries out and clears. The 300 ms
    // before it would otherwise have been 30 steps; counting resumes from that call, so 20 ms
    // later two are due.
    FrameClockReset();
    Form->FrameTimer();
    EXPECT_EQ(TickSteps, 0);
    EXPECT_FALSE(FrameClockResetRequested);
    Clock.Advance(20);
    Form->FrameTimer();
    EXPECT_EQ(TickSteps, 2);
}

// Lag rule of a network client.

struct LagCase {
    // Steps due by the clock.
    int32_t Due;
    // Frames waiting ahead of the client, the most it may run.
    int32_t Ahead;
    int32_t Steps;
};

TEST(LagRule, AClientKeepsThreeFramesInHandAndRunsAtMostAHundredSteps) {
    // The result is the larger of the due steps and the frames beyond three, limited by the frames
    // ahead and by 100. With 2 due and 10 ahead it is 10 - 3 = 7; with 4 ahead the due 2 win over
    // 1; with 1 ahead only 1 can run; 500 ahead would give 497 and is cut to 100.
    const LagCase cases[] = {{0, 5, 2}, {0, 3, 0}, {2, 10, 7}, {2, 4, 2}, {2, 1, 1}, {1, 500, 100}, {3, 0, 0}};
    for (const LagCase& c : cases) {
        EXPECT_EQ(LagRuleSteps(c.Due, c.Ahead), c.Steps) << "S=" << c.Due << " L=" << c.Ahead;
    }
}

// The tick.

TEST_F(MainFormTest, ATickRunsEachDueStepInOrderThenDrawsOnce) {
    StartPlaying();
    Clock.Advance(20);
    Form->RunTick();
    // The chat panel gets the tick's whole step count once, before the loop. The restart check and
    // the menu follow each step, while the frame is drawn after the last one.
    const std::vector<std::string> expected = {
        "UpdateChatPanel 2", "PlayStep",          "CheckRestartTimer", "MenuUpdate",
        "PlayStep",          "CheckRestartTimer", "MenuUpdate",        "RenderFrame",
    };
    EXPECT_EQ(Parts.Calls, expected);
    EXPECT_EQ(TickSteps, 2);
    EXPECT_EQ(CurrentRandom().RandSeed, 100u);
}

TEST_F(MainFormTest, ATickWithoutADueStepDrawsNothing) {
    // The clock does not move after this, so no step is due. A network client differs here: it
    // draws even in a tick without steps.
    StartPlaying();
    Form->RunTick();
    EXPECT_EQ(Parts.Count("RenderFrame"), 0);
    EXPECT_EQ(Parts.Count("PlayStep"), 0);
}

TEST_F(MainFormTest, TheSoundsOfTheLevelFollowEveryFourthStep) {
    StartPlaying();
    Clock.Advance(80);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("PlayStep"), 8);
    // Eight steps hold two groups of four, hence two updates in one tick.
    EXPECT_EQ(Parts.Count("UpdateSounds 1"), 2);
}

TEST_F(MainFormTest, TheLastCommandWrittenInATickRunsOnceAfterDrawing) {
    StartPlaying();
    // Ticks count from 1, so the first of the three steps asks for the level swap and the next two
    // for the match. The global holds a single command, and the later write replaces the earlier
    // one.
    Parts.OnPlayStep = [](int32_t tick) { MainLoopCommand = tick == 1 ? CommandSwapLevels : CommandStartMatch; };
    Clock.Advance(30);
    Form->RunTick();
    EXPECT_THAT(Parts.CallsFrom("RenderFrame"), ElementsAre("RenderFrame", "HideMenu", "StartMatch 1"));
    EXPECT_EQ(Parts.Count("SwapToOtherLevel"), 0);
    EXPECT_EQ(MainLoopCommand, 0);

    // Left in place, the hook would write the command again in the next tick and hide whether it
    // was cleared.
    Parts.OnPlayStep = nullptr;
    Parts.Calls.clear();
    Clock.Advance(10);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("StartMatch 1"), 0) << "a command runs once";
}

TEST_F(MainFormTest, AMatchThatEndsInTheMiddleOfATickStopsTheStepLoop) {
    StartPlaying();
    Parts.Match = true;
    Parts.OnPlayStep = [this](int32_t) { Parts.Winner = 2; };
    // Five steps are due, but the first already sets the winner, so the other four must not run.
    Clock.Advance(50);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("PlayStep"), 1);
    EXPECT_EQ(Parts.Count("FinishMatch"), 1);
    // Checks that these calls come somewhere after FinishMatch, without fixing their order or
    // excluding others.
    EXPECT_THAT(Parts.CallsFrom("FinishMatch"),
                testing::IsSupersetOf({"SetInGame 0", "MenuGoToPage 18", "ShowMenu", "RenderFrame"}));
    EXPECT_TRUE(Parts.MatchFinished);
}

TEST_F(MainFormTest, AStepThatBeginsALevelTransitionEndsTheTickAndItsHandOverComesBeforeTheFrame) {
    StartPlaying();
    // The flag goes up in the second of five due steps. The hand-over clears it again within the
    // same tick, before the frame is drawn.
    Parts.OnPlayStep = [this](int32_t tick) { Parts.Capture = tick == 2; };
    Clock.Advance(50);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("PlayStep"), 2) << "no step may run between the beginning and the hand-over";
    EXPECT_THAT(Parts.CallsFrom("HandOverTransition"), ElementsAre("HandOverTransition", "RenderFrame"));
    EXPECT_FALSE(Parts.Capture);
    Parts.OnPlayStep = nullptr;
}

TEST_F(MainFormTest, AfterAMatchTheLevelRestartsAsItsReplay) {
    StartPlaying();
    Parts.MatchFinished = true;
    Clock.Advance(10);
    Form->RunTick();
    // A replay is recorded as "Restart 10", whereas a freshly loaded level gives "Restart 00". The
    // due step still runs in this tick.
    EXPECT_THAT(Parts.Calls, testing::IsSupersetOf({"Restart 10", "PlayStep"}));
}

TEST_F(MainFormTest, AQuitRequestedDuringTheStepsClosesTheProgramWithoutDrawing) {
    StartPlaying();
    Parts.Network = true;
    Parts.OnPlayStep = [](int32_t) { QuitRequested = true; };
    Clock.Advance(10);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("RenderFrame"), 0);
    EXPECT_TRUE(Form->Closed());
    EXPECT_TRUE(TheApp.Stopped());
    // The connection is closed before the device is released; this order is compared exactly, with
    // nothing after it.
    EXPECT_THAT(Parts.CallsFrom("CloseNetwork"), ElementsAre("CloseNetwork", "ReleaseDevice"));
    EXPECT_TRUE(fs::exists(UserFolder.Path() / SettingsFileName));
    // A quit asked for during play counts as success, unlike the start-up failures, which end with
    // StartupFailedStatus.
    EXPECT_EQ(Form->ExitStatus(), 0);
}

struct ClientCase {
    const char* Name;
    int64_t Advance;
    int32_t Ahead;
    // The number of steps expected to run, which is also the value expected in TickSteps
    // afterwards.
    int32_t PlaySteps;
};

void PrintTo(const ClientCase& c, std::ostream* out) {
    *out << c.Name;
}

class NetworkClientTicks : public MainFormTest, public testing::WithParamInterface<ClientCase> {};

TEST_P(NetworkClientTicks, AClientRunsTheStepsTheLagRuleAllowsAndDrawsEveryTick) {
    const ClientCase& c = GetParam();
    StartPlaying();
    // These flags together make the tick treat the program as a client in a network match, where
    // the lag rule decides the number of steps.
    Parts.Slave = true;
    Parts.Match = true;
    Parts.NetGame = true;
    Parts.Ahead = c.Ahead;
    Clock.Advance(c.Advance);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("PlayStep"), c.PlaySteps);
    EXPECT_EQ(Parts.Count("RenderFrame"), 1);
    // The tick writes the lag rule's result back over the steps counted from the clock.
    EXPECT_EQ(TickSteps, c.PlaySteps);
}

// An advance of 20 ms makes two steps due. With 10 frames ahead the rule raises that to 7, with
// one ahead it lowers it to 1; without any due step, 5 ahead still give 2.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkClientTicks,
                         testing::Values(ClientCase{"CatchesUpWithoutADueStep", 0, 5, 2},
                                         ClientCase{"KeepsThreeFramesInHand", 0, 3, 0},
                                         ClientCase{"RunsAheadOfADueStepWhenFramesWait", 20, 10, 7},
                                         ClientCase{"NeverPassesTheConfirmedFrames", 20, 1, 1}),
                         [](const testing::TestParamInfo<ClientCase>& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, APausedMatchRunsNoStepButKeepsTheMenuGoing) {
    StartPlaying();
    Parts.Match = true;
    Parts.IsPaused = true;
    // Two steps are due: the menu is updated for both although the level stands still.
    Clock.Advance(20);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("PlayStep"), 0);
    EXPECT_EQ(Parts.Count("MenuUpdate"), 2);
    EXPECT_EQ(Parts.Count("RenderFrame"), 1);
}

TEST_F(MainFormTest, WhileOtherPlayersLoadTheLevelWaitsAndTheLoadingScreenIsDrawn) {
    StartPlaying();
    Parts.Waiting = true;
    Clock.Advance(30);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("PlayStep"), 0);
    EXPECT_EQ(Parts.Count("DrawLoadingScreen -1"), 1);
    // The loading screen takes the place of the normal frame, once per tick however many steps
    // were due.
    EXPECT_EQ(Parts.Count("RenderFrame"), 0);
}

TEST_F(MainFormTest, AnErrorInATickGoesToTheErrorLogAndTheLoopGoesOn) {
    const std::string log = (UserFolder.Path() / "error log.txt").string();
    SetErrorLogPath(log);
    StartPlaying();
    // The tick has to catch this itself; if it escaped RunTick, the test would fail at that call.
    Parts.OnPlayStep = [](int32_t) { throw std::runtime_error("the level broke"); };
    Clock.Advance(10);
    Form->RunTick();
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Error: the level broke"), std::string::npos);

    Parts.OnPlayStep = nullptr;
    Parts.Calls.clear();
    // A second tick that draws shows that the failed one left the loop usable.
    Clock.Advance(10);
    Form->RunTick();
    EXPECT_EQ(Parts.Count("RenderFrame"), 1);
}

TEST_F(MainFormTest, AVisibleMessageSwitchesTheTimerOff) {
    StartPlaying();
    // The tick is run directly and not through Pass, so the message is still unanswered when the
    // tick looks at it.
    Message.ShowMessage(u"text", u"OK", u"", u"");
    Clock.Advance(10);
    Form->RunTick();
    EXPECT_FALSE(TheApp.TickEnabled());
    EXPECT_EQ(Parts.Count("PlayStep"), 0);
}

// Main-loop commands.

struct CommandCase {
    const char* Name;
    int32_t Command;
    // Copied to ServerChoice, which only the server command is expected to read here.
    int32_t Choice;
    bool Profile;
    // The calls expected after RenderFrame; empty when the command must do nothing.
    std::vector<std::string> Calls;
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.Name;
}

class MainLoopCommands : public MainFormTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(MainLoopCommands, TheCommandRunsAfterDrawingAndIsCleared) {
    const CommandCase& c = GetParam();
    StartPlaying();
    wx::Setup->ManualConnectAddress = "host.example";
    wx::Setup->ManualConnectPort = "2350";
    Parts.Profile = c.Profile;
    // Makes 0 and 1 the valid choices from the server list.
    Parts.ServerCount = 2;
    ServerChoice = c.Choice;
    MainLoopCommand = c.Command;
    Clock.Advance(10);
    Form->RunTick();
    std::vector<std::string> expected = {"RenderFrame"};
    // The list is compared exactly, so a call added to a command, or one moved before the drawing,
    // breaks its case.
    expected.insert(expected.end(), c.Calls.begin(), c.Calls.end());
    EXPECT_EQ(Parts.CallsFrom("RenderFrame"), expected);
    // Holds for commands without effect too, so an unknown or refused command does not come back
    // in the next tick.
    EXPECT_EQ(MainLoopCommand, 0);
}

// The challenge needs a profile. The server command goes by the choice: the manual value uses the
// address and port from the settings, 1 is the last of the two listed servers, and 2 and -1 are
// out of range and ignored. Number 5 has no action. Where a level is loaded, the load comes before
// the restart, and the restart before the game speed is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainLoopCommands,
    testing::Values(
        CommandCase{"StartMatch", 1, 0, false, {"HideMenu", "StartMatch 1"}},
        CommandCase{"ChallengeOfTheProfile", 4, 0, true, {"HideMenu", "StartChallenge 11"}},
        CommandCase{"NoChallengeWithoutAProfile", 4, 0, false, {}},
        CommandCase{
            "SwapLevelsWithAFade", 6, 0, false, {"SwapToOtherLevel", "SetAllBots", "StartFade ff000000 0 70 ''"}},
        CommandCase{"NextMonitorRefillsTheResolutions", 9, 0, false, {"MenuFillResolutionList 22 0"}},
        CommandCase{"Tutorial",
                    10,
                    0,
                    false,
                    {"HideMenu", "StopWaitingForPlayers", "SetMatchInformation 0", "SetLoadingFades 11",
                     "PrepareTutorialSettings", "LoadLevel tutorial.map", "Restart 00", "FadeOutMusic 700",
                     "SetLevelGameSpeed 0.600000", "PlayTutorialMusic", "SetLocalPlayerLevelLoaded 1"}},
        CommandCase{"TournamentMenu",
                    11,
                    0,
                    false,
                    {"HideMenu", "FadeOutMusic 700", "StopWaitingForPlayers", "SetMatchInformation 0",
                     "SetLoadingFades 11", "StopSoundsOfLevel", "LoadLevel entry10", "Restart 00",
                     "SetLevelGameSpeed 0.600000", "NextMusicTrack", "SetLocalPlayerLevelLoaded 1", "ShowMenu",
                     "MenuFocusButton tour"}},
        CommandCase{"Practice", 12, 0, false, {"StartChallenge 00"}},
        CommandCase{"ManualServer", 13, ManualServerChoice, false, {"ConnectManual host.example:2350"}},
        CommandCase{"ListedServer", 13, 1, false, {"ConnectToListedServer 1"}},
        CommandCase{"ServerBeyondTheList", 13, 2, false, {}}, CommandCase{"NegativeServerChoice", 13, -1, false, {}},
        CommandCase{"UnknownCommand", 5, 0, false, {}}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, TheWindowCommandsSwitchTheDisplayAndRebuildTheDevice) {
    StartPlaying();
    wx::Setup->FullScreen = false;
    // StartPlaying skips the start-up and with it the creation of the device, so it is created
    // here before the display is switched.
    Form->StartGame();
    Parts.Calls.clear();

    MainLoopCommand = CommandFullscreen;
    Clock.Advance(10);
    Form->RunTick();
    EXPECT_TRUE(wx::Setup->FullScreen);
    EXPECT_TRUE(wx::Setup->DisplayChanged);
    EXPECT_THAT(Parts.CallsFrom("ReleaseDevice"), ElementsAre("ReleaseDevice", "CreateDevice 1920x1080"));
    // The timer must be on after the switch, or the next command would never get a tick.
    EXPECT_TRUE(TheApp.TickEnabled());

    Parts.Calls.clear();
    MainLoopCommand = CommandWindowed;
    Clock.Advance(10);
    Form->RunTick();
    EXPECT_FALSE(wx::Setup->FullScreen);
    EXPECT_FALSE(wx::Setup->DisplayChanged);
    // Going back to a window sets 800x600 and does not keep the full-screen size.
    EXPECT_EQ(wx::Setup->ResolutionX, 800);
    EXPECT_EQ(wx::Setup->ResolutionY, 600);
    EXPECT_THAT(Parts.CallsFrom("ReleaseDevice"), ElementsAre("ReleaseDevice", "CreateDevice 800x600"));
}

// Start-up.

TEST_F(MainFormTest, AStartUpThatPassesEveryCheckStartsTheGameInOrder) {
    MakeSetup([](TSetup& setup) {
        // With either setting on, the firewall notice or the full-screen question would hold the
        // start-up in its first pass.
        setup.UnblockMessage = false;
        setup.FullScreen = false;
    });
    Parts.Calls.clear();
    Pass();
    const std::string logo = DataFolder.Path().string() + "/Levels\\Logo.map";
    // The entry level is loaded first, then the logo level after the other slot has been made
    // active. Sound, game and menu come after the device.
    const std::vector<std::string> expected = {
        "CreateDevice 800x600", "CreateSoundMan",     "CreateGameMan",      "CreateWizMenu",      "InitNetwork",
        "SetLoadingFades 10",   "LoadLevel entry10",  "SetOtherSlotActive", "SetLoadingFades 01", "LoadLevel " + logo,
        "ShowFirstLogo",        "ResetMatchSettings", "Restart 00",         "SetAllBots",
    };
    EXPECT_EQ(Parts.Calls, expected);
    EXPECT_FALSE(StartupPending);
    // Loading may take seconds; the forced step makes the first tick afterwards run one step
    // instead of catching up on that time.
    EXPECT_TRUE(ForceOneStep);
    EXPECT_TRUE(TheApp.TickEnabled());
}

TEST_F(MainFormTest, AnotherInstanceStopsTheStartWithItsMessageAndAFailureStatus) {
    LanguageTexts[1442] = u"already running";
    LanguageTexts[1888] = u"Close";
    OtherInstanceFound = true;
    Pass();
    EXPECT_EQ(Message.Text, u"already running");
    EXPECT_EQ(Message.Button1Text, u"Close");
    EXPECT_FALSE(Message.Button2Visible);
    EXPECT_FALSE(Message.CheckBoxVisible);
    EXPECT_TRUE(QuitRequested);
    EXPECT_TRUE(TheApp.TickEnabled()) << "closing the message lets the next tick end the program";

    Pass();
    EXPECT_TRUE(Form->Closed());
    // The sum is zero only if neither was created, so the start stopped before the device.
    EXPECT_EQ(Parts.Count("CreateDevice 800x600") + Parts.Count("CreateGameMan"), 0);
    EXPECT_EQ(Form->ExitStatus(), TForm1::StartupFailedStatus);
    // The texts are global and the fixture does not restore them, so each test that sets some
    // clears them itself.
    LanguageTexts[1442].clear();
    LanguageTexts[1888].clear();
}

TEST_F(MainFormTest, AMissingLevelFileStopsTheStartWithADataErrorAndAFailureStatus) {
    // Rebuilds the archive without a level that the fake still lists.
    MakeData({"L0.map", "L2.map"});
    Pass();
    EXPECT_EQ(Message.Text, u"Data compatibility error.");
    EXPECT_EQ(Message.Button1Text, u"OK");
    Pass();
    EXPECT_TRUE(Form->Closed());
    EXPECT_EQ(Parts.Count("CreateGameMan"), 0);
    EXPECT_EQ(Form->ExitStatus(), TForm1::StartupFailedStatus);
}

TEST_F(MainFormTest, TheLevelFilesAreLookedUpBelowTheLevelsFolderOfTheDataRoot) {
    EXPECT_TRUE(Form->CheckLevelFiles());
    // Here the list grows while the archive stays as it was, so one listed level cannot be found.
    Parts.Levels.push_back("L3.map");
    EXPECT_FALSE(Form->CheckLevelFiles());
}

TEST_F(MainFormTest, AFirstStartProbesTheFirewallOnceAndTheSavedSettingsStopTheNextProbe) {
    ASSERT_TRUE(wx::Setup->UnblockMessage) << "a first start has no settings file";
    Pass();
    EXPECT_EQ(Parts.Count("ProbeFirewall 25999"), 1);
    EXPECT_EQ(Parts.Count("ShowFirewallNotice"), 1);
    EXPECT_FALSE(TheApp.TickEnabled());
    // The start-up is held, not abandoned: it goes on once the notice closes and the timer runs
    // again.
    EXPECT_TRUE(StartupPending);
    EXPECT_FALSE(wx::Setup->UnblockMessage);
    // Saved explicitly because this test never closes the form, which is where the program saves
    // its settings.
    ASSERT_TRUE(wx::Setup->SaveSettings());
    EXPECT_FALSE(SavedUnblockMessage());
}

TEST_F(MainFormTest, TheUnblockArgumentProbesTheFirewallOncePerRun) {
    MakeSetup([](TSetup& setup) {
        // Switched off so that only the argument can cause the probe.
        setup.UnblockMessage = false;
        setup.FullScreen = false;
    });
    Form->SetFirstArgument("UnBlock");
    Parts.Calls.clear();
    Pass();
    EXPECT_EQ(Parts.Count("ProbeFirewall 25999"), 1);
    // The notice closes and switches the timer on again.
    Parts.NoticeVisible = false;
    TheApp.SetTickEnabled(true);
    // The argument is still set in this pass, so a single probe shows that the run remembers
    // having made it.
    Pass();
    EXPECT_EQ(Parts.Count("ProbeFirewall 25999"), 1);
    EXPECT_FALSE(StartupPending);
}

TEST_F(MainFormTest, WithoutTheSettingOrTheArgumentTheFirewallIsNotProbed) {
    MakeSetup([](TSetup& setup) {
        setup.UnblockMessage = false;
        setup.FullScreen = false;
    });
    Form->SetFirstArgument("other");
    Pass();
    EXPECT_EQ(Parts.Count("ProbeFirewall 25999"), 0);
    EXPECT_FALSE(StartupPending);
}

struct QuestionCase {
    const char* Name;
    // The number picks the button, and "+checked" also ticks the box that stops the question from
    // being asked again.
    const char* Answer;
    bool FullScreen;
    bool AskAgain;
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
    *out << c.Name;
}

class FullscreenQuestion : public MainFormTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(FullscreenQuestion, TheAnswerDecidesTheDisplayAndWhetherToAskAgain) {
    const QuestionCase& c = GetParam();
    MakeSetup([](TSetup& setup) {
        setup.UnblockMessage = false;
        setup.FullScreen = true;
        setup.SelectedMonitor = 0;
    });
    LanguageTexts[1365] = u"Full screen?";
    LanguageTexts[1366] = u"Yes";
    LanguageTexts[1367] = u"No";
    LanguageTexts[1368] = u"Do not ask again";
    // Must be set before the pass, as the message is answered at the end of it. It lasts until the
    // end of this test.
    test::ScopedEnv answer("WOBBIX_MESSAGE_ANSWERS", c.Answer);
    Pass();
    EXPECT_TRUE(FullscreenAsked);
    EXPECT_EQ(Message.Text, u"Full screen?");
    EXPECT_TRUE(Message.Button2Visible);
    EXPECT_TRUE(Message.CheckBoxVisible);
    EXPECT_EQ(wx::Setup->FullScreen, c.FullScreen);
    EXPECT_EQ(wx::Setup->ShowFullscreenDialog, c.AskAgain);
    // Answering must leave the chosen monitor alone, whichever button was pressed.
    EXPECT_EQ(wx::Setup->SelectedMonitor, 0);
    EXPECT_TRUE(TheApp.TickEnabled()) << "the answer lets the start-up go on";

    Parts.Calls.clear();
    // The first pass ended with the answer; only this one creates the device, at the desktop size
    // for yes and 800x600 for no.
    Pass();
    EXPECT_FALSE(StartupPending) << "the question is asked once per run";
    EXPECT_EQ(Parts.Count(c.FullScreen ? "CreateDevice 1920x1080" : "CreateDevice 800x600"), 1);
    EXPECT_EQ(wx::Setup->DisplayChanged, c.FullScreen);
    for (size_t entry = 1365; entry <= 1368; ++entry) {
        LanguageTexts[entry].clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FullscreenQuestion,
                         testing::Values(QuestionCase{"YesAsksAgain", "1", true, true},
                                         QuestionCase{"YesTicked", "1+checked", true, false},
                                         QuestionCase{"NoAsksAgain", "2", false, true},
                                         QuestionCase{"NoTicked", "2+checked", false, false}),
                         [](const testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, TheQuestionIsNotAskedWhenTheSettingsSayNotTo) {
    MakeSetup([](TSetup& setup) {
        setup.UnblockMessage = false;
        setup.FullScreen = true;
        setup.ShowFullscreenDialog = false;
    });
    Pass();
    EXPECT_FALSE(FullscreenAsked);
    EXPECT_FALSE(StartupPending);
}

// Shut-down and the other life-cycle events.

TEST_F(MainFormTest, ClosingInFullScreenRestoresTheDisplayBeforeTheSettingsAreSaved) {
    StartPlaying();
    Form->SetFullscreenMode(1024, 768, 32, 60, 0);
    ASSERT_TRUE(wx::Setup->DisplayChanged);
    Parts.Network = true;
    Parts.Calls.clear();
    Form->Close();
    EXPECT_THAT(Parts.Calls, ElementsAre("CloseNetwork", "ReleaseDevice"));
    // DisplayChanged describes the current state of the screen and is cleared when the display is
    // restored. FullScreen is the user's choice and must survive, as it is what gets saved.
    EXPECT_FALSE(wx::Setup->DisplayChanged);
    EXPECT_TRUE(wx::Setup->FullScreen) << "the next start goes full screen again";
    // Reading the folder again proves that the saved file, too, kept the choice.
    TSetup reread(UserFolder.Path().string(), Displays);
    EXPECT_TRUE(reread.FullScreen);

    Parts.Calls.clear();
    Form->Close();
    EXPECT_TRUE(Parts.Calls.empty()) << "the shut-down runs once";
}

TEST_F(MainFormTest, TheWindowCloseBoxClosesTheProgram) {
    AppEvent close;
    close.Type = AppEventType::CloseRequested;
    Form->HandleEvent(close);
    EXPECT_TRUE(Form->Closed());
    EXPECT_TRUE(TheApp.Stopped());
    EXPECT_EQ(Form->ExitStatus(), 0);
}

TEST_F(MainFormTest, TheInstancePingAnswersItselfAndMarksAnotherInstance) {
    Form->InstancePing(5555, 1);
    // Only 5555 together with 8888 sets the flag; a wrong value in either call here leaves it
    // clear.
    Form->InstancePing(1, 8889);
    EXPECT_FALSE(OtherInstanceFound);
    Form->InstancePing(5555, 8888);
    EXPECT_TRUE(OtherInstanceFound);
}

TEST_F(MainFormTest, TheNoGraphicsMessageOpensTheDriverPageAndEndsTheProgram) {
    Form->ExitNoDirectX();
    // The recording opener catches the page, so no browser starts during the test.
    EXPECT_THAT(Web.Opened, ElementsAre(TForm1::GraphicsDriverPage));
    EXPECT_TRUE(QuitRequested);
    EXPECT_TRUE(Form->Closed());
}

TEST_F(MainFormTest, DeactivationArmsTheActivationClickOnlyAfterTheStartUp) {
    AppEvent lost;
    lost.Type = AppEventType::FocusLost;
    Form->HandleEvent(lost);
    EXPECT_FALSE(Form->ActivationClick);
    // Replaces the form, so the second half starts with a fresh one whose start-up can pass
    // without questions.
    MakeSetup([](TSetup& setup) {
        setup.UnblockMessage = false;
        setup.FullScreen = false;
    });
    Pass();
    ASSERT_FALSE(StartupPending);
    Form->HandleEvent(lost);
    EXPECT_TRUE(Form->ActivationClick);

    // Switched off by hand to show that regaining the focus turns the timer on again.
    TheApp.SetTickEnabled(false);
    AppEvent gained;
    gained.Type = AppEventType::FocusGained;
    Form->HandleEvent(gained);
    EXPECT_TRUE(TheApp.TickEnabled());
}

TEST_F(MainFormTest, TheShownFormStartsTheTimerUnlessTheProgramIsQuitting) {
    TheApp.SetTickEnabled(false);
    // With a quit requested the form must leave the timer as it is; clearing the flag and showing
    // the form again switches it on.
    QuitRequested = true;
    Form->FormShow();
    EXPECT_FALSE(TheApp.TickEnabled());
    QuitRequested = false;
    Form->FormShow();
    EXPECT_TRUE(TheApp.TickEnabled());
}

} // namespace
} // namespace wx
