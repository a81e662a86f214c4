/*
 * Checks how the documents folder, the program folder and the user's own folder are found, working
 * on real folders rather than mocks. A fixture test first builds the home it needs on disk, then
 * sets HOME and XDG_CONFIG_HOME, and only then asks for a path, because the answer depends on
 * both. The expected paths end in a slash, so a file name can be appended directly.
 */
#include "platform/folders.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace wx {
namespace {

using test::ScopedEnv;

// A fresh home folder per test, removed afterwards.
class FoldersTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        Home = Folder.Path().string();
    }

    // mkdir makes one level only, so a parent has to be made first. A failed assertion leaves just
    // this helper, not the test that called it.
    void MakeFolder(const std::string& relative) { ASSERT_EQ(mkdir((Home + "/" + relative).c_str(), 0755), 0); }
    void WriteFile(const std::string& relative, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the code under test reads it.
        std::ofstream(Home + "/" + relative) << text;
    }

    test::TempFolder Folder{"wobbix-folders", "/tmp"};
    std::string Home;
};

struct DocumentsCase {
    const char* Name;
    const char* UserDirs; // nullptr: no user-dirs.dirs file
    const char* Existing; // a folder below home that exists, or nullptr
    const char* Expected; // below home
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const DocumentsCase& c, std::ostream* out) {
    *out << c.Name;
}

class DocumentsFallback : public FoldersTest, public testing::WithParamInterface<DocumentsCase> {};

TEST_P(DocumentsFallback, FindsTheDocumentsFolderInOrder) {
    // When Expected is empty the result must be home itself. The two malformed entries use this:
    // Docs exists but Documents does not, so wrongly accepting the entry would give Docs/ instead.
    const DocumentsCase& c = GetParam();
    MakeFolder(".config");
    if (c.UserDirs != nullptr) {
        WriteFile(".config/user-dirs.dirs", c.UserDirs);
    }
    if (c.Existing != nullptr) {
        MakeFolder(c.Existing);
    }
    ScopedEnv home("HOME", Home);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(DocumentsFolder(), Home + "/" + c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    UserDirs, DocumentsFallback,
    testing::Values(DocumentsCase{"HomeRelativeEntry", "# written by xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
                                  "Docs", "Docs/"},
                    DocumentsCase{"BracedHome", "XDG_DOCUMENTS_DIR=\"${HOME}/Docs\"\n", "Docs", "Docs/"},
                    DocumentsCase{"LastAssignmentWins",
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "Docs",
                                  "Docs/"},
                    DocumentsCase{"OtherEntriesIgnored", "XDG_DESKTOP_DIR=\"$HOME/Docs\"\n", "Documents", "Documents/"},
                    DocumentsCase{"MissingFileUsesDocuments", nullptr, "Documents", "Documents/"},
                    DocumentsCase{"EntryNamingAMissingFolderFallsBack", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n",
                                  "Documents", "Documents/"},
                    DocumentsCase{"RelativeEntryIsIgnored", "XDG_DOCUMENTS_DIR=\"Docs\"\n", "Docs", ""},
                    DocumentsCase{"UnterminatedQuoteIsIgnored", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", "Docs", ""},
                    DocumentsCase{"NoDocumentsFolderUsesHome", nullptr, nullptr, ""}),
    [](const testing::TestParamInfo<DocumentsCase>& info) { return std::string(info.param.Name); });

TEST_F(FoldersTest, ConfigHomeTakesThePlaceOfDotConfigAndAbsoluteEntriesStandAsWritten) {
    // There is neither a .config nor a Documents folder here, so the right answer can only come
    // from the file in cfg.
    MakeFolder("cfg");
    MakeFolder("elsewhere");
    WriteFile("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + Home + "/elsewhere\"\n");
    ScopedEnv home("HOME", Home);
    ScopedEnv config("XDG_CONFIG_HOME", Home + "/cfg");
    EXPECT_EQ(DocumentsFolder(), Home + "/elsewhere/");
}

TEST_F(FoldersTest, WithoutHomeTheProgramFolderServes) {
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(DocumentsFolder(), ProgramFolder());
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    struct stat info {};
    EXPECT_EQ(stat((folder + "platform_tests").c_str(), &info), 0) << folder;
}

TEST_F(FoldersTest, TheUserFolderIsCreatedPrivateBelowDocuments) {
    MakeFolder("Documents");
    ScopedEnv home("HOME", Home);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    // A umask that takes the write bit away must not leave the program a folder it cannot write to.
    const mode_t oldMask = umask(0222);
    const std::string folder = UserFolder("Wobbix Tournament files");
    // The old mask is put back before the first assertion, since a failing ASSERT would return and
    // leave it set for later tests. With 0222 in force a plain mkdir with mode 0700 would give
    // 0500.
    umask(oldMask);
    EXPECT_EQ(folder, Home + "/Documents/Wobbix Tournament files/");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A second start finds it in place.
    EXPECT_EQ(UserFolder("Wobbix Tournament files"), folder);
}

TEST_F(FoldersTest, WhenTheUserFolderCannotBeMadeTheDocumentsFolderServes) {
    MakeFolder("Documents");
    // A regular file already holds the name, so no folder can be made there.
    WriteFile("Documents/Taken", "a file where the folder should be");
    ScopedEnv home("HOME", Home);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    const std::string documents = Home + "/Documents/";
    EXPECT_EQ(UserFolder("Taken"), documents);
    // These names are empty, stand for the folder itself or its parent, or contain a slash. None
    // names a direct child of the documents folder, so each must yield that folder unchanged.
    for (const char* bad : {"", ".", "..", "a/b", "../escape"}) {
        EXPECT_EQ(UserFolder(bad), documents) << bad;
    }
}

} // namespace
} // namespace wx
