/*
 * Drives the application loop pass by pass and checks its ticks, window, close requests and event
 * translation. A test usually builds an App on a virtual clock, installs handlers, advances the
 * clock or queues an SDL event, and then calls RunOnce. One pass hands pending events to the event
 * handler first and then runs at most one tick. Virtual time moves only when a test advances it,
 * so tick counts are exact. The SDL event queue is shared by the whole process, so each test
 * depends on finding no foreign events in it.
 */
#include "platform/app.h"

#include "support/scoped_env.h"

#include <SDL.h>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wx {
namespace {

using test::ScopedEnv;

// One clock pattern: before each of the passes the clock moves by AdvancePerPass milliseconds, and
// ExpectedTicks is the total afterwards.
struct CadenceCase {
    const char* Name;
    bool Enabled;
    int64_t AdvancePerPass;
    int Passes;
    int ExpectedTicks;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the type. Without
// it, failures would show the struct as raw bytes.
void PrintTo(const CadenceCase& c, std::ostream* out) {
    *out << c.Name;
}

class TickCadence : public testing::TestWithParam<CadenceCase> {};

TEST_P(TickCadence, TicksFollowTheClockOnlyWhileEnabled) {
    const CadenceCase& c = GetParam();
    // The clock does not start at zero, so a timer that counted from zero instead of from its
    // enabling would tick in the case where the clock stands still.
    VirtualClock clock(1000);
    App app(clock);
    int ticks = 0;
    app.SetTickHandler([&] { ++ticks; });
    app.SetTickEnabled(c.Enabled);
    for (int pass = 0; pass < c.Passes; ++pass) {
        // The clock moves before the pass, so a due tick falls into the same pass.
        clock.Advance(c.AdvancePerPass);
        app.RunOnce(0);
    }
    EXPECT_EQ(ticks, c.ExpectedTicks);
}

// Missed intervals are dropped, not made up: 50 passes of 2 ms give 50 ticks and not 100, and a
// single pass after 500 ms gives one.
INSTANTIATE_TEST_SUITE_P(VirtualClock, TickCadence,
                         testing::Values(CadenceCase{"OnePerMillisecond", true, 1, 100, 100},
                                         CadenceCase{"DisabledNeverTicks", false, 1, 100, 0},
                                         CadenceCase{"NoneWhileTheClockStands", true, 0, 50, 0},
                                         CadenceCase{"PassesEveryOtherMillisecondTickEachTime", true, 2, 50, 50},
                                         CadenceCase{"ALongStallGivesOneTickNotABurst", true, 500, 1, 1}),
                         [](const testing::TestParamInfo<CadenceCase>& info) { return std::string(info.param.Name); });

TEST(AppTick, SwitchingTheTickOffInsideTheTickStopsFurtherTicksUntilEnabledAgain) {
    VirtualClock clock;
    App app(clock);
    int ticks = 0;
    // The handler switches off the timer that is calling it, so only the first of the ten passes
    // below may tick.
    app.SetTickHandler([&] {
        ++ticks;
        app.SetTickEnabled(false);
    });
    app.SetTickEnabled(true);
    for (int pass = 0; pass < 10; ++pass) {
        clock.Advance(1);
        app.RunOnce(0);
    }
    EXPECT_EQ(ticks, 1);

    // A re-enabled timer waits one full interval before its first tick.
    app.SetTickEnabled(true);
    // RunOnce returns whether a tick ran. The 9 ms that passed while the timer was off must not
    // count, so nothing is due until the clock moves again.
    EXPECT_FALSE(app.RunOnce(0));
    clock.Advance(1);
    EXPECT_TRUE(app.RunOnce(0));
    EXPECT_EQ(ticks, 2);
}

TEST(AppTick, RunEndsOnStopAndCallsTheAfterPassHandlerEachPass) {
    VirtualClock clock;
    App app(clock);
    int passes = 0;
    // Stop is called from inside the handler of the third pass, and the loop must end without
    // starting a fourth.
    app.Run([&] {
        if (++passes == 3) {
            app.Stop();
        }
    });
    EXPECT_EQ(passes, 3);
    EXPECT_TRUE(app.Stopped());
}

TEST(AppWindow, AnOffscreenWindowKeepsItsCaptionAndClientSize) {
    App app;
    WindowParams params;
    // The trailing blanks are part of the caption and must come back untrimmed.
    params.CaptionUtf8 = "Wobbix Tournament         ";
    params.Left = 10;
    params.Top = 10;
    const WindowStatus status = app.CreateWindow(params);
    if (status == WindowStatus::NoVideo) {
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
    ASSERT_EQ(status, WindowStatus::Created);
    EXPECT_EQ(app.Caption(), "Wobbix Tournament         ");
    // No size was set in the parameters, so the 800x600 expected below is their default. It is the
    // client area, without the window's frame.
    int32_t width = 0;
    int32_t height = 0;
    app.GetClientSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    app.SetCaption(std::u16string(u"Wobbix \u00dcberspiel \u010c"));
    // The literal is split because a hex escape takes every hex digit that follows: the b of the
    // next word would otherwise join \x9c.
    EXPECT_EQ(app.Caption(), "Wobbix \xc3\x9c"
                             "berspiel \xc4\x8c");
    // An empty client area is raised to one pixel each way.
    app.SetClientSize(0, 0);
    app.GetClientSize(width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    app.SetClientSize(640, 480);
    app.GetClientSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // Creating the window does not show it; that takes a separate call.
    EXPECT_FALSE(app.IsVisible());
    app.Show();
    EXPECT_TRUE(app.IsVisible());
    // Display indices start at 0, so the number of displays is the first index that does not exist
    // and must be refused.
    EXPECT_FALSE(app.SetFullscreen(SDL_GetNumVideoDisplays()));
}

TEST(AppWindow, WithoutVideoTheWindowFailsButThePumpAndTickStillRun) {
    // Must come before the App, because SDL picks its video driver when its video part starts.
    // Being declared first, it is also restored only after the App is gone.
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-video-driver");
    VirtualClock clock;
    App app(clock);
    EXPECT_EQ(app.CreateWindow(WindowParams{}), WindowStatus::NoVideo);
    EXPECT_FALSE(app.HasWindow());
    EXPECT_EQ(app.Caption(), "");

    int ticks = 0;
    app.SetTickHandler([&] { ++ticks; });
    app.SetTickEnabled(true);
    for (int pass = 0; pass < 5; ++pass) {
        clock.Advance(1);
        app.RunOnce(0);
    }
    EXPECT_EQ(ticks, 5);
}

class CloseSignal : public testing::TestWithParam<int> {};

TEST_P(CloseSignal, ArrivesThroughThePumpAsACloseRequest) {
    VirtualClock clock;
    App app(clock);
    int closes = 0;
    app.SetEventHandler([&](const AppEvent& event) {
        if (event.Type == AppEventType::CloseRequested) {
            ++closes;
        }
    });
    // The App has to exist by now: the default action of both signals ends the process, so a
    // handler must already be installed.
    ASSERT_EQ(kill(getpid(), GetParam()), 0);
    // The signal may land on another thread of the process; a bounded number of passes gives it time.
    for (int pass = 0; pass < 200 && closes == 0; ++pass) {
        app.RunOnce(5);
    }
    EXPECT_EQ(closes, 1);
    // A further pass shows that the request was consumed and is not delivered again.
    app.RunOnce(0);
    EXPECT_EQ(closes, 1) << "one signal is one close request";
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, CloseSignal, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : "Int");
                         });

// Source is what SDL would queue, and Expected is the complete event the handler should get, with
// unset fields at their defaults.
struct MappingCase {
    const char* Name;
    SDL_Event Source;
    AppEvent Expected;
};

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, SDL_Scancode scan, Uint16 mod, Uint8 repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event ButtonEvent(Uint32 type, Uint8 button, Sint32 x, Sint32 y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event WindowEvent(Uint8 kind, Sint32 a, Sint32 b) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

// The pointer position is fixed at (7, 9), which the wheel cases expect back in X and Y.
SDL_Event WheelEvent(Sint32 x, Sint32 y, Uint32 direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = direction;
    e.wheel.mouseX = 7;
    e.wheel.mouseY = 9;
    return e;
}

// Fields a case does not set keep their defaults and are still compared, so a value leaking into
// an unrelated field is caught.
AppEvent Expect(AppEventType type) {
    AppEvent e;
    e.Type = type;
    return e;
}

std::vector<MappingCase> MappingCases() {
    std::vector<MappingCase> cases;
    {
        AppEvent e = Expect(AppEventType::KeyDown);
        e.KeyCode = SDLK_F4;
        e.ScanCode = SDL_SCANCODE_F4;
        e.Modifiers = KMOD_LSHIFT;
        cases.push_back({"KeyDown", KeyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LSHIFT, 0), e});
    }
    {
        AppEvent e = Expect(AppEventType::KeyUp);
        // The symbol and the physical key differ on purpose, as on a French keyboard, where the
        // key in the Q position types an a. Mixing up the two codes would show here.
        e.KeyCode = SDLK_a;
        e.ScanCode = SDL_SCANCODE_Q;
        e.Repeat = true;
        cases.push_back({"KeyUpKeepsSymbolAndPhysicalKeyApart", KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_Q, 0, 1), e});
    }
    {
        AppEvent e = Expect(AppEventType::MouseButtonDown);
        e.Button = SDL_BUTTON_RIGHT;
        e.X = 12;
        e.Y = 34;
        cases.push_back({"MouseDown", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 12, 34), e});
        // push_back stored a copy, so changing e for the next case leaves the previous one as it
        // was.
        e.Type = AppEventType::MouseButtonUp;
        cases.push_back({"MouseUp", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 12, 34), e});
    }
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = 300;
        motion.motion.y = 200;
        AppEvent e = Expect(AppEventType::MouseMove);
        e.X = 300;
        e.Y = 200;
        cases.push_back({"MouseMove", motion, e});
    }
    {
        AppEvent e = Expect(AppEventType::MouseWheel);
        e.WheelY = -2;
        e.X = 7;
        e.Y = 9;
        cases.push_back({"WheelTowardsTheUser", WheelEvent(0, -2, SDL_MOUSEWHEEL_NORMAL), e});
        // With a flipped direction SDL reports the opposite sign, so 2 must arrive as -2, the same
        // event as in the case before.
        cases.push_back({"FlippedWheelIsTurnedBack", WheelEvent(0, 2, SDL_MOUSEWHEEL_FLIPPED), e});
    }
    {
        AppEvent e = Expect(AppEventType::WindowResized);
        e.X = 1024;
        e.Y = 768;
        cases.push_back({"Resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), e});
        e.Type = AppEventType::WindowMoved;
        // A window may lie partly left of the screen, so a negative position must keep its sign.
        e.X = -5;
        e.Y = 40;
        cases.push_back({"Moved", WindowEvent(SDL_WINDOWEVENT_MOVED, -5, 40), e});
    }
    cases.push_back(
        {"FocusGained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0), Expect(AppEventType::FocusGained)});
    cases.push_back({"FocusLost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0), Expect(AppEventType::FocusLost)});
    cases.push_back({"CloseBox", WindowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0), Expect(AppEventType::CloseRequested)});
    {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        // Quitting the session and closing the window are different SDL events, but the handler
        // gets the same request for both.
        cases.push_back({"SessionQuit", quit, Expect(AppEventType::CloseRequested)});
    }
    {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        // SDL keeps typed text in a fixed array inside the event, so the copy is bounded by its
        // size. The two bytes are one character in UTF-8 and must not be split or converted.
        SDL_strlcpy(text.text.text, "\xc3\xa4", sizeof(text.text.text));
        AppEvent e = Expect(AppEventType::TextInput);
        e.Text = "\xc3\xa4";
        cases.push_back({"TypedTextStaysUtf8", text, e});
    }
    return cases;
}

void PrintTo(const MappingCase& c, std::ostream* out) {
    *out << c.Name;
}

class EventMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(EventMapping, AnSdlEventReachesTheHandlerAsOurOwnEvent) {
    const MappingCase& c = GetParam();
    VirtualClock clock;
    App app(clock);
    std::vector<AppEvent> seen;
    app.SetEventHandler([&](const AppEvent& event) { seen.push_back(event); });
    // SDL_PushEvent wants a pointer it may write through, and the test parameter is const.
    SDL_Event source = c.Source;
    ASSERT_EQ(SDL_PushEvent(&source), 1) << SDL_GetError();
    app.RunOnce(0);
    // Exactly one event may arrive. One left over from elsewhere would fail here, before the
    // fields of the wrong event are compared.
    ASSERT_EQ(seen.size(), 1u);
    const AppEvent& got = seen[0];
    EXPECT_EQ(got.Type, c.Expected.Type);
    EXPECT_EQ(got.KeyCode, c.Expected.KeyCode);
    EXPECT_EQ(got.ScanCode, c.Expected.ScanCode);
    EXPECT_EQ(got.Modifiers, c.Expected.Modifiers);
    EXPECT_EQ(got.Repeat, c.Expected.Repeat);
    EXPECT_EQ(got.Text, c.Expected.Text);
    EXPECT_EQ(got.Button, c.Expected.Button);
    EXPECT_EQ(got.X, c.Expected.X);
    EXPECT_EQ(got.Y, c.Expected.Y);
    EXPECT_EQ(got.WheelX, c.Expected.WheelX);
    EXPECT_EQ(got.WheelY, c.Expected.WheelY);
}

INSTANTIATE_TEST_SUITE_P(Sdl, EventMapping, testing::ValuesIn(MappingCases()),
                         [](const testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.Name); });

TEST(AppEvents, EventsPendingBeforeATickAreDispatchedBeforeIt) {
    VirtualClock clock;
    App app(clock);
    std::vector<std::string> order;
    app.SetEventHandler([&](const AppEvent&) { order.push_back("event"); });
    app.SetTickHandler([&] { order.push_back("tick"); });
    app.SetTickEnabled(true);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // Makes a tick due while the quit event is already waiting, so a single pass has both to
    // handle and their order can be seen.
    clock.Advance(1);
    EXPECT_TRUE(app.RunOnce(0));
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(order, (std::vector<std::string>{"event", "tick"}));
}

} // namespace
} // namespace wx
