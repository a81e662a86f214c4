/*
 * Checks the conversions between UTF-8 and UTF-16 and the ASCII-only case functions against fixed
 * tables and short examples. Malformed input is not an error in either direction: the bad part
 * becomes U+FFFD and the text after it is kept. Valid text must come back unchanged after both
 * conversions.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

struct Utf8Case {
    const char* What;
    std::string Utf8;
    std::u16string Utf16;
};

TEST(Text, Utf8DecodesToUtf16AndReplacesEachBadSequenceOnce) {
    // Some literals are split because a hex escape takes in all the hex digits that follow: "\xBD"
    // joined with "ab" would be read as one number. A bad sequence gives one replacement however
    // many bytes it has, so the four bytes beyond U+10FFFF become a single U+FFFD.
    const Utf8Case cases[] = {
        {"ascii", "Wobbix", u"Wobbix"},
        {"two-byte letter",
         "\xC5\xBD"
         "ab",
         u"\u017Dab"},
        {"three-byte sign", "\xE2\x82\xAC", u"\u20AC"},
        {"character beyond the BMP becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"stray continuation byte",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
        {"sequence cut at the end", "x\xE2\x82", u"x\uFFFD"},
        {"sequence cut by a letter",
         "\xE2\x82"
         "A",
         u"\uFFFDA"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"empty", "", u""},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Utf16) << c.What;
    }
}

struct Utf16Case {
    const char* What;
    std::u16string Utf16;
    std::string Utf8;
};

TEST(Text, Utf16EncodesToUtf8AndReplacesLoneSurrogates) {
    // EF BF BD is U+FFFD in UTF-8. Of two high surrogates only the second has a partner, so the
    // first is replaced and D83D DE00 still becomes U+1F600.
    const Utf16Case cases[] = {
        {"surrogate pair", u"\xD83D\xDE00!", "\xF0\x9F\x98\x80!"},
        {"lone high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"high surrogate before a letter",
         u"\xD83D"
         "b",
         "\xEF\xBF\xBD"
         "b"},
        {"lone low surrogate",
         u"\xDE00"
         "c",
         "\xEF\xBF\xBD"
         "c"},
        {"two high surrogates before a low one", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"highest BMP unit", u"\uFFFF", "\xEF\xBF\xBF"},
    };
    for (const Utf16Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.Utf16), c.Utf8) << c.What;
    }
}

TEST(Text, ValidTextSurvivesARoundTrip) {
    // The last text begins with a zero unit, so a conversion that stopped at a terminator would
    // lose the "x".
    const std::u16string texts[] = {u"Hráč 1", u"\xD83C\xDFC6 Wobbix", u"Łódź", std::u16string(1, u'\0') + u"x"};
    for (const std::u16string& text : texts) {
        EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    }
}

TEST(Text, AsciiCaseChangesOnlyLatinLettersAndLeavesOtherBytes) {
    EXPECT_EQ(AsciiLowerCase("Resolution X_1"), "resolution x_1");
    // The signs @ [ ` { stand directly before and after the two letter ranges, so a limit that is
    // off by one would change them.
    EXPECT_EQ(AsciiUpperCase("deutsch @[`{"), "DEUTSCH @[`{");
    EXPECT_EQ(AsciiLowerCase("\xC5\xBD\xC3\x89"), "\xC5\xBD\xC3\x89");
    EXPECT_EQ(AsciiUpperCase("\xC5\xBD\xC3\xA9"), "\xC5\xBD\xC3\xA9");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("English", "eNGLISH"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("english", "englis"));
    // These are the small and capital form of one accented letter. They count as different,
    // because only A to Z are folded.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC3\xA9", "\xC3\x89"));
}

} // namespace
} // namespace wx
