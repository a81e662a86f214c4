/*
 * Checks that WriteFileAtomic either replaces a file whole or leaves the old one as it was, and
 * that ReadWholeFile keeps to a byte limit and tells its failures apart. The fixture gives each
 * test a temporary folder, and the write tests list that folder afterwards, so a leftover
 * temporary shows up as an extra name. Failures are provoked by a lowered file size limit or by
 * paths that cannot be written, not by permissions.
 */
#include "platform/atomic_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace wx {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty folder path.
        ASSERT_FALSE(Temp.Path().empty());
        Folder = Temp.Path();
    }

    std::string PathOf(const std::string& name) const { return (Folder / name).string(); }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TempFolder Temp{"wx-atomic"};
    fs::path Folder;
};

// Holds the process's file size limit low for the life of the object, so that a write fails part way
// even for a user whom permissions do not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &Saved);
        // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error instead, so it must be ignored before the limit drops.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Saved{};
    void (*OldHandler)(int) = nullptr;
};

TEST_F(AtomicFileTest, WriteReplacesTheFileWithTheGivenModeAndLeavesNothingElse) {
    const struct {
        mode_t Mode;
        // The second case passes its length of 9, as a plain literal would end at the embedded
        // zero.
        std::string Bytes;
    } cases[] = {{0644, "first"}, {0600, std::string("key\0bytes", 9)}, {0640, ""}};
    std::string path = PathOf("settings.ini");
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFileAtomic(path, c.Bytes, c.Mode));
        EXPECT_EQ(Contents(path), c.Bytes);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.Mode);
        EXPECT_EQ(Entries(), std::vector<std::string>{"settings.ini"});
    }
}

TEST_F(AtomicFileTest, WriteCutShortKeepsTheOldFileAndRemovesTheTemporary) {
    std::string path = PathOf("save.bin");
    ASSERT_TRUE(WriteFileAtomic(path, std::string("old contents")));
    {
        // The limit of 64 stops the 1000 bytes part way. The inner block lifts it again before the
        // checks.
        FileSizeLimit limit(64);
        EXPECT_FALSE(WriteFileAtomic(path, std::string(1000, 'x')));
    }
    EXPECT_EQ(Contents(path), "old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.bin"});
}

TEST_F(AtomicFileTest, WriteOverAFolderOrIntoAMissingFolderFails) {
    fs::create_directory(Folder / "taken");
    fs::create_directory(Folder / "taken" / "inside");
    EXPECT_FALSE(WriteFileAtomic(PathOf("taken"), std::string("x")));
    EXPECT_FALSE(WriteFileAtomic(PathOf("absent/file"), std::string("x")));
    EXPECT_FALSE(WriteFileAtomic(Folder.string() + "/", std::string("x")));
    // Only the top level is listed, so the nested folder does not appear.
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});
}

TEST_F(AtomicFileTest, ReadHonoursTheSizeLimitAndTellsMissingFromFailed) {
    std::string path = PathOf("cache");
    ASSERT_TRUE(WriteFileAtomic(path, std::string("12345678")));
    const struct {
        uint64_t Limit;
        FileReadStatus Status;
        size_t Size;
    } cases[] = {{8, FileReadStatus::Read, 8},
                 {100, FileReadStatus::Read, 8},
                 {7, FileReadStatus::TooLarge, 0},
                 {0, FileReadStatus::TooLarge, 0}};
    for (const auto& c : cases) {
        // The three stale values show that a refused read empties the output. The limit is
        // inclusive: 8 bytes pass at 8 and fail at 7.
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(ReadWholeFile(path, bytes, c.Limit), c.Status) << c.Limit;
        EXPECT_EQ(bytes.size(), c.Size) << c.Limit;
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(PathOf("nothing"), bytes, 100), FileReadStatus::Missing);
    // A path that runs through a regular file counts as missing, while an existing folder counts
    // as failed.
    EXPECT_EQ(ReadWholeFile(PathOf("cache/below"), bytes, 100), FileReadStatus::Missing);
    EXPECT_EQ(ReadWholeFile(Folder.string(), bytes, 100), FileReadStatus::Failed);
}

TEST_F(AtomicFileTest, ReadOfAFileWithoutAStatedSizeStillStopsAtTheLimit) {
    // Files of /proc report a size of 0 and are as long as they are.
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile("/proc/self/status", bytes, 16), FileReadStatus::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadWholeFile("/proc/self/status", bytes, 1 << 20), FileReadStatus::Read);
    EXPECT_GT(bytes.size(), 16u);
}

} // namespace
} // namespace wx
