#include "core/trace.h"

// The error log is written on two paths. ReportError writes it from ordinary code and may allocate; a
// crash signal writes it from inside the signal handler, where only async-signal-safe calls are allowed:
// no allocation, no stdio, no locks. Both paths compose the log with the same routine, which formats the
// numbers itself and hands text to a sink, so the two logs cannot differ: the crash path's sink copies
// into a fixed buffer and writes it out with raw system calls, from a path and a title copied into fixed
// arrays when they were set.
//
// The log is created anew rather than written beside and renamed over the old one: a log left over from
// an earlier run would otherwise pass for the log of this failure whenever this one cannot be written.

#include "platform/crash_handler.h"
#include "platform/message_box.h"
#include "platform/stream.h"
#include "platform/text.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace wx {

static_assert(std::atomic<int32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the crash handler reads the trace and the flags from inside a signal handler");

bool TraceSmallHelpers = false;
std::atomic<bool> ErrorStopFlag{false};

namespace {

// From the tenth error on, the program ends.
constexpr int32_t FatalErrorCount = 10;

std::atomic<int32_t> ErrorCount{0};
// Also set by a crash, so that the log keeps describing the first failure of the run.
std::atomic<bool> ErrorLogWritten{false};

std::string ErrorLogPathText;
std::array<char, 4096> CrashLogPath{};

// Long enough for any title the programs use; a longer one is cut at a character boundary.
constexpr size_t MaxTitleLength = 256;

// Only for titles of ASCII text, such as the game's.
constexpr std::array<char, MaxTitleLength> AsciiTitle(std::u16string_view title) {
    std::array<char, MaxTitleLength> bytes{};
    for (size_t i = 0; i < title.size() && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(title[i]);
    }
    return bytes;
}

std::array<char, MaxTitleLength> LogTitle = AsciiTitle(GameErrorLogTitle);
size_t LogTitleLength = GameErrorLogTitle.size();

std::string_view Title() {
    return {LogTitle.data(), LogTitleLength};
}

// The program's own message box, titled like the log. It is shown at once rather than queued: the program
// ends right after it, so there is no later pass of the loop to show it in, and whatever waits in the
// queue is never answered.
class MessageBoxErrorDialog : public ErrorDialog {
public:
    void ShowError(std::u16string_view message) override {
        MessageRequest request;
        request.Title = std::string(Title());
        request.Text = Utf16ToUtf8(message);
        request.Buttons = {"OK", "", ""};
        request.Kind = MessageKind::Error;
        ShowMessageNow(request);
    }
};

MessageBoxErrorDialog DefaultErrorDialog;
ErrorDialog* CurrentErrorDialog = &DefaultErrorDialog;

void EndProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

ExitFunction CurrentExitFunction = &EndProcess;

// The decimal text of an Int32, formatted without the C library so that the crash path may use it.
class DecimalText {
public:
    explicit DecimalText(int32_t value) {
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        Start = Digits.size();
        do {
            Digits[--Start] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) {
            Digits[--Start] = '-';
        }
    }
    std::string_view View() const { return {Digits.data() + Start, Digits.size() - Start}; }

private:
    std::array<char, 11> Digits{};
    size_t Start;
};

// The title line, the message line, the position line, then the ring newest first. The walk runs
// backwards from the write index on a copy of it: the trace goes on recording afterwards as before.
template <typename Sink> void ComposeErrorLog(Sink& sink, std::string_view message) {
    sink.Append(Title());
    sink.Append("\r\n");
    sink.Append("Error: ");
    sink.Append(message);
    sink.Append("\r\n");
    sink.Append("Error position: ");
    sink.Append(DecimalText(TraceData.Last.load(std::memory_order_relaxed)).View());
    sink.Append("\r\n");
    int32_t index = TraceData.WriteIndex.load(std::memory_order_relaxed);
    if (index < 0 || index >= TraceRingSize) {
        index = 0;
    }
    for (int32_t i = 0; i < TraceRingSize; ++i) {
        index = index == 0 ? TraceRingSize - 1 : index - 1;
        sink.Append(DecimalText(TraceData.Ring[static_cast<size_t>(index)].load(std::memory_order_relaxed)).View());
        sink.Append(",");
    }
}

class StringSink {
public:
    void Append(std::string_view text) { Text.append(text); }
    std::string Text;
};

// Collects the log in a fixed buffer and writes it out whenever the buffer fills.
class CrashFileSink {
public:
    explicit CrashFileSink(int descriptor) : Descriptor(descriptor) {}

    void Append(std::string_view text) {
        while (!text.empty()) {
            size_t count = std::min(text.size(), Buffer.size() - Used);
            for (size_t i = 0; i < count; ++i) {
                Buffer[Used + i] = text[i];
            }
            Used += count;
            text.remove_prefix(count);
            if (Used == Buffer.size()) {
                Flush();
            }
        }
    }

    void Flush() {
        if (Used > 0 && !CrashFileWrite(Descriptor, Buffer.data(), Used)) {
            Failed = true;
        }
        Used = 0;
    }

    bool Failed = false;

private:
    int Descriptor;
    std::array<char, 512> Buffer{};
    size_t Used = 0;
};

std::string_view CrashMessage(int signalNumber) {
    switch (signalNumber) {
    case SIGSEGV:
        return "Segmentation fault (signal 11)";
    case SIGBUS:
        return "Bus error (signal 7)";
    case SIGFPE:
        return "Floating-point exception (signal 8)";
    case SIGILL:
        return "Illegal instruction (signal 4)";
    default:
        return "Fatal signal";
    }
}

// Runs inside the signal handler.
void WriteCrashLog(int signalNumber) {
    ErrorStopFlag.store(true, std::memory_order_relaxed);
    if (ErrorLogWritten.exchange(true) || CrashLogPath[0] == '\0') {
        return;
    }
    int descriptor = CrashFileCreate(CrashLogPath.data());
    if (descriptor < 0) {
        return;
    }
    CrashFileSink sink(descriptor);
    ComposeErrorLog(sink, CrashMessage(signalNumber));
    sink.Flush();
    CrashFileClose(descriptor);
}

} // namespace

void ReportError(std::string_view message) {
    int32_t count = ErrorCount.fetch_add(1) + 1;
    if (count >= FatalErrorCount) {
        ErrorStopFlag.store(true);
        // Whatever fails while the message is shown, the program still ends.
        try {
            CurrentErrorDialog->ShowError(Utf8ToUtf16(message));
        } catch (...) {
        }
        CurrentExitFunction(FatalErrorExitStatus);
        return;
    }
    if (!ErrorLogWritten.exchange(true)) {
        WriteErrorLog(ErrorLogPathText, message);
    }
}

bool WriteErrorLog(const std::string& fileName, std::string_view message) {
    try {
        StringSink sink;
        ComposeErrorLog(sink, message);
        FileStream file;
        if (!file.Open(fileName, FileMode::Create)) {
            return false;
        }
        int64_t size = static_cast<int64_t>(sink.Text.size());
        return file.Write(sink.Text.data(), size) == size;
    } catch (const std::exception&) {
        return false;
    }
}

void SetErrorLogPath(const std::string& path) {
    ErrorLogPathText = path;
    // A cut path would name another file, so a path that does not fit leaves the crash path empty.
    CrashLogPath.fill('\0');
    if (path.size() < CrashLogPath.size() && path.find('\0') == std::string::npos) {
        path.copy(CrashLogPath.data(), path.size());
    }
}

const std::string& ErrorLogPath() {
    return ErrorLogPathText;
}

void SetErrorLogTitle(std::u16string_view title) {
    std::string text = Utf16ToUtf8(title);
    size_t length = std::min(text.size(), LogTitle.size());
    // Never end inside a multi-byte sequence.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    text.copy(LogTitle.data(), length);
    LogTitleLength = length;
}

void SetErrorDialog(ErrorDialog* dialog) {
    CurrentErrorDialog = dialog != nullptr ? dialog : &DefaultErrorDialog;
}

void SetExitFunction(ExitFunction exitFunction) {
    CurrentExitFunction = exitFunction != nullptr ? exitFunction : &EndProcess;
}

bool InstallCrashHandlers() {
    return InstallCrashSignalHandlers(&WriteCrashLog);
}

void ResetTraceAndErrorsForTesting() {
    TraceData.Last.store(0);
    TraceData.WriteIndex.store(0);
    for (auto& entry : TraceData.Ring) {
        entry.store(0);
    }
    ErrorCount.store(0);
    ErrorLogWritten.store(false);
    ErrorStopFlag.store(false);
}

} // namespace wx
