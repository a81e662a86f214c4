// The game program.
//
// The entry prepares what the whole process shares (the network data lock, the single-instance lock, the
// folders, the error log, the floating-point mode, the random generator), creates the settings, the archive
// set and the forms, and runs the message loop until the main form closes. The main form's timer does the
// rest: its first ticks run the start-up checks, and a start that stops with a message ends with a failure
// status.

#include "core/declars.h"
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
#include "platform/app.h"
#include "platform/displays.h"
#include "platform/folders.h"
#include "platform/fpu.h"
#include "platform/joysticks.h"
#include "platform/single_instance.h"
#include "tools/color_pick.h"
#include "tools/editor_tools.h"
#include "tools/obj_lib.h"
#include "tools/status.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* UserFolderName = "Wobbix Tournament files";
// Names a data root of its own, for a data set built beside the program or for the tests.
constexpr const char* DataRootVariable = "WOBBIX_DATA_ROOT";

std::string DataRootFolder(const std::string& programFolder) {
    const char* chosen = std::getenv(DataRootVariable);
    if (chosen == nullptr || *chosen == '\0') {
        return programFolder;
    }
    std::string root = chosen;
    if (root.back() != '/') {
        root += '/';
    }
    return root;
}

uint32_t ClockReading() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

} // namespace

int main(int argc, char** argv) {
    using namespace wx;

    // NetDataLock (core/net_data_lock.h) is a static object, so it exists before anything here runs.
    const std::string programFolder = ProgramFolder();
    const std::string userFolder = UserFolder(UserFolderName);
    const std::string dataRoot = DataRootFolder(programFolder);

    // The lock takes the place of the search for a window with the game's caption; its file falls back to
    // the user folder, which is why the folders come first. The start-up goes on either way: the first
    // tick tells the player and ends.
    SingleInstanceLock instanceLock;
    if (instanceLock.Acquire(TForm1::Caption, userFolder) == InstanceStatus::HeldByOther) {
        OtherInstanceFound = true;
    }

    SetErrorLogPath(userFolder + std::string(GameErrorLogFileName));
    InstallCrashHandlers();
    ResetFloatingPointMode();
    InitDeclars(ClockReading());
    auto globalSys = std::make_unique<CGlobalSys>();
    GlobalSys = globalSys.get();

    // The settings select the language while they are read, so the hooks are in place before them.
    ConnectLanguageHooks();
    SdlDisplayEnumerator displays;
    auto setup = std::make_unique<TSetup>(userFolder, displays);
    Setup = setup.get();
    auto massFile = std::make_unique<TMassFile>(dataRoot);
    MassFile = massFile.get();

    // The objects are made first so that each form can reach the others; their creation events then run
    // in the order the forms are created. The network status window and the firewall notice come with the
    // game parts.
    App app;
    TStartForm startForm;
    TOptionsForm optionsForm(displays);
    TMessageForm messageForm(app);
    std::unique_ptr<TGameParts> parts = CreateGameParts(app);
    SdlJoystickBackend joystickBackend;
    Joysticks.SetBackend(&joystickBackend);
    TForm1 form1(app, app.GetClock(), *parts, displays, messageForm, optionsForm, startForm);
    form1.SetFirstArgument(argc > 1 ? argv[1] : "");

    form1.FormCreate();
    TEditor editor;
    Editor = &editor;
    TColorPicker colorPicker;
    ColorPicker = &colorPicker;
    // The texture registry and the material table are created with their own units.
    TStatus status;
    Status = &status;
    TObjLib objLib(dataRoot);
    ObjLib = &objLib;
    optionsForm.FormCreate();

    app.SetTickHandler([&form1] { form1.RunTick(); });
    app.SetEventHandler([&form1](const AppEvent& event) { form1.HandleEvent(event); });
    form1.FormShow();
    app.Run([&form1] { form1.ShowPendingMessages(); });

    Joysticks.SetBackend(nullptr);
    ObjLib = nullptr;
    Status = nullptr;
    ColorPicker = nullptr;
    Editor = nullptr;
    const int exitStatus = form1.ExitStatus();
    MassFile = nullptr;
    Setup = nullptr;
    GlobalSys = nullptr;
    return exitStatus;
}
