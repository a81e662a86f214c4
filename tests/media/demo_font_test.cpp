// The demo font's letter shapes: drawn for the characters the game's font maps, accented letters built on
// their base letter, and glyph widths that follow the shape.

#include "datagen/demo_font_patterns.h"
#include "media/wob_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace wx {
namespace {

using datagen::DrawDemoGlyph;
using datagen::PictureData;

// Glyphs are drawn into pictures with four bytes per pixel and measured by their alpha alone.
// InkOf gives the box around all pixels that reach a given alpha, and Opaque tests a single pixel
// for full alpha. A limit of 255 finds the solid letter, and a limit of 1 also takes in the nearly
// clear spacer beside it. With these the tests compare accented letters with their base letters
// and check glyph widths, while others compare the character table with the game font and look for
// missing shapes.
struct Box {
    // The start values are inside out, so the first pixel found sets all four edges. A picture
    // without such a pixel keeps Right at -1, to the left of Left.
    int32_t Left = 1 << 20;
    int32_t Top = 1 << 20;
    int32_t Right = -1;
    int32_t Bottom = -1;
};

// The box of the pixels with at least minAlpha.
Box InkOf(const PictureData& picture, int minAlpha) {
    Box box;
    for (int32_t y = 0; y < picture.Height; ++y) {
        for (int32_t x = 0; x < picture.Width; ++x) {
            // Alpha is the fourth byte of a pixel. In a picture 10 wide, pixel (2, 1) is number
            // 12, and its alpha is at 12 * 4 + 3 = 51.
            if (picture.Pixels[static_cast<size_t>((y * picture.Width + x) * 4 + 3)] >= minAlpha) {
                box = Box{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x), std::max(box.Bottom, y)};
            }
        }
    }
    return box;
}

// The point must lie inside the picture; no bounds are checked here.
bool Opaque(const PictureData& picture, int32_t x, int32_t y) {
    return picture.Pixels[static_cast<size_t>((y * picture.Width + x) * 4 + 3)] == 255;
}

TEST(DemoFontTest, TheGlyphTableIsTheGameFontsCharacterMap) {
    const TWobFont font;
    const auto& characters = datagen::DemoFontCharacters();
    for (size_t k = 0; k < characters.size(); ++k) {
        // A character may be listed more than once, and the font keeps its last place, so the
        // search runs from the back. It always finds something, at the latest entry k itself.
        const auto last = std::find(characters.rbegin(), characters.rend(), characters[k]);
        // Turns the reverse position into an index from the front: in a list of 5, a match at
        // index 3 is 4 away from rend, and 4 - 1 = 3.
        const auto kept = static_cast<int32_t>(characters.rend() - last - 1);
        EXPECT_EQ(font.GlyphOf(characters[k]), kept) << k;
    }
}

TEST(DemoFontTest, EveryLetterDigitAndPunctuationMarkOfTheMapHasAShape) {
    const std::u16string wanted =
        u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!\"#$%&'()*+,-./:;<=>?@"
        u"[\\]^_`|áčďéěíňóřšťúůýžľĺôäąćęłńśźżöüßÁČĎÉĚÍŇÓŘŠŤÚŮÝŽĽĹÔÄĄĆĘŁŃŚŹŻÖÜŕŔ";
    const auto& characters = datagen::DemoFontCharacters();
    for (const char16_t ch : wanted) {
        PictureData picture;
        EXPECT_TRUE(DrawDemoGlyph(ch, picture)) << static_cast<int>(ch);
        EXPECT_EQ(picture.Channels, 4);
        // This letter must have a shape but is exempt from being in the character table.
        if (ch != u'ß') {
            EXPECT_NE(std::find(characters.begin(), characters.end(), ch), characters.end()) << static_cast<int>(ch);
        }
    }
    PictureData cyrillic;
    // A character without a shape is refused, and the picture stays empty.
    EXPECT_FALSE(DrawDemoGlyph(0x0416, cyrillic));
    EXPECT_TRUE(cyrillic.Pixels.empty());
}

TEST(DemoFontTest, AnAccentedLetterIsItsBaseLetterWithAMarkAboveOrBelow) {
    struct Case {
        char16_t Accented;
        char16_t Base;
        bool Above;
    };
    for (const Case& c : {Case{u'á', u'a', true}, Case{u'Č', u'C', true}, Case{u'ů', u'u', true},
                          Case{u'Ż', u'Z', true}, Case{u'ö', u'o', true}, Case{u'ĺ', u'l', true},
                          Case{u'Ô', u'O', true}, Case{u'ą', u'a', false}, Case{u'Ę', u'E', false}}) {
        PictureData accented;
        PictureData base;
        ASSERT_TRUE(DrawDemoGlyph(c.Accented, accented));
        ASSERT_TRUE(DrawDemoGlyph(c.Base, base));
        const Box baseInk = InkOf(base, 255);
        int32_t markPixels = 0;
        // Both pictures are read at the same coordinates within the base letter's size, so the
        // accented one must have the same width and be at least as high.
        for (int32_t y = 0; y < base.Height; ++y) {
            for (int32_t x = 0; x < base.Width; ++x) {
                if (Opaque(base, x, y)) {
                    EXPECT_TRUE(Opaque(accented, x, y)) << static_cast<int>(c.Accented) << " lost " << x << "," << y;
                } else if (Opaque(accented, x, y)) {
                    ++markPixels;
                    // Two clear rows keep a mark apart from its letter.
                    EXPECT_TRUE(c.Above ? y < baseInk.Top - 1 : y > baseInk.Bottom)
                        << static_cast<int>(c.Accented) << " at " << x << "," << y;
                }
            }
        }
        // Without this an accented letter drawn exactly like its base would pass, since the loop
        // would meet no mark to judge.
        EXPECT_GT(markPixels, 0) << static_cast<int>(c.Accented);
    }
}

TEST(DemoFontTest, AGlyphIsAsWideAsItsShapeWithAnAlmostClearSpacerTwoPixelsRight) {
    PictureData narrow;
    PictureData wide;
    ASSERT_TRUE(DrawDemoGlyph(u'!', narrow));
    ASSERT_TRUE(DrawDemoGlyph(u'W', wide));
    const Box narrowInk = InkOf(narrow, 255);
    const Box wideInk = InkOf(wide, 255);
    // Both edges belong to the box, so the width is their difference plus one.
    EXPECT_EQ(narrowInk.Right - narrowInk.Left + 1, 4);
    EXPECT_EQ(wideInk.Right - wideInk.Left + 1, 20);
    for (const PictureData* picture : {&narrow, &wide}) {
        const Box ink = InkOf(*picture, 255);
        const Box any = InkOf(*picture, 1);
        // With ink in columns 0 to 3 the spacer is in column 5. The other three edges must agree,
        // so the spacer can't reach above or below the shape.
        EXPECT_EQ(any.Right, ink.Right + 2);
        EXPECT_EQ(any.Left, ink.Left);
        EXPECT_EQ(any.Top, ink.Top);
        EXPECT_EQ(any.Bottom, ink.Bottom);
    }
}

} // namespace
} // namespace wx
