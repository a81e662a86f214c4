#pragma once
// The main form: program start-up and shut-down, the main loop and its frame timer.
//
// All game work runs on the main thread in Timer1Timer, which the app calls about once a millisecond
// while its tick (the main timer) is on. A tick turns the real time that passed into whole simulation
// steps of 10 ms game time (the frame timer), runs those steps in a fixed order, draws one frame and then
// executes the one main-loop command that menus and keys left for it. Until the game has started, ticks
// run the start-up sequence instead; each message of that sequence switches the timer off, and closing
// the message switches it on again, so the next tick picks the sequence up where it stopped.
//
// Everything above the application core (level, game manager, menu, network, renderer, sound) is reached
// through TGameParts, so that the loop's order can be tested against a fake.

#include "core/declars.h"
#include "core/setup.h"
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/udp_socket.h"

#include <cstdint>
#include <functional>
#include <string>

namespace wx {

class TGameParts;
class TMessageForm;
class TOptionsForm;
class TStartForm;

// Globals of the main loop (main thread only).

// The start-up sequence has not finished; ticks run it.
inline bool StartupPending = true;
// The next tick closes the main form.
inline bool QuitRequested = false;
// Another running instance was found.
inline bool OtherInstanceFound = false;
// The full-screen question was already shown in this run.
inline bool FullscreenAsked = false;
// The step count of the current tick.
inline int32_t TickSteps = 0;
// The next frame-timer call yields exactly one step of 10 ms, whatever time elapsed.
inline bool ForceOneStep = false;
// The next frame-timer reading restarts the clock: the time until then does not turn into steps (a
// page switch of the menu that takes long, loading a lobby).
inline bool FrameClockResetRequested = false;
inline void FrameClockReset() {
    FrameClockResetRequested = true;
}
// The one command the tick executes after drawing; 0 = none. Writers only store the value: a later
// write in the same tick replaces an earlier one.
inline int32_t MainLoopCommand = 0;
// The argument of command 13: an index into the game manager's server list, or ManualServerChoice.
inline int32_t ServerChoice = 0;
constexpr int32_t ManualServerChoice = -1111;
// A display-mode switch is in progress; resize events are ignored meanwhile.
inline bool DisplaySwitching = false;

// The main-loop commands.
enum TMainLoopCommand : int32_t {
    CommandStartMatch = 1,
    CommandStartChallenge = 4,
    CommandSwapLevels = 6,
    CommandWindowed = 7,
    CommandFullscreen = 8,
    CommandNextMonitor = 9,
    CommandTutorial = 10,
    CommandTournamentMenu = 11,
    CommandPractice = 12,
    CommandConnectServer = 13,
};

// The steps a network client runs in a tick with dueSteps due and framesAhead frames confirmed by the
// host beyond its own step: it keeps up to 3 confirmed frames in hand, catches up when more are waiting
// (even in a tick without a due step), and never runs more than 100 steps in one tick.
int32_t LagRuleSteps(int32_t dueSteps, int32_t framesAhead);

// The key tables and the mouse state (core/declars.h) and the joysticks, as the main form uses them. The
// defaults work on the program's tables and GameMouse; the joystick polls do nothing here.
class TMainFormInput {
public:
    virtual ~TMainFormInput() = default;
    virtual void PollAllJoysticks();
    virtual void PollPresentJoysticks();
    virtual void ClearKeyStates();
    virtual void LatchKeyStates();
    virtual void SetKeyState(int32_t keyCode, bool down);
    virtual bool KeyPressedNow(int32_t keyCode);
    virtual bool KeyHeld(int32_t keyCode);
    // The mouse step of the main-loop call, with the steps due in it (TickSteps).
    virtual void GameMouseStep();
};

// The mouse buttons of the main form's events.
enum class TMouseButton { Left, Right, Middle };

class TForm1 {
public:
    // The caption identifies a running instance; the blanks tell it from other windows of the game.
    static constexpr const char* Caption = "Wobbix Tournament         ";
    static constexpr int32_t WindowLeft = 10;
    static constexpr int32_t WindowTop = 10;
    static constexpr int32_t WindowedWidth = 800;
    static constexpr int32_t WindowedHeight = 600;
    // The port the firewall probe hosts on, so that the firewall asks about the game's port.
    static constexpr int32_t FirewallProbePort = 25999;
    // Where a player without usable 3D graphics finds drivers.
    static constexpr const char* GraphicsDriverPage = "https://www.khronos.org/opengl/wiki/Getting_Started";
    // The exit status of a start that stopped with a message (another instance, missing data, no
    // graphics): whoever started the program must be able to tell that the game did not run.
    static constexpr int StartupFailedStatus = 1;
    // The level the start-up plays first, below the data root.
    static constexpr const char* LogoLevelFile = "Levels\\Logo.map";

    // The frame timer reads clock; the app's tick is the main timer; displays are the monitors a full-screen
    // switch changes. Input may be null.
    TForm1(App& app, Clock& clock, TGameParts& parts, DisplayEnumerator& displays, TMessageForm& messageForm,
           TOptionsForm& optionsForm, TStartForm& startForm, TMainFormInput* input = nullptr);
    // A form that sees no monitors: every full-screen switch is refused, as on a machine without one.
    TForm1(App& app, Clock& clock, TGameParts& parts, TMessageForm& messageForm, TOptionsForm& optionsForm,
           TStartForm& startForm, TMainFormInput* input = nullptr);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The first command-line argument ("unblock" asks for the firewall probe).
    void SetFirstArgument(std::string argument) { FirstArgument = std::move(argument); }

    // Life-cycle events. FormCreate makes the window (hidden); FormShow shows it and starts the timer.
    void FormCreate();
    void FormShow();
    // The shut-down.
    void FormClose();
    // Closes the main form: the shut-down runs once and the message loop stops.
    void Close();
    bool Closed() const { return IsClosed; }
    int ExitStatus() const { return StartupFailed ? StartupFailedStatus : 0; }

    // The ping between two starting copies of the program (5555 and 8888 asks, 5555 and 8889 answers).
    void InstancePing(int32_t wParam, int32_t lParam);
    // The close action of the message that no 3D graphics can be used.
    void ExitNoDirectX();

    // One tick of the main loop.
    void Timer1Timer();
    // Sets TickSteps to the number of simulation steps due now.
    void FrameTimer();
    // Whether the archive set holds every level file of the built-in level table.
    bool CheckLevelFiles();
    // The last start-up action: display, renderer, sound, game manager, menu, network and the first levels.
    void StartGame();
    // Whether the game can draw: a window exists, or the program runs without a display at all.
    bool DeviceLayerAvailable() const;

    // The app's exception handling: errors thrown by a tick or an event go to the error log.
    void RunTick();
    void HandleEvent(const AppEvent& event);
    // Shows the message the last pass asked for and runs the handler of its answer.
    void ShowPendingMessages();

    // Input. Key codes are virtual keys (platform/keyboard.h); typed characters are UTF-16 code units.
    void FormKeyDown(int32_t key, TShiftState shift);
    void FormKeyUp(int32_t key, TShiftState shift);
    void FormKeyPress(char16_t character);
    // Mouse positions in client pixels.
    void FormMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    void FormMouseMove(TShiftState shift, int32_t x, int32_t y);
    void FormMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    // A wheel step towards the user, and one away from the user.
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    // Takes the LAN announcements that arrived, while the network session's discovery is active.
    void PollLanDatagrams();

    // Display modes and the main window. Full screen switches the monitor to the mode and covers it with a
    // borderless window; windowed gives the monitor its desktop mode back and shows 800 x 600 client pixels.
    // The device is released before either switch and made again afterwards when it existed.

    // True when the monitor took the mode. A refused mode still leaves the borderless window at the
    // monitor's origin, and the callers go on either way. A monitor that is not present stands for the
    // monitor of the settings (TOptionsForm::SelectedMonitor).
    bool SetFullscreenMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t frequency, int32_t monitor);
    // Always true.
    bool SetWindowedMode();
    // Gives the monitor its desktop mode back, only while the program has switched it.
    void RestoreDisplayMode();
    void PlaceRenderPanel();
    // The level centres its viewport in the screen through this.
    void SetRenderPanelBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    void RecreateWindow();
    // The window's client area changed size. Ignored while quitting, without a level and during a switch.
    void FormResize();
    // Called once per tick with the tick's due steps: every 51 steps or so, the cursor is kept inside the
    // view of the first local player who steers with the mouse, and freed outside a match or in the menu.
    void ClipPlayerCursor(int32_t steps);
    // The in-game menu's button: minimises the window without a tick running while it goes.
    void MinimizeApp();
    void ApplicationActivate();
    void ApplicationDeactivate();

    // The render panel's bounds in client pixels.
    int32_t PanelLeft = 0;
    int32_t PanelTop = 0;
    int32_t PanelWidth = 0;
    int32_t PanelHeight = 0;
    // The next mouse press after the application was deactivated only brings it back.
    bool ActivationClick = false;
    int32_t CursorClipCounter = 0;
    // The game time of the tick in milliseconds: 10 for each step that runs.
    int32_t ElapsedMs = 0;
    // The port LAN announcements arrive on; set before discovery first starts.
    int32_t LanPort = 50110;
    // Announcements longer than this are not the game's and are dropped.
    static constexpr int32_t LanDatagramLimit = 100;
    // The bound port of the announcement socket; 0 while it is not open.
    int32_t LanSocketPort() const { return LanSocket.LocalPort(); }

private:
    class MonitorHooks : public TMonitorSwitchHooks {
    public:
        explicit MonitorHooks(TForm1& form) : Form(form) {}
        void RestoreDisplayMode() override;
        void MoveMainWindow(int32_t left, int32_t top) override;
        void SetFullscreenMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t frequency,
                               int32_t monitor) override;

    private:
        TForm1& Form;
    };

    void StartupTick();
    // Shows a start-up message with the main form shrunk to a borderless spot.
    void ShowStartupMessage(int32_t formSize, const std::u16string& text, const std::u16string& first,
                            const std::u16string& second, const std::u16string& checkBox);
    void UpdateChatLine();
    void CloseChatLine();
    void StepLoop(int32_t steps);
    // One step of the loop; false ends the loop early.
    bool RunOneStep();
    void ExecuteMainLoopCommand();
    void StartTutorial();
    void ReturnToTournamentMenu();
    void SwitchToSelectedFullscreenMode();
    void CreateDevice(int32_t width, int32_t height);
    // The device could not be made (or made again after a resize): the same message as a machine without
    // usable graphics, and the program ends.
    void ReportDeviceFailure();
    // After a switch: the device again, and the level's viewport, cameras and details for the new size.
    void RebuildAfterSwitch(int32_t width, int32_t height);
    // The display a full-screen switch to monitor changes.
    int32_t SwitchedDisplay(int32_t monitor);
    void Guarded(const std::function<void()>& work);
    void HandleInputEvent(const AppEvent& event);
    bool OnLogoLevelAfterStart() const;
    void ChangeSplitScreenLayout();
    void FitChatLine(std::u16string& text);

    App& TheApp;
    Clock& TheClock;
    TGameParts& Parts;
    TMessageForm& MessageForm;
    TOptionsForm& OptionsForm;
    TStartForm& StartForm;
    // Declared before Displays, which refers to it when the form is made without monitors.
    FakeDisplayEnumerator NoDisplays;
    DisplayEnumerator& Displays;
    TMainFormInput DefaultInput;
    TMainFormInput& Input;
    MonitorHooks Hooks;
    // The mouse buttons held, as TShiftState bits.
    TShiftState MouseButtons = 0;
    UdpSocket LanSocket;
    // Binding failed; tried again when discovery starts the next time.
    bool LanSocketFailed = false;

    std::string FirstArgument;
    WindowStatus Window = WindowStatus::NoVideo;
    bool IsClosed = false;
    bool StartupFailed = false;
    bool DeactivationConnected = false;
    bool GameStarted = false;
    bool FirstLogoShown = false;
    // The renderer exists once StartGame has asked for it; the device exists when it could be made.
    bool RendererCreated = false;
    bool DeviceCreated = false;

    // Frame timer.
    bool ClockStarted = false;
    int64_t PreviousMs = 0;
    int64_t CurrentMs = 0;
    double IntervalAccumulator = 0.0;
    float GameTimeMs = 0.0f;
};

} // namespace wx
