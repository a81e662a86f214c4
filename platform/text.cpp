/*
 * Converts between UTF-8 and UTF-16 and changes or compares the case of ASCII letters. Input is
 * repaired on the way rather than refused: Utf8ToUtf16 cleans a copy before decoding it, and
 * Utf16ToUtf8 checks surrogates unit by unit while encoding. The case functions work byte by byte
 * and do not consult the locale.
 */
#include "platform/text.h"

#include <iterator>
#include <utf8.h>

namespace wx {

namespace {

constexpr char16_t ReplacementUnit = u'\uFFFD';
constexpr uint32_t ReplacementPoint = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    // Cleaning first leaves only valid sequences, so the unchecked decoder cannot meet anything it would
    // misread; the checked cleaner itself throws only for an invalid replacement, which U+FFFD is not.
    std::string clean;
    // Only a starting size: one bad byte grows to the three bytes of U+FFFD.
    clean.reserve(text.size());
    try {
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(clean), ReplacementPoint);
    } catch (const utf8::exception&) {
        return std::u16string(1, ReplacementUnit);
    }
    std::u16string result;
    result.reserve(clean.size());
    utf8::unchecked::utf8to16(clean.begin(), clean.end(), std::back_inserter(result));
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    auto out = std::back_inserter(result);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        uint32_t point = unit;
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            point = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                    (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            // The low unit is used up; without this step it would come round again as a lone
            // surrogate.
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            point = ReplacementPoint;
        }
        out = utf8::unchecked::append(point, out);
    }
    return result;
}

char AsciiToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char AsciiToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiUpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = AsciiToUpper(c);
    }
    return result;
}

std::string AsciiLowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = AsciiToLower(c);
    }
    return result;
}

// Folds one pair of bytes at a time, so no copies are made; texts of different length are unequal
// at once.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiToLower(a[i]) != AsciiToLower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace wx
