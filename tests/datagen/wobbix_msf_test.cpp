// Runs the built wobbix-msf tool on a temporary folder.

#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Status stays -1 until Run stores what the program returned.
struct ToolResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Binary mode keeps line ends and 0x1A bytes as they are. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the missing parent folders first, since opening a stream does not. The file is closed on
// return, so a tool started afterwards sees all of it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class WobbixMsfTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body. With an empty path, the files of the test
        // would end up relative to the working folder.
        ASSERT_FALSE(Temp.Path().empty());
        Dir = Temp.Path();
    }

    // Runs the tool, its output going to files in the temporary folder.
    ToolResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {WOBBIX_MSF_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        // Both files lie beside the "data" folder that the tests pack, not in it, so they never
        // become part of an archive. Every call uses the same two names, which is why their
        // contents are copied into the result before returning.
        const fs::path out = Dir / "stdout";
        const fs::path err = Dir / "stderr";
        ToolResult result;
        result.Status = wx::test::RunProgram(argv, out, err);
        result.Out = ReadFile(out);
        result.Err = ReadFile(err);
        return result;
    }

    wx::test::TempFolder Temp{"wobbix-msf"};
    fs::path Dir;
};

TEST_F(WobbixMsfTest, PacksAFolderListsItAndWritesEachFileBackByteForByte) {
    std::string binary;
    // 70000 bytes is more than a 16-bit size can hold. The shifted term makes neighbouring blocks
    // of 256 bytes differ: byte 0 is 0, but byte 256 is 1, so data taken from the wrong block is
    // noticed.
    for (int i = 0; i < 70000; ++i) {
        binary += static_cast<char>((i * 31) ^ (i >> 8));
    }
    WriteFile(Dir / "data/Levels/Logo.map", binary);
    WriteFile(Dir / "data/Levels/Race.map", "race");
    // The explicit length of 8 keeps the bytes from the NUL on, where a plain C string would end.
    WriteFile(Dir / "data/Objects/Animations/Walk.gms", std::string("walk\0\r\n\x1a", 8));
    const std::string archive = (Dir / "Wobbix.msf").string();

    ToolResult pack = Run({"pack", (Dir / "data").string(), archive});
    ASSERT_EQ(pack.Status, 0) << pack.Err;

    ToolResult list = Run({"list", archive});
    ASSERT_EQ(list.Status, 0) << list.Err;
    // The listing shows names in upper case, although the files were written in mixed case.
    EXPECT_THAT(list.Out, testing::HasSubstr("LEVELS\\\n"));
    EXPECT_THAT(list.Out, testing::HasSubstr("OBJECTS\\ANIMATIONS\\\n"));
    EXPECT_THAT(list.Out, testing::ContainsRegex("70000  LOGO\\.MAP\n"));
    // The leading space makes sure that 4 is the whole size and not the last digit of a longer
    // number.
    EXPECT_THAT(list.Out, testing::ContainsRegex(" 4  RACE\\.MAP\n"));
    EXPECT_THAT(list.Out, testing::ContainsRegex(" 8  WALK\\.GMS\n"));

    // Names are relative to the packed folder, and a lookup must ignore letter case and take
    // either slash, even both in one name.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Levels\\Logo.map", binary},
        {"levels/LOGO.MAP", binary},
        {"LEVELS\\race.map", "race"},
        {"Objects/Animations\\Walk.gms", std::string("walk\0\r\n\x1a", 8)},
    };
    for (const auto& [name, bytes] : files) {
        ToolResult cat = Run({"cat", archive, name});
        EXPECT_EQ(cat.Status, 0) << name << ": " << cat.Err;
        EXPECT_EQ(cat.Out, bytes) << name;
    }
}

// The folder also holds a valid file, so it is the stray one that makes the whole pack fail, and
// no archive may be left behind.
TEST_F(WobbixMsfTest, RefusesFilesThatWouldLieInTheDataRoot) {
    WriteFile(Dir / "data/Levels/Logo.map", "logo");
    WriteFile(Dir / "data/Stray.txt", "stray");
    const std::string archive = (Dir / "Wobbix.msf").string();
    ToolResult pack = Run({"pack", (Dir / "data").string(), archive});
    EXPECT_EQ(pack.Status, 1);
    EXPECT_THAT(pack.Err, testing::HasSubstr("Stray.txt"));
    EXPECT_EQ(std::count(pack.Err.begin(), pack.Err.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(WobbixMsfTest, FailuresGiveStatusOneAndUsageErrorsStatusTwo) {
    WriteFile(Dir / "data/Levels/Logo.map", "logo");
    const std::string archive = (Dir / "Wobbix.msf").string();
    // The archive has to exist, so that the first two cases below fail because of the name they
    // ask for.
    ASSERT_EQ(Run({"pack", (Dir / "data").string(), archive}).Status, 0);

    struct Case {
        std::vector<std::string> Args;
        int Status;
    };
    // "Logo.map" is not found without its folder, although Levels holds a file of that name. The
    // rows with status 2 lack arguments or name an unknown command.
    const std::vector<Case> cases = {
        {{"cat", archive, "Levels\\Missing.map"}, 1},
        {{"cat", archive, "Logo.map"}, 1},
        {{"cat", (Dir / "none.msf").string(), "Levels\\Logo.map"}, 1},
        {{"list", (Dir / "none.msf").string()}, 1},
        {{"pack", (Dir / "no-such-folder").string(), (Dir / "out.msf").string()}, 1},
        {{}, 2},
        {{"list"}, 2},
        {{"cat", archive}, 2},
        {{"unpack", archive}, 2},
    };
    for (const Case& c : cases) {
        ToolResult result = Run(c.Args);
        EXPECT_EQ(result.Status, c.Status) << testing::PrintToString(c.Args);
        EXPECT_TRUE(result.Out.empty()) << testing::PrintToString(c.Args);
        // Only status 1 promises a single line of error text; a usage error may print more.
        if (c.Status == 1) {
            EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
        }
    }
}

} // namespace
