// The game program.
//
// For now the program prepares what every later part stands on (the error log, the crash handlers, the
// floating-point mode, the shared helpers) and opens the archive set of its data root, reports what it
// holds and ends.

#include "core/declars.h"
#include "core/mass_file.h"
#include "core/trace.h"
#include "platform/folders.h"
#include "platform/fpu.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr const char* UserFolderName = "Wobbix Tournament files";

} // namespace

int main() {
    using namespace wx;

    std::string userFolder = UserFolder(UserFolderName);
    SetErrorLogPath(userFolder + std::string(GameErrorLogFileName));
    InstallCrashHandlers();
    ResetFloatingPointMode();
    auto clockReading = std::chrono::steady_clock::now().time_since_epoch();
    InitDeclars(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(clockReading).count()));

    std::string dataRoot = ProgramFolder();
    auto massFile = std::make_unique<TMassFile>(dataRoot);
    MassFile = massFile.get();

    std::printf("Wobbix Tournament 1.8\n");
    std::printf("data root: %s (%d archives)\n", dataRoot.c_str(), MassFile->ArchiveCount());
    std::printf("user folder: %s\n", userFolder.c_str());
    std::printf("English language file: %s\n",
                DataFileExists(dataRoot + "Languages\\WobbixEN.txt") ? "present" : "missing");

    MassFile = nullptr;
    return 0;
}
