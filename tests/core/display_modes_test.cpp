// The main window's display modes: full screen and windowed, the device around a switch, resizes, the
// cursor clip of a mouse player and the moves between monitors. The window is an offscreen one; the
// monitors are held in memory and log what the form asks of them into the same list as the game parts,
// so that the order of device and display operations shows.

#include "core/main_form.h"

#include "core/message_dlg.h"
#include "core/options_form.h"
#include "core/setup.h"
#include "core/start_form.h"
#include "fake_game_parts.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wx {
namespace {

using testing::ElementsAre;
namespace fs = std::filesystem;

// The log entries and the expected strings of the tests share this form, so a change here has to
// be made in both.
std::string Size(int32_t width, int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Monitors that log each switch and restore, with whether a tick could run and a switch was marked as
// running at that moment.
class LoggingDisplays : public FakeDisplayEnumerator {
public:
    // Neither pointer is owned or checked for null. The fixture sets both before it builds the
    // settings and the form, which may already call in here.
    std::vector<std::string>* Log = nullptr;
    const App* TheApp = nullptr;
    // Runs inside RestoreMode, so a test can look at the state of things at that moment.
    std::function<void()> OnRestore;

    bool SwitchMode(SDL_Window* window, int32_t display, const DisplayMode& mode) override {
        // The base class decides first whether the monitor has the mode; the entry then records
        // the outcome. A refused switch reads "SwitchMode 1 640x480 tick-off switching refused".
        const bool accepted = FakeDisplayEnumerator::SwitchMode(window, display, mode);
        std::string entry = "SwitchMode " + std::to_string(display) + " " + Size(mode.Width, mode.Height);
        entry += TheApp->TickEnabled() ? " ticking" : " tick-off";
        entry += DisplaySwitching ? " switching" : "";
        entry += accepted ? "" : " refused";
        Log->push_back(entry);
        return accepted;
    }
    void RestoreMode(SDL_Window* window) override {
        // The entry and the callback come before the base class acts, so the callback sees the
        // moment at which the restore is asked for.
        Log->push_back("RestoreMode");
        if (OnRestore) {
            OnRestore();
        }
        FakeDisplayEnumerator::RestoreMode(window);
    }
};

// The game parts with what a switch, a resize and the cursor clip ask of the device, the level and the
// match settings.
class DisplayParts : public test::FakeParts {
public:
    // The answer of both CreateDevice and ResetDevice. The call is logged in either case, so a
    // test can tell a failed attempt from none.
    bool DeviceWorks = true;
    int32_t LocalHumans = 0;
    std::vector<TLevelViewport> PlayerViews;
    // Values unlike any window size used here, so that a device viewport taken from the level
    // shows in the log as "10 20 780x560".
    TLevelViewport View{10, 20, 780, 560};

    bool CreateDevice(int32_t width, int32_t height) override {
        Calls.push_back("CreateDevice " + Size(width, height));
        return DeviceWorks;
    }
    bool ResetDevice(int32_t width, int32_t height) override {
        Calls.push_back("ResetDevice " + Size(width, height));
        return DeviceWorks;
    }
    void SetDeviceViewport(int32_t left, int32_t top, int32_t width, int32_t height) override {
        Calls.push_back("SetDeviceViewport " + std::to_string(left) + " " + std::to_string(top) + " " +
                        Size(width, height));
    }
    void LevelSetViewport(int32_t screenWidth, int32_t screenHeight, int32_t correctedWidth,
                          int32_t correctedHeight) override {
        Calls.push_back("LevelSetViewport " + Size(screenWidth, screenHeight) + " " +
                        Size(correctedWidth, correctedHeight));
    }
    void LevelUpdateCameras() override { Calls.push_back("UpdateCameras"); }
    void LevelApplyDetailSettings() override { Calls.push_back("ApplyDetailSettings"); }
    TLevelViewport LevelViewport() const override { return View; }
    int32_t LocalHumanCount() const override { return LocalHumans; }
    // An index outside PlayerViews, a negative one included, gives a default viewport instead of
    // reading past the list.
    TLevelViewport LocalPlayerViewport(int32_t localIndex) const override {
        return localIndex >= 0 && static_cast<size_t>(localIndex) < PlayerViews.size()
                   ? PlayerViews[static_cast<size_t>(localIndex)]
                   : TLevelViewport{};
    }
};

// The depth of 32 and rate of 60 match what the tests pass to SetFullscreenMode, so the fake finds
// the mode and the recorded switches compare equal.
DisplayMode Mode(int32_t width, int32_t height) {
    return DisplayMode{width, height, 32, 60};
}

// Two monitors side by side, the first of them the primary one, and a first start's settings over them.
class DisplayModesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(UserFolder.Path().empty());
        ResetGlobals();
        // The second monitor begins at x 1920, where the first ends, so the left edge of the
        // window tells which one it stands on. Both have 1024x768, while 640x480 is missing from
        // both and serves as the refused mode.
        FakeDisplayEnumerator::Display first;
        first.Bounds = DisplayBounds{0, 0, 1920, 1080};
        first.Desktop = Mode(1920, 1080);
        first.Modes = {Mode(1920, 1080), Mode(1024, 768)};
        first.Primary = true;
        FakeDisplayEnumerator::Display second;
        second.Bounds = DisplayBounds{1920, 0, 1280, 1024};
        second.Desktop = Mode(1280, 1024);
        second.Modes = {Mode(1280, 1024), Mode(1024, 768)};
        Displays.Displays = {first, second};
        // Display and game part entries go into one list; with two lists their order relative to
        // each other would be lost.
        Displays.Log = &Parts.Calls;
        Displays.TheApp = &TheApp;

        TheSetup = std::make_unique<TSetup>(UserFolder.Path().string(), Displays);
        // The global has to point at the settings before the form is created and shown, as the
        // form works with them through it.
        wx::Setup = TheSetup.get();
        Form = std::make_unique<TForm1>(TheApp, Clock, Parts, Displays, Message, Options, Start);
        Form->FormCreate();
        Form->FormShow();
        // Drops what creating and showing the form logged, so that a test sees its own calls.
        Parts.Calls.clear();
    }
    void TearDown() override {
        // The form goes first, while the settings it uses still exist. The global is cleared
        // before its object is deleted, so it never points at a dead one.
        Form.reset();
        wx::Setup = nullptr;
        TheSetup.reset();
        ResetGlobals();
    }
    // These globals outlive a test, so they are reset before and after each one; otherwise a test
    // that sets QuitRequested would affect those that follow.
    static void ResetGlobals() {
        StartupPending = true;
        QuitRequested = false;
        DisplaySwitching = false;
        MainLoopCommand = 0;
    }

    // The game as the start-up leaves it, in a window: the device exists when DeviceWorks says so.
    void StartWindowed() {
        // StartGame reads these settings, so they are set before it. A test that wants a device
        // that can't be made has to clear DeviceWorks before this call as well.
        wx::Setup->FullScreen = false;
        StartupPending = false;
        Form->StartGame();
        Parts.Calls.clear();
    }

    void Resize() {
        // The event is given no size. The form takes it from the client area of the window, so a
        // test sets that first.
        AppEvent resized;
        resized.Type = AppEventType::WindowResized;
        Form->HandleEvent(resized);
    }

    // Members are built in this order and destroyed in reverse: the app needs the clock, and the
    // dialogs need the app or the displays. The form, which refers to nearly all of them, comes
    // last and so would go first even without TearDown.
    test::TempFolder UserFolder{"wobbix-display-modes"};
    VirtualClock Clock{1000};
    App TheApp{Clock};
    LoggingDisplays Displays;
    DisplayParts Parts;
    TMessageForm Message{TheApp};
    TOptionsForm Options{Displays, [] { return std::vector<std::string>(); }};
    TStartForm Start;
    std::unique_ptr<TSetup> TheSetup;
    std::unique_ptr<TForm1> Form;
};

// The device around a switch.

struct DeviceCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* Name;
    // Whether the game has started (and so asked for the renderer), whether the device could be made, and
    // whether a level is current.
    bool Started;
    bool DeviceWorks;
    bool Level;
    // The whole expected log in order; an extra entry fails the case as much as a missing one.
    std::vector<std::string> Calls;
};

// GoogleTest finds this overload through the namespace of the type and prints the name instead of
// the raw bytes of the parameter.
void PrintTo(const DeviceCase& c, std::ostream* out) {
    *out << c.Name;
}

class DeviceAroundFullscreenSwitch : public DisplayModesTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceAroundFullscreenSwitch, TheDeviceGoesBeforeTheSwitchAndComesBackOnlyWhenItExisted) {
    const DeviceCase& c = GetParam();
    // Set before the start, because that is when the device is first asked for.
    Parts.DeviceWorks = c.DeviceWorks;
    if (c.Started) {
        StartWindowed();
    }
    Parts.Level = c.Level;
    // A preset whose proportions differ from the mode's, so that the corrected size is not the screen's.
    wx::Setup->SetScreenCorrection(3);
    EXPECT_TRUE(Form->SetFullscreenMode(1024, 768, 32, 60, 0));
    EXPECT_EQ(Parts.Calls, c.Calls);
    EXPECT_TRUE(TheApp.TickEnabled()) << "the timer runs again after the switch";
    EXPECT_FALSE(DisplaySwitching);
    EXPECT_TRUE(wx::Setup->DisplayChanged);
    EXPECT_TRUE(wx::Setup->FullScreen);
    EXPECT_EQ(Form->PanelWidth, 1024);
    EXPECT_EQ(Form->PanelHeight, 768);
}

// The corrected size of 1182x665 is about 16:9 and keeps nearly the area of the screen: 786030
// against 786432 pixels. In the first row a level is current, yet without a device it isn't
// touched. In the last row the release is still logged after the failed creation, but no new
// attempt follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceAroundFullscreenSwitch,
    testing::Values(
        DeviceCase{
            "BeforeTheGameStartedNoDeviceIsTouched", false, true, true, {"SwitchMode 0 1024x768 tick-off switching"}},
        DeviceCase{"AnExistingDeviceIsRebuiltAndTheLevelFollows",
                   true,
                   true,
                   true,
                   {"ReleaseDevice", "SwitchMode 0 1024x768 tick-off switching", "CreateDevice 1024x768",
                    "LevelSetViewport 1024x768 1182x665", "UpdateCameras", "ApplyDetailSettings"}},
        DeviceCase{"WithoutALevelOnlyTheDeviceIsRebuilt",
                   true,
                   true,
                   false,
                   {"ReleaseDevice", "SwitchMode 0 1024x768 tick-off switching", "CreateDevice 1024x768"}},
        DeviceCase{"ADeviceThatCouldNotBeMadeIsNotMadeAgain",
                   true,
                   false,
                   true,
                   {"ReleaseDevice", "SwitchMode 0 1024x768 tick-off switching"}}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.Name); });

TEST_F(DisplayModesTest, ARefusedModeStillCoversTheMonitorAndTheGameGoesOn) {
    StartWindowed();
    // The second monitor has no 640x480, so the call returns false. The device is still rebuilt at
    // the requested size, and the corrected size equals it because no correction was set.
    EXPECT_FALSE(Form->SetFullscreenMode(640, 480, 32, 60, 1));
    EXPECT_THAT(Parts.Calls,
                ElementsAre("ReleaseDevice", "SwitchMode 1 640x480 tick-off switching refused", "CreateDevice 640x480",
                            "LevelSetViewport 640x480 640x480", "UpdateCameras", "ApplyDetailSettings"));
    // Starting from -1 shows whether GetPosition wrote the values, since 0 is a valid result.
    int32_t left = -1;
    int32_t top = -1;
    TheApp.GetPosition(left, top);
    EXPECT_EQ(left, 1920) << "the window stands at the monitor's origin";
    EXPECT_EQ(top, 0);
    EXPECT_TRUE(wx::Setup->DisplayChanged);
    EXPECT_TRUE(TheApp.TickEnabled());
}

TEST_F(DisplayModesTest, ADepthOrRateOfZeroKeepsTheOneOfTheSettings) {
    wx::Setup->ColorDepth = 32;
    wx::Setup->Frequency = 60;
    Form->SetFullscreenMode(1024, 768, 0, 0, 0);
    // Mode fills in 32 and 60, so the comparison fails if the zeros reach the monitor.
    EXPECT_THAT(Displays.Switches, ElementsAre(FakeDisplayEnumerator::Switch{0, Mode(1024, 768)}));
    EXPECT_EQ(wx::Setup->ResolutionX, 1024);
    EXPECT_EQ(wx::Setup->ResolutionY, 768);
}

TEST_F(DisplayModesTest, GoingWindowedRestoresTheMonitorAndRebuildsTheDeviceAtEightHundredBySixHundred) {
    StartWindowed();
    Form->SetFullscreenMode(1920, 1080, 32, 60, 0);
    // Set after the switch, so that going windowed has something to put back to 1. That reset is
    // why the expected level viewport names 800x600 twice.
    wx::Setup->SetScreenCorrection(3);
    Parts.Calls.clear();
    EXPECT_TRUE(Form->SetWindowedMode());
    // The mode is restored between release and creation, so that no device exists while the
    // monitor changes.
    EXPECT_THAT(Parts.Calls, ElementsAre("ReleaseDevice", "RestoreMode", "CreateDevice 800x600",
                                         "LevelSetViewport 800x600 800x600", "UpdateCameras", "ApplyDetailSettings"));
    EXPECT_FALSE(wx::Setup->DisplayChanged);
    EXPECT_FALSE(wx::Setup->FullScreen);
    EXPECT_EQ(wx::Setup->ScreenCorrection, 1) << "a window shows the picture at its own proportions";
    int32_t width = 0;
    int32_t height = 0;
    TheApp.GetClientSize(width, height);
    EXPECT_EQ(Size(width, height), "800x600");
    EXPECT_FALSE(DisplaySwitching);
}

TEST_F(DisplayModesTest, GoingWindowedTwiceLeavesTheDisplayModeAloneTheSecondTime) {
    Form->SetFullscreenMode(1920, 1080, 32, 60, 0);
    Form->SetWindowedMode();
    // Makes sure that the first return did restore, without which the unchanged count below would
    // prove nothing.
    ASSERT_EQ(Displays.RestoreCount, 1);
    Form->SetWindowedMode();
    EXPECT_EQ(Displays.RestoreCount, 1);
}

TEST_F(DisplayModesTest, ASecondFullScreenSwitchRestoresTheFirstModeOnce) {
    Form->SetFullscreenMode(1920, 1080, 32, 60, 0);
    Parts.Calls.clear();
    Form->SetFullscreenMode(1024, 768, 32, 60, 0);
    // The game hasn't started here, so no device entries stand between the restore and the new
    // switch.
    EXPECT_THAT(Parts.Calls, ElementsAre("RestoreMode", "SwitchMode 0 1024x768 tick-off switching"));
}

// Which monitor a full-screen switch takes.

struct MonitorCase {
    const char* Name;
    // Setting is the monitor chosen in the settings, Given the argument of the call, and Display
    // the index expected to be switched.
    int32_t Setting;
    int32_t Given;
    bool SecondPrimary;
    int32_t Display;
};

void PrintTo(const MonitorCase& c, std::ostream* out) {
    *out << c.Name;
}

class FullscreenMonitor : public DisplayModesTest, public testing::WithParamInterface<MonitorCase> {};

TEST_P(FullscreenMonitor, TheSwitchTakesTheGivenMonitorOrTheOneTheSettingsChoose) {
    const MonitorCase& c = GetParam();
    // Exactly one of the two is primary in each case, as the choice for -1 depends on it.
    Displays.Displays[0].Primary = !c.SecondPrimary;
    Displays.Displays[1].Primary = c.SecondPrimary;
    wx::Setup->SelectedMonitor = c.Setting;
    EXPECT_TRUE(Form->SetFullscreenMode(1024, 768, 32, 60, c.Given));
    EXPECT_THAT(Displays.Switches, ElementsAre(FakeDisplayEnumerator::Switch{c.Display, Mode(1024, 768)}));
    int32_t left = -1;
    int32_t top = -1;
    TheApp.GetPosition(left, top);
    EXPECT_EQ(left, c.Display == 1 ? 1920 : 0);
}

// There are two monitors, so 0 and 1 are present. A given 0 wins over a setting of 1; a given 5
// falls back to the setting; and a setting of 7 then ends at the last index, 1. With -1 for both,
// the second monitor is taken when it is the primary one, otherwise the first.
INSTANTIATE_TEST_SUITE_P(Cases, FullscreenMonitor,
                         testing::Values(MonitorCase{"MinusOneWithTheSecondPrimarySelectsTheSecond", -1, -1, true, 1},
                                         MonitorCase{"MinusOneWithNoSecondPrimarySelectsTheFirst", -1, -1, false, 0},
                                         MonitorCase{"APresentMonitorIsTakenAsGiven", 1, 0, true, 0},
                                         MonitorCase{"AMonitorBeyondThosePresentTakesTheSettingsOne", 1, 5, false, 1},
                                         MonitorCase{"ASettingBeyondThosePresentTakesTheLast", 7, 5, false, 1}),
                         [](const testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.Name); });

// Moving to another monitor (the settings' monitor selection).

TEST_F(DisplayModesTest, MovingToAnotherMonitorInFullScreenSwitchesTheNewOneAfterRestoringTheOld) {
    StartWindowed();
    Form->SetFullscreenMode(1920, 1080, 32, 60, 0);
    Parts.Calls.clear();
    // The new monitor is switched to its own desktop size, 1280x1024, not to the 1920x1080 used on
    // the old one.
    wx::Setup->SelectMonitor(1, true);
    // IsSupersetOf allows further entries and doesn't check the order among these; the count below
    // makes sure that the restore happens once.
    EXPECT_THAT(Parts.CallsFrom("RestoreMode"),
                testing::IsSupersetOf({"RestoreMode", "ReleaseDevice", "SwitchMode 1 1280x1024 tick-off switching",
                                       "CreateDevice 1280x1024"}));
    EXPECT_EQ(Parts.Count("RestoreMode"), 1);
    EXPECT_EQ(wx::Setup->SelectedMonitor, 1);
    EXPECT_TRUE(wx::Setup->DisplayChanged);
}

TEST_F(DisplayModesTest, MovingToAnotherMonitorInAWindowOnlyMovesTheWindow) {
    StartWindowed();
    wx::Setup->SelectMonitor(1, true);
    // In a window neither the monitor's mode nor the device depends on where the window stands, so
    // nothing is logged.
    EXPECT_TRUE(Parts.Calls.empty());
    int32_t left = -1;
    int32_t top = -1;
    TheApp.GetPosition(left, top);
    EXPECT_EQ(left, 1920);
    EXPECT_EQ(top, 0);
}

// Resizes.

TEST_F(DisplayModesTest, AResizeTakesTheClientSizeForTheLevelAndTheDevice) {
    StartWindowed();
    TheApp.SetClientSize(1024, 640);
    // Cleared after the new size is set, so that the list holds just the answer to the event.
    Parts.Calls.clear();
    Resize();
    EXPECT_EQ(wx::Setup->ResolutionX, 1024);
    EXPECT_EQ(wx::Setup->ResolutionY, 640);
    // The level gets its new size first, because the device viewport set after the reset is read
    // back from the level: 10 20 780x560 is the fake's View, not the client size.
    EXPECT_THAT(Parts.Calls, ElementsAre("LevelSetViewport 1024x640 1024x640", "ResetDevice 1024x640",
                                         "SetDeviceViewport 10 20 780x560", "ApplyDetailSettings"));
}

struct IgnoredResizeCase {
    const char* Name;
    bool Quitting;
    bool Level;
    bool Switching;
};

void PrintTo(const IgnoredResizeCase& c, std::ostream* out) {
    *out << c.Name;
}

class IgnoredResize : public DisplayModesTest, public testing::WithParamInterface<IgnoredResizeCase> {};

TEST_P(IgnoredResize, AResizeChangesNothing) {
    const IgnoredResizeCase& c = GetParam();
    StartWindowed();
    // Differs from the 800x600 of the start, so a resize that isn't ignored would show in the
    // resolution.
    TheApp.SetClientSize(1024, 640);
    Parts.Calls.clear();
    // Set after the start-up, which has to run under normal conditions.
    QuitRequested = c.Quitting;
    Parts.Level = c.Level;
    DisplaySwitching = c.Switching;
    Resize();
    EXPECT_TRUE(Parts.Calls.empty());
    EXPECT_EQ(wx::Setup->ResolutionX, 800);
    EXPECT_EQ(wx::Setup->ResolutionY, 600);
}

// A resize is taken when a level is current and the game is neither quitting nor switching. Each
// row departs from that state in one flag, so a failure points at one condition.
INSTANTIATE_TEST_SUITE_P(Cases, IgnoredResize,
                         testing::Values(IgnoredResizeCase{"DuringASwitch", false, true, true},
                                         IgnoredResizeCase{"WithoutALevel", false, false, false},
                                         IgnoredResizeCase{"WhileQuitting", true, true, false}),
                         [](const testing::TestParamInfo<IgnoredResizeCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(DisplayModesTest, AResizeWhoseDeviceCannotBeResetLeavesNoDeviceToRebuild) {
    StartWindowed();
    // The start made a device; from here on resets fail. The later full-screen switch must then
    // not even try to create one, which is why the logged attempt is counted and not its result.
    Parts.DeviceWorks = false;
    Resize();
    Parts.Calls.clear();
    Form->SetFullscreenMode(1024, 768, 32, 60, 0);
    EXPECT_EQ(Parts.Count("CreateDevice 1024x768"), 0);
}

// The cursor clip of a mouse player.

struct ClipCase {
    const char* Name;
    // Devices and Views run in parallel: entry i of both belongs to local player i.
    std::vector<int32_t> Devices;
    std::vector<TLevelViewport> Views;
    // Left, top, width and height, in screen coordinates like the views.
    CursorRect Clip;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.Name;
}

class CursorClip : public DisplayModesTest, public testing::WithParamInterface<ClipCase> {
protected:
    void SetUp() override {
        // The base goes first, as it builds the form and clears the log. The match flag is needed
        // because without a match the cursor is freed instead of clipped.
        DisplayModesTest::SetUp();
        Parts.Match = true;
    }
};

TEST_P(CursorClip, TheCursorStaysInTheFirstMousePlayersViewWithinItsMargins) {
    const ClipCase& c = GetParam();
    for (size_t i = 0; i < c.Devices.size(); ++i) {
        wx::Setup->HumanDevice[i] = c.Devices[i];
    }
    Parts.LocalHumans = static_cast<int32_t>(c.Devices.size());
    Parts.PlayerViews = c.Views;
    // The clip is renewed after more than 50 steps, so 51 makes it happen within a single call.
    Form->ClipPlayerCursor(51);
    EXPECT_EQ(TheApp.CursorConfinement(), std::optional<CursorRect>(c.Clip));
}

// For the view at 400,300 of size 400x300, 5 % of 400 is 20 and 7 % of 300 is 21. The clip starts
// at 420,321 and loses the margin on both sides: 400 - 40 = 360 and 300 - 42 = 258. At 1600x1200
// the margins would be 80 and 84, so both stop at 50 and leave 1500x1100.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorClip,
    testing::Values(
        // Margins of 50 and 49: 5 % across capped at 50, 7 % down.
        ClipCase{"AThousandBySevenHundredView", {2}, {{0, 0, 1000, 700}}, CursorRect{50, 49, 900, 602}},
        // Margins of 20 and 21.
        ClipCase{"AFourHundredByThreeHundredView", {2}, {{400, 300, 400, 300}}, CursorRect{420, 321, 360, 258}},
        ClipCase{"AWideViewCapsBothMarginsAtFifty", {2}, {{0, 0, 1600, 1200}}, CursorRect{50, 50, 1500, 1100}},
        ClipCase{"TheCombinedSchemeSteersWithTheMouseToo", {7}, {{0, 0, 400, 300}}, CursorRect{20, 21, 360, 258}},
        ClipCase{"AKeyboardPlayerBeforeTheMousePlayerIsPassedOver",
                 {0, 2},
                 {{0, 0, 400, 300}, {400, 0, 400, 300}},
                 CursorRect{420, 21, 360, 258}}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.Name); });

class CursorClipState : public DisplayModesTest {
protected:
    void SetUp() override {
        DisplayModesTest::SetUp();
        Arm();
    }
    // A match with one mouse player whose view is clipped.
    void Arm() {
        // Sets every value that the changes in the tests below touch, so that calling it again
        // undoes the previous change.
        Parts.Level = true;
        Parts.Match = true;
        Parts.MenuShown = false;
        wx::Setup->HumanDevice[0] = 2;
        Parts.LocalHumans = 1;
        Parts.PlayerViews = {{0, 0, 400, 300}};
        Form->ClipPlayerCursor(51);
        // A failing assertion here leaves Arm but not the calling test, which then reports its own
        // checks as well.
        ASSERT_EQ(TheApp.CursorConfinement(), std::optional<CursorRect>(Clip));
    }
    const CursorRect Clip{20, 21, 360, 258};
};

TEST_F(CursorClipState, TheClipIsRenewedOnlyAfterMoreThanFiftySteps) {
    Parts.PlayerViews = {{0, 0, 1000, 700}};
    // The clip made by Arm has started the count again from zero. 50 steps aren't more than 50, so
    // the old clip stays; one more makes 51. The view was changed beforehand because a renewal
    // with the same view wouldn't show.
    Form->ClipPlayerCursor(50);
    EXPECT_EQ(TheApp.CursorConfinement(), std::optional<CursorRect>(Clip));
    Form->ClipPlayerCursor(1);
    EXPECT_EQ(TheApp.CursorConfinement(), std::optional<CursorRect>(CursorRect{50, 49, 900, 602}));
}

TEST_F(CursorClipState, WithoutALocalMousePlayerTheClipStaysAsItWas) {
    // The first two changes leave no mouse player, the last two a mouse player whose view has no
    // width or a negative height. None of them frees the cursor; the earlier clip stays in force.
    const std::vector<std::function<void()>> changes = {
        [this] { wx::Setup->HumanDevice[0] = 0; },
        [this] { Parts.LocalHumans = 0; },
        [this] {
            Parts.PlayerViews = {{0, 0, 0, 300}};
        },
        [this] {
            Parts.PlayerViews = {{0, 0, 400, -1}};
        },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Clips the cursor afresh, so that each change is tried alone.
        Arm();
        changes[i]();
        Form->ClipPlayerCursor(51);
        EXPECT_EQ(TheApp.CursorConfinement(), std::optional<CursorRect>(Clip)) << "change " << i;
    }
}

TEST_F(CursorClipState, TheCursorIsFreedWhenTheMenuOpensOrNoMatchRuns) {
    const std::vector<std::function<void()>> changes = {
        [this] { Parts.MenuShown = true; },
        [this] { Parts.Match = false; },
        [this] { Parts.Level = false; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        Arm();
        changes[i]();
        Form->ClipPlayerCursor(51);
        // An empty optional means that the cursor isn't confined, unlike in the test before, where
        // the old rectangle remains.
        EXPECT_EQ(TheApp.CursorConfinement(), std::nullopt) << "change " << i;
    }
}

// Closing and minimising.

TEST_F(DisplayModesTest, ClosingInFullScreenRestoresTheDisplayBeforeTheSettingsAreSaved) {
    Form->SetFullscreenMode(1024, 768, 32, 60, 0);
    const fs::path settings = UserFolder.Path() / SettingsFileName;
    // Whether the file exists now tells whether the settings have been saved since.
    fs::remove(settings);
    // Stays empty if the mode isn't restored at all, so that case can't pass for a restore that
    // came before the save.
    std::optional<bool> savedAtRestore;
    Displays.OnRestore = [&] { savedAtRestore = fs::exists(settings); };
    Form->Close();
    EXPECT_EQ(savedAtRestore, std::optional<bool>(false));
    EXPECT_TRUE(fs::exists(settings));
    EXPECT_EQ(Displays.RestoreCount, 1);
}

TEST_F(DisplayModesTest, ClosingInAWindowLeavesTheDisplayAlone) {
    // Nothing was switched before, so neither this call nor closing has a mode to restore.
    Form->SetWindowedMode();
    Form->Close();
    EXPECT_EQ(Displays.RestoreCount, 0);
}

TEST_F(DisplayModesTest, MinimisingGivesTheTimerItsStateBack) {
    // Both states are tried, because a timer simply switched on after minimising would pass with
    // true alone.
    for (const bool enabled : {true, false}) {
        TheApp.SetTickEnabled(enabled);
        Form->MinimizeApp();
        EXPECT_EQ(TheApp.TickEnabled(), enabled);
    }
}

} // namespace
} // namespace wx
