// The language files come in two layouts. The key-line layout (first line begins with "~") is a list of
// pairs, a key line giving the entry number and the line after it the entry's text; lines between pairs
// that are no key line (comments, empty lines) are skipped, and a text line is taken as it is even when it
// looks like a key. The export layout is what the translators' spreadsheet writes: once empty lines are
// dropped, the first half of the lines are the texts and the second half their entry numbers in the same
// order, so text b pairs with number n + b; an unpaired last line belongs to neither half and is dropped.
// In both layouts a key whose number lies outside the table skips its pair, so that one bad number never
// shifts the texts after it onto the wrong entries.

#include "core/texts.h"

#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"

#include <algorithm>

namespace wx {

namespace {

struct LanguageFile {
    std::u16string_view Name;
    std::string_view Path;
};

constexpr std::array<LanguageFile, 5> LanguageFiles{{
    {u"english", "Languages\\WobbixEN.txt"},
    {u"slovak", "Languages\\WobbixSK.txt"},
    {u"czech", "Languages\\WobbixCZ.txt"},
    {u"polski", "Languages\\WobbixPL.txt"},
    {u"deutsch", "Languages\\WobbixDE.txt"},
}};

constexpr std::u16string_view FallbackLanguage = u"english";
constexpr std::string_view FallbackLanguagePath = "Languages\\WobbixEN.txt";

// Any number from here on is out of every range the table knows; digits beyond it are still consumed so
// that a long number stays one key instead of wrapping round to a small one.
constexpr int64_t KeyNumberCap = int64_t{1} << 31;

bool IsDigit(char16_t c) {
    Trace(TraceTexts + 0);
    return c >= u'0' && c <= u'9';
}

bool IsDigitsOnly(std::u16string_view text) {
    Trace(TraceTexts + 1);
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// The number of a key line, at most KeyNumberCap, or -1 when the text is no key line: "~" followed by at
// least one digit (what follows the digits is ignored) or, with plainNumbers, a text of digits only.
int64_t KeyNumber(std::u16string_view text, bool plainNumbers) {
    Trace(TraceTexts + 2);
    size_t start = 0;
    if (!(plainNumbers && IsDigitsOnly(text))) {
        if (text.empty() || text.front() != u'~') {
            return -1;
        }
        start = 1;
    }
    int64_t value = 0;
    size_t end = start;
    for (; end < text.size() && IsDigit(text[end]); ++end) {
        value = std::min(value * 10 + (text[end] - u'0'), KeyNumberCap);
    }
    return end == start ? -1 : value;
}

// The font has no glyphs for the ellipsis and the sharp s.
std::u16string CleanText(std::u16string_view text) {
    Trace(TraceTexts + 3);
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\u2026') {
            result += u"...";
        } else if (c == u'\u00DF') {
            result += u"ss";
        } else {
            result += c;
        }
    }
    return result;
}

void StoreEntry(int64_t number, std::u16string_view text) {
    Trace(TraceTexts + 4);
    if (number >= 0 && number < LanguageTextCount) {
        LanguageTexts[static_cast<size_t>(number)] = CleanText(text);
    }
}

void ReadKeyLineLayout(const std::vector<std::u16string>& lines) {
    Trace(TraceTexts + 5);
    size_t i = 0;
    while (i < lines.size()) {
        const int64_t number = KeyNumber(lines[i], true);
        if (number < 0) {
            ++i;
            continue;
        }
        // A key line at the very end has no text to give.
        if (i + 1 >= lines.size()) {
            break;
        }
        StoreEntry(number, lines[i + 1]);
        i += 2;
    }
}

void ReadExportLayout(std::vector<std::u16string> lines) {
    Trace(TraceTexts + 6);
    std::erase_if(lines, [](const std::u16string& line) { return line.empty(); });
    const size_t pairs = lines.size() / 2;
    for (size_t b = 0; b < pairs; ++b) {
        const int64_t number = KeyNumber(lines[pairs + b], true);
        if (number >= 0) {
            StoreEntry(number, lines[b]);
        }
    }
}

void CopyLanguageLists() {
    Trace(TraceTexts + 7);
    for (size_t i = 0; i < TeamNames.size(); ++i) {
        TeamNames[i] = LanguageTexts[FirstTeamNameEntry + i];
    }
    for (size_t i = 0; i < LevelDisplayNames.size(); ++i) {
        LevelDisplayNames[i] = LanguageTexts[FirstLevelNameEntry + i];
    }
}

std::u16string AsciiLowerCase16(std::u16string_view text) {
    Trace(TraceTexts + 8);
    std::u16string result(text);
    for (char16_t& c : result) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return result;
}

const LanguageFile* FindLanguageFile(std::u16string_view name) {
    Trace(TraceTexts + 9);
    const std::u16string lower = AsciiLowerCase16(name);
    for (const LanguageFile& file : LanguageFiles) {
        if (lower == file.Name) {
            return &file;
        }
    }
    return nullptr;
}

std::string DataRoot() {
    Trace(TraceTexts + 10);
    return MassFile != nullptr ? MassFile->DataRoot() : std::string();
}

} // namespace

std::vector<std::u16string> SplitUtf16Lines(std::span<const uint8_t> bytes) {
    Trace(TraceTexts + 11);
    size_t offset = 0;
    bool bigEndian = false;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        offset = 2;
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        offset = 2;
        bigEndian = true;
    }
    std::u16string text((bytes.size() - offset) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t first = bytes[offset + 2 * i];
        const uint8_t second = bytes[offset + 2 * i + 1];
        text[i] = bigEndian ? static_cast<char16_t>(first << 8 | second) : static_cast<char16_t>(second << 8 | first);
    }

    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            continue;
        }
        lines.emplace_back(text, start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.emplace_back(text, start);
    }
    return lines;
}

int32_t ParseTextKey(std::u16string_view text) {
    Trace(TraceTexts + 12);
    const int64_t number = KeyNumber(text, true);
    return number >= 0 && number < TextKeyLimit ? static_cast<int32_t>(number) : -1;
}

std::u16string TranslateText(std::u16string_view text, bool keyOnly) {
    Trace(TraceTexts + 13);
    const int64_t number = KeyNumber(text, !keyOnly);
    if (number >= 0 && number < TextKeyLimit) {
        return LanguageTexts[static_cast<size_t>(number)];
    }
    return std::u16string(text);
}

std::u16string Translate(std::u16string_view text) {
    Trace(TraceTexts + 14);
    return TranslateText(text, false);
}

bool LoadLanguageFile(const std::string& path) {
    Trace(TraceTexts + 15);
    if (!LanguageTableReady || !DataFileExists(path)) {
        return false;
    }
    TMassFileStream stream(path);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    stream.Read(bytes.data(), stream.Size());
    const std::vector<std::u16string> lines = SplitUtf16Lines(bytes);
    if (lines.empty()) {
        return true;
    }
    if (lines.front().starts_with(u'~')) {
        ReadKeyLineLayout(lines);
    } else {
        ReadExportLayout(lines);
    }
    CopyLanguageLists();
    if (LanguageSettingsHook != nullptr) {
        LanguageSettingsHook->BuildLanguageList();
    }
    return true;
}

void SetLanguage(std::u16string_view name) {
    Trace(TraceTexts + 16);
    if (LanguageSettingsHook != nullptr) {
        LanguageSettingsHook->StoreLanguage(name);
    }
    if (!LanguageTableReady) {
        return;
    }
    const bool supported = LanguageSettingsHook != nullptr ? LanguageSettingsHook->IsLanguageSupported(name)
                                                           : FindLanguageFile(name) != nullptr;
    if (!supported) {
        name = FallbackLanguage;
        if (LanguageSettingsHook != nullptr) {
            LanguageSettingsHook->StoreLanguage(name);
        }
    }
    const std::string root = DataRoot();
    bool loaded = false;
    if (const LanguageFile* file = FindLanguageFile(name)) {
        loaded = LoadLanguageFile(root + std::string(file->Path));
    }
    if (!loaded) {
        LoadLanguageFile(root + std::string(FallbackLanguagePath));
    }
    if (SelectLanguageFromSettings != nullptr) {
        SelectLanguageFromSettings();
    }
}

} // namespace wx
