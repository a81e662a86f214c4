// Every tool reads its command line the same way: "--help" prints the usage to standard output and ends
// well, and an unknown flag, a missing argument or a flag without its value print the usage to standard
// error and end with status 2. Either way the tool does nothing else, so the folder it runs in stays empty.

#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

constexpr int UsageStatus = 2;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct UsageCase {
    const char* What;
    std::vector<std::string> Args;
    // 0 for the usage asked for, UsageStatus for a usage error.
    int Status;
};

struct Tool {
    const char* Name;
    const char* Path;
    std::vector<UsageCase> Cases;
};

TEST(ToolCommandLines, HelpPrintsTheUsageAndEndsWellAndEveryUsageErrorEndsWithStatusTwo) {
    test::TempFolder temp("tool-usage");
    ASSERT_FALSE(temp.Path().empty());
    const fs::path work = temp.Path() / "work";
    const fs::path out = temp.Path() / "stdout";
    const fs::path err = temp.Path() / "stderr";
    fs::create_directory(work);
    // Relative, so that a tool that wrote it would write it into the working folder.
    const std::string picture = "frame.png";

    const std::vector<Tool> tools = {
        {"wobbix-mkdata",
         WOBBIX_MKDATA_PATH,
         {
             {"help", {"--help"}, 0},
             {"unknown flag", {"--verbose"}, UsageStatus},
             {"missing data root", {}, UsageStatus},
             {"two data roots", {"first", "second"}, UsageStatus},
         }},
        {"wobbix-msf",
         WOBBIX_MSF_PATH,
         {
             {"help", {"--help"}, 0},
             {"help after a command", {"list", "Wobbix.msf", "--help"}, 0},
             {"unknown flag", {"--verbose", "list", "Wobbix.msf"}, UsageStatus},
             {"unknown command", {"unpack", "Wobbix.msf"}, UsageStatus},
             {"missing file name", {"cat", "Wobbix.msf"}, UsageStatus},
         }},
        {"wobbix-shot",
         WOBBIX_SHOT_PATH,
         {
             {"help", {"--help"}, 0},
             {"help beside a picture", {"--out", picture, "--help"}, 0},
             {"unknown flag", {"--out", picture, "--colour", "red"}, UsageStatus},
             {"missing picture", {"--size", "64x64"}, UsageStatus},
             {"flag at the end without its value", {"--out", picture, "--level"}, UsageStatus},
             {"flag followed by a flag", {"--level", "--out", picture}, UsageStatus},
         }},
        {"wobbix-sound",
         WOBBIX_SOUND_PATH,
         {
             {"help", {"--help"}, 0},
             {"unknown flag", {"--volume", "3"}, UsageStatus},
             {"flag at the end without its value", {"--seconds"}, UsageStatus},
             {"flag followed by a flag", {"--data", "--seconds", "1"}, UsageStatus},
         }},
        {"wobbix-sim",
         WOBBIX_SIM_PATH,
         {
             {"help", {"--help"}, 0},
             {"unknown flag", {"--level", "Logo", "--steps", "1", "--speed", "2"}, UsageStatus},
             {"missing level", {"--steps", "5"}, UsageStatus},
             {"flag at the end without its value", {"--level", "Logo", "--steps"}, UsageStatus},
             {"flag followed by a flag", {"--level", "--steps", "5"}, UsageStatus},
         }},
    };
    for (const Tool& tool : tools) {
        const std::string usage = std::string("usage: ") + tool.Name;
        for (const UsageCase& c : tool.Cases) {
            SCOPED_TRACE(std::string(tool.Name) + ", " + c.What);
            std::vector<std::string> argv = {tool.Path};
            argv.insert(argv.end(), c.Args.begin(), c.Args.end());
            EXPECT_EQ(test::RunProgram(argv, out, err, work), c.Status);
            const std::string printed = ReadText(c.Status == 0 ? out : err);
            const std::string other = ReadText(c.Status == 0 ? err : out);
            EXPECT_EQ(printed.rfind(usage, 0), 0u) << printed;
            EXPECT_EQ(other, "");
            EXPECT_TRUE(fs::is_empty(work));
            fs::remove_all(work);
            fs::create_directory(work);
        }
    }
}

} // namespace
} // namespace wx
