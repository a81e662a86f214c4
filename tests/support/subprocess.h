#pragma once
// Runs one of the built tools the way a user's shell would start it, but without a shell, so that no
// argument is ever parsed a second time.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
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

} // namespace wx::test
