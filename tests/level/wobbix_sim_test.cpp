// The level player run as a user runs it, on the demo data.

#include "datagen/demo_levels.h"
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

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WobbixSimTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        DataFolder = new test::TempFolder("wobbix-sim");
        Root = DataFolder->Path() / "data";
        MadeData = !DataFolder->Path().empty() && test::RunProgram({WOBBIX_MKDATA_PATH, Root.string()}, {}, {}) == 0;
    }
    static void TearDownTestSuite() {
        delete DataFolder;
        DataFolder = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(MadeData); }

    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {WOBBIX_SIM_PATH, "--data", Root.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const int status = test::RunProgram(argv, DataFolder->Path() / "out", DataFolder->Path() / "err");
        Output = ReadText(DataFolder->Path() / "out");
        Errors = ReadText(DataFolder->Path() / "err");
        return status;
    }

    static inline test::TempFolder* DataFolder = nullptr;
    static inline fs::path Root;
    static inline bool MadeData = false;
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
