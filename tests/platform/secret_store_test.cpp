/*
 * Exercises SecretStore, which turns secret bytes into a printable text and back with a key kept
 * in a file inside its folder. Protect creates that key when there is none, and Unprotect gives
 * the bytes back only for an unaltered text made under the same key. The tests therefore protect
 * something first, then change the text, the key file or the folder and expect an empty optional.
 * Stores on the same folder share a key through the file alone.
 */
#include "platform/secret_store.h"

#include "platform/atomic_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace wx {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> BytesOf(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty folder path.
        ASSERT_FALSE(Temp.Path().empty());
        ASSERT_FALSE(OtherTemp.Path().empty());
        Folder = Temp.Path();
        OtherFolder = OtherTemp.Path();
    }

    test::TempFolder Temp{"wx-secret"};
    test::TempFolder OtherTemp{"wx-secret"};
    fs::path Folder;
    fs::path OtherFolder;
};

TEST_F(SecretStoreTest, ProtectedSecretsOpenAgainUnderTheSameKey) {
    // The explicit length of 4 keeps the zero byte and what follows it; a view built from the bare
    // literal would stop at the zero.
    const std::vector<uint8_t> secrets[] = {
        {}, BytesOf("hunter2"), BytesOf(std::string_view("\xC5\xBD\x00\xFF", 4)), std::vector<uint8_t>(1000, 0xA5)};
    SecretStore store(Folder.string());
    for (const std::vector<uint8_t>& secret : secrets) {
        std::optional<std::string> text = store.Protect(secret);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->starts_with("S1:"));
        // The search starts at 3, just past the prefix, and npos means that only uppercase hex
        // digits follow. It also holds when nothing follows.
        EXPECT_EQ(text->find_first_not_of("0123456789ABCDEF", 3), std::string::npos);
        // A second store reads the key from the file, as the next run of the program does.
        EXPECT_EQ(SecretStore(Folder.string()).Unprotect(*text), secret);
    }
}

TEST_F(SecretStoreTest, EachProtectionUsesAFreshNonce) {
    SecretStore store(Folder.string());
    // Two failed calls would compare equal as empty optionals, so this cannot pass when both fail.
    EXPECT_NE(store.Protect(BytesOf("same")), store.Protect(BytesOf("same")));
}

TEST_F(SecretStoreTest, KeyFileIsCreatedOnceReadableOnlyByTheUser) {
    SecretStore store(Folder.string());
    ASSERT_TRUE(store.Protect(BytesOf("a")).has_value());
    struct stat first {};
    ASSERT_EQ(::stat(store.KeyFilePath().c_str(), &first), 0);
    // The mask removes the file type and keeps the permission, set-id and sticky bits, so an extra
    // bit of those kinds fails the test.
    EXPECT_EQ(first.st_mode & 07777, 0600u);
    EXPECT_EQ(first.st_size, 32);
    ASSERT_TRUE(store.Protect(BytesOf("b")).has_value());
    struct stat second {};
    ASSERT_EQ(::stat(store.KeyFilePath().c_str(), &second), 0);
    // The same inode means the file was not replaced; a rewrite through a temporary file and a
    // rename would bring a new one.
    EXPECT_EQ(second.st_ino, first.st_ino);
}

TEST_F(SecretStoreTest, DamagedOrForeignTextsDoNotOpen) {
    SecretStore store(Folder.string());
    std::string good = store.Protect(BytesOf("password")).value();
    auto flipped = [&](size_t position) {
        std::string text = good;
        // The replacement is still a hex digit, so the text stays well formed and must be refused
        // for its content.
        text[position] = text[position] == '0' ? '1' : '0';
        return text;
    };
    // Each byte takes two digits, so the 24-byte nonce fills positions 3 to 50 and the tag starts
    // at 51. Nonce and tag need 40 bytes together, which makes 39 one too few.
    const size_t firstHex = 3;
    const struct {
        const char* What;
        std::string Text;
    } cases[] = {
        {"changed nonce", flipped(firstHex)},
        {"changed tag", flipped(firstHex + 2 * 24)},
        {"changed ciphertext", flipped(good.size() - 1)},
        {"cut short by one byte", good.substr(0, good.size() - 2)},
        {"odd number of digits", good.substr(0, good.size() - 1)},
        {"not hex", good.substr(0, good.size() - 1) + "G"},
        {"too short for nonce and tag", "S1:" + std::string(2 * 39, 'A')},
        {"wrong prefix", "S2:" + good.substr(3)},
        {"older plain hex form", "00410042"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(store.Unprotect(c.Text).has_value()) << c.What;
    }
    EXPECT_FALSE(SecretStore::IsProtectedText("00410042"));
    // The untouched text still opens, so the refusals above were due to the changes and not to a
    // lost key.
    EXPECT_TRUE(store.Unprotect(good).has_value());
}

TEST_F(SecretStoreTest, AnotherUsersKeyDoesNotOpenTheText) {
    std::string text = SecretStore(Folder.string()).Protect(BytesOf("password")).value();
    SecretStore other(OtherFolder.string());
    // Gives the other folder a key of its own. Without it the next check would pass merely because
    // no key exists.
    ASSERT_TRUE(other.Protect(BytesOf("x")).has_value());
    EXPECT_FALSE(other.Unprotect(text).has_value());
}

TEST_F(SecretStoreTest, KeyFileOfTheWrongSizeCountsAsAbsent) {
    SecretStore store(Folder.string());
    std::string text = store.Protect(BytesOf("password")).value();
    ASSERT_TRUE(WriteFileAtomic(store.KeyFilePath(), std::string(31, 'k'), 0600));
    EXPECT_FALSE(store.Unprotect(text).has_value());

    std::optional<std::string> renewed = store.Protect(BytesOf("password"));
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(fs::file_size(store.KeyFilePath()), 32u);
    EXPECT_EQ(store.Unprotect(*renewed), BytesOf("password"));
}

TEST_F(SecretStoreTest, NoKeyMeansNothingIsProtectedOrOpened) {
    SecretStore store((Folder / "missing").string());
    EXPECT_FALSE(store.Protect(BytesOf("password")).has_value());
    // The text is valid and comes from a folder with a key, so its refusal can only be due to the
    // missing one.
    std::string text = SecretStore(Folder.string()).Protect(BytesOf("password")).value();
    EXPECT_FALSE(store.Unprotect(text).has_value());
}

} // namespace
} // namespace wx
