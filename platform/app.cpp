/*
 * Wraps one SDL window and runs the loop that feeds input, close requests and a periodic tick to
 * callbacks. Run repeats RunOnce, which works out how long it may wait, has WaitAndPump translate
 * SDL events through ToAppEvent and pass them to Dispatch, and then ticks if due. Signals take a
 * side route: the handler sets a process-wide flag that the pump turns into an ordinary close
 * event. The window methods are thin SDL calls guarded by a null check, so they can be called
 * before CreateWindow and after DestroyWindow.
 */
#include "platform/app.h"

#include "platform/gl_drivers.h"

#include "platform/text.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>

namespace wx {

namespace {

// Set by the signal handlers, cleared by the pump that reports it. A lock-free atomic is one of the few
// things a handler may touch.
std::atomic<bool> CloseSignalled{false};
// On a platform where the atomic needed a lock, a handler could interrupt the very thread holding
// it and hang, so such a build is refused here.
static_assert(std::atomic<bool>::is_always_lock_free);

// There is one slot per signal for the whole process. A second install before the restore would
// save OnCloseSignal itself as the previous handler, and the original would be lost.
struct sigaction PreviousTerm {};
struct sigaction PreviousInt {};

// A flood of mouse motion must not keep the tick from running: the rest waits for the next pass.
constexpr int MaxEventsPerPass = 256;

// C linkage matches the handler type that sigaction expects.
extern "C" void OnCloseSignal(int) {
    CloseSignalled.store(true);
}

void InstallCloseSignals() {
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    // Nothing extra is blocked while the handler runs; the kernel already holds back the signal
    // being handled.
    sigemptyset(&action.sa_mask);
    // Restarting keeps a signal from failing an unrelated read or write with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &PreviousTerm);
    sigaction(SIGINT, &action, &PreviousInt);
}

void RestoreCloseSignals() {
    sigaction(SIGTERM, &PreviousTerm, nullptr);
    sigaction(SIGINT, &PreviousInt, nullptr);
}

// Splits the time because tv_nsec must stay below one billion: 1500 ms becomes 1 s and 500000000
// ns.
void SleepMs(int64_t ms) {
    timespec span{};
    span.tv_sec = static_cast<time_t>(ms / 1000);
    span.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    // An interrupting signal ends the sleep early, which is what a close signal wants.
    nanosleep(&span, nullptr);
}

// Returns false for SDL events that have no AppEvent counterpart, and the pump drops those. The
// event is reset first, so fields that a given type does not fill hold their defaults.
bool ToAppEvent(const SDL_Event& source, AppEvent& event) {
    event = AppEvent{};
    switch (source.type) {
    case SDL_QUIT:
        event.Type = AppEventType::CloseRequested;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.Type = source.type == SDL_KEYDOWN ? AppEventType::KeyDown : AppEventType::KeyUp;
        event.KeyCode = source.key.keysym.sym;
        event.ScanCode = source.key.keysym.scancode;
        event.Modifiers = source.key.keysym.mod;
        event.Repeat = source.key.repeat != 0;
        return true;
    case SDL_TEXTINPUT:
        event.Type = AppEventType::TextInput;
        // Copied into a string of its own, because the pump overwrites the SDL event with the next
        // poll.
        event.Text = source.text.text;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        event.Type = source.type == SDL_MOUSEBUTTONDOWN ? AppEventType::MouseButtonDown : AppEventType::MouseButtonUp;
        event.Button = source.button.button;
        event.X = source.button.x;
        event.Y = source.button.y;
        return true;
    case SDL_MOUSEMOTION:
        event.Type = AppEventType::MouseMove;
        event.X = source.motion.x;
        event.Y = source.motion.y;
        return true;
    case SDL_MOUSEWHEEL: {
        // Natural scrolling reports flipped steps; the game wants the physical direction.
        const int32_t sign = source.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        event.Type = AppEventType::MouseWheel;
        event.WheelX = source.wheel.x * sign;
        event.WheelY = source.wheel.y * sign;
        event.X = source.wheel.mouseX;
        event.Y = source.wheel.mouseY;
        return true;
    }
    case SDL_WINDOWEVENT:
        switch (source.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            event.Type = AppEventType::CloseRequested;
            return true;
        // SDL sends this for size changes made by the user and for those made through
        // SetClientSize, so both reach the handler the same way.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.Type = AppEventType::WindowResized;
            event.X = source.window.data1;
            event.Y = source.window.data2;
            return true;
        case SDL_WINDOWEVENT_MOVED:
            event.Type = AppEventType::WindowMoved;
            event.X = source.window.data1;
            event.Y = source.window.data2;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.Type = AppEventType::FocusGained;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.Type = AppEventType::FocusLost;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

} // namespace

// Reads a clock that changes to the wall time do not set back, and cuts to whole milliseconds: 12
// s and 345678901 ns give 12345.
int64_t MonotonicClock::NowMs() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void MonotonicClock::Wait(int64_t ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void VirtualClock::Advance(int64_t ms) {
    if (ms > 0) {
        Now += ms;
    }
}

App::App() : App(OwnClock) {}

App::App(Clock& clock) : TheClock(&clock) {
    // Our own handlers report the signals; SDL's would turn them into a quit event we could not tell
    // apart, and they would replace ours.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The close box already arrives as a window event; a second quit event for the same click is noise.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The hints above come first because SDL reads the signal hint while this subsystem starts.
    // Failure is not fatal: WaitAndPump then sleeps instead of polling, and signals and ticks
    // still work.
    EventsReady = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    // Drops a request left over from an earlier App. Clearing after the install instead could lose
    // a signal that had just arrived.
    CloseSignalled.store(false);
    InstallCloseSignals();
}

// Tears down in reverse order: the window needs the video subsystem, so it goes first. The old
// signal handlers return last, so a SIGTERM during teardown still only sets the flag.
App::~App() {
    DestroyWindow();
    if (VideoReady) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (EventsReady) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    RestoreCloseSignals();
}

// Replaces any current window, which is gone even when the new one cannot be made. Video starts on
// the first call and stays up until the destructor; after NoVideo, VideoReady is still false, so a
// later call tries again.
WindowStatus App::CreateWindow(const WindowParams& params) {
    DestroyWindow();
    if (!VideoReady) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return WindowStatus::NoVideo;
        }
        VideoReady = true;
    }
    Uint32 flags = params.Visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (params.Resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // SDL has to know about OpenGL when it makes the window, so this cannot be switched on later
    // like the border or resizing.
    if (params.OpenGl) {
        flags |= SDL_WINDOW_OPENGL;
    }
    Window = SDL_CreateWindow(params.CaptionUtf8.c_str(), params.Left, params.Top, std::max(params.ClientWidth, 1),
                              std::max(params.ClientHeight, 1), flags);
    if (Window != nullptr && params.OpenGl) {
        // The GL window has loaded the driver; it stays loaded when the window goes.
        PinLoadedGlDrivers();
    }
    return Window != nullptr ? WindowStatus::Created : WindowStatus::Failed;
}

void App::DestroyWindow() {
    if (Window != nullptr) {
        SDL_DestroyWindow(Window);
        // The null pointer is what the other methods test, and it makes a second call harmless.
        Window = nullptr;
    }
}

void App::SetCaption(std::string_view captionUtf8) {
    if (Window != nullptr) {
        // A string_view need not end in a null character, which SDL relies on, hence the temporary
        // string.
        SDL_SetWindowTitle(Window, std::string(captionUtf8).c_str());
    }
}

void App::SetCaption(std::u16string_view caption) {
    SetCaption(Utf16ToUtf8(caption));
}

std::string App::Caption() const {
    if (Window == nullptr) {
        return {};
    }
    // SDL owns the returned text, so the caller gets a copy that outlives the window.
    const char* title = SDL_GetWindowTitle(Window);
    return title != nullptr ? std::string(title) : std::string();
}

void App::SetPosition(int32_t left, int32_t top) {
    if (Window != nullptr) {
        SDL_SetWindowPosition(Window, left, top);
    }
}

void App::GetPosition(int32_t& left, int32_t& top) const {
    // Zeroed before the check so that the caller's variables are set even without a window.
    left = 0;
    top = 0;
    if (Window != nullptr) {
        SDL_GetWindowPosition(Window, &left, &top);
    }
}

void App::SetClientSize(int32_t width, int32_t height) {
    if (Window != nullptr) {
        SDL_SetWindowSize(Window, std::max(width, 1), std::max(height, 1));
    }
}

void App::GetClientSize(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    if (Window != nullptr) {
        SDL_GetWindowSize(Window, &width, &height);
    }
}

void App::Show() {
    if (Window != nullptr) {
        SDL_ShowWindow(Window);
    }
}

void App::Hide() {
    if (Window != nullptr) {
        SDL_HideWindow(Window);
    }
}

bool App::IsVisible() const {
    return Window != nullptr && (SDL_GetWindowFlags(Window) & SDL_WINDOW_SHOWN) != 0;
}

void App::SetBorderless(bool borderless) {
    if (Window != nullptr) {
        SDL_SetWindowBordered(Window, borderless ? SDL_FALSE : SDL_TRUE);
    }
}

void App::SetResizable(bool resizable) {
    if (Window != nullptr) {
        SDL_SetWindowResizable(Window, resizable ? SDL_TRUE : SDL_FALSE);
    }
}

void App::SetAlwaysOnTop(bool onTop) {
    if (Window != nullptr) {
        SDL_SetWindowAlwaysOnTop(Window, onTop ? SDL_TRUE : SDL_FALSE);
    }
}

bool App::SetFullscreen(int32_t displayIndex) {
    // SDL returns a negative count on error, which makes the upper test reject every index. With
    // two displays, 0 and 1 pass and 2 fails.
    if (Window == nullptr || displayIndex < 0 || displayIndex >= SDL_GetNumVideoDisplays()) {
        return false;
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(displayIndex, &bounds) != 0) {
        return false;
    }
    // Desktop full screen covers the display the window is on, so the window moves there first.
    SDL_SetWindowPosition(Window, bounds.x, bounds.y);
    return SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool App::SetWindowed() {
    // Zero flags mean no full-screen mode of either kind.
    return Window != nullptr && SDL_SetWindowFullscreen(Window, 0) == 0;
}

void App::Minimize() {
    if (Window != nullptr) {
        SDL_MinimizeWindow(Window);
    }
}

void App::ConfineCursor(const std::optional<CursorRect>& rect) {
    if (Window == nullptr) {
        return;
    }
    // Without this test an empty rectangle would reach SDL as a real area; a null pointer is how
    // SDL is told to lift the confinement.
    if (!rect || rect->Width <= 0 || rect->Height <= 0) {
        SDL_SetWindowMouseRect(Window, nullptr);
        return;
    }
    const SDL_Rect area{rect->Left, rect->Top, rect->Width, rect->Height};
    SDL_SetWindowMouseRect(Window, &area);
}

std::optional<CursorRect> App::CursorConfinement() const {
    // The rectangle belongs to SDL, so its values are copied out rather than the pointer being
    // handed on.
    const SDL_Rect* area = Window != nullptr ? SDL_GetWindowMouseRect(Window) : nullptr;
    if (area == nullptr) {
        return std::nullopt;
    }
    return CursorRect{area->x, area->y, area->w, area->h};
}

void App::Restore() {
    if (Window != nullptr) {
        SDL_RestoreWindow(Window);
    }
}

void App::Raise() {
    if (Window != nullptr) {
        SDL_RaiseWindow(Window);
    }
}

void App::SetSystemCursorVisible(bool visible) {
    if (Window != nullptr) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

// Only the change from off to on sets the schedule. Enabling at 100 makes the first tick due at
// 101, and enabling again while on leaves that time alone, so repeated calls cannot keep pushing
// the tick back.
void App::SetTickEnabled(bool enabled) {
    if (enabled && !TickOn) {
        NextTickMs = TheClock->NowMs() + TickIntervalMs;
    }
    TickOn = enabled;
}

void App::Dispatch(const AppEvent& event) {
    // Calling an empty std::function throws, so events are dropped until a handler is set.
    if (OnEvent) {
        OnEvent(event);
    }
}

// Delivers close signals, then window events, then any signal that came in meanwhile. The wait is
// real time and does not go through TheClock, so under a VirtualClock a pass does not move the
// clock by itself.
void App::WaitAndPump(int64_t maxWaitMs) {
    AppEvent closeEvent;
    closeEvent.Type = AppEventType::CloseRequested;
    // A close request already waiting is not kept waiting any longer.
    const bool signalled = CloseSignalled.exchange(false);
    if (signalled) {
        Dispatch(closeEvent);
    }
    // The upper bound keeps the cast to int in range and caps one pass: a request for 5000 ms
    // returns after about 1000.
    const int timeout = signalled ? 0 : static_cast<int>(std::clamp<int64_t>(maxWaitMs, 0, 1000));
    if (!EventsReady) {
        if (timeout > 0) {
            SleepMs(timeout);
        }
    } else {
        SDL_Event source{};
        // Only the first fetch may block; the polls in the loop take what is already queued, so a
        // busy pass does not wait again.
        int got = timeout > 0 ? SDL_WaitEventTimeout(&source, timeout) : SDL_PollEvent(&source);
        int handled = 0;
        while (got != 0) {
            AppEvent event;
            if (ToAppEvent(source, event)) {
                Dispatch(event);
            }
            // Counts every event taken from the queue, including those ToAppEvent rejects, so a
            // flood of ignored events is bounded too.
            if (++handled >= MaxEventsPerPass) {
                break;
            }
            got = SDL_PollEvent(&source);
        }
    }
    // A signal that arrived while waiting is reported in the same pass.
    if (CloseSignalled.exchange(false)) {
        Dispatch(closeEvent);
    }
}

bool App::RunOnce(int64_t maxWaitMs) {
    // The clamp below needs an upper bound that is not under its lower bound of 0, so negative
    // waits are raised first.
    int64_t wait = std::max<int64_t>(maxWaitMs, 0);
    if (TickOn) {
        // With the tick due at 105, the clock at 102 and 10 allowed, the wait is 3. An overdue
        // tick gives a negative difference and so 0, which only polls.
        wait = std::clamp<int64_t>(NextTickMs - TheClock->NowMs(), 0, wait);
    }
    WaitAndPump(wait);
    // An event handler may have switched the tick off.
    if (!TickOn) {
        return false;
    }
    // Read again because the wait and the handlers took time. An event can also end the wait
    // early, before the tick is due.
    const int64_t now = TheClock->NowMs();
    if (now < NextTickMs) {
        return false;
    }
    // Counted from now, not from the missed time: due at 101 but reached at 150, the next is 151,
    // with one tick instead of fifty. Set before the handler runs, so a handler that switches the
    // tick off and on keeps the schedule it made.
    NextTickMs = now + TickIntervalMs;
    if (OnTick) {
        OnTick();
    }
    return true;
}

void App::Run(const std::function<void()>& afterPass) {
    // Stop takes effect between passes: the pass under way and its afterPass still finish. The
    // flag is not cleared here, so calling Run again after Stop returns at once.
    while (!StopRequested) {
        RunOnce(IdleWaitMs);
        if (afterPass) {
            afterPass();
        }
    }
}

} // namespace wx
