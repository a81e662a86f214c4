#pragma once
// Text conversions in one place: everything the game shows is UTF-16, files and the platform speak UTF-8,
// and names inside the game's own files are 8-bit strings compared without regard to ASCII case.

#include <string>
#include <string_view>

namespace wx {

// Invalid input never fails a conversion: each bad sequence (a stray or truncated byte sequence, an
// overlong form, an encoded surrogate, a lone surrogate unit) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Only A-Z and a-z change; every other byte, including the bytes of UTF-8 sequences, stays as it is.
char AsciiToUpper(char c);
char AsciiToLower(char c);
std::string AsciiUpperCase(std::string_view text);
std::string AsciiLowerCase(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace wx
