#pragma once
// The writer of the language files: UTF-16 little-endian text with a byte-order mark and "\r\n" after
// every line, in either of the two layouts the game reads.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wx::datagen {

struct LanguageEntry {
    int32_t Number = 0;
    std::u16string Text;
};

struct KeyLineOptions {
    // A comment line between two pairs; the game skips lines that are neither a key nor the text after one.
    bool CommentLines = false;
    // An empty line between two pairs.
    bool EmptyLines = false;
    // Every key but the first as digits only. The first stays "~N": a file whose first line does not begin
    // with "~" reads as the export layout.
    bool PlainDigitKeys = false;
};

// Key-line layout: for each entry in the given order its key line "~N" and then its text line. Nothing when
// a text holds a line break, which would split it into two lines.
std::optional<std::vector<uint8_t>> KeyLineLanguageFile(std::span<const LanguageEntry> entries,
                                                        const KeyLineOptions& options = {});

// Export layout: every text in the given order, then every entry number in the same order. Nothing when a
// text holds a line break or is empty (the game drops empty lines before it halves the list), or when the
// first text begins with "~" (the game would read the file as the key-line layout).
std::optional<std::vector<uint8_t>> ExportLanguageFile(std::span<const LanguageEntry> entries);

} // namespace wx::datagen
