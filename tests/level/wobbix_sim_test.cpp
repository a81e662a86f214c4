// The level player run as a user runs it, on the demo data.

#include "datagen/demo_levels.h"
#include "support/demo_data.h"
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

using test::ReadText;

class WobbixSimTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed"; }

    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {WOBBIX_SIM_PATH, "--data", Root.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const int status = test::RunProgram(argv, Scratch.Path() / "out", Scratch.Path() / "err");
        Output = ReadText(Scratch.Path() / "out");
        Errors = ReadText(Scratch.Path() / "err");
        return status;
    }

    const fs::path Root = test::DemoDataRoot();
    test::TempFolder Scratch{"wobbix-sim"};
    std::string Output;
    std::string Errors;
};

TEST_F(WobbixSimTest, ALevelOrAReplayNamedByItsArchivePathItsFileNameOrItsBareNamePlaysTheSameRun) {
    const std::string menuLevel(datagen::BuiltInLevels()[datagen::MenuBackgroundLevelIndex].MapFile);
    const std::string menuBase = menuLevel.substr(0, menuLevel.rfind('.'));
    struct Forms {
        const char* What;
        std::vector<std::vector<std::string>> Runs;
    };
    const std::vector<Forms> forms = {
        {"level",
         {
             {"--level", "Levels\\Logo.map"},
             {"--level", "Logo.map"},
             {"--level", "Logo"},
             {"--level", "levels/LOGO"},
         }},
        {"replay",
         {
             {"--level", menuBase, "--replay", "Wzvs\\Menu.wzv"},
             {"--level", "Levels\\" + menuLevel, "--replay", "Menu.wzv"},
             {"--level", menuLevel, "--replay", "Menu"},
         }},
    };
    for (const Forms& kind : forms) {
        std::string first;
        for (std::vector<std::string> run : kind.Runs) {
            SCOPED_TRACE(std::string(kind.What) + " " + run[1] + (run.size() > 2 ? " " + run.back() : ""));
            run.insert(run.end(), {"--steps", "60", "--every", "30"});
            ASSERT_EQ(Run(run), 0) << Errors;
            ASSERT_NE(Output.find("hash "), std::string::npos) << Output;
            if (first.empty()) {
                first = Output;
            }
            EXPECT_EQ(Output, first);
        }
    }
}

TEST_F(WobbixSimTest, ALevelOrAReplayThatIsNotInTheArchivesEndsWithStatusOneNamingItsPath) {
    EXPECT_EQ(Run({"--level", "Nowhere", "--steps", "1"}), 1);
    EXPECT_NE(Errors.find("Levels\\Nowhere.map"), std::string::npos) << Errors;
    EXPECT_EQ(Run({"--level", "Logo", "--replay", "Nowhere", "--steps", "1"}), 1);
    EXPECT_NE(Errors.find("Wzvs\\Nowhere.wzv"), std::string::npos) << Errors;
    EXPECT_EQ(Output.find("hash"), std::string::npos);
}

} // namespace
} // namespace wx
