#pragma once
// Runs one of the built tools the way a user's shell would start it, but without a shell, so that no
// argument is ever parsed a second time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace wx::test {

// Runs the program at argv[0] with the arguments that follow, in this process's environment. Its standard
// output goes to outFile and its error output to errFile (created or emptied, mode 0600); an empty path
// leaves that stream going where the test's own goes. It runs in workingFolder, or in the test's own when
// that is empty. The exit status, or -1 when the program could not be started or did not exit by itself.
inline int RunProgram(std::vector<std::string> argv, const std::filesystem::path& outFile,
                      const std::filesystem::path& errFile, const std::filesystem::path& workingFolder = {}) {
    if (argv.empty()) {
        return -1;
    }
    std::vector<char*> pointers;
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!errFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    pid_t child = 0;
    const int spawned = posix_spawn(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The whole text of a file; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One running copy of a program with its output in files, killed when the object goes unless it has ended.
// Waiting is bounded so that a hang fails the test instead of stalling the run; nothing is measured.
class RunningProgram {
public:
    RunningProgram(std::string path, const std::filesystem::path& outFile, const std::filesystem::path& errFile)
        : ErrFile(errFile) {
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&Child, path.c_str(), &actions, nullptr, argv, environ) != 0) {
            Child = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningProgram() {
        if (Child > 0 && !Status) {
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return Child > 0; }

    // Whether the condition came to hold before the program ended or the patience ran out.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds patience) {
        const auto limit = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < limit) {
            if (condition()) {
                return true;
            }
            if (Exited()) {
                return condition();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Whether the error output came to hold the text.
    bool WaitForOutput(const std::string& text, std::chrono::seconds patience) {
        return WaitFor([&] { return ReadText(ErrFile).find(text) != std::string::npos; }, patience);
    }

    // The exit status after SIGTERM, or nothing when the program did not exit by itself.
    std::optional<int> Terminate(std::chrono::seconds patience) {
        if (!Exited()) {
            kill(Child, SIGTERM);
        }
        return WaitForExit(patience);
    }

    // The exit status once the program has ended, or nothing when patience ran out first.
    std::optional<int> WaitForExit(std::chrono::seconds patience) {
        WaitFor([] { return false; }, patience);
        return Status;
    }

    bool Exited() {
        if (Status) {
            return true;
        }
        int status = 0;
        if (waitpid(Child, &status, WNOHANG) == Child) {
            Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        return false;
    }

private:
    pid_t Child = -1;
    std::filesystem::path ErrFile;
    std::optional<int> Status;
};

} // namespace wx::test
