#include "core/main_form.h"

#include "platform/process_priority.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/game_parts.h"
#include "core/joystick.h"
#include "core/mass_file.h"
#include "core/message_dlg.h"
#include "core/options_form.h"
#include "core/start_form.h"
#include "core/texts.h"
#include "core/trace.h"
#include "platform/fpu.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/process_priority.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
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

// The key and mouse events share their shift bits with the platform's key modifiers.
static_assert(uint32_t{ShiftKeyShift} == uint32_t{KeyModShift} && uint32_t{ShiftKeyAlt} == uint32_t{KeyModAlt} &&
              uint32_t{ShiftKeyCtrl} == uint32_t{KeyModCtrl});
// Levels the keys treat specially, by title.
constexpr const char* TutorialTitle = "TUTORIAL";
constexpr const char* TutorialDoneTitle = "tutorial done...";
constexpr const char* LogoTitle = "LOGO";
// The logo can be skipped once it has run this many steps.
constexpr int32_t LogoSkipSteps = 20;
constexpr int32_t HighestDetails = 2;
constexpr int32_t PracticeEndFadeSteps = 25;
constexpr const char* PracticeEndAction = "finish practise";
// A burst of datagrams cannot hold up the tick: the rest waits for the next one.
constexpr int32_t MostDatagramsPerTick = 16;
// The mouse device of the players' input settings; the combined scheme (CombinedDevice) steers with it too.
constexpr int32_t MouseDevice = 2;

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

TForm1::TForm1(App& app, Clock& clock, TGameParts& parts, DisplayEnumerator& displays, TMessageForm& messageForm,
               TOptionsForm& optionsForm, TStartForm& startForm, TMainFormInput* input)
    : TheApp(app), TheClock(clock), Parts(parts), MessageForm(messageForm), OptionsForm(optionsForm),
      StartForm(startForm), Displays(displays), Input(input != nullptr ? *input : DefaultInput), Hooks(*this) {
    Trace(TraceMainForm + 2);
    GameMouse.Parts = &parts;
}

TForm1::TForm1(App& app, Clock& clock, TGameParts& parts, TMessageForm& messageForm, TOptionsForm& optionsForm,
               TStartForm& startForm, TMainFormInput* input)
    : TheApp(app), TheClock(clock), Parts(parts), MessageForm(messageForm), OptionsForm(optionsForm),
      StartForm(startForm), Displays(NoDisplays), Input(input != nullptr ? *input : DefaultInput), Hooks(*this) {
    Trace(TraceMainForm + 3);
    GameMouse.Parts = &parts;
}

TForm1::~TForm1() {
    Trace(TraceMainForm + 4);
    if (GameMouse.Parts == &Parts) {
        GameMouse.Parts = nullptr;
    }
    if (Setup != nullptr && Setup->MonitorHooks == &Hooks) {
        Setup->MonitorHooks = nullptr;
    }
}

void TForm1::FormCreate() {
    Trace(TraceMainForm + 5);
    WindowParams params;
    params.CaptionUtf8 = Caption;
    params.Left = WindowLeft;
    params.Top = WindowTop;
    params.ClientWidth = WindowedWidth;
    params.ClientHeight = WindowedHeight;
    params.Resizable = true;
    // The device layer draws through OpenGL on this window.
    params.OpenGl = true;
    Window = TheApp.CreateWindow(params);
    if (Setup != nullptr) {
        Setup->MonitorHooks = &Hooks;
    }
}

void TForm1::FormShow() {
    Trace(TraceMainForm + 6);
    TheApp.Show();
    if (!QuitRequested) {
        TheApp.SetTickEnabled(true);
    }
}

void TForm1::FormClose() {
    Trace(TraceMainForm + 7);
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
    Trace(TraceMainForm + 8);
    if (IsClosed) {
        return;
    }
    IsClosed = true;
    TheApp.SetTickEnabled(false);
    FormClose();
    TheApp.Stop();
}

void TForm1::InstancePing(int32_t wParam, int32_t lParam) {
    Trace(TraceMainForm + 9);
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
    Trace(TraceMainForm + 10);
    StartForm.OpenWebPage(GraphicsDriverPage);
    QuitRequested = true;
    Close();
}

void TForm1::FrameTimer() {
    Trace(TraceMainForm + 11);
    PreviousMs = CurrentMs;
    CurrentMs = TheClock.NowMs();
    // The first reading only starts the clock: the time since the machine started is no game time.
    // After a requested restart likewise.
    if (!ClockStarted || FrameClockResetRequested) {
        ClockStarted = true;
        FrameClockResetRequested = false;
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
    Trace(TraceMainForm + 12);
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
    PollLanDatagrams();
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
    // A level transition that a step began hands over before the next step, here rather than in the frame,
    // so that it comes at the same point whether a frame is drawn or not.
    if (Parts.LevelCaptureRequested()) {
        Parts.LevelHandOverTransition();
    }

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
    Trace(TraceMainForm + 13);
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
    Trace(TraceMainForm + 14);
    Parts.LevelCloseChatInput();
    Input.ClearKeyStates();
    Parts.MenuResetNavigation();
}

void TForm1::StepLoop(int32_t steps) {
    Trace(TraceMainForm + 15);
    for (int32_t i = 0; i < steps; ++i) {
        if (!RunOneStep()) {
            break;
        }
    }
}

bool TForm1::RunOneStep() {
    Trace(TraceMainForm + 16);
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
    Trace(TraceMainForm + 17);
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
    Trace(TraceMainForm + 18);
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
    Trace(TraceMainForm + 19);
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
    Trace(TraceMainForm + 20);
    TheApp.SetBorderless(true);
    TheApp.SetPosition(0, 0);
    TheApp.SetClientSize(formSize, formSize);
    MessageForm.ShowMessage(text, first, second, checkBox);
}

void TForm1::StartupTick() {
    Trace(TraceMainForm + 21);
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
    // The stored priority; where the user may not raise it the game runs on at normal priority.
    if (Setup != nullptr) {
        SetProcessPriority(Setup->AppPriority == HighPriority);
    }
    Parts.ResetMatchSettings();
    Parts.LevelRestart(false, false);
    Parts.LevelSetAllBots();
    ForceOneStep = true;
    DeactivationConnected = true;
    TheApp.Raise();
    ForceOneStep = true;
}

bool TForm1::CheckLevelFiles() {
    Trace(TraceMainForm + 22);
    const std::string root = MassFile != nullptr ? MassFile->DataRoot() : std::string();
    for (int32_t i = 0; i < Parts.LevelTableCount(); ++i) {
        if (!DataFileExists(root + "Levels\\" + Parts.LevelTableFile(i))) {
            return false;
        }
    }
    // The start-up plays the logo level first; without it there would be no level to start on.
    return DataFileExists(root + LogoLevelFile);
}

bool TForm1::DeviceLayerAvailable() const {
    Trace(TraceMainForm + 23);
    // Without any display the game runs headless and needs no device; with a window it needs one.
    if (!TheApp.HasWindow()) {
        return Window == WindowStatus::NoVideo;
    }
    return Parts.GraphicsAvailable();
}

void TForm1::CreateDevice(int32_t width, int32_t height) {
    Trace(TraceMainForm + 24);
    RendererCreated = true;
    DeviceCreated = Parts.CreateDevice(width, height);
    if (!DeviceCreated) {
        ReportDeviceFailure();
    }
}

void TForm1::ReportDeviceFailure() {
    Trace(TraceMainForm + 25);
    // A window that can never show a picture is no game: the player is told, as when the machine has no usable
    // graphics at all, and the program ends with a failure status. Headless, there is nothing to draw into.
    if (!TheApp.HasWindow() || StartupFailed) {
        return;
    }
    StartupFailed = true;
    TheApp.SetTickEnabled(false);
    MessageForm.CloseAction = [this] { ExitNoDirectX(); };
    MessageForm.ShowMessage(Text(905), Text(841), u"", u"");
}

void TForm1::StartGame() {
    Trace(TraceMainForm + 26);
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
    Parts.LoadLevel(root + LogoLevelFile);
    if (!FirstLogoShown) {
        FirstLogoShown = true;
        Parts.LevelShowFirstLogo();
    }
}

void TForm1::SwitchToSelectedFullscreenMode() {
    Trace(TraceMainForm + 27);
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

int32_t TForm1::SwitchedDisplay(int32_t monitor) {
    Trace(TraceMainForm + 28);
    if (monitor >= 0 && monitor < Displays.DisplayCount()) {
        return monitor;
    }
    // A monitor that is not present (the primary one's -1, or one unplugged since the settings were
    // written) would switch nothing and place the window nowhere: the options' choice stands in for it.
    return OptionsForm.SelectedMonitor();
}

void TForm1::RebuildAfterSwitch(int32_t width, int32_t height) {
    Trace(TraceMainForm + 29);
    // Making the device also restores what was released with it: buffers, textures and meshes.
    CreateDevice(width, height);
    if (Parts.HasLevel() && Setup != nullptr) {
        Parts.LevelSetViewport(Setup->ResolutionX, Setup->ResolutionY, Setup->CorrectedWidth, Setup->CorrectedHeight);
        Parts.LevelUpdateCameras();
        Parts.LevelApplyDetailSettings();
    }
}

bool TForm1::SetFullscreenMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t frequency,
                               int32_t monitor) {
    Trace(TraceMainForm + 30);
    const bool deviceExisted = RendererCreated && DeviceCreated;
    if (RendererCreated) {
        Parts.ReleaseDevice();
        DeviceCreated = false;
    }
    if (Setup != nullptr && Setup->DisplayChanged) {
        RestoreDisplayMode();
    }
    DisplaySwitching = true;
    DisplayMode mode{width, height, bitsPerPixel, frequency};
    if (Setup != nullptr) {
        Setup->SetResolutionX(width);
        Setup->SetResolutionY(height);
        if (bitsPerPixel != 0) {
            Setup->ColorDepth = bitsPerPixel;
        }
        if (frequency != 0) {
            Setup->Frequency = frequency;
        }
        mode = DisplayMode{Setup->ResolutionX, Setup->ResolutionY, Setup->ColorDepth, Setup->Frequency};
    }
    const int32_t display = SwitchedDisplay(monitor);
    const DisplayBounds bounds = Displays.Bounds(display).value_or(DisplayBounds{});

    // No tick may run against a missing device while the display changes.
    TheApp.SetTickEnabled(false);
    const bool switched = Displays.SwitchMode(TheApp.NativeWindow(), display, mode);
    TheApp.SetBorderless(true);
    TheApp.SetPosition(bounds.Left, bounds.Top);
    TheApp.SetClientSize(mode.Width, mode.Height);
    TheApp.SetAlwaysOnTop(true);
    PlaceRenderPanel();
    RecreateWindow();
    if (deviceExisted) {
        RebuildAfterSwitch(mode.Width, mode.Height);
    }

    DisplaySwitching = false;
    if (Setup != nullptr) {
        Setup->DisplayChanged = true;
        Setup->FullScreen = true;
    }
    TheApp.SetTickEnabled(true);
    return switched;
}

bool TForm1::SetWindowedMode() {
    Trace(TraceMainForm + 31);
    const bool deviceExisted = RendererCreated && DeviceCreated;
    DisplaySwitching = true;
    if (RendererCreated) {
        Parts.ReleaseDevice();
        DeviceCreated = false;
    }
    RestoreDisplayMode();
    TheApp.SetAlwaysOnTop(true);
    TheApp.SetBorderless(false);
    TheApp.SetResizable(true);
    // The window stays where it is: leaving full screen keeps it on the monitor it covered.
    if (Setup != nullptr) {
        Setup->SetResolutionX(WindowedWidth);
        Setup->SetResolutionY(WindowedHeight);
    }
    TheApp.SetClientSize(WindowedWidth, WindowedHeight);
    if (Setup != nullptr) {
        Setup->DisplayChanged = false;
        Setup->FullScreen = false;
        // A window shows the picture at its own proportions.
        Setup->SetScreenCorrection(1);
    }
    if (deviceExisted) {
        RebuildAfterSwitch(WindowedWidth, WindowedHeight);
    }
    DisplaySwitching = false;
    return true;
}

void TForm1::RestoreDisplayMode() {
    Trace(TraceMainForm + 32);
    if (Setup == nullptr || !Setup->DisplayChanged) {
        return;
    }
    Displays.RestoreMode(TheApp.NativeWindow());
    Setup->DisplayChanged = false;
}

void TForm1::PlaceRenderPanel() {
    Trace(TraceMainForm + 33);
    if (Setup != nullptr) {
        SetRenderPanelBounds(0, 0, Setup->ResolutionX, Setup->ResolutionY);
    }
}

void TForm1::SetRenderPanelBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    Trace(TraceMainForm + 34);
    PanelLeft = left;
    PanelTop = top;
    PanelWidth = width;
    PanelHeight = height;
}

void TForm1::RecreateWindow() {
    Trace(TraceMainForm + 35);
    // Nothing to do here: the window takes a new border, size and stacking in place, and the device's
    // context stays bound to it, so no new window is needed after a switch.
}

void TForm1::FormResize() {
    Trace(TraceMainForm + 36);
    // A switch resizes the window itself and rebuilds everything that depends on the size afterwards.
    if (QuitRequested || !Parts.HasLevel() || DisplaySwitching || Setup == nullptr) {
        return;
    }
    // The size is read now rather than taken from the event: events of several changes may wait in the
    // queue, and only the last size is the window's.
    int32_t width = 0;
    int32_t height = 0;
    TheApp.GetClientSize(width, height);
    Setup->SetResolutionX(width);
    Setup->SetResolutionY(height);
    Parts.LevelSetViewport(Setup->ResolutionX, Setup->ResolutionY, Setup->CorrectedWidth, Setup->CorrectedHeight);
    if (RendererCreated && DeviceCreated) {
        DeviceCreated = Parts.ResetDevice(Setup->ResolutionX, Setup->ResolutionY);
        if (!DeviceCreated) {
            ReportDeviceFailure();
        }
    }
    const TLevelViewport view = Parts.LevelViewport();
    Parts.SetDeviceViewport(view.Left, view.Top, view.Width, view.Height);
    Parts.LevelApplyDetailSettings();
}

void TForm1::ClipPlayerCursor(int32_t steps) {
    Trace(TraceMainForm + 37);
    CursorClipCounter += steps;
    if (CursorClipCounter <= 50) {
        return;
    }
    CursorClipCounter = 0;
    if (!Parts.HasLevel() || !Parts.InMatch() || Parts.MenuVisible()) {
        TheApp.ConfineCursor(std::nullopt);
        return;
    }
    if (Setup == nullptr) {
        return;
    }
    const int32_t localHumans = std::min(Parts.LocalHumanCount(), HumanCount);
    for (int32_t i = 0; i < localHumans; ++i) {
        const int32_t device = Setup->HumanDevice[static_cast<size_t>(i)];
        if (device != MouseDevice && device != CombinedDevice) {
            continue;
        }
        const TLevelViewport view = Parts.LocalPlayerViewport(i);
        // A view that is not laid out yet keeps whatever clip there was.
        if (view.Width <= 0 || view.Height <= 0) {
            return;
        }
        // The margins leave the cursor room to reach the view's edge without leaving it: the window
        // border and the other players' views stay out of reach.
        const int32_t marginX = std::min(TruncInt(static_cast<double>(view.Width) * 0.05), 50);
        const int32_t marginY = std::min(TruncInt(static_cast<double>(view.Height) * 0.07), 50);
        // Client pixels: the confinement is relative to the window already.
        TheApp.ConfineCursor(
            CursorRect{view.Left + marginX, view.Top + marginY, view.Width - 2 * marginX, view.Height - 2 * marginY});
        return;
    }
}

void TForm1::MinimizeApp() {
    Trace(TraceMainForm + 38);
    TheApp.Minimize();
    // The window's own events of minimising are taken now, with no tick running in between.
    const bool tickWasEnabled = TheApp.TickEnabled();
    TheApp.SetTickEnabled(false);
    TheApp.RunOnce(0);
    TheApp.SetTickEnabled(tickWasEnabled);
}

void TForm1::ApplicationActivate() {
    Trace(TraceMainForm + 39);
    if (QuitRequested) {
        return;
    }
    Input.ClearKeyStates();
    Input.PollPresentJoysticks();
    TheApp.SetTickEnabled(true);
}

void TForm1::ApplicationDeactivate() {
    Trace(TraceMainForm + 40);
    ActivationClick = true;
}

void TForm1::Guarded(const std::function<void()>& work) {
    Trace(TraceMainForm + 41);
    try {
        work();
    } catch (const std::exception& error) {
        ReportError(error.what());
    } catch (...) {
        ReportError("Unknown error");
    }
}

void TForm1::RunTick() {
    Trace(TraceMainForm + 42);
    Guarded([this] { Timer1Timer(); });
}

void TForm1::HandleEvent(const AppEvent& event) {
    Trace(TraceMainForm + 43);
    Guarded([this, &event] {
        switch (event.Type) {
        case AppEventType::CloseRequested:
            Close();
            break;
        case AppEventType::WindowResized:
            FormResize();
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
            HandleInputEvent(event);
            break;
        }
    });
}

void TForm1::ShowPendingMessages() {
    Trace(TraceMainForm + 44);
    Guarded([] { ShowPendingMessage(); });
}

void TForm1::MonitorHooks::RestoreDisplayMode() {
    Trace(TraceMainForm + 45);
    Form.RestoreDisplayMode();
}

void TForm1::MonitorHooks::MoveMainWindow(int32_t left, int32_t top) {
    Trace(TraceMainForm + 46);
    Form.TheApp.SetPosition(left, top);
}

void TForm1::MonitorHooks::SetFullscreenMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t frequency,
                                             int32_t monitor) {
    Trace(TraceMainForm + 47);
    Form.SetFullscreenMode(width, height, bitsPerPixel, frequency, monitor);
}

void TMainFormInput::PollAllJoysticks() {
    Trace(TraceMainForm + 48);
    wx::PollAllJoysticks();
}

void TMainFormInput::PollPresentJoysticks() {
    Trace(TraceMainForm + 49);
    wx::PollPresentJoysticks();
}

void TMainFormInput::ClearKeyStates() {
    Trace(TraceMainForm + 50);
    wx::ClearKeyStates();
}

void TMainFormInput::LatchKeyStates() {
    Trace(TraceMainForm + 51);
    wx::LatchKeyStates();
}

void TMainFormInput::SetKeyState(int32_t keyCode, bool down) {
    Trace(TraceMainForm + 52);
    wx::SetKeyState(keyCode, down);
}

bool TMainFormInput::KeyPressedNow(int32_t keyCode) {
    Trace(TraceMainForm + 53);
    return wx::KeyPressedNow(keyCode);
}

bool TMainFormInput::KeyHeld(int32_t keyCode) {
    Trace(TraceMainForm + 54);
    return wx::KeyHeld(keyCode);
}

void TMainFormInput::GameMouseStep() {
    Trace(TraceMainForm + 55);
    GameMouse.Step(TickSteps);
}

void TForm1::HandleInputEvent(const AppEvent& event) {
    Trace(TraceMainForm + 56);
    const TShiftState keys = KeyModifiersOf(event.Modifiers);
    switch (event.Type) {
    case AppEventType::KeyDown: {
        const int32_t key = VirtualKeyOf(event.KeyCode, event.ScanCode);
        if (key != 0) {
            FormKeyDown(key, keys);
        }
        // Enter types a carriage return, as it does in a text field; Ctrl+Enter types none.
        if (key == VkReturn && (keys & ShiftKeyCtrl) == 0) {
            FormKeyPress(u'\r');
        }
        break;
    }
    case AppEventType::KeyUp: {
        const int32_t key = VirtualKeyOf(event.KeyCode, event.ScanCode);
        if (key != 0) {
            FormKeyUp(key, keys);
        }
        break;
    }
    case AppEventType::TextInput:
        for (const char16_t unit : TypedTextOf(event.Text)) {
            FormKeyPress(unit);
        }
        break;
    case AppEventType::MouseButtonDown:
    case AppEventType::MouseButtonUp: {
        // The side buttons are no keys of the game.
        TMouseButton button = TMouseButton::Left;
        TShiftState bit = ShiftButtonLeft;
        if (event.Button == 2) {
            button = TMouseButton::Middle;
            bit = ShiftButtonMiddle;
        } else if (event.Button == 3) {
            button = TMouseButton::Right;
            bit = ShiftButtonRight;
        } else if (event.Button != 1) {
            break;
        }
        if (event.Type == AppEventType::MouseButtonDown) {
            MouseButtons |= bit;
            FormMouseDown(button, MouseButtons | keys, event.X, event.Y);
        } else {
            MouseButtons &= ~bit;
            FormMouseUp(button, MouseButtons | keys, event.X, event.Y);
        }
        break;
    }
    case AppEventType::MouseMove:
        FormMouseMove(MouseButtons, event.X, event.Y);
        break;
    case AppEventType::MouseWheel:
        if (event.WheelY > 0) {
            FormMouseWheelUp();
        } else if (event.WheelY < 0) {
            FormMouseWheelDown();
        }
        break;
    default:
        break;
    }
}

bool TForm1::OnLogoLevelAfterStart() const {
    Trace(TraceMainForm + 57);
    return Parts.LevelNoMenu() && Parts.LevelKey() == LogoTitle && Parts.LevelTick() > LogoSkipSteps;
}

void TForm1::FormKeyDown(int32_t key, TShiftState shift) {
    Trace(TraceMainForm + 58);
    static_cast<void>(shift);
    if (!Parts.HasLevel()) {
        return;
    }
    // Levels are told apart by the name the program gives them (their key), not by the title their file shows.
    const std::string title = Parts.LevelKey();
    if (key == VkEscape && title == TutorialTitle) {
        MainLoopCommand = CommandTournamentMenu;
    }
    if (title == TutorialDoneTitle) {
        MainLoopCommand = CommandTournamentMenu;
    }
    if ((key == VkEscape || key == VkSpace || key == VkReturn) && OnLogoLevelAfterStart()) {
        Parts.LevelSkipLogo();
    }

    // The function keys change settings at once and are no keys of the game.
    switch (key) {
    case VkF3:
        if (Parts.NetworkGame()) {
            ChangeSplitScreenLayout();
        }
        return;
    case VkF1:
        if (Setup != nullptr) {
            Setup->Details = Setup->Details + 1 > HighestDetails ? 0 : Setup->Details + 1;
        }
        Parts.LevelApplyDetailSettings();
        if (Setup != nullptr) {
            Setup->SaveSettings();
        }
        return;
    case VkF2:
        if (Setup != nullptr) {
            Setup->Background = !Setup->Background;
            Setup->SaveSettings();
        }
        return;
    case VkF5:
        if (Parts.MatchPractice() && !Parts.LevelFadeActive()) {
            Parts.LevelStartFade(TransparentBlack, OpaqueBlack, PracticeEndFadeSteps, PracticeEndAction);
        }
        return;
    case VkReturn:
        // Ctrl+Enter belongs to the chat line and the player controls, not to the menu.
        if (!Input.KeyHeld(VkControl)) {
            Parts.SetMenuNavigation(TMenuNavigation::Enter);
        }
        break;
    case VkEscape:
        Parts.SetMenuNavigation(TMenuNavigation::Escape);
        break;
    case VkLeft:
        Parts.SetMenuNavigation(TMenuNavigation::Left);
        break;
    case VkUp:
        Parts.SetMenuNavigation(TMenuNavigation::Up);
        break;
    case VkRight:
        Parts.SetMenuNavigation(TMenuNavigation::Right);
        break;
    case VkDown:
        Parts.SetMenuNavigation(TMenuNavigation::Down);
        break;
    case VkDelete:
        Parts.SetMenuNavigation(TMenuNavigation::Delete);
        break;
    default:
        break;
    }

    if (key == VkBackspace && (Parts.LevelNameEntry() || Parts.LevelChatOpen())) {
        std::u16string text = Parts.LevelTypedText();
        if (!text.empty()) {
            text.pop_back();
            Parts.SetLevelTypedText(text);
            Parts.LevelPlayKeyDownSound();
            Parts.MenuCheckTextEntryFocus();
        }
    }
    Input.SetKeyState(key, true);
}

void TForm1::ChangeSplitScreenLayout() {
    Trace(TraceMainForm + 59);
    if (Setup == nullptr) {
        return;
    }
    // The viewport layout wraps the setting into its range.
    switch (Parts.LocalHumanCount()) {
    case 2:
        ++Setup->SplitScreens2;
        break;
    case 3:
        ++Setup->SplitScreens3;
        break;
    case 4:
        ++Setup->SplitScreens4;
        break;
    default:
        break;
    }
    Setup->SaveSettings();
}

void TForm1::FormKeyUp(int32_t key, TShiftState shift) {
    Trace(TraceMainForm + 60);
    static_cast<void>(shift);
    if (Parts.HasLevel()) {
        Input.SetKeyState(key, false);
    }
}

void TForm1::FormKeyPress(char16_t character) {
    Trace(TraceMainForm + 61);
    if (!Parts.HasLevel()) {
        return;
    }
    const bool nameEntry = Parts.LevelNameEntry();
    const bool chatOpen = Parts.LevelChatOpen();
    if (!nameEntry && !chatOpen) {
        return;
    }
    std::u16string text = Parts.LevelTypedText();
    // A name or a chat line never starts with a space.
    if (character == u' ' && text.empty()) {
        return;
    }
    if (character == u'\r') {
        Parts.LevelPlayReturnKeySound();
        return;
    }
    // Backspace takes effect on key-down, where it repeats.
    if (character == u'\b') {
        return;
    }
    if (character != u' ' && !Parts.FontHasChar(character)) {
        return;
    }
    text.push_back(character);
    Parts.SetLevelTypedText(text);
    Parts.MenuCheckTextEntryFocus();

    const size_t maxLength = static_cast<size_t>(std::max(Parts.LevelNameMaxLength(), 0));
    if (nameEntry && !chatOpen && text.size() > maxLength) {
        text.resize(maxLength);
        Parts.SetLevelTypedText(text);
        Parts.LevelPlayLineEndSound();
    } else if (character == u' ') {
        Parts.LevelPlaySpaceKeySound();
    } else {
        Parts.LevelPlayKeySound();
    }
    if (chatOpen) {
        FitChatLine(text);
    }
}

void TForm1::FitChatLine(std::u16string& text) {
    Trace(TraceMainForm + 62);
    const std::u16string prefix = Parts.LevelChatPrefix();
    const float width = Parts.LevelChatWidth();
    const size_t tries = text.size();
    bool cut = false;
    for (size_t i = 0; i < tries && !text.empty(); ++i) {
        if (Parts.FontTextWidth(prefix + text) <= width) {
            break;
        }
        text.pop_back();
        cut = true;
    }
    if (cut) {
        Parts.SetLevelTypedText(text);
    }
}

void TForm1::FormMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    Trace(TraceMainForm + 63);
    // The click that brings the game back from another application is no click in the game.
    if (ActivationClick) {
        ActivationClick = false;
        return;
    }
    switch (button) {
    case TMouseButton::Left:
        Input.SetKeyState(MouseLeftKey, true);
        break;
    case TMouseButton::Right:
        Input.SetKeyState(MouseRightKey, true);
        break;
    case TMouseButton::Middle:
        Input.SetKeyState(MouseMiddleKey, true);
        break;
    }
    if (!Parts.HasLevel()) {
        return;
    }
    if (OnLogoLevelAfterStart()) {
        Parts.LevelSkipLogo();
    }
    GameMouse.PanelWidth = PanelWidth;
    GameMouse.MouseMove(x, y, shift);
    Parts.MenuMouseDown(shift, x, y);
}

void TForm1::FormMouseMove(TShiftState shift, int32_t x, int32_t y) {
    Trace(TraceMainForm + 64);
    if (!Parts.HasLevel()) {
        return;
    }
    GameMouse.PanelWidth = PanelWidth;
    GameMouse.MouseMove(x, y, shift);
    Parts.MenuMouseMove(shift, x, y);
}

void TForm1::FormMouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    Trace(TraceMainForm + 65);
    switch (button) {
    case TMouseButton::Left:
        Input.SetKeyState(MouseLeftKey, false);
        break;
    case TMouseButton::Right:
        Input.SetKeyState(MouseRightKey, false);
        break;
    case TMouseButton::Middle:
        Input.SetKeyState(MouseMiddleKey, false);
        break;
    }
    if (Parts.HasLevel()) {
        GameMouse.PanelWidth = PanelWidth;
        GameMouse.MouseMove(x, y, shift);
    }
}

void TForm1::FormMouseWheelDown() {
    Trace(TraceMainForm + 66);
    Input.SetKeyState(WheelDownKey, true);
}

void TForm1::FormMouseWheelUp() {
    Trace(TraceMainForm + 67);
    Input.SetKeyState(WheelUpKey, true);
}

void TForm1::PollLanDatagrams() {
    Trace(TraceMainForm + 68);
    if (!Parts.HasNetwork() || !Parts.LanDiscoveryActive()) {
        LanSocketFailed = false;
        return;
    }
    if (!LanSocket.IsOpen()) {
        if (LanSocketFailed) {
            return;
        }
        if (!LanSocket.Open(LanPort)) {
            LanSocketFailed = true;
            return;
        }
    }
    std::array<uint8_t, LanDatagramLimit> buffer{};
    UdpDatagram datagram;
    for (int32_t i = 0; i < MostDatagramsPerTick && LanSocket.Receive(buffer, datagram); ++i) {
        if (datagram.Length <= LanDatagramLimit) {
            Parts.LanAnnouncementReceived(buffer.data(), datagram.Length, datagram.Address, datagram.Port);
        }
    }
}

} // namespace wx
