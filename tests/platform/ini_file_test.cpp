/*
 * These tests read and write settings through an IniFile that is filled from text in memory, then
 * save it to a temporary folder and load it into a second object. Lookups are checked first on the
 * loaded text, including values that do not parse and must give the caller's default. Edits are
 * then followed through Text() or Save and a fresh load, which shows what survives on disk. The
 * last tests make Save fail part way or at its start and demand that the earlier file stays byte
 * for byte the same.
 */
#include "platform/ini_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace wx {
namespace {

namespace fs = std::filesystem;

// Most lines exist for one particular reading rule, so a changed value here can empty a test of
// its meaning. Big is one above the largest int32_t, while Small is exactly the lowest one.
const char* const SettingsText = "; written by hand\n"
                                 "\n"
                                 "[Video]\n"
                                 "Resolution X=1280\n"
                                 "Resolution Y=abc\n"
                                 "Windowed=1\n"
                                 "VSync=0\n"
                                 "Background=true\n"
                                 "Details=  3  \n"
                                 "Big=2147483648\n"
                                 "Small=-2147483648\n"
                                 "Plus=+12\n"
                                 "Trailing=12abc\n"
                                 "Hex=0x10\n"
                                 "Empty=\n"
                                 "[Mystery]\n"
                                 "Alpha=beta gamma\n";

// Binary mode keeps line ends as they are on disk, so two results can be compared byte for byte. A
// file that cannot be opened gives an empty string.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class IniFileTest : public ::testing::Test {
protected:
    // Each test starts with the settings in memory and no file at Path; a test that needs one
    // saves it first.
    void SetUp() override {
        ASSERT_FALSE(Temp.Path().empty());
        Folder = Temp.Path();
        Path = (Folder / "Wobbix Tournament Settings.ini").string();
        Ini.LoadText(SettingsText);
    }
    // A test may leave the folder read-only; with its rights back it can be removed.
    void TearDown() override { fs::permissions(Folder, fs::perms::owner_all); }

    // Declared first and so destroyed last, after TearDown has given the folder its rights back.
    test::TempFolder Temp{"wx-ini"};
    fs::path Folder;
    std::string Path;
    IniFile Ini;
};

// A number counts when the whole trimmed value is a decimal integer within int32_t. "  3  " gives
// 3 and "+12" gives 12, but "12abc", "0x10", an empty value and 2147483648 all give the default. A
// key is looked up in its own section alone, so Audio does not find Video's resolution.
TEST_F(IniFileTest, IntegersAreMatchedWithoutCaseAndFallBackWhenDamaged) {
    const struct {
        const char* Section;
        const char* Key;
        int32_t Expected;
    } cases[] = {
        {"Video", "Resolution X", 1280}, {"video", "resolution x", 1280},
        {"VIDEO", "RESOLUTION X", 1280}, {"Video", "Resolution Y", -1},
        {"Video", "Details", 3},         {"Video", "Big", -1},
        {"Video", "Small", INT32_MIN},   {"Video", "Plus", 12},
        {"Video", "Trailing", -1},       {"Video", "Hex", -1},
        {"Video", "Empty", -1},          {"Video", "Missing", -1},
        {"Audio", "Resolution X", -1},   {"Mystery", "Alpha", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ini.ReadInt32(c.Section, c.Key, -1), c.Expected) << c.Section << "/" << c.Key;
    }
}

TEST_F(IniFileTest, BooleansAreIntegersWhereNonZeroIsTrue) {
    // Background holds the word "true", which is not an integer. Its two rows differ in the
    // default alone, and each gets that default back.
    const struct {
        const char* Key;
        bool Default;
        bool Expected;
    } cases[] = {
        {"Windowed", false, true},    {"VSync", true, false},     {"Details", false, true},
        {"Background", false, false}, {"Background", true, true}, {"Missing", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ini.ReadBool("Video", c.Key, c.Default), c.Expected) << c.Key;
    }
    ASSERT_TRUE(Ini.WriteBool("Video", "Narrator", true));
    ASSERT_TRUE(Ini.WriteBool("Video", "VSync", false));
    EXPECT_NE(Ini.Text().find("Narrator=1\n"), std::string::npos);
    EXPECT_NE(Ini.Text().find("VSync=0\n"), std::string::npos);
}

// An empty value is a stored string, so the default is not used for it, although ReadInt32 on the
// same key does fall back.
TEST_F(IniFileTest, StringsKeepTheirTextAndAnEmptyValueIsNotMissing) {
    EXPECT_EQ(Ini.ReadString("mystery", "ALPHA", "x"), "beta gamma");
    EXPECT_EQ(Ini.ReadString("Video", "Empty", "x"), "");
    EXPECT_EQ(Ini.ReadString("Video", "Missing", "english"), "english");
    EXPECT_TRUE(Ini.HasKey("video", "empty"));
    EXPECT_FALSE(Ini.HasKey("Video", "Missing"));
}

TEST_F(IniFileTest, SaveKeepsUnknownKeysSectionsCommentsAndTheStoredSpelling) {
    // Name and section differ in case from the stored ones. The existing line must take the new
    // value under its old spelling, with no second line added.
    ASSERT_TRUE(Ini.WriteInt32("video", "resolution x", 1024));
    ASSERT_TRUE(Ini.WriteInt32("Video", "Selected_Monitor", 1));
    ASSERT_TRUE(Ini.WriteString("Language", "Language", "czech"));
    Ini.DeleteKey("VIDEO", "big");
    ASSERT_TRUE(Ini.Save(Path));

    std::string saved = Contents(Path);
    EXPECT_NE(saved.find("; written by hand"), std::string::npos);
    EXPECT_NE(saved.find("Resolution X=1024\n"), std::string::npos);
    EXPECT_EQ(saved.find("resolution x"), std::string::npos);
    EXPECT_EQ(saved.find("Big="), std::string::npos);
    // A new key goes to the end of its section, before the sections that follow.
    EXPECT_LT(saved.find("Selected_Monitor=1"), saved.find("[Mystery]"));

    IniFile reloaded;
    ASSERT_TRUE(reloaded.Load(Path));
    EXPECT_EQ(reloaded.ReadString("Mystery", "Alpha", ""), "beta gamma");
    EXPECT_EQ(reloaded.ReadInt32("Video", "Resolution X", 0), 1024);
    EXPECT_EQ(reloaded.ReadInt32("Video", "Selected_Monitor", 0), 1);
    EXPECT_EQ(reloaded.ReadString("language", "language", ""), "czech");
    EXPECT_FALSE(reloaded.HasKey("Video", "Big"));
    // Loading and writing out again must change nothing, or the file would drift a little with
    // each save.
    EXPECT_EQ(reloaded.Text(), saved);
}

TEST_F(IniFileTest, AValueCannotAddLinesAndBadNamesAreRefused) {
    // The line breaks are dropped from the value and the rest is joined. Kept as they were, they
    // would come back from a reload as a section header and a key of their own.
    ASSERT_TRUE(Ini.WriteString("Others", "WXS_Manual_Connect_Address", "host\n[Video]\r\nWindowed=0"));
    // Each of these names would read back as something else: the equals sign would end the key
    // early, a line break would split it, a semicolon would make the line a comment and a bracket
    // would close the section header.
    EXPECT_FALSE(Ini.WriteString("Others", "Key=Value", "x"));
    EXPECT_FALSE(Ini.WriteString("Others", "Two\nLines", "x"));
    EXPECT_FALSE(Ini.WriteString("Others", ";Comment", "x"));
    EXPECT_FALSE(Ini.WriteString("Oth]ers", "Key", "x"));
    EXPECT_FALSE(Ini.WriteString("Others", "", "x"));

    IniFile reloaded;
    reloaded.LoadText(Ini.Text());
    EXPECT_EQ(reloaded.ReadString("Others", "WXS_Manual_Connect_Address", ""), "host[Video]Windowed=0");
    EXPECT_EQ(reloaded.ReadInt32("Video", "Windowed", -1), 1);
}

// A first start without a settings file is a normal case and succeeds with empty text. A file
// above the size limit, here 16 bytes, or a folder in place of a file is a failure, and the same
// object can load properly afterwards.
TEST_F(IniFileTest, MissingFileLoadsEmptyButAnUnreadableOneFails) {
    IniFile ini;
    EXPECT_TRUE(ini.Load((Folder / "absent.ini").string()));
    EXPECT_EQ(ini.Text(), "");

    ASSERT_TRUE(Ini.Save(Path));
    EXPECT_FALSE(ini.Load(Path, 16));
    EXPECT_FALSE(ini.HasKey("Video", "Windowed"));
    EXPECT_FALSE(ini.Load(Folder.string()));
    EXPECT_TRUE(ini.Load(Path));
    EXPECT_TRUE(ini.HasKey("Video", "Windowed"));
}

TEST_F(IniFileTest, SaveCutShortByAFullDiskFailsAndKeepsTheOldFile) {
    ASSERT_TRUE(Ini.Save(Path));
    std::string before = Contents(Path);
    // The padding alone is longer than the 1024 bytes allowed below, so this save is bound to hit
    // the limit.
    ASSERT_TRUE(Ini.WriteString("Mystery", "Padding", std::string(4096, 'p')));

    // A full disk, modelled by a file size limit, stops even a user whom permissions do not.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
    // into a write error that Save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Just the soft limit is lowered, so the process may raise it again afterwards.
    limit.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The result is kept and checked later, once the limit is lifted, so that the test's own
    // output is not cut by it.
    bool saveUnderLimit = Ini.Save(Path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saveUnderLimit);
    EXPECT_EQ(Contents(Path), before);
}

TEST_F(IniFileTest, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    ASSERT_TRUE(Ini.Save(Path));
    std::string before = Contents(Path);
    ASSERT_TRUE(Ini.WriteInt32("Video", "Details", 1));
    // Without write permission no file can be created or renamed in the folder, though an existing
    // one could still be opened and overwritten. The failure expected below therefore depends on
    // Save going through a new file.
    fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(Folder.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "this user may write into a read-only folder";
    }
    EXPECT_FALSE(Ini.Save(Path));
    EXPECT_EQ(Contents(Path), before);
}

} // namespace
} // namespace wx
