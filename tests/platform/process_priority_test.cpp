// The program's priority as the options and the start-up set it. Every case runs in a child process, so
// that the test program's own priority and privileges stay as they were.

#include "platform/process_priority.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace wx {
namespace {

constexpr int NobodyId = 65534;
// Exit statuses of a child that could not run its case; every reported outcome lies below them.
constexpr int CannotDropPrivileges = 250;
constexpr int NotPrivileged = 251;
constexpr int ThreadLeftBehind = 252;

// What the child reports: the result of the last call and the nice value it saw afterwards.
struct Outcome {
    PriorityResult Result = PriorityResult::Failed;
    int Nice = 0;
};

// Runs body in a child process and returns its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Leaves the root user for an ordinary one without any allowance to raise priorities.
bool DropPrivileges() {
    const rlimit noRaise{0, 0};
    if (setrlimit(RLIMIT_NICE, &noRaise) != 0) {
        return false;
    }
    if (geteuid() != 0) {
        return true;
    }
    return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0;
}

// The nice value of the calling thread.
int CurrentPriorityNice() {
    return getpriority(PRIO_PROCESS, 0);
}

int Encode(PriorityResult result, int nice) {
    return static_cast<int>(result) * 40 + (nice + 20);
}

Outcome Decode(int status) {
    return Outcome{static_cast<PriorityResult>(status / 40), status % 40 - 20};
}

TEST(ProcessPriorityTest, APlayerWithoutThePrivilegeAskingForHighKeepsPlayingAtNormalPriority) {
    // Asking for high, then (as the options button does next) for normal again.
    for (const bool thenNormal : {false, true}) {
        const int status = InChild([thenNormal] {
            if (!DropPrivileges()) {
                return CannotDropPrivileges;
            }
            PriorityResult result = SetProcessPriority(true);
            if (thenNormal && result == PriorityResult::NotPermitted) {
                result = SetProcessPriority(false);
            }
            return Encode(result, CurrentPriorityNice());
        });
        if (status == CannotDropPrivileges) {
            GTEST_SKIP() << "this machine does not let the test become an ordinary user";
        }
        const Outcome outcome = Decode(status);
        EXPECT_EQ(outcome.Result, thenNormal ? PriorityResult::Applied : PriorityResult::NotPermitted) << thenNormal;
        EXPECT_EQ(outcome.Nice, NormalPriorityNice) << thenNormal;
    }
}

TEST(ProcessPriorityTest, AProgramStartedBelowNormalThatMayNotReturnToNormalKeepsItsPriority) {
    const int status = InChild([] {
        if (setpriority(PRIO_PROCESS, 0, 5) != 0 || !DropPrivileges()) {
            return CannotDropPrivileges;
        }
        return Encode(SetProcessPriority(false), CurrentPriorityNice());
    });
    if (status == CannotDropPrivileges) {
        GTEST_SKIP() << "this machine does not let the test become an ordinary user";
    }
    const Outcome outcome = Decode(status);
    EXPECT_EQ(outcome.Result, PriorityResult::NotPermitted);
    EXPECT_EQ(outcome.Nice, 5);
}

TEST(ProcessPriorityTest, APrivilegedProgramRaisesEveryThreadAndReturnsThemToNormal) {
    for (const bool thenNormal : {false, true}) {
        const int status = InChild([thenNormal] {
            // A thread that runs before the change, as the mixer's does.
            std::atomic<pid_t> tid{0};
            std::atomic<bool> done{false};
            std::thread other([&] {
                tid = static_cast<pid_t>(syscall(SYS_gettid));
                while (!done) {
                    std::this_thread::yield();
                }
            });
            while (tid == 0) {
                std::this_thread::yield();
            }
            PriorityResult result = SetProcessPriority(true);
            if (thenNormal && result == PriorityResult::Applied) {
                result = SetProcessPriority(false);
            }
            const int threadNice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid.load()));
            done = true;
            other.join();
            if (result == PriorityResult::NotPermitted) {
                return NotPrivileged;
            }
            return threadNice == CurrentPriorityNice() ? Encode(result, threadNice) : ThreadLeftBehind;
        });
        if (status == NotPrivileged) {
            GTEST_SKIP() << "the test does not have the privilege to raise priorities";
        }
        ASSERT_NE(status, ThreadLeftBehind) << "a thread that already ran kept its old priority";
        const Outcome outcome = Decode(status);
        EXPECT_EQ(outcome.Result, PriorityResult::Applied) << thenNormal;
        EXPECT_EQ(outcome.Nice, thenNormal ? NormalPriorityNice : HighPriorityNice) << thenNormal;
    }
}

} // namespace
} // namespace wx
