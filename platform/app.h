#pragma once
// The application: its one main window, the event pump and the 1 ms tick that drives the game.
//
// The loop is a single thread: each pass waits for window events no longer than until the next tick is
// due, hands every pending event to the event handler, and then calls the tick handler when the tick is
// enabled and its time has come. Ticks that were missed while a pass ran long are not caught up: the game
// turns elapsed clock time into simulation steps itself, so a burst of late ticks would only repeat work.
//
// SIGTERM and SIGINT become a close request delivered through the pump, so a terminal or a service
// manager ends the program the same way closing its window does. The handlers only set a flag.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace wx {

// Milliseconds that only ever grow; the tick schedule and the game's frame timer read the same clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() const = 0;
    // Blocks until the clock has moved on by ms (a blocking splash waits this way).
    virtual void Wait(int64_t ms) = 0;
};

class MonotonicClock : public Clock {
public:
    int64_t NowMs() const override;
    void Wait(int64_t ms) override;
};

// A clock that moves only when told, so that a test decides how much time each pass sees.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(int64_t startMs = 0) : Now(startMs) {}
    int64_t NowMs() const override { return Now; }
    // Waiting moves the clock at once.
    void Wait(int64_t ms) override { Advance(ms); }
    // Negative amounts are ignored: the clock never runs backwards.
    void Advance(int64_t ms);

private:
    int64_t Now;
};

enum class AppEventType {
    // The window's close box, the session ending, SIGTERM or SIGINT.
    CloseRequested,
    KeyDown,
    KeyUp,
    TextInput,
    MouseButtonDown,
    MouseButtonUp,
    MouseMove,
    MouseWheel,
    WindowResized,
    WindowMoved,
    FocusGained,
    FocusLost,
};

// One event in a form the input layer can map without knowing the window library.
struct AppEvent {
    AppEventType Type = AppEventType::CloseRequested;
    // Keys: the SDL key code (layout-dependent symbol), the SDL scan code (physical key), the SDL modifier
    // bits, and whether the key is held down and auto-repeating.
    int32_t KeyCode = 0;
    int32_t ScanCode = 0;
    uint16_t Modifiers = 0;
    bool Repeat = false;
    // Typed text, UTF-8.
    std::string Text;
    // Mouse buttons: 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
    int32_t Button = 0;
    // Mouse events: the pointer in client pixels. WindowResized: the new client size. WindowMoved: the new
    // position of the window.
    int32_t X = 0;
    int32_t Y = 0;
    // Wheel steps; positive Y is away from the user, positive X to the right.
    int32_t WheelX = 0;
    int32_t WheelY = 0;
};

struct WindowParams {
    std::string CaptionUtf8;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t ClientWidth = 800;
    int32_t ClientHeight = 600;
    bool Visible = false;
    bool Resizable = false;
    // The renderer draws into the window with OpenGL; a window without it cannot take a GL context.
    bool OpenGl = false;
};

// A rectangle of the window's client area, in client pixels.
struct CursorRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const CursorRect&) const = default;
};

enum class WindowStatus {
    Created,
    // No video driver could be started (no display): the program can still run headless.
    NoVideo,
    // Video works but the window could not be made.
    Failed,
};

class App {
public:
    using EventHandler = std::function<void(const AppEvent&)>;
    using TickHandler = std::function<void()>;

    // The time between two ticks.
    static constexpr int64_t TickIntervalMs = 1;
    // How long Run waits for an event while the tick is off; bounds how late a signal is noticed.
    static constexpr int64_t IdleWaitMs = 10;

    // One application per process: it owns the SIGTERM and SIGINT handlers while it lives.
    App();
    explicit App(Clock& clock);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Clock& GetClock() const { return *TheClock; }

    WindowStatus CreateWindow(const WindowParams& params);
    void DestroyWindow();
    bool HasWindow() const { return Window != nullptr; }
    // The window for the renderer's context; nothing without a window.
    SDL_Window* NativeWindow() const { return Window; }

    // Window operations do nothing without a window; the readers then give empty text and zeros.
    void SetCaption(std::string_view captionUtf8);
    void SetCaption(std::u16string_view caption);
    std::string Caption() const;
    void SetPosition(int32_t left, int32_t top);
    void GetPosition(int32_t& left, int32_t& top) const;
    // A window cannot be smaller than one pixel: smaller sizes give 1.
    void SetClientSize(int32_t width, int32_t height);
    void GetClientSize(int32_t& width, int32_t& height) const;
    void Show();
    void Hide();
    bool IsVisible() const;
    void SetBorderless(bool borderless);
    void SetResizable(bool resizable);
    void SetAlwaysOnTop(bool onTop);
    // Covers the given display at its desktop resolution; false when the display does not exist or the
    // switch failed (the window then stays as it was).
    bool SetFullscreen(int32_t displayIndex);
    bool SetWindowed();
    void Minimize();
    void Restore();
    // Keeps the mouse cursor inside the rectangle while the window has the focus; nothing frees it. A
    // rectangle without area frees it too.
    void ConfineCursor(const std::optional<CursorRect>& rect);
    // The rectangle the cursor is kept in; nothing when it is free or there is no window.
    std::optional<CursorRect> CursorConfinement() const;
    // Brings the window to the front and gives it the keyboard focus.
    void Raise();
    // Shows or hides the system's mouse cursor over the window.
    void SetSystemCursorVisible(bool visible);

    void SetEventHandler(EventHandler handler) { OnEvent = std::move(handler); }
    void SetTickHandler(TickHandler handler) { OnTick = std::move(handler); }
    // Enabling schedules the first tick one interval later, as a freshly started timer does.
    void SetTickEnabled(bool enabled);
    bool TickEnabled() const { return TickOn; }

    // One pass of the loop: waits for events at most maxWaitMs and never past the time of the next tick,
    // dispatches the pending events, then ticks when enabled and due. Returns whether the tick ran.
    bool RunOnce(int64_t maxWaitMs);
    // Runs passes until Stop; afterPass (when given) runs after every pass, the place where the deferred
    // message box is shown.
    void Run(const std::function<void()>& afterPass = {});
    void Stop() { StopRequested = true; }
    bool Stopped() const { return StopRequested; }

private:
    void Dispatch(const AppEvent& event);
    void WaitAndPump(int64_t maxWaitMs);

    MonotonicClock OwnClock;
    Clock* TheClock;
    bool EventsReady = false;
    bool VideoReady = false;
    SDL_Window* Window = nullptr;
    EventHandler OnEvent;
    TickHandler OnTick;
    bool TickOn = false;
    int64_t NextTickMs = 0;
    bool StopRequested = false;
};

} // namespace wx
