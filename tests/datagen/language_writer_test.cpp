/*
 * Compares the bytes of the two language file layouts with expectations written as short ASCII
 * strings, which Utf16 and WithBom turn into the encoded form. Both writers return an optional:
 * comparing it directly with bytes fails when the writer refused, and the refusal test looks at
 * has_value alone. The cases show that the export layout refuses more texts than the key-line
 * layout does.
 */
#include "datagen/language_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

using Bytes = std::vector<uint8_t>;

// UTF-16 little-endian bytes of ASCII text, where "|" stands for the line end "\r\n".
Bytes Utf16(std::string_view text) {
    Bytes bytes;
    for (char c : text) {
        if (c == '|') {
            bytes.insert(bytes.end(), {'\r', 0, '\n', 0});
        } else {
            bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
        }
    }
    return bytes;
}

// 0xFF 0xFE is the byte-order mark U+FEFF with its low byte first, matching the byte order Utf16
// produces.
Bytes WithBom(std::string_view text) {
    Bytes bytes = {0xFF, 0xFE};
    const Bytes body = Utf16(text);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The numbers descend on purpose of the order checks: a writer that sorted by number would put 7
// before 12 and fail.
const std::vector<LanguageEntry> TwoEntries = {{12, u"Yes"}, {7, u"No"}};

TEST(KeyLineLanguageFile, WritesEachKeyLineFollowedByItsTextInTheCallersOrder) {
    struct LayoutCase {
        std::string Name;
        KeyLineOptions Options;
        std::string Expected;
    };
    // The first pair stays "~12|Yes|" in each case, since the options act from the second pair on.
    // With all three, the comment line comes first, then the empty line, then the key without its
    // tilde.
    const std::vector<LayoutCase> cases = {
        {"plain", {}, "~12|Yes|~7|No|"},
        {"comments between pairs", {.CommentLines = true}, "~12|Yes|# 7|~7|No|"},
        {"empty lines between pairs", {.EmptyLines = true}, "~12|Yes||~7|No|"},
        {"digit keys after the first", {.PlainDigitKeys = true}, "~12|Yes|7|No|"},
        {"everything", {true, true, true}, "~12|Yes|# 7||7|No|"},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(KeyLineLanguageFile(TwoEntries, c.Options), WithBom(c.Expected)) << c.Name;
    }
}

TEST(KeyLineLanguageFile, KeepsTextsThatAreEmptyOrLookLikeKeysAndWritesOtherUnitsAsTheyAre) {
    const std::vector<LanguageEntry> entries = {{0, u""}, {1999, u"~5"}, {3, u"\u00DF"}};
    Bytes expected = WithBom("~0||~1999|~5|~3|");
    // U+00DF lies outside ASCII, so its unit is appended by hand as DF 00, followed by the line
    // end.
    expected.insert(expected.end(), {0xDF, 0x00, '\r', 0, '\n', 0});
    EXPECT_EQ(KeyLineLanguageFile(entries), expected);
}

TEST(ExportLanguageFile, WritesAllTextsAndThenAllNumbersInTheSameOrder) {
    EXPECT_EQ(ExportLanguageFile(TwoEntries), WithBom("Yes|No|12|7|"));
}

TEST(LanguageFiles, RefuseTextsTheLayoutCannotCarry) {
    const std::vector<std::vector<LanguageEntry>> lineBreaks = {
        {{1, u"two\r\nlines"}},
        {{1, u"ok"}, {2, u"line\nbreak"}},
        {{1, u"carriage\rreturn"}},
    };
    for (const auto& entries : lineBreaks) {
        EXPECT_FALSE(KeyLineLanguageFile(entries).has_value());
        EXPECT_FALSE(ExportLanguageFile(entries).has_value());
    }
    // The key-line layout accepts these, but the export layout takes neither an empty text nor a
    // first text that starts with a tilde.
    const std::vector<std::vector<LanguageEntry>> exportOnly = {
        {{1, u"ok"}, {2, u""}},
        {{1, u"~looks like a key line"}, {2, u"ok"}},
    };
    for (const auto& entries : exportOnly) {
        EXPECT_TRUE(KeyLineLanguageFile(entries).has_value());
        EXPECT_FALSE(ExportLanguageFile(entries).has_value());
    }
    // The tilde matters to the export layout at the start of the file, so a second text may begin
    // with one.
    const std::vector<LanguageEntry> laterTilde = {{1, u"ok"}, {2, u"~fine here"}};
    EXPECT_TRUE(ExportLanguageFile(laterTilde).has_value());
}

} // namespace
} // namespace wx::datagen
