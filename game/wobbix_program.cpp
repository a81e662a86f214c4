#include "game/wobbix_program.h"

#include "core/declars.h"
#include "core/game_usage.h"
#include "core/global_sys.h"
#include "core/joystick.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/message_dlg.h"
#include "core/net_data_lock.h"
#include "core/options_form.h"
#include "core/setup.h"
#include "core/start_form.h"
#include "core/trace.h"
#include "game/game_parts.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "media/tex_lib.h"
#include "platform/displays.h"
#include "platform/folders.h"
#include "platform/fpu.h"
#include "platform/joysticks.h"
#include "platform/png_write.h"
#include "platform/single_instance.h"
#include "tools/color_pick.h"
#include "tools/editor_tools.h"
#include "tools/obj_lib.h"
#include "tools/status.h"
#include "world/particle_paths.h"
#include "world/water.h"
#include "world/wind.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace wx {

namespace {

constexpr const char* UserFolderName = "Wobbix Tournament files";
// Names a data root of its own, for a data set built beside the program or for the tests.
constexpr const char* DataRootVariable = "WOBBIX_DATA_ROOT";

std::string WithSeparator(std::string folder) {
    Trace(TraceWobbixProgram + 0);
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string ChosenDataRoot(const TProgramOptions& options, const std::string& programFolder) {
    Trace(TraceWobbixProgram + 1);
    if (!options.DataRoot.empty()) {
        return WithSeparator(options.DataRoot);
    }
    const char* chosen = std::getenv(DataRootVariable);
    if (chosen == nullptr || *chosen == '\0') {
        return programFolder;
    }
    return WithSeparator(chosen);
}

std::string ChosenUserFolder(const TProgramOptions& options, std::string& ownFolder) {
    Trace(TraceWobbixProgram + 2);
    if (options.TemporaryUserFolder) {
        std::string pattern = (std::filesystem::temp_directory_path() / "wobbix-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            ownFolder = pattern;
            return WithSeparator(pattern);
        }
    }
    if (options.UserFolder.empty()) {
        return UserFolder(UserFolderName);
    }
    // A tool's own folder is made as the player's is: readable by its owner alone.
    mkdir(options.UserFolder.c_str(), 0700);
    return WithSeparator(options.UserFolder);
}

uint32_t ClockReading() {
    Trace(TraceWobbixProgram + 3);
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

} // namespace

TWobbixProgram::TWobbixProgram(TProgramOptions options) : Options(std::move(options)) {
    Trace(TraceWobbixProgram + 4);
    // The main loop's globals as a process starts with them, so that a second program made in one process
    // (a test's) starts as the first did.
    StartupPending = true;
    QuitRequested = false;
    OtherInstanceFound = false;
    FullscreenAsked = false;
    TickSteps = 0;
    ForceOneStep = false;
    MainLoopCommand = 0;
    DisplaySwitching = false;
    // NetDataLock (core/net_data_lock.h) is a static object, so it exists before anything here runs.
    ProgramFolderPath = ProgramFolder();
    UserFolderPath = ChosenUserFolder(Options, OwnUserFolder);
    DataRootFolder = ChosenDataRoot(Options, ProgramFolderPath);

    // The lock takes the place of the search for a window with the game's caption; it lies in the folder of
    // the settings it guards, so every copy that would write them finds it. The start-up goes on either way: the first
    // tick tells the player and ends.
    InstanceLock = std::make_unique<SingleInstanceLock>();
    if (InstanceLock->Acquire(TForm1::Caption, UserFolderPath) == InstanceStatus::HeldByOther) {
        OtherInstanceFound = true;
    }

    SetErrorLogPath(UserFolderPath + std::string(GameErrorLogFileName));
    InstallCrashHandlers();
    ResetFloatingPointMode();
    // The tables made at start-up: the clock seed and the easing table, the winds' gusts, the bubbles' wobble
    // and the particles' paths (made from the wobble).
    InitDeclars(ClockReading());
    InitWindGusts();
    InitBubbleWobble();
    InitParticlePaths();
    OwnGlobalSys = std::make_unique<CGlobalSys>();
    GlobalSys = OwnGlobalSys.get();

    // The settings select the language while they are read, so the hooks are in place before them.
    ConnectLanguageHooks();
    Displays = std::make_unique<SdlDisplayEnumerator>();
    OwnSetup = std::make_unique<TSetup>(UserFolderPath, *Displays);
    Setup = OwnSetup.get();
    if (Options.FirstStartDone) {
        Setup->UnblockMessage = false;
        Setup->ShowFullscreenDialog = false;
        Setup->FullScreen = false;
    }
    OwnMassFile = std::make_unique<TMassFile>(DataRootFolder);
    MassFile = OwnMassFile.get();

    OwnApp = Options.MainClock != nullptr ? std::make_unique<App>(*Options.MainClock) : std::make_unique<App>();

    // The objects are made first so that each form can reach the others; their creation events then run in
    // the order the forms are created. The network status window and the firewall notice come with the game
    // parts.
    StartForm = std::make_unique<TStartForm>();
    OptionsForm = std::make_unique<TOptionsForm>(*Displays);
    MessageForm = std::make_unique<TMessageForm>(*OwnApp);
    OwnParts = std::make_unique<TWobbixParts>(*OwnApp);
    OwnParts->FramePresented = Options.FramePresented;
    OwnParts->UserFolder = UserFolderPath;
    JoystickBackend = std::make_unique<SdlJoystickBackend>();
    Joysticks.SetBackend(JoystickBackend.get());
    Form1 = std::make_unique<TForm1>(*OwnApp, OwnApp->GetClock(), *OwnParts, *Displays, *MessageForm, *OptionsForm,
                                     *StartForm);
    Form1->SetFirstArgument(Options.Arguments.empty() ? std::string() : Options.Arguments.front());
    // The menu's website buttons put the game window away through the form.
    OwnParts->MinimizeWindow = [form = Form1.get()] { form->MinimizeApp(); };

    Form1->FormCreate();
    OwnEditor = std::make_unique<TEditor>();
    Editor = OwnEditor.get();
    OwnColorPicker = std::make_unique<TColorPicker>();
    ColorPicker = OwnColorPicker.get();
    // The texture registry reads its library file through the archive set; the material table is loaded with
    // its unit.
    OwnTexLib = std::make_unique<TTexLib>(MDX, DataRootFolder);
    TexLib = OwnTexLib.get();
    ResourceUsers = std::make_unique<TMediaResourceUsers>(*OwnTexLib, AllMeshes());
    OwnStatus = std::make_unique<TStatus>();
    Status = OwnStatus.get();
    OwnObjLib = std::make_unique<TObjLib>(DataRootFolder);
    ObjLib = OwnObjLib.get();
    OptionsForm->FormCreate();

    ConnectRenderer();
    OwnApp->SetTickHandler([this] { Form1->RunTick(); });
    OwnApp->SetEventHandler([this](const AppEvent& event) { Form1->HandleEvent(event); });
}

TWobbixProgram::~TWobbixProgram() {
    Trace(TraceWobbixProgram + 5);
    OwnApp->SetTickHandler({});
    OwnApp->SetEventHandler({});
    if (!Form1->Closed()) {
        Form1->Close();
    }
    // The parts go first: the game manager frees the levels, whose meshes and textures still need the
    // registry and the renderer; then the renderer lets its device go while the window still exists.
    MDX.SetFrameDrawer(nullptr);
    OwnParts.reset();
    Joysticks.SetBackend(nullptr);
    ObjLib = nullptr;
    OwnObjLib.reset();
    Status = nullptr;
    OwnStatus.reset();
    DisconnectRenderer();
    ResourceUsers.reset();
    TexLib = nullptr;
    OwnTexLib.reset();
    ColorPicker = nullptr;
    OwnColorPicker.reset();
    Editor = nullptr;
    OwnEditor.reset();
    MDX.SetDevice(nullptr);
    Form1.reset();
    JoystickBackend.reset();
    MessageForm.reset();
    OptionsForm.reset();
    StartForm.reset();
    OwnApp.reset();
    MassFile = nullptr;
    OwnMassFile.reset();
    Setup = nullptr;
    OwnSetup.reset();
    Displays.reset();
    GlobalSys = nullptr;
    OwnGlobalSys.reset();
    InstanceLock.reset();
    if (!OwnUserFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(OwnUserFolder, ignored);
    }
}

void TWobbixProgram::ConnectRenderer() {
    Trace(TraceWobbixProgram + 6);
    // The renderer lives for the whole process; the program gives it the level to draw, the place to move the
    // window to when a device can only be made on another monitor, and the level's frame hooks their form.
    MDX.SetFrameDrawer(&OwnParts->LevelFrame());
    MDX.SetResourceUsers(ResourceUsers.get());
    App& app = *OwnApp;
    TDeviceHost host;
    host.Displays = Displays.get();
    host.MoveMainWindow = [&app](const DisplayBounds& bounds) {
        app.SetPosition(bounds.Left, bounds.Top);
        app.SetClientSize(bounds.Width, bounds.Height);
    };
    MDX.SetHost(std::move(host));
    TForm1& form = *Form1;
    TLevel::FrameHooks.SetRenderPanelBounds = [&form](int32_t left, int32_t top, int32_t width, int32_t height) {
        form.SetRenderPanelBounds(left, top, width, height);
    };
    // The loading screen's throttle and the blocking splashes read and wait on the main timer's clock.
    Clock& clock = app.GetClock();
    TLevel::FrameHooks.TickCount = [&clock] { return static_cast<uint32_t>(clock.NowMs()); };
    TLevel::FrameHooks.Sleep = [&clock](uint32_t milliseconds) { clock.Wait(milliseconds); };
}

void TWobbixProgram::DisconnectRenderer() {
    Trace(TraceWobbixProgram + 7);
    MDX.SetFrameDrawer(nullptr);
    MDX.SetResourceUsers(nullptr);
    MDX.SetHost(TDeviceHost{});
    TLevel::FrameHooks.SetRenderPanelBounds = {};
    TLevel::FrameHooks.TickCount = {};
    TLevel::FrameHooks.Sleep = {};
}

TGameParts& TWobbixProgram::Parts() {
    Trace(TraceWobbixProgram + 8);
    return *OwnParts;
}

void TWobbixProgram::Show() {
    Trace(TraceWobbixProgram + 9);
    Form1->FormShow();
}

int TWobbixProgram::Run() {
    Trace(TraceWobbixProgram + 10);
    Show();
    TForm1& form = *Form1;
    OwnApp->Run([&form] { form.ShowPendingMessages(); });
    return Form1->ExitStatus();
}

bool TWobbixProgram::RunPass(int64_t maxWaitMs) {
    Trace(TraceWobbixProgram + 11);
    const bool ticked = OwnApp->RunOnce(maxWaitMs);
    Form1->ShowPendingMessages();
    return ticked;
}

bool TWobbixProgram::Closed() const {
    Trace(TraceWobbixProgram + 12);
    return Form1->Closed();
}

int TWobbixProgram::ExitStatus() const {
    Trace(TraceWobbixProgram + 13);
    return Form1->ExitStatus();
}

namespace {

// The end-to-end tests' view of the running game: WOBBIX_FRAME_CAPTURE names a folder, and
// WOBBIX_FRAME_CAPTURE_AT a list "KEY@STEP,KEY@STEP" of levels (by their upper-case file name without
// folder and extension) and steps; the first frame the main loop presents of each level at or after its step
// is written there as KEY-STEP.png, with the step the frame shows.
class TFrameCapture {
public:
    static std::unique_ptr<TFrameCapture> FromEnvironment() {
        Trace(TraceWobbixProgram + 14);
        const char* folder = std::getenv("WOBBIX_FRAME_CAPTURE");
        const char* list = std::getenv("WOBBIX_FRAME_CAPTURE_AT");
        if (folder == nullptr || *folder == '\0' || list == nullptr) {
            return nullptr;
        }
        auto capture = std::make_unique<TFrameCapture>();
        capture->Folder = WithSeparator(folder);
        std::string_view rest = list;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string_view item = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            const size_t at = item.find('@');
            int32_t step = 0;
            if (at == std::string_view::npos ||
                std::from_chars(item.data() + at + 1, item.data() + item.size(), step).ec != std::errc()) {
                continue;
            }
            capture->Wanted.push_back({std::string(item.substr(0, at)), step, false});
        }
        return capture;
    }

    void FramePresented() {
        Trace(TraceWobbixProgram + 15);
        if (CurrentLevel == nullptr || MDX.Device() == nullptr) {
            return;
        }
        for (TWantedFrame& wanted : Wanted) {
            if (wanted.Written || wanted.Key != CurrentLevel->Key || CurrentLevel->Tick < wanted.Step) {
                continue;
            }
            std::vector<uint8_t> rgba;
            int32_t width = 0;
            int32_t height = 0;
            if (MDX.Device()->ReadBackBuffer(rgba, width, height)) {
                WritePng(Folder + wanted.Key + "-" + std::to_string(CurrentLevel->Tick) + ".png", rgba, width, height);
            }
            wanted.Written = true;
        }
    }

private:
    struct TWantedFrame {
        std::string Key;
        int32_t Step = 0;
        bool Written = false;
    };
    std::string Folder;
    std::vector<TWantedFrame> Wanted;
};

} // namespace

int RunWobbixProgram(int argc, char** argv) {
    Trace(TraceWobbixProgram + 16);
    if (ShowGameUsageIfAsked(argc, argv)) {
        return 0;
    }
    TProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        options.Arguments.emplace_back(argv[i]);
    }
    const std::unique_ptr<TFrameCapture> capture = TFrameCapture::FromEnvironment();
    if (capture != nullptr) {
        options.FramePresented = [&capture] { capture->FramePresented(); };
    }
    TWobbixProgram program(std::move(options));
    return program.Run();
}

} // namespace wx
