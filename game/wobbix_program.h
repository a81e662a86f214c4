#pragma once
// The game program as one object: the one place that builds the running game.
//
// The constructor does what the program's entry does, in its order: the single-instance lock, the folders,
// the error log, the floating-point mode, the random generator and the tables made at start-up, the
// settings and the archive set, then the forms (main form, editor, colour picker, texture registry,
// material table, status window, object library, start and options windows, message form, network status
// window and firewall notice) and every connection between the parts: the renderer's frame drawer, resource
// users and device host, the level's frame hooks and the main form's game parts. The main form's timer then
// does the rest: its first ticks run the start-up sequence, which makes the device, the sound manager, the
// game manager and the menu and loads the first levels.
//
// The game's entry runs the message loop. Tools and end-to-end tests build the same object and only add
// what they need around it: a clock they move themselves, a folder of their own for the settings, a capture
// of the presented frames, or passes of the loop run one at a time. Nothing the game itself does not do is
// set up anywhere else.

#include "platform/app.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wx {

class CGlobalSys;
class SdlDisplayEnumerator;
class SdlJoystickBackend;
class SingleInstanceLock;
class TColorPicker;
class TEditor;
class TForm1;
class TGameParts;
class TMassFile;
class TMessageForm;
class TObjLib;
class TOptionsForm;
class TSetup;
class TStartForm;
class TStatus;
class TMediaResourceUsers;
class TTexLib;
class TWobbixParts;

// What a tool or a test changes about the program it builds; the defaults are the game as a player starts it.
struct TProgramOptions {
    // The command-line arguments after the program's name; the first one may be "unblock".
    std::vector<std::string> Arguments;
    // The data root; empty: WOBBIX_DATA_ROOT, else the program's folder.
    std::string DataRoot;
    // The folder of the settings, the game save, the ping cache and the error log; empty: "Wobbix Tournament
    // files" in the player's Documents folder. Tools give a folder of their own, so that they never change
    // the player's settings or take the player's single-instance lock.
    std::string UserFolder;
    // Tools: the user folder is a new temporary folder of the program's own, removed when it goes.
    bool TemporaryUserFolder = false;
    // Tools and tests: the settings are those a player's first start leaves behind (the firewall notice seen,
    // the game in a window), so that no question is asked.
    bool FirstStartDone = false;
    // The clock of the main timer and the frame timer; nullptr: the monotonic clock.
    Clock* MainClock = nullptr;
    // Called after every frame the main loop has presented, while the frame can still be read back.
    std::function<void()> FramePresented;
};

class TWobbixProgram {
public:
    explicit TWobbixProgram(TProgramOptions options);
    // Takes everything down in the reverse order of its making.
    ~TWobbixProgram();
    TWobbixProgram(const TWobbixProgram&) = delete;
    TWobbixProgram& operator=(const TWobbixProgram&) = delete;

    // Shows the main form and runs the message loop until the main form closes; the exit status.
    int Run();

    // Shows the main form and starts its timer, for callers that run the loop's passes themselves.
    void Show();
    // One pass of the message loop: the window's events, the main timer's tick when it is due, and the
    // message box a tick asked for. Returns whether the tick ran.
    bool RunPass(int64_t maxWaitMs = 0);
    // The main form has closed.
    bool Closed() const;
    int ExitStatus() const;

    App& Application() { return *OwnApp; }
    TForm1& MainForm() { return *Form1; }
    TGameParts& Parts();
    const std::string& DataRoot() const { return DataRootFolder; }
    const std::string& UserFolder() const { return UserFolderPath; }

private:
    void ConnectRenderer();
    void DisconnectRenderer();

    TProgramOptions Options;
    std::string ProgramFolderPath;
    // The temporary user folder to remove; empty when the folder is not the program's own.
    std::string OwnUserFolder;
    std::string UserFolderPath;
    std::string DataRootFolder;

    std::unique_ptr<SingleInstanceLock> InstanceLock;
    std::unique_ptr<CGlobalSys> OwnGlobalSys;
    std::unique_ptr<SdlDisplayEnumerator> Displays;
    std::unique_ptr<TSetup> OwnSetup;
    std::unique_ptr<TMassFile> OwnMassFile;
    std::unique_ptr<App> OwnApp;
    std::unique_ptr<TStartForm> StartForm;
    std::unique_ptr<TOptionsForm> OptionsForm;
    std::unique_ptr<TMessageForm> MessageForm;
    std::unique_ptr<TWobbixParts> OwnParts;
    std::unique_ptr<SdlJoystickBackend> JoystickBackend;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TEditor> OwnEditor;
    std::unique_ptr<TColorPicker> OwnColorPicker;
    std::unique_ptr<TTexLib> OwnTexLib;
    // The textures and meshes a device reset releases and brings back.
    std::unique_ptr<TMediaResourceUsers> ResourceUsers;
    std::unique_ptr<TStatus> OwnStatus;
    std::unique_ptr<TObjLib> OwnObjLib;
};

// The game's entry: builds the program from the command line and runs it.
int RunWobbixProgram(int argc, char** argv);

} // namespace wx
