/*
 * Checks how ReadOptions splits an argument vector into names and values, and when it refuses the
 * line altogether. Read builds the argv and flattens the result into pairs, so the tests can
 * compare it in one step; an empty list means no options, nullopt a refusal.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wx {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs ReadOptions finds in args (after a program name), or nothing when it refuses them.
std::optional<Pairs> Read(std::vector<std::string> args, std::span<const std::string_view> switches = {}) {
    // The insertion may move the strings, so it has to come before their addresses are taken.
    args.insert(args.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // The closing null matches the argv that main receives and is not included in the count.
    argv.push_back(nullptr);
    const std::optional<std::vector<CommandOption>> options =
        ReadOptions(static_cast<int>(args.size()), argv.data(), switches);
    if (!options) {
        return std::nullopt;
    }
    // Pairs owns its strings, so the result does not depend on args, which ends with this call.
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
    // A leading dash alone does not make a flag: "-1", "-.5" and a lone "-" are values, while "-v"
    // and "--steps" are refused in a value's place.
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

TEST(CommandLine, ASwitchStandsAloneAnywhereAndOtherNamesStillNeedTheirValues) {
    constexpr std::array<std::string_view, 1> switches{"--events"};
    // A switch gets an empty value and leaves the next argument to be read as a name.
    EXPECT_EQ(Read({"--events", "--steps", "5"}, switches), (Pairs{{"--events", ""}, {"--steps", "5"}}));
    EXPECT_EQ(Read({"--steps", "5", "--events"}, switches), (Pairs{{"--steps", "5"}, {"--events", ""}}));
    EXPECT_EQ(Read({"--steps", "--events"}, switches), std::nullopt);
    // Without being named a switch, a lone name still lacks its value.
    EXPECT_EQ(Read({"--events"}), std::nullopt);
}

} // namespace
} // namespace wx
