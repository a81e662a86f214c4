#include "core/main_form.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/game_parts.h"
#include "core/mass_file.h"
#include "core/message_dlg.h"
#include "core/options_form.h"
#include "core/start_form.h"
#include "core/texts.h"
#include "core/trace.h"
#include "platform/fpu.h"
#include "platform/message_box.h"
#include "platform/text.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace wx {

namespace {

// The level the menu runs on as its background, an entry of the built-in level table.
constexpr int32_t MenuBackgroundLevel = 10;
constexpr int32_t MostCatchUpSteps = 50;
constexpr int32_t StepMs = 10;
// F4 opens the chat line.
constexpr int32_t ChatKey = 115;
// Menu page types the loop opens.
constexpr int32_t MatchResultPage = 18;
constexpr int32_t ResolutionPage = 22;
constexpr int32_t WaitForPlayersPage = 56;
// A replay of the match loops with this many steps of pause after its end.
constexpr int32_t ReplayPauseSteps = 400;
// Every this many steps a client of a dedicated server reports its state.
constexpr int32_t SyncPeriodSteps = 200;
constexpr int32_t SwapFadeSteps = 70;
constexpr uint32_t OpaqueBlack = 0xFF000000u;
constexpr uint32_t TransparentBlack = 0x00000000u;
constexpr int32_t MusicFadeMs = 700;
// Entry 0 of the match speed table: the tutorial and the menu run slower than a match.
constexpr float MenuGameSpeed = 0.6f;
constexpr int32_t HighPriority = 1;

// A client that receives no frames for this many steps keeps its menu running.
constexpr int32_t ClientWaitMenuSteps = 100;

const std::u16string& Text(int32_t entry) {
    Trace(TraceMainForm + 0);
    return LanguageTexts[static_cast<size_t>(entry)];
}

} // namespace

int32_t LagRuleSteps(int32_t dueSteps, int32_t framesAhead) {
    Trace(TraceMainForm + 1);
    int32_t steps = 0;
    if (dueSteps == 0) {
        steps = framesAhead > 3 ? framesAhead - 3 : 0;
    } else {
        steps = dueSteps + 3 < framesAhead ? framesAhead - 3 : std::min(framesAhead, dueSteps);
    }
    steps = std::min(steps, framesAhead);
    return std::min(steps, 100);
}

TForm1::TForm1(App& app, Clock& clock, TGameParts& parts, TMessageForm& messageForm, TOptionsForm& optionsForm,
               TStartForm& startForm, TMainFormInput* input)
    : TheApp(app), TheClock(clock), Parts(parts), MessageForm(messageForm), OptionsForm(optionsForm),
      StartForm(startForm), Input(input != nullptr ? *input : DefaultInput), Hooks(*this) {
    Trace(TraceMainForm + 2);
}

TForm1::~TForm1() {
    Trace(TraceMainForm + 3);
    if (Setup != nullptr && Setup->MonitorHooks == &Hooks) {
        Setup->MonitorHooks = nullptr;
    }
}

void TForm1::FormCreate() {
    Trace(TraceMainForm + 4);
    WindowParams params;
    params.CaptionUtf8 = Caption;
    params.Left = WindowLeft;
    params.Top = WindowTop;
    params.ClientWidth = WindowedWidth;
    params.ClientHeight = WindowedHeight;
    params.Resizable = true;
    Window = TheApp.CreateWindow(params);
    if (Setup != nullptr) {
        Setup->MonitorHooks = &Hooks;
    }
}

void TForm1::FormShow() {
    Trace(TraceMainForm + 5);
    TheApp.Show();
    if (!QuitRequested) {
        TheApp.SetTickEnabled(true);
    }
}

void TForm1::FormClose() {
    Trace(TraceMainForm + 6);
    if (Parts.HasNetwork()) {
        Parts.CloseNetwork();
    }
    Parts.ReleaseDevice();
    DeviceCreated = false;
    if (Setup != nullptr) {
        // The desktop gets its own mode back before the settings are written, so that a failing save
        // cannot leave the monitor switched.
        if (Setup->DisplayChanged) {
            RestoreDisplayMode();
        }
        Setup->SaveSettings();
    }
}

void TForm1::Close() {
    Trace(TraceMainForm + 7);
    if (IsClosed) {
        return;
    }
    IsClosed = true;
    TheApp.SetTickEnabled(false);
    FormClose();
    TheApp.Stop();
}

void TForm1::InstancePing(int32_t wParam, int32_t lParam) {
    Trace(TraceMainForm + 8);
    if (wParam != 5555) {
        return;
    }
    if (lParam == 8888) {
        // The answer goes to this window itself.
        InstancePing(5555, 8889);
    } else if (lParam == 8889) {
        OtherInstanceFound = true;
    }
}

void TForm1::ExitNoDirectX() {
    Trace(TraceMainForm + 9);
    StartForm.OpenWebPage(GraphicsDriverPage);
    QuitRequested = true;
    Close();
}

void TForm1::FrameTimer() {
    Trace(TraceMainForm + 10);
    PreviousMs = CurrentMs;
    CurrentMs = TheClock.NowMs();
    // The first reading only starts the clock: the time since the machine started is no game time.
    if (!ClockStarted) {
        ClockStarted = true;
        PreviousMs = CurrentMs;
    }
    CurrentMs = std::max(CurrentMs, PreviousMs);

    const int64_t interval = std::max<int64_t>(App::TickIntervalMs, 1);
    IntervalAccumulator += static_cast<double>(CurrentMs - PreviousMs) / static_cast<double>(interval);
    const int64_t whole = TruncInt64(IntervalAccumulator);
    IntervalAccumulator -= static_cast<double>(whole);
    if (whole <= 0) {
        TickSteps = 0;
        return;
    }

    ElapsedMs = std::max(static_cast<int32_t>(static_cast<uint32_t>(CurrentMs - PreviousMs)), 0);
    const float speed = Parts.HasLevel() ? Parts.LevelGameSpeed() : 1.0f;
    // Formed at the precision the main loop runs in, then kept as a Single.
    GameTimeMs = static_cast<float>(static_cast<double>(GameTimeMs) +
                                    static_cast<double>(ElapsedMs) * static_cast<double>(speed));
    GameTimeMs = std::max(GameTimeMs, 0.0f);
    TickSteps = TruncInt(static_cast<double>(GameTimeMs) * 0.1);
    GameTimeMs -= static_cast<float>(StepMs * TickSteps);

    if (ForceOneStep) {
        ForceOneStep = false;
        TickSteps = 1;
        ElapsedMs = StepMs;
    }
    // A stall drops the backlog instead of catching up with it.
    if (TickSteps > MostCatchUpSteps) {
        TickSteps = 1;
    }
}

void TForm1::Timer1Timer() {
    Trace(TraceMainForm + 11);
    if (ErrorStopFlag.load()) {
        return;
    }
    if (QuitRequested) {
        Close();
        return;
    }
    if (Parts.HasNetwork()) {
        Parts.DispatchNetMessages(200);
    }
    ResetFloatingPointMode();
    if (MessageForm.Visible() || Parts.FirewallNoticeVisible()) {
        // Both switch the timer on again when they close.
        TheApp.SetTickEnabled(false);
        return;
    }
    if (StartupPending) {
        StartupTick();
        return;
    }
    if (!Parts.HasLevel()) {
        return;
    }

    FrameTimer();
    const int32_t dueSteps = TickSteps;
    // A client draws every tick, so that frames arriving from the host show at once.
    if (dueSteps < 1 && !Parts.IsNetworkSlave()) {
        return;
    }
    int32_t steps = dueSteps;
    Input.PollAllJoysticks();
    ClipPlayerCursor(dueSteps);
    Parts.LevelUpdateChatPanel(dueSteps);
    UpdateChatLine();

    if (Parts.IsNetworkSlave()) {
        Parts.SendClientInput(Parts.LevelTick());
        steps = LagRuleSteps(dueSteps, Parts.FramesAhead());
        Parts.RequestMissingFrames(dueSteps);
    }
    if (Parts.HasNetwork()) {
        Parts.LanTick(dueSteps);
        if (Parts.ServerMode() && Parts.ServerListReceived()) {
            Parts.PingDedicatedServer(dueSteps);
        }
    }
    if (Parts.WaitingForPlayers()) {
        if (Parts.MenuEscape()) {
            Parts.ClearMenuEscapeAndEnter();
            Parts.MenuGoToPage(WaitForPlayersPage);
            Parts.ShowMenu();
        }
        Parts.MenuUpdate();
    }
    if (Parts.InMatch() && Parts.Paused()) {
        steps = 0;
        for (int32_t i = 0; i < std::max(1, dueSteps); ++i) {
            Parts.MenuUpdate();
            Parts.LevelUpdateChatPanel(1);
            Input.LatchKeyStates();
        }
    }
    if (Parts.IsNetworkSlave()) {
        if (Parts.FramesAhead() <= 0) {
            Parts.SetClientWait(Parts.ClientWait() + dueSteps);
            if (Parts.ClientWait() >= ClientWaitMenuSteps) {
                Parts.MenuUpdate();
            }
        } else {
            Parts.SetClientWait(0);
        }
    }

    StepLoop(steps);
    TickSteps = steps;

    if (QuitRequested) {
        Close();
        return;
    }
    // Whatever drawing draws from the generator, the next step starts from the same seed on every peer.
    CurrentRandom().RandSeed = 100;
    if (Parts.WaitingForPlayers()) {
        Parts.LevelDrawLoadingScreen(-1);
    } else {
        Parts.RenderFrame();
    }
    Input.GameMouseStep();
    ExecuteMainLoopCommand();
    MainLoopCommand = 0;
    if (Setup != nullptr && Setup->AppPriority == HighPriority) {
        // At high priority the loop would otherwise take the whole processor from everything else.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TForm1::UpdateChatLine() {
    Trace(TraceMainForm + 12);
    if (!Parts.LevelChatOpen()) {
        if (Input.KeyPressedNow(ChatKey)) {
            Parts.LevelOpenChatInput();
            Parts.MenuResetNavigation();
        }
        return;
    }
    if (Parts.Paused()) {
        Parts.SetMenuVisible(true);
    }
    if (Parts.MenuEscape() || (Parts.LevelTypedText().empty() && Parts.MenuEnter())) {
        CloseChatLine();
    } else if (Parts.MenuEnter()) {
        const std::u16string prefix = Parts.LocalChatName() + u": ";
        Parts.SetLevelChatPrefix(prefix);
        Parts.PostChatMessage(prefix + Parts.LevelTypedText(), 0);
        CloseChatLine();
    }
}

void TForm1::CloseChatLine() {
    Trace(TraceMainForm + 13);
    Parts.LevelCloseChatInput();
    Input.ClearKeyStates();
    Parts.MenuResetNavigation();
}

void TForm1::StepLoop(int32_t steps) {
    Trace(TraceMainForm + 14);
    for (int32_t i = 0; i < steps; ++i) {
        if (!RunOneStep()) {
            break;
        }
    }
}

bool TForm1::RunOneStep() {
    Trace(TraceMainForm + 15);
    TickSteps = 1;
    ElapsedMs = StepMs;
    if (Parts.ServerMode() && Parts.LevelTick() > 0 && Parts.LevelTick() % SyncPeriodSteps == 0) {
        Parts.SendPeriodicSync(Parts.LevelTick() / SyncPeriodSteps);
    }
    // A step spent waiting for the other players to load does not advance the level, and ends the loop.
    int32_t run = 0;
    if (!Parts.WaitingForPlayers() || Parts.AllRemotePlayersLoaded()) {
        run = Parts.IsNetworkSlave() ? Parts.FramesAhead() : 1;

        const int32_t winner = Parts.DecideWinner();
        if (winner != -1 && Parts.InMatch() && (!Parts.NetworkGame() || Parts.IsAuthority() || Parts.ServerMode())) {
            Parts.FinishMatch();
            Parts.SetInGame(false);
            Parts.SetLevelMatchFinished(true);
            Parts.MenuGoToPage(MatchResultPage);
            Parts.ShowMenu();
            run = 0;
        }

        // After a match the level replays it, and the replay loops with a pause after its end.
        if (!Parts.InMatch() && Parts.LevelMatchFinished()) {
            if ((!Parts.LevelReplayMode() && Parts.LevelFinishHold() <= 0) ||
                Parts.LevelRecordedLength() + ReplayPauseSteps <= Parts.LevelTick()) {
                Parts.LevelRestart(true, false);
            }
        }

        if (run > 0) {
            Parts.LevelPlayStep();
            if (Parts.LevelSoundStep()) {
                Parts.LevelUpdateSounds(1);
            }
            Parts.LevelCheckRestartTimer();
            Parts.MenuUpdate();
        }

        if (Parts.InMatch() && Parts.IsAuthority()) {
            const TLevelCountdown countdown = Parts.LevelCountdown();
            if (countdown.Remaining > countdown.GoMark) {
                Parts.SendCountdown(countdown.Remaining, countdown.Length);
            } else {
                // The inputs of the first step go out twice: as step 0 and as step 1.
                if (Parts.LevelTick() == 1) {
                    Parts.SendClientInput(0);
                }
                Parts.SendClientInput(Parts.LevelTick());
            }
        }
    }
    Input.LatchKeyStates();
    Input.PollAllJoysticks();
    return !Parts.LevelCaptureRequested() && run != 0;
}

void TForm1::ExecuteMainLoopCommand() {
    Trace(TraceMainForm + 16);
    switch (MainLoopCommand) {
    case CommandStartMatch:
        Parts.HideMenu();
        Parts.StartMatch(true);
        break;
    case CommandStartChallenge:
        if (Parts.HasProfile()) {
            Parts.HideMenu();
            Parts.StartChallenge(true, Parts.ProfilePractice());
        }
        break;
    case CommandSwapLevels:
        Parts.SwapToOtherLevel();
        Parts.LevelSetAllBots();
        Parts.LevelStartFade(OpaqueBlack, TransparentBlack, SwapFadeSteps, "");
        break;
    case CommandWindowed:
        // Cleared first: the switch runs window events, and none of them may run the command again.
        MainLoopCommand = 0;
        SetWindowedMode();
        break;
    case CommandFullscreen:
        MainLoopCommand = 0;
        SwitchToSelectedFullscreenMode();
        break;
    case CommandNextMonitor:
        if (Setup != nullptr) {
            Setup->SelectMonitor(Setup->SelectedMonitor + 1, true);
            Parts.MenuFillResolutionList(ResolutionPage, Setup->SelectedMode);
        }
        break;
    case CommandTutorial:
        StartTutorial();
        break;
    case CommandTournamentMenu:
        ReturnToTournamentMenu();
        break;
    case CommandPractice:
        Parts.StartChallenge(false, Parts.MatchPractice());
        break;
    case CommandConnectServer:
        if (ServerChoice == ManualServerChoice) {
            if (Setup != nullptr) {
                Parts.ConnectManual(Setup->ManualConnectAddress, Setup->ManualConnectPort);
            }
        } else if (ServerChoice >= 0 && ServerChoice < Parts.ServerListCount()) {
            Parts.ConnectToListedServer(ServerChoice);
        }
        break;
    default:
        break;
    }
}

void TForm1::StartTutorial() {
    Trace(TraceMainForm + 17);
    Parts.HideMenu();
    Parts.StopWaitingForPlayers();
    Parts.SetMatchInformation(false);
    Parts.SetLoadingFades(true, true);
    Parts.PrepareTutorialSettings();
    Parts.LoadLevel("tutorial.map");
    Parts.LevelRestart(false, false);
    Parts.FadeOutMusic(MusicFadeMs);
    Parts.SetLevelGameSpeed(MenuGameSpeed);
    Parts.PlayTutorialMusic();
    Parts.SetLocalPlayerLevelLoaded(true);
}

void TForm1::ReturnToTournamentMenu() {
    Trace(TraceMainForm + 18);
    Parts.HideMenu();
    Parts.FadeOutMusic(MusicFadeMs);
    Parts.StopWaitingForPlayers();
    Parts.SetMatchInformation(false);
    Parts.SetLoadingFades(true, true);
    Parts.StopSoundsOfLevel();
    Parts.LoadLevel(Parts.LevelTableFile(MenuBackgroundLevel));
    Parts.LevelRestart(false, false);
    Parts.SetLevelGameSpeed(MenuGameSpeed);
    Parts.NextMusicTrack();
    Parts.SetLocalPlayerLevelLoaded(true);
    Parts.ShowMenu();
    Parts.MenuFocusButton("tour");
}

void TForm1::ShowStartupMessage(int32_t formSize, const std::u16string& text, const std::u16string& first,
                                const std::u16string& second, const std::u16string& checkBox) {
    Trace(TraceMainForm + 19);
    TheApp.SetBorderless(true);
    TheApp.SetPosition(0, 0);
    TheApp.SetClientSize(formSize, formSize);
    MessageForm.ShowMessage(text, first, second, checkBox);
}

void TForm1::StartupTick() {
    Trace(TraceMainForm + 20);
    if (Setup == nullptr) {
        return;
    }
    TSetup& setup = *Setup;
    SetLanguage(Utf8ToUtf16(setup.Language));

    if (OtherInstanceFound) {
        TheApp.SetTickEnabled(false);
        QuitRequested = true;
        StartupFailed = true;
        MessageForm.CloseAction = nullptr;
        ShowStartupMessage(0, Text(1442), Text(1888), u"", u"");
        return;
    }
    if (!CheckLevelFiles()) {
        TheApp.SetTickEnabled(false);
        QuitRequested = true;
        StartupFailed = true;
        MessageForm.CloseAction = nullptr;
        ShowStartupMessage(0, u"Data compatibility error.", u"OK", u"", u"");
        return;
    }
    // Hosting once makes the firewall ask the player now rather than in the middle of the first network
    // game; the notice explains the question. The notice's shown flag keeps the argument from probing
    // again in this run.
    if (setup.UnblockMessage || (AsciiLowerCase(FirstArgument) == "unblock" && !Parts.FirewallNoticeShown())) {
        TheApp.SetTickEnabled(false);
        TheApp.SetBorderless(true);
        TheApp.SetPosition(0, 0);
        TheApp.SetClientSize(0, 0);
        Parts.ProbeFirewall(FirewallProbePort);
        setup.UnblockMessage = false;
        Parts.ShowFirewallNotice();
        return;
    }
    if (ActivationClick && !setup.FullScreen) {
        ActivationClick = false;
        TheApp.Raise();
    }
    if (!DeviceLayerAvailable()) {
        StartupFailed = true;
        MessageForm.CloseAction = [this] { ExitNoDirectX(); };
        ShowStartupMessage(1, Text(905), Text(841), u"", u"");
        TheApp.SetTickEnabled(false);
        return;
    }
    if (!FullscreenAsked && setup.ShowFullscreenDialog && setup.FullScreen) {
        FullscreenAsked = true;
        MessageForm.CloseAction = nullptr;
        ShowStartupMessage(1, Text(1365), Text(1366), Text(1367), Text(1368));
        TheApp.SetTickEnabled(false);
        return;
    }

    StartupPending = false;
    StartGame();
    // Raising the process priority needs privileges a player does not have here; a setting of high
    // priority keeps only its 1 ms pause at the end of each tick.
    Parts.ResetMatchSettings();
    Parts.LevelRestart(false, false);
    Parts.LevelSetAllBots();
    ForceOneStep = true;
    DeactivationConnected = true;
    TheApp.Raise();
    ForceOneStep = true;
}

bool TForm1::CheckLevelFiles() {
    Trace(TraceMainForm + 21);
    const std::string root = MassFile != nullptr ? MassFile->DataRoot() : std::string();
    for (int32_t i = 0; i < Parts.LevelTableCount(); ++i) {
        if (!DataFileExists(root + "Levels\\" + Parts.LevelTableFile(i))) {
            return false;
        }
    }
    return true;
}

bool TForm1::DeviceLayerAvailable() const {
    Trace(TraceMainForm + 22);
    return TheApp.HasWindow() || Window == WindowStatus::NoVideo;
}

void TForm1::CreateDevice(int32_t width, int32_t height) {
    Trace(TraceMainForm + 23);
    RendererCreated = true;
    DeviceCreated = Parts.CreateDevice(width, height);
}

void TForm1::StartGame() {
    Trace(TraceMainForm + 24);
    if (!GameStarted) {
        GameStarted = true;
        CurrentRandom().RandSeed = static_cast<uint32_t>(TheClock.NowMs());
        if (Setup != nullptr && !Setup->FullScreen) {
            SetWindowedMode();
        } else {
            SwitchToSelectedFullscreenMode();
        }
        PlaceRenderPanel();
        CreateDevice(PanelWidth, PanelHeight);
        Parts.CreateSoundMan();
        Parts.CreateGameMan();
        Parts.CreateWizMenu();
        Parts.InitNetwork();
    }
    // The menu's background level goes into one slot and the logo into the other, which stays current.
    Parts.SetLoadingFades(true, false);
    Parts.LoadLevel(Parts.LevelTableFile(MenuBackgroundLevel));
    Parts.SetOtherSlotActive();
    Parts.SetLoadingFades(false, true);
    const std::string root = MassFile != nullptr ? MassFile->DataRoot() : std::string();
    Parts.LoadLevel(root + "Levels\\Logo.map");
    if (!FirstLogoShown) {
        FirstLogoShown = true;
        Parts.LevelShowFirstLogo();
    }
}

void TForm1::SwitchToSelectedFullscreenMode() {
    Trace(TraceMainForm + 25);
    if (Setup == nullptr) {
        return;
    }
    TDisplayMode mode{Setup->ResolutionX, Setup->ResolutionY, Setup->ColorDepth, Setup->Frequency};
    const int32_t monitor = Setup->SelectedMonitor;
    if (monitor >= 0 && static_cast<size_t>(monitor) < Setup->Monitors.size()) {
        const std::vector<TDisplayMode>& modes = Setup->Monitors[static_cast<size_t>(monitor)].Modes;
        if (Setup->SelectedMode >= 0 && static_cast<size_t>(Setup->SelectedMode) < modes.size()) {
            mode = modes[static_cast<size_t>(Setup->SelectedMode)];
        }
    }
    SetFullscreenMode(mode.Width, mode.Height, mode.BitsPerPixel, mode.Frequency, monitor);
}

bool TForm1::SetFullscreenMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t frequency,
                               [[maybe_unused]] int32_t monitor) {
    Trace(TraceMainForm + 26);
    const bool deviceExisted = DeviceCreated;
    if (RendererCreated) {
        Parts.ReleaseDevice();
        DeviceCreated = false;
    }
    if (Setup != nullptr && Setup->DisplayChanged) {
        RestoreDisplayMode();
    }
    DisplaySwitching = true;
    int32_t screenWidth = width;
    int32_t screenHeight = height;
    if (Setup != nullptr) {
        Setup->SetResolutionX(width);
        Setup->SetResolutionY(height);
        if (bitsPerPixel != 0) {
            Setup->ColorDepth = bitsPerPixel;
        }
        if (frequency != 0) {
            Setup->Frequency = frequency;
        }
        screenWidth = Setup->ResolutionX;
        screenHeight = Setup->ResolutionY;
    }
    // No tick may run against a missing device while the display changes.
    TheApp.SetTickEnabled(false);
    // The app's full-screen call covers a display and moves the window to its origin. The options pick
    // the monitor of the settings (the given one) kept within the monitors present.
    const bool switched = TheApp.SetFullscreen(OptionsForm.SelectedMonitor());
    TheApp.SetBorderless(true);
    TheApp.SetClientSize(screenWidth, screenHeight);
    TheApp.SetAlwaysOnTop(true);
    PlaceRenderPanel();
    if (deviceExisted) {
        CreateDevice(screenWidth, screenHeight);
    }

    DisplaySwitching = false;
    if (Setup != nullptr) {
        Setup->DisplayChanged = true;
        Setup->FullScreen = true;
    }
    TheApp.SetTickEnabled(true);
    // The callers ignore a refusal: the window is borderless at the monitor either way.
    return switched;
}

bool TForm1::SetWindowedMode() {
    Trace(TraceMainForm + 27);
    const bool deviceExisted = DeviceCreated;
    DisplaySwitching = true;
    if (RendererCreated) {
        Parts.ReleaseDevice();
        DeviceCreated = false;
    }
    RestoreDisplayMode();
    TheApp.SetAlwaysOnTop(true);
    TheApp.SetBorderless(false);
    TheApp.SetResizable(true);
    if (Setup != nullptr) {
        Setup->SetResolutionX(WindowedWidth);
        Setup->SetResolutionY(WindowedHeight);
    }
    TheApp.SetClientSize(WindowedWidth, WindowedHeight);
    if (Setup != nullptr) {
        Setup->DisplayChanged = false;
        Setup->FullScreen = false;
        Setup->SetScreenCorrection(1);
    }
    if (deviceExisted) {
        CreateDevice(WindowedWidth, WindowedHeight);
    }
    DisplaySwitching = false;
    return true;
}

void TForm1::RestoreDisplayMode() {
    Trace(TraceMainForm + 28);
    if (Setup == nullptr || !Setup->DisplayChanged) {
        return;
    }
    TheApp.SetWindowed();
    Setup->DisplayChanged = false;
}

void TForm1::PlaceRenderPanel() {
    Trace(TraceMainForm + 29);
    if (Setup != nullptr) {
        SetRenderPanelBounds(0, 0, Setup->ResolutionX, Setup->ResolutionY);
    }
}

void TForm1::SetRenderPanelBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    Trace(TraceMainForm + 30);
    PanelLeft = left;
    PanelTop = top;
    PanelWidth = width;
    PanelHeight = height;
}

void TForm1::ClipPlayerCursor(int32_t steps) {
    Trace(TraceMainForm + 31);
    CursorClipCounter += steps;
    if (CursorClipCounter <= 50) {
        return;
    }
    CursorClipCounter = 0;
    // The cursor is confined to a mouse player's view only in a match with the menu closed; the views of
    // the local players come with the match views, and until then the cursor stays free.
    if (!Parts.HasLevel() || !Parts.InMatch() || Parts.MenuVisible()) {
        return;
    }
}

void TForm1::ApplicationActivate() {
    Trace(TraceMainForm + 32);
    if (QuitRequested) {
        return;
    }
    Input.ClearKeyStates();
    Input.PollPresentJoysticks();
    TheApp.SetTickEnabled(true);
}

void TForm1::ApplicationDeactivate() {
    Trace(TraceMainForm + 33);
    ActivationClick = true;
}

void TForm1::Guarded(const std::function<void()>& work) {
    Trace(TraceMainForm + 34);
    try {
        work();
    } catch (const std::exception& error) {
        ReportError(error.what());
    } catch (...) {
        ReportError("Unknown error");
    }
}

void TForm1::RunTick() {
    Trace(TraceMainForm + 35);
    Guarded([this] { Timer1Timer(); });
}

void TForm1::HandleEvent(const AppEvent& event) {
    Trace(TraceMainForm + 36);
    Guarded([this, &event] {
        switch (event.Type) {
        case AppEventType::CloseRequested:
            Close();
            break;
        case AppEventType::FocusGained:
            ApplicationActivate();
            break;
        case AppEventType::FocusLost:
            // Connected once the start-up has finished: its messages take the focus on purpose.
            if (DeactivationConnected) {
                ApplicationDeactivate();
            }
            break;
        default:
            break;
        }
    });
}

void TForm1::ShowPendingMessages() {
    Trace(TraceMainForm + 37);
    Guarded([] { ShowPendingMessage(); });
}

void TForm1::MonitorHooks::RestoreDisplayMode() {
    Trace(TraceMainForm + 38);
    Form.RestoreDisplayMode();
}

void TForm1::MonitorHooks::MoveMainWindow(int32_t left, int32_t top) {
    Trace(TraceMainForm + 39);
    Form.TheApp.SetPosition(left, top);
}

void TForm1::MonitorHooks::SetFullscreenMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t frequency,
                                             int32_t monitor) {
    Trace(TraceMainForm + 40);
    Form.SetFullscreenMode(width, height, bitsPerPixel, frequency, monitor);
}

} // namespace wx
