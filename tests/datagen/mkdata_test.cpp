#include "datagen/demo_texts.h"
#include "datagen/language_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace wx::datagen {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Runs wobbix-mkdata with the given arguments, its error output going to errorFile; the exit status, or -1.
int RunMkdata(const std::vector<std::string>& arguments, const fs::path& errorFile) {
    std::vector<std::string> texts = {WOBBIX_MKDATA_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads an archive's directory as the format lays it out and hands back every file by folder + name;
// nothing when a record or a file's bytes lie outside the archive.
std::optional<std::map<std::string, Bytes>> ArchiveContents(const Bytes& archive) {
    size_t position = 11;
    bool inside = archive.size() >= position;
    auto int32 = [&]() -> int32_t {
        if (!inside || archive.size() - position < 4) {
            inside = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(archive[position + i]) << (8 * i);
        }
        position += 4;
        return static_cast<int32_t>(value);
    };
    auto text = [&]() -> std::string {
        const int32_t length = int32();
        if (!inside || length < 0 || archive.size() - position < static_cast<size_t>(length)) {
            inside = false;
            return {};
        }
        position += static_cast<size_t>(length);
        return std::string(archive.begin() + static_cast<std::ptrdiff_t>(position - static_cast<size_t>(length)),
                           archive.begin() + static_cast<std::ptrdiff_t>(position));
    };
    struct Record {
        std::string Path;
        int32_t Size;
        int32_t Offset;
    };
    std::vector<Record> records;
    const int32_t folders = int32();
    for (int32_t d = 0; inside && d < folders; ++d) {
        const std::string folder = text();
        const int32_t files = int32();
        for (int32_t f = 0; inside && f < files; ++f) {
            const std::string name = text();
            const int32_t size = int32();
            const int32_t offset = int32();
            records.push_back({folder + name, size, offset});
        }
    }
    if (!inside) {
        return std::nullopt;
    }
    std::map<std::string, Bytes> contents;
    const size_t dataSize = archive.size() - position;
    for (const Record& record : records) {
        if (record.Size < 0 || record.Offset < 0 || static_cast<size_t>(record.Offset) > dataSize ||
            dataSize - static_cast<size_t>(record.Offset) < static_cast<size_t>(record.Size)) {
            return std::nullopt;
        }
        const auto begin = archive.begin() + static_cast<std::ptrdiff_t>(position + static_cast<size_t>(record.Offset));
        contents[record.Path] = Bytes(begin, begin + record.Size);
    }
    return contents;
}

class Mkdata : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wobbix-mkdata-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(Root, error);
    }

    fs::path Root;
};

TEST_F(Mkdata, WritesTheBaseArchiveWithTheEnglishLanguageFileIntoANewFolder) {
    const fs::path dataRoot = Root / "new" / "data";
    ASSERT_EQ(RunMkdata({dataRoot.string()}, Root / "errors"), 0);

    const std::optional<std::map<std::string, Bytes>> contents = ArchiveContents(ReadFile(dataRoot / "Wobbix.msf"));
    ASSERT_TRUE(contents.has_value());
    const auto language = contents->find("Languages\\WobbixEN.txt");
    ASSERT_NE(language, contents->end());
    const std::optional<Bytes> expected = KeyLineLanguageFile(EnglishTexts());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(language->second, *expected);
}

TEST_F(Mkdata, FailsWithAMessageWhenItCannotWriteTheDataRoot) {
    std::ofstream(Root / "plain") << "not a folder";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"no data root", {}},
        {"two data roots", {(Root / "a").string(), (Root / "b").string()}},
        {"data root is a file", {(Root / "plain").string()}},
        {"data root below a file", {(Root / "plain" / "data").string()}},
    };
    for (const auto& [name, arguments] : cases) {
        EXPECT_EQ(RunMkdata(arguments, Root / "errors"), 1) << name;
        EXPECT_GT(fs::file_size(Root / "errors"), 0u) << name;
    }
    EXPECT_FALSE(fs::exists(Root / "a"));
}

TEST(DemoTexts, HoldATextForEveryEntryTheStartUpShowsAndNoEntryTwice) {
    std::set<int32_t> numbers;
    for (const LanguageEntry& entry : EnglishTexts()) {
        EXPECT_TRUE(entry.Number >= 0 && entry.Number < 2000) << entry.Number;
        EXPECT_FALSE(entry.Text.empty()) << entry.Number;
        EXPECT_TRUE(numbers.insert(entry.Number).second) << entry.Number;
    }
    for (int32_t shown : {841, 905, 1365, 1366, 1367, 1368, 1442, 1888}) {
        EXPECT_TRUE(numbers.contains(shown)) << shown;
    }
}

} // namespace
} // namespace wx::datagen
