#pragma once
// The command lines of the tools. Each tool has one usage text: "--help" prints it to standard output and
// the tool ends well; a command line the tool cannot read prints it to standard error and the tool ends
// with UsageErrorStatus, so that a script can tell a mistyped command from a run that failed.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace wx {

constexpr int UsageErrorStatus = 2;

// Whether an argument after the program name is "--help".
bool AsksForHelp(int argc, char** argv);

// Prints the usage to standard output; returns 0, the status of a tool that was asked for it.
int ShowUsage(std::string_view usage);

// Prints the usage to standard error; returns UsageErrorStatus.
int UsageError(std::string_view usage);

// Whether an argument is written as a flag ("-x", "--name") rather than as a value: "-" alone and
// negative numbers are values.
bool IsFlag(std::string_view argument);

struct CommandOption {
    std::string_view Name;
    std::string_view Value;
};

// The "--name value" pairs after the program name, in their order. Nothing when an argument in the place
// of a name is no flag, or when a name lacks its value: it is the last argument, or a flag follows it.
// The names in switches stand alone and come with an empty value.
std::optional<std::vector<CommandOption>> ReadOptions(int argc, char** argv,
                                                      std::span<const std::string_view> switches = {});

} // namespace wx
