/*
 * Checks the trace ring and the error log written from it, mostly by comparing the whole log file
 * with an expected text. The fixture redirects the log path, the dialog and the exit function, a
 * test records numbers with Trace, and then WriteErrorLog, ReportError or a raised signal makes
 * the log that is read back. All of this state is global to the process, so it is reset before and
 * after each test. Tests that end the process run in a child and leave their result in files the
 * parent reads.
 */
#include "core/trace.h"

#include "platform/message_box.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wx {
namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a mismatch.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The ring part of a log: the given numbers newest first, then zeros for the slots never written.
std::string RingText(const std::vector<int32_t>& newestFirst) {
    std::string text;
    for (int32_t number : newestFirst) {
        text += std::to_string(number) + ",";
    }
    // With a ring of 101 slots, {3, 2, 1} becomes "3,2,1," and 98 times "0,". A list longer than
    // the ring is not cut, so callers pass at most TraceRingSize numbers.
    for (size_t i = newestFirst.size(); i < static_cast<size_t>(TraceRingSize); ++i) {
        text += "0,";
    }
    return text;
}

// The position is the number traced last, or 0 if there was none. The ring follows the last line
// break directly and ends in a comma with no break after it.
std::string ExpectedLog(const std::string& title, const std::string& message, int32_t position,
                        const std::vector<int32_t>& newestFirst) {
    return title + "\r\nError: " + message + "\r\nError position: " + std::to_string(position) + "\r\n" +
           RingText(newestFirst);
}

// Countdown(103, 101) gives 103 down to 3, which is what a ring of 101 slots still holds after the
// calls 1 to 103.
std::vector<int32_t> Countdown(int32_t from, int32_t count) {
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < count; ++i) {
        numbers.push_back(from - i);
    }
    return numbers;
}

void TraceOneTo(int32_t last) {
    for (int32_t number = 1; number <= last; ++number) {
        Trace(number);
    }
}

// Returns at once instead of waiting for a click, and copies each text because the view need not
// outlive the call.
class RecordingDialog : public ErrorDialog {
public:
    void ShowError(std::u16string_view message) override { Messages.emplace_back(message); }
    std::vector<std::u16string> Messages;
};

// Kept outside the fixture because RecordExit is a free function; SetUp empties it for each test.
std::vector<int> ExitStatuses;

// Unlike a real exit this returns, so a test goes on after the tenth error and can report an
// eleventh.
void RecordExit(int status) {
    ExitStatuses.push_back(status);
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run side by side out of each other's logs.
        Folder =
            std::filesystem::temp_directory_path() / ("wx_trace_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        LogPath = (Folder / std::string(GameErrorLogFileName)).string();
        ResetTraceAndErrorsForTesting();
        SetErrorLogPath(LogPath);
        SetErrorLogTitle(GameErrorLogTitle);
        SetErrorDialog(&Dialog);
        ExitStatuses.clear();
        SetExitFunction(&RecordExit);
    }

    void TearDown() override {
        // The dialog is a member of the fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        SetExitFunction(nullptr);
        SetErrorDialog(nullptr);
        SetErrorLogTitle(GameErrorLogTitle);
        SetErrorLogPath("");
        ResetTraceAndErrorsForTesting();
        std::filesystem::remove_all(Folder);
    }

    std::filesystem::path Folder;
    std::string LogPath;
    RecordingDialog Dialog;
};

struct RingCase {
    const char* Name;
    std::vector<int32_t> Recorded;
    std::vector<int32_t> NewestFirst;
    // The count of recorded numbers modulo the ring size: 5 calls give 5, 101 give 0 and 103 give
    // 2.
    int32_t WriteIndexAfter;
};

std::vector<int32_t> OneTo(int32_t last) {
    std::vector<int32_t> numbers;
    for (int32_t number = 1; number <= last; ++number) {
        numbers.push_back(number);
    }
    return numbers;
}

TEST_F(ErrorLogTest, LogListsTheRingNewestFirstAndLeavesTheWriteIndexAlone) {
    const std::vector<RingCase> cases = {
        {"nothing recorded", {}, {}, 0},
        {"five calls", OneTo(5), {5, 4, 3, 2, 1}, 5},
        {"a full ring", OneTo(101), Countdown(101, 101), 0},
        {"a ring wrapped past its end", OneTo(103), Countdown(103, 101), 2},
        {"numbers of every sign and size",
         {-7, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0, 1000000000},
         {1000000000, 0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), -7},
         5},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetTraceAndErrorsForTesting();
        for (int32_t number : c.Recorded) {
            Trace(number);
        }
        int32_t last = c.Recorded.empty() ? 0 : c.Recorded.back();
        ASSERT_TRUE(WriteErrorLog(LogPath, "Division by zero"));
        EXPECT_EQ(ReadFile(LogPath), ExpectedLog("Wobbix Tournament 1.8", "Division by zero", last, c.NewestFirst));
        // Checked after the write, since logging must read the ring without moving its index or
        // changing the last number.
        EXPECT_EQ(TraceData.WriteIndex.load(), c.WriteIndexAfter);
        EXPECT_EQ(TraceData.Last.load(), last);
    }
}

// Spells out 5 + 96 = 101 entries by hand, so a changed ring size fails here even though RingText
// would follow it.
TEST_F(ErrorLogTest, FiveCallsLogFiveNumbersAndNinetySixZeros) {
    TraceOneTo(5);
    ASSERT_TRUE(WriteErrorLog(LogPath, "Access violation"));
    std::string ring = "5,4,3,2,1,";
    for (int i = 0; i < 96; ++i) {
        ring += "0,";
    }
    EXPECT_EQ(ReadFile(LogPath), "Wobbix Tournament 1.8\r\nError: Access violation\r\nError position: 5\r\n" + ring);
}

TEST_F(ErrorLogTest, TraceKeepsAnOutOfRangeWriteIndexInsideTheRing) {
    // Two values below the ring, the first index past its end and one far beyond. For each of them
    // the number must land in the last slot, 100, and the index must wrap to 0.
    for (int32_t broken : {-3, TraceRingSize, 5000, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(broken);
        ResetTraceAndErrorsForTesting();
        TraceData.WriteIndex.store(broken);
        Trace(9);
        EXPECT_EQ(TraceData.Ring[TraceRingSize - 1].load(), 9);
        EXPECT_EQ(TraceData.WriteIndex.load(), 0);
    }
}

TEST_F(ErrorLogTest, FirstErrorWritesTheLogAndLaterOnesBeforeTheTenthLeaveItAsItIs) {
    TraceOneTo(3);
    ReportError("List index out of bounds (7)");
    const std::string first = ExpectedLog("Wobbix Tournament 1.8", "List index out of bounds (7)", 3, {3, 2, 1});
    EXPECT_EQ(ReadFile(LogPath), first);

    for (int error = 2; error <= 9; ++error) {
        SCOPED_TRACE(error);
        // Changes the ring between errors, so a rewritten log would differ in its position and
        // numbers as well as in its message.
        Trace(100 + error);
        ReportError("Error number " + std::to_string(error));
        EXPECT_EQ(ReadFile(LogPath), first);
        EXPECT_FALSE(ErrorStopFlag.load());
        EXPECT_TRUE(Dialog.Messages.empty());
        EXPECT_TRUE(ExitStatuses.empty());
    }
}

TEST_F(ErrorLogTest, TenthErrorStopsShowsTheMessageAndEndsWithAFailureStatus) {
    for (int error = 1; error <= 9; ++error) {
        ReportError("Error number " + std::to_string(error));
    }
    ASSERT_FALSE(ErrorStopFlag.load());

    // The escapes are the UTF-8 bytes of the curly quotes. The literal is split because the d of
    // "disk" is a hex digit and would otherwise be read as part of \x9C.
    ReportError("Zápis selhal: \xE2\x80\x9C"
                "disk\xE2\x80\x9D");
    EXPECT_TRUE(ErrorStopFlag.load());
    ASSERT_EQ(Dialog.Messages.size(), 1u);
    EXPECT_EQ(Dialog.Messages[0], u"Zápis selhal: \u201Cdisk\u201D");
    ASSERT_EQ(ExitStatuses.size(), 1u);
    EXPECT_EQ(ExitStatuses[0], 1);

    ReportError("Eleventh");
    EXPECT_EQ(Dialog.Messages.size(), 2u);
    EXPECT_EQ(ExitStatuses, (std::vector<int>{1, 1}));
    // The log still belongs to the first of the eleven errors; nothing was traced, so its position
    // is 0 and its ring all zeros.
    EXPECT_EQ(ReadFile(LogPath), ExpectedLog("Wobbix Tournament 1.8", "Error number 1", 0, {}));
}

TEST_F(ErrorLogTest, ServerBuildTitlesItsLogWithTheServerName) {
    SetErrorLogTitle(ServerErrorLogTitle);
    TraceOneTo(2);
    ReportError("Invalid pointer operation");
    EXPECT_EQ(ReadFile(LogPath), ExpectedLog("Wobbix Tournament Server 1.8", "Invalid pointer operation", 2, {2, 1}));
    EXPECT_EQ(ServerErrorLogFileName, "Wobbix Tournament Server - error log.txt");
}

TEST_F(ErrorLogTest, LogIsCreatedAnewOverALongerOldFile) {
    {
        std::ofstream old(LogPath, std::ios::binary);
        // Far longer than the new log, so a write that did not truncate would leave a tail of x.
        old << std::string(10000, 'x');
    }
    TraceOneTo(1);
    ASSERT_TRUE(WriteErrorLog(LogPath, "Out of memory"));
    EXPECT_EQ(ReadFile(LogPath), ExpectedLog("Wobbix Tournament 1.8", "Out of memory", 1, {1}));
}

TEST_F(ErrorLogTest, AFailedWriteIsSwallowed) {
    // A path whose parent folder is missing, a path that is itself a folder, and an empty path.
    const std::vector<std::string> unwritable = {
        (Folder / "missing folder" / "log.txt").string(),
        Folder.string(),
        "",
    };
    for (const std::string& path : unwritable) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(WriteErrorLog(path, "Stream write error"));
    }

    SetErrorLogPath(unwritable[0]);
    ReportError("Stream write error");
    EXPECT_FALSE(std::filesystem::exists(unwritable[0]));
    EXPECT_FALSE(ErrorStopFlag.load());
    EXPECT_TRUE(ExitStatuses.empty());
}

TEST_F(ErrorLogTest, TraceFromManyThreadsKeepsEveryEntryARecordedNumber) {
    constexpr int32_t Threads = 4;
    constexpr int32_t CallsPerThread = 200000;
    constexpr int32_t Block = 100000;
    std::vector<std::thread> workers;
    for (int32_t t = 1; t <= Threads; ++t) {
        workers.emplace_back([t] {
            for (int32_t i = 0; i < CallsPerThread; ++i) {
                // Each thread writes in its own block: call 1234 of thread 3 records 300234.
                Trace(t * Block + i % 1000);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    // Zero fails this check, so a slot that was never written is caught, as is a number mixed from
    // two threads' blocks. The order of the entries is left open, since the threads interleave
    // freely.
    auto recorded = [](int32_t number) {
        return number / Block >= 1 && number / Block <= Threads && number % Block < 1000;
    };
    for (size_t i = 0; i < TraceData.Ring.size(); ++i) {
        EXPECT_TRUE(recorded(TraceData.Ring[i].load())) << "slot " << i << " holds " << TraceData.Ring[i].load();
    }
    EXPECT_TRUE(recorded(TraceData.Last.load()));
    int32_t index = TraceData.WriteIndex.load();
    EXPECT_GE(index, 0);
    EXPECT_LT(index, TraceRingSize);
}

// The crash tests run in a child process, since the crash ends it.

struct CrashCase {
    int Signal;
    const char* Message;
};

// WTERMSIG has a meaning only once WIFSIGNALED holds. A child that exits normally, as with status
// 3 or 4 below, therefore does not match.
bool KilledBy(int signalNumber, int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == signalNumber;
}

[[noreturn]] void TraceAndCrash(int signalNumber) {
    // The crash is expected: no core file.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Installing twice must succeed too. Status 3 means the setup failed, and 4 below that the
    // process survived the signal.
    if (!InstallCrashHandlers() || !InstallCrashHandlers()) {
        std::_Exit(3);
    }
    TraceOneTo(7);
    std::raise(signalNumber);
    std::_Exit(4);
}

using CrashLogDeathTest = ErrorLogTest;

TEST_F(CrashLogDeathTest, CrashWritesTheErrorLogAndEndsWithTheSignal) {
    const std::vector<CrashCase> cases = {
        {SIGSEGV, "Segmentation fault (signal 11)"},
        {SIGBUS, "Bus error (signal 7)"},
        {SIGFPE, "Floating-point exception (signal 8)"},
        {SIGILL, "Illegal instruction (signal 4)"},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.Message);
        std::filesystem::remove(LogPath);
        // The child gets its own copy of the trace and error state, so the parent's stays unused
        // and every case crashes as a first error. Only the log file is shared, which is why it is
        // removed before each case.
        EXPECT_EXIT(
            TraceAndCrash(c.Signal), [&c](int status) { return KilledBy(c.Signal, status); }, "");
        EXPECT_EQ(ReadFile(LogPath), ExpectedLog("Wobbix Tournament 1.8", c.Message, 7, Countdown(7, 7)));
    }
}

TEST_F(CrashLogDeathTest, CrashAfterAnErrorKeepsTheLogOfTheFirstError) {
    TraceOneTo(2);
    ReportError("Invalid floating point operation");
    const std::string first = ExpectedLog("Wobbix Tournament 1.8", "Invalid floating point operation", 2, {2, 1});
    ASSERT_EQ(ReadFile(LogPath), first);
    // The child inherits the one error already counted. It traces seven more numbers before the
    // crash, so a rewritten log would differ from the first.
    EXPECT_EXIT(
        TraceAndCrash(SIGSEGV), [](int status) { return KilledBy(SIGSEGV, status); }, "");
    EXPECT_EQ(ReadFile(LogPath), first);
}

struct TenthErrorCase {
    const char* Name;
    // WOBBIX_MESSAGE_ANSWERS; nullptr leaves it unset.
    const char* Script;
    // Standard output is compared exactly, while the error output is matched as a regular
    // expression: hence the escaped dot, and an empty pattern accepts anything.
    std::string Stdout;
    std::string StderrPattern;
};

TEST_F(CrashLogDeathTest, TenthErrorShowsItsMessageInTheMessageBoxAheadOfAWaitingOneAndExitsWithStatusOne) {
    // No display in either case, so that no box waits for a click.
    test::ScopedEnv display("DISPLAY", nullptr);
    test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const std::vector<TenthErrorCase> cases = {
        {"without a display", nullptr, "", "Wobbix Tournament 1\\.8: Error number 10"},
        {"with scripted answers", "", "message \"Wobbix Tournament 1.8\" \"Error number 10\" buttons \"OK\" answer 1\n",
         ""},
    };
    const std::filesystem::path printed = Folder / "stdout.txt";
    for (const TenthErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::ScopedEnv script("WOBBIX_MESSAGE_ANSWERS", c.Script);
        auto tenErrors = [&printed] {
            // EXPECT_EXIT captures only the error output, so standard output goes to a file.
            // O_TRUNC drops what the previous case printed.
            const int out = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
                std::_Exit(3);
            }
            SetErrorDialog(nullptr);
            SetExitFunction(nullptr);
            // The notice of a start-up check, waiting for the loop that the error never returns to.
            MessageRequest waiting;
            waiting.Text = "Another copy is running";
            // If the waiting message were answered, "answered" would appear in the file and break
            // the exact comparison.
            waiting.OnAnswer = [](const MessageAnswer&) { std::printf("answered\n"); };
            RequestMessage(waiting);
            for (int error = 1; error <= 10; ++error) {
                ReportError("Error number " + std::to_string(error));
            }
            // Reached only if the tenth error returns; status 4 then fails the expected status 1.
            std::_Exit(4);
        };
        EXPECT_EXIT(tenErrors(), ::testing::ExitedWithCode(1), c.StderrPattern);
        EXPECT_EQ(ReadFile(printed), c.Stdout);
    }
}

} // namespace
} // namespace wx
