/*
 * Checks that the crash handlers run the installed callback and then let the process die of the
 * same signal, and that the CrashFile functions store bytes and report failure by their results.
 * Each crash happens in a child process started by EXPECT_EXIT: the child installs the handlers
 * and crashes, WriteMarker stores the signal number in a file, and the parent reads it. The
 * fixture fills MarkerPath before the child starts, so the child inherits it. A child that gets
 * somewhere unexpected leaves with an exit code from 3 to 8, which KilledBy rejects.
 */
#include "platform/crash_handler.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wx {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Filled before the child crashes; the callback may not build strings.
std::array<char, 4096> MarkerPath{};

// Writes "crash " and the signal number in two digits, with the signal-safe routines only.
void WriteMarker(int signalNumber) {
    int descriptor = CrashFileCreate(MarkerPath.data());
    if (descriptor < 0) {
        return;
    }
    char text[] = "crash 00";
    // Signal 11 gives '1' and '1'; signal 7 gives '0' and '7', so the text keeps its length of
    // eight.
    text[6] = static_cast<char>('0' + signalNumber / 10 % 10);
    text[7] = static_cast<char>('0' + signalNumber % 10);
    // sizeof counts the terminating zero, which is left out of the file.
    CrashFileWrite(descriptor, text, sizeof text - 1);
    CrashFileClose(descriptor);
}

// Replaced by the second installation. If it ran all the same, the child would exit with 5 instead
// of dying of the signal.
void WrongCallback(int) {
    std::_Exit(5);
}

void PrepareChild() {
    // A zero limit keeps these deliberate crashes from leaving core files.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // A second installation replaces the callback without installing anything twice.
    if (!InstallCrashSignalHandlers(&WrongCallback) || !InstallCrashSignalHandlers(&WriteMarker)) {
        std::_Exit(3);
    }
}

// Each frame keeps a buffer alive across the call, so the recursion cannot become a loop. The depth
// limit lies far beyond any stack.
int Recurse(int depth) {
    if (depth > 1000000000) {
        return 0;
    }
    std::array<char, 1024> frame{};
    volatile char* bytes = frame.data();
    bytes[static_cast<size_t>(depth) % frame.size()] = static_cast<char>(depth);
    return Recurse(depth + 1) + bytes[0];
}

[[noreturn]] void RaiseSignal(int signalNumber) {
    PrepareChild();
    std::raise(signalNumber);
    // Reached only if the signal did not end the process.
    std::_Exit(4);
}

[[noreturn]] void TouchProtectedPage() {
    PrepareChild();
    // The page allows no access, so the store below raises a real SIGSEGV; volatile keeps the
    // compiler from dropping that store.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::_Exit(6);
    }
    *static_cast<volatile char*>(page) = 1;
    std::_Exit(4);
}

[[noreturn]] void OverflowTheStack() {
    PrepareChild();
    // Using the result keeps the recursion from being discarded as unused work.
    std::_Exit(Recurse(0) == 0 ? 4 : 7);
}

[[noreturn]] void OverflowTheStackOfAWorkerThread() {
    PrepareChild();
    std::thread worker([] {
        // An alternate signal stack belongs to a single thread. Without its own, this worker would
        // have no room left to run the handler once its stack is full.
        if (!InstallCrashStackForThisThread()) {
            std::_Exit(8);
        }
        std::_Exit(Recurse(0) == 0 ? 4 : 7);
    });
    worker.join();
    std::_Exit(4);
}

bool KilledBy(int signalNumber, int status) {
    // WTERMSIG has meaning only when WIFSIGNALED holds, so the order of the two tests matters.
    return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

class CrashHandlerDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's folders.
        Folder =
            std::filesystem::temp_directory_path() / ("wx_crash_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Marker = Folder / "marker";
        MarkerPath.fill('\0');
        // string::copy adds no terminator. The zero fill before it and the bound of one less than
        // the size keep the path terminated.
        Marker.string().copy(MarkerPath.data(), MarkerPath.size() - 1);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    std::filesystem::path Folder;
    std::filesystem::path Marker;
};

TEST_F(CrashHandlerDeathTest, EveryCrashSignalRunsTheCallbackOnceAndEndsWithThatSignal) {
    struct Case {
        int Signal;
        const char* Marker;
    };
    const Case cases[] = {
        {SIGSEGV, "crash 11"},
        {SIGBUS, "crash 07"},
        {SIGFPE, "crash 08"},
        {SIGILL, "crash 04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Marker);
        // A marker left by the previous case must not pass for this one's.
        std::filesystem::remove(Marker);
        EXPECT_EXIT(
            RaiseSignal(c.Signal), [&c](int status) { return KilledBy(c.Signal, status); }, "");
        EXPECT_EQ(ReadFile(Marker), c.Marker);
    }
}

TEST_F(CrashHandlerDeathTest, RealFaultsReachTheCallback) {
    struct Case {
        const char* Name;
        void (*Crash)();
    };
    const Case cases[] = {
        {"a write to a protected page", &TouchProtectedPage},
        {"a stack overflow", &OverflowTheStack},
        {"a stack overflow on a worker thread", &OverflowTheStackOfAWorkerThread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(Marker);
        EXPECT_EXIT(
            c.Crash(), [](int status) { return KilledBy(SIGSEGV, status); }, "");
        EXPECT_EQ(ReadFile(Marker), "crash 11");
    }
}

TEST(CrashFileTest, CreateEmptiesAnOldFileAndWriteStoresEveryByte) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("wx_crash_file_" + std::to_string(::getpid()));
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(5000, 'x');
    }
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // As 7 is odd, the pattern runs through all 256 byte values before repeating, so lost or
        // shifted bytes are likely to show in the comparison.
        bytes[i] = static_cast<char>(i * 7);
    }
    int descriptor = CrashFileCreate(path.c_str());
    ASSERT_GE(descriptor, 0);
    EXPECT_TRUE(CrashFileWrite(descriptor, bytes.data(), bytes.size()));
    EXPECT_TRUE(CrashFileClose(descriptor));
    EXPECT_EQ(ReadFile(path), bytes);
    std::filesystem::remove(path);
}

TEST(CrashFileTest, FailuresAreReportedNotRaised) {
    std::filesystem::path missing = std::filesystem::temp_directory_path() / "wx_no_such_folder" / "file";
    EXPECT_EQ(CrashFileCreate(missing.c_str()), -1);
    // -1 is what a failed CrashFileCreate returns, so passing it on unchecked gives false again.
    EXPECT_FALSE(CrashFileWrite(-1, "x", 1));
    EXPECT_FALSE(CrashFileClose(-1));
}

} // namespace
} // namespace wx
