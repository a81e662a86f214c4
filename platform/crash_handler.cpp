#include "platform/crash_handler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

namespace wx {

namespace {

constexpr std::array<int, 4> CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Room for the callback's frames even in an instrumented build.
constexpr size_t CrashStackSize = 64 * 1024;

// A crash on a second thread waits this long for the first thread's callback to end the process.
constexpr int OtherCrashWaitSteps = 500;
constexpr long OtherCrashWaitStepNs = 10'000'000;

std::atomic<CrashCallback> RegisteredCallback{nullptr};
std::atomic<bool> CrashInProgress{false};

std::mutex InstallMutex;
bool HandlersInstalled = false;

// The alternate stack of one thread, with a guard page below it so that overrunning it faults too.
class ThreadCrashStack {
public:
    ~ThreadCrashStack() {
        if (Memory == nullptr) {
            return;
        }
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == Usable()) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        ::munmap(Memory, MappedSize);
    }

    bool Install() {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
            return true;
        }
        size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        size_t size = std::max<size_t>(CrashStackSize, static_cast<size_t>(SIGSTKSZ));
        size = (size + page - 1) / page * page;
        void* memory = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            return false;
        }
        ::mprotect(memory, page, PROT_NONE);
        Memory = memory;
        MappedSize = size + page;
        Page = page;
        stack_t stack{};
        stack.ss_sp = Usable();
        stack.ss_size = size;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(Memory, MappedSize);
            Memory = nullptr;
            return false;
        }
        return true;
    }

private:
    void* Usable() const { return static_cast<char*>(Memory) + Page; }

    void* Memory = nullptr;
    size_t MappedSize = 0;
    size_t Page = 0;
};

thread_local ThreadCrashStack CrashStack;

[[noreturn]] void EndWithDefaultAction(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    // Only reached if the signal could not end the process.
    ::_exit(128 + signalNumber);
}

// The crash signals are blocked while this runs, so a crash inside the callback on the same thread ends
// the process with the default action at once.
void HandleCrashSignal(int signalNumber, siginfo_t*, void*) {
    if (!CrashInProgress.exchange(true)) {
        CrashCallback callback = RegisteredCallback.load();
        if (callback != nullptr) {
            callback(signalNumber);
        }
    } else {
        // Another thread is in the callback: ending now would cut its log short.
        timespec step{0, OtherCrashWaitStepNs};
        for (int i = 0; i < OtherCrashWaitSteps; ++i) {
            ::nanosleep(&step, nullptr);
        }
    }
    EndWithDefaultAction(signalNumber);
}

} // namespace

bool InstallCrashSignalHandlers(CrashCallback callback) {
    RegisteredCallback.store(callback);
    std::lock_guard<std::mutex> lock(InstallMutex);
    InstallCrashStackForThisThread();
    if (HandlersInstalled) {
        return true;
    }
    struct sigaction action {};
    action.sa_sigaction = &HandleCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : CrashSignals) {
        sigaddset(&action.sa_mask, signalNumber);
    }
    bool installed = true;
    for (int signalNumber : CrashSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            installed = false;
        }
    }
    HandlersInstalled = installed;
    return installed;
}

bool InstallCrashStackForThisThread() {
    return CrashStack.Install();
}

int CrashFileCreate(const char* path) {
    int descriptor;
    do {
        descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool CrashFileWrite(int descriptor, const void* bytes, size_t count) {
    const auto* next = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t written = ::write(descriptor, next, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool CrashFileClose(int descriptor) {
    // Linux releases the descriptor even when close is interrupted, so it is never retried.
    return ::close(descriptor) == 0;
}

} // namespace wx
