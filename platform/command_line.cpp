/*
 * Prints usage texts and reads tool arguments, with IsFlag deciding for ReadOptions which
 * arguments can be names and which can be values.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cstdio>

namespace wx {

namespace {

int PrintUsage(std::FILE* stream, std::string_view usage, int status) {
    std::fwrite(usage.data(), 1, usage.size(), stream);
    std::fflush(stream);
    return status;
}

} // namespace

bool AsksForHelp(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--help") {
            return true;
        }
    }
    return false;
}

int ShowUsage(std::string_view usage) {
    return PrintUsage(stdout, usage, 0);
}

int UsageError(std::string_view usage) {
    return PrintUsage(stderr, usage, UsageErrorStatus);
}

bool IsFlag(std::string_view argument) {
    if (argument.size() < 2 || argument.front() != '-') {
        return false;
    }
    const char next = argument[1];
    // A digit or point after the dash marks a number, so -5 and -.5 can follow a name as its
    // value.
    return !((next >= '0' && next <= '9') || next == '.');
}

std::optional<std::vector<CommandOption>> ReadOptions(int argc, char** argv,
                                                      std::span<const std::string_view> switches) {
    // The views point into the strings of argv, which must outlive the result.
    std::vector<CommandOption> options;
    for (int index = 1; index < argc; index += 2) {
        const std::string_view name = argv[index];
        if (std::find(switches.begin(), switches.end(), name) != switches.end()) {
            options.push_back({name, {}});
            // Takes back half of the loop's step of 2: a switch at index 1 sets 0, and reading
            // goes on at 2.
            index -= 1;
            continue;
        }
        if (!IsFlag(name) || index + 1 >= argc || IsFlag(argv[index + 1])) {
            return std::nullopt;
        }
        options.push_back({name, argv[index + 1]});
    }
    return options;
}

} // namespace wx
