#pragma once
// The call trace and the error log.
//
// Every function of our own code records a number unique to it as its first statement, so that the
// error log of an unexpected failure lists the last 101 functions entered. Trace is called from the
// main thread and from network worker threads without a lock: the ring holds relaxed atomics, and the
// slot is clamped on every call so that a race can lose an entry but never write out of range.
//
// The routines of this unit record nothing themselves: the log must show the code that failed, not the
// code that reports the failure.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace wx {

// Trace numbers: each source unit owns the block (unit number × 1000) .. (unit number × 1000 + 999) and
// numbers its functions consecutively from the start of its block, in the order the unit lists them.
enum TraceUnit : int32_t {
    TraceMassFileStream = 1000,
    TraceMassFile = 2000,
    TraceDeclars = 3000,
    TraceGlobalSys = 4000,
    TraceTexts = 5000,
    TraceSetup = 6000,
    TraceMainForm = 7000,
    TraceMessageDlg = 8000,
    TraceOptionsForm = 9000,
    TraceStartForm = 10000,
    TraceLevel = 11000,
    TraceGameSettings = 12000,
    TraceGameMan = 13000,
    TraceMenu = 14000,
    TraceNetwork = 15000,
    TraceFirewall = 16000,
    TraceNetStatus = 17000,
    TraceEditorTools = 18000,
    TraceColorPick = 19000,
    TraceStatus = 20000,
    TraceObjLib = 21000,
    TracePainter = 22000,
    TraceLevelTable = 23000,
    TraceGameParts = 24000,
    TraceMDX = 25000,
    TraceMDXI = 26000,
    TraceJoystick = 28000,
    TraceWobbixShot = 29000,
    TracePicture = 30000,
    TracePictLoadTGA = 31000,
    TracePictLoadPSP = 32000,
    TraceMaterials = 33000,
    TraceTexLib = 34000,
    TraceWobFont = 36000,
    TraceSpline = 37000,
    TraceMesh = 38000,
    TraceMeshBuild = 39000,
    TraceMeshDraw = 40000,
    TraceMeshDeform = 41000,
    TraceMeshCache = 42000,
    TraceFrmAnim = 43000,
    TraceMultiSel = 44000,
    TraceLights = 45000,
    TraceLayers = 46000,
    TraceEffects = 47000,
    TraceSounds = 48000,
    TraceMusic = 49000,
    TraceLevelSounds = 50000,
    TraceAudio = 51000,
    TraceOggVorbis = 52000,
    TraceFragments = 53000,
    TraceSets = 54000,
    TraceSplineObj = 55000,
    TraceWobbix = 56000,
    TraceWobbixStep = 57000,
    TraceWobFigure = 58000,
    TraceControls = 59000,
    TraceCollisionEdges = 60000,
    TraceWobbixsMan = 61000,
    TraceLevelFile = 62000,
    TraceLevelRender = 63000,
    TraceWaterRecord = 64000,
    TraceWindRecord = 65000,
    TraceBoostRecord = 66000,
    TraceParticleRecord = 67000,
    TraceSplineAnim = 68000,
    TraceQuestRecord = 69000,
    TraceNavigation = 70000,
    TraceLevelPlay = 71000,
    TraceWobbixSim = 72000,
    TraceWobbixProgram = 73000,
    TraceGameUsage = 74000,
    TraceWobbixBot = 75000,
    TraceWobProfile = 76000,
    TraceGameMessages = 77000,
    TraceLevelCues = 78000,
    TraceLevelHud = 79000,
    TraceLevelHints = 80000,
    TraceLevelTransition = 81000,
    TraceGameManChat = 82000,
};

constexpr int32_t TraceRingSize = 101;

struct TraceState {
    std::atomic<int32_t> Last{0};
    // The slot the next call writes.
    std::atomic<int32_t> WriteIndex{0};
    std::array<std::atomic<int32_t>, TraceRingSize> Ring{};
};

inline TraceState TraceData;

inline void Trace(int32_t number) {
    TraceData.Last.store(number, std::memory_order_relaxed);
    // One unsigned compare both wraps the index after the last slot and sends any index a race could
    // leave out of range to the last slot.
    uint32_t slot = static_cast<uint32_t>(TraceData.WriteIndex.load(std::memory_order_relaxed));
    int32_t next = static_cast<int32_t>(slot) + 1;
    if (slot >= TraceRingSize - 1) {
        slot = TraceRingSize - 1;
        next = 0;
    }
    TraceData.Ring[slot].store(number, std::memory_order_relaxed);
    TraceData.WriteIndex.store(next, std::memory_order_relaxed);
}

// Read by the small shared helpers (ClampInt, ClampFloat, WrapInt, WideToHex, HexToWide): the server
// build records their calls with the trace numbers 0 to 4, the game does not. Set once at start-up.
extern bool TraceSmallHelpers;

// Set when the program ends because of errors. The main loop and the network message handler (which
// runs on worker threads) stop doing work while it is set.
extern std::atomic<bool> ErrorStopFlag;

// Reports an unhandled error. The first error writes the error log; the second to ninth are counted
// silently, so the log always describes the first; the tenth and every later one set ErrorStopFlag, show
// the message in the error dialog and end the program through the exit function with
// FatalErrorExitStatus. It returns only when an injected exit function returns.
void ReportError(std::string_view message);

// Creates (or empties) fileName and writes the error log for message into it. Returns whether the whole
// log was written; a failure is otherwise ignored.
bool WriteErrorLog(const std::string& fileName, std::string_view message);

// Start-up configuration.

constexpr std::string_view GameErrorLogFileName = "Wobbix Tournament - error log.txt";
constexpr std::string_view ServerErrorLogFileName = "Wobbix Tournament Server - error log.txt";
constexpr std::u16string_view GameErrorLogTitle = u"Wobbix Tournament 1.8";
constexpr std::u16string_view ServerErrorLogTitle = u"Wobbix Tournament Server 1.8";

// The program ends because of a failure, so whoever started it must be able to tell.
constexpr int FatalErrorExitStatus = 1;

// The file ReportError and the crash handlers write; empty (the default) writes no log. A path too long
// for the crash handlers' fixed buffer is still used by ReportError, but a crash then writes no log.
void SetErrorLogPath(const std::string& path);

// The first line of the log (the game's title is the default).
void SetErrorLogTitle(std::u16string_view title);

// Shows the message of the error that ends the program and returns when the user has dismissed it.
class ErrorDialog {
public:
    virtual ~ErrorDialog() = default;
    virtual void ShowError(std::u16string_view message) = 0;
};

// The dialog must outlive its use; nullptr restores the default: the message box of the platform layer,
// titled like the log, with one OK button (without a display the message goes to stderr, and under
// scripted answers to stdout as a scripted message).
void SetErrorDialog(ErrorDialog* dialog);

// Ends the program with status. The default flushes stdio and ends the process at once, without running
// destructors or exit handlers, since the program is in an unknown state.
using ExitFunction = void (*)(int status);
// nullptr restores the default.
void SetExitFunction(ExitFunction exitFunction);

// Installs the handlers of crash signals, which write the error log (when no error has written it yet)
// and end the process. Later calls do nothing. Returns whether the handlers are installed.
bool InstallCrashHandlers();

// Tests only: empties the ring and the last number and forgets every reported error and the stop flag.
void ResetTraceAndErrorsForTesting();

} // namespace wx
