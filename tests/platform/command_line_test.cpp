#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wx {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs ReadOptions finds in args (after a program name), or nothing when it refuses them.
std::optional<Pairs> Read(std::vector<std::string> args) {
    args.insert(args.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::optional<std::vector<CommandOption>> options = ReadOptions(static_cast<int>(args.size()), argv.data());
    if (!options) {
        return std::nullopt;
    }
    Pairs pairs;
    for (const CommandOption& option : *options) {
        pairs.emplace_back(option.Name, option.Value);
    }
    return pairs;
}

TEST(CommandLine, OptionsComeInPairsAndAFlagNeverStandsForAValue) {
    struct Case {
        const char* What;
        std::vector<std::string> Args;
        std::optional<Pairs> Expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, Pairs{}},
        {"pairs in their order",
         {"--out", "a.png", "--size", "8x8", "--out", "b.png"},
         Pairs{{"--out", "a.png"}, {"--size", "8x8"}, {"--out", "b.png"}}},
        {"empty, negative and dash values",
         {"--data", "", "--steps", "-1", "--x", "-.5", "--in", "-"},
         Pairs{{"--data", ""}, {"--steps", "-1"}, {"--x", "-.5"}, {"--in", "-"}}},
        {"a value in the place of a name", {"a.png"}, std::nullopt},
        {"the last name without its value", {"--out", "a.png", "--level"}, std::nullopt},
        {"a flag in the place of a value", {"--level", "--steps", "5"}, std::nullopt},
        {"a short flag in the place of a value", {"--out", "-v"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.Args), c.Expected) << c.What;
    }
}

} // namespace
} // namespace wx
