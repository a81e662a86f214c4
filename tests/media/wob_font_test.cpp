/*
 * Checks the bitmap font: its character table, glyph metrics, line wrapping, drawing calls and
 * jitter table. FontArchive writes glyph pictures into a temporary archive, opens it with a
 * registry and loads a font from that, so the expected widths follow from the fixture's 10, 20, 7
 * and 16 pixel glyphs. The drawing tests add a recording device and replace the font's texture
 * lookup, then count quads or logged draw calls. The mapping and jitter tests need no archive, as
 * a bare font already holds both tables.
 */
#include "media/wob_font.h"

#include "core/declars.h"
#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/font_writer.h"
#include "mdx_fixture.h"
#include "media/tex_lib.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wx {
namespace {

// Ink across the whole picture width, so the cropped picture keeps the width the test chooses.
datagen::GlyphShape GlyphOfWidth(int32_t width) {
    // A picture 32 rows high with ink in columns 0 to width - 1 and rows 4 to 27, both ends
    // included.
    return datagen::GlyphShape{width, 32, 0, 4, width - 1, 27};
}

// Glyph files 001 to 037 only: "a" (glyph 0) is 10 wide, "b" (glyph 3) 20, "?" (glyph 36) 7, the rest 16;
// glyphs from 038 on have no file.
std::vector<datagen::GlyphShape> FixtureGlyphs() {
    std::vector<datagen::GlyphShape> glyphs(37, GlyphOfWidth(16));
    glyphs[0] = GlyphOfWidth(10);
    glyphs[3] = GlyphOfWidth(20);
    glyphs[36] = GlyphOfWidth(7);
    return glyphs;
}

// The archive set's data root in a temporary folder, its texture registry, and fonts loaded from it.
class FontArchive {
protected:
    // The global is cleared here because the archive itself goes only afterwards, with the
    // members. The registry is dropped first, while its archive is still open.
    ~FontArchive() {
        Lib.reset();
        MassFile = nullptr;
    }

    // Writes the archive of the data root and loads a font from its registry; both stay open. The font
    // must go before the next load.
    std::unique_ptr<TWobFont> LoadFont(const datagen::ArchiveWriter& writer, TMDX& mdx = MDX) {
        // Closes the previous registry and archive first, since the new archive is written under
        // the same name in the same folder.
        Lib.reset();
        Archives.reset();
        MassFile = nullptr;
        if (Folder.Path().empty() || !writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string())) {
            return nullptr;
        }
        const std::string root = Folder.Path().string() + "/";
        Archives = std::make_unique<TMassFile>(root);
        MassFile = Archives.get();
        Lib = std::make_unique<TTexLib>(mdx, root);
        auto font = std::make_unique<TWobFont>(mdx);
        // Kept in a member because the function already returns the font; a test reads it to see
        // how many glyphs found a texture.
        Loaded = font->LoadGlyphs(*Lib);
        return font;
    }

    std::unique_ptr<TWobFont> LoadFixtureFont(TMDX& mdx = MDX) {
        datagen::ArchiveWriter writer;
        if (!datagen::AddFontGlyphs(writer, FixtureGlyphs())) {
            return nullptr;
        }
        return LoadFont(writer, mdx);
    }

    // Every font seeds the run-time generator; the program's own state stays untouched.
    TRandomState RandomState;
    // Declared after the state it refers to, so the scope ends before that state is destroyed.
    TRandomScope RandomScope{RandomState};
    test::TempFolder Folder{"wob-font"};
    std::unique_ptr<TMassFile> Archives;
    std::unique_ptr<TTexLib> Lib;
    int32_t Loaded = 0;
};

class WobFontTest : public ::testing::Test, protected FontArchive {};

TEST_F(WobFontTest, GlyphsTakeTheirWidthAndExtentFromTheCroppedPicture) {
    const auto font = LoadFixtureFont();
    ASSERT_NE(font, nullptr);
    const TWobGlyph& a = font->Glyph(0);
    EXPECT_EQ(a.Char, u'a');
    EXPECT_FLOAT_EQ(a.Width, 10.0f);
    // Ink rows 4..27 cropped with one row of margin, less half the 32 rows, plus 11.
    EXPECT_FLOAT_EQ(a.Top, 3.0f - 16.0f + 11.0f);
    // With the margin the rows are 3 to 28, which gives -2 for the top and 23 for the bottom. The
    // quad test further down builds on these two numbers.
    EXPECT_FLOAT_EQ(a.Bottom, 28.0f - 16.0f + 11.0f);
    // A glyph without a file takes the registry's entry 0, as every texture name that resolves to nothing
    // does: here the built-in white 1 x 1 texture of a registry without a library file.
    EXPECT_EQ(Loaded, TWobFont::GlyphCount);
    const TWobGlyph& missing = font->Glyph(100);
    EXPECT_FLOAT_EQ(missing.Width, 1.0f);
    EXPECT_FLOAT_EQ(missing.Top, 0.0f - 0.5f + 11.0f);
    EXPECT_EQ(font->GlyphQuads(u"F", 0.0f, 0.0f, 1.0f, false).size(), 1u);
    // An index out of range reads the "?" glyph.
    EXPECT_EQ(&font->Glyph(-1), &font->Glyph(TWobFont::UnknownGlyph));
    // Glyphs run from 0 to 251, so 252 is the first index past the end.
    EXPECT_EQ(&font->Glyph(252), &font->Glyph(TWobFont::UnknownGlyph));
}

TEST(WobFontMapTest, CharactersMapToTheirLastPositionInTheTableAndOthersToTheQuestionMark) {
    const TWobFont font;
    struct Case {
        char16_t Ch;
        int32_t Glyph;
        bool InTable;
    };
    // The question mark and an unknown character both give glyph 36; only HasChar tells them
    // apart. The space is not in the table either, which is why the text functions have to treat
    // it separately.
    const Case cases[] = {
        {u'a', 0, true},     {u'?', 36, true},    {u'0', 137, true},   {u'|', 33, true},
        {0x00F3, 233, true}, {0x00D3, 242, true}, {0x00D2, 251, true}, {0x20AC, 36, false},
        {u' ', 36, false},   {u'\n', 36, false},  {0xFFFF, 36, false}, {0x0000, 36, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font.GlyphOf(c.Ch), c.Glyph) << static_cast<int>(c.Ch);
        EXPECT_EQ(font.HasChar(c.Ch), c.InTable) << static_cast<int>(c.Ch);
    }
}

TEST_F(WobFontTest, TextWidthSumsGlyphWidthsAndFiveForEachSpace) {
    const auto font = LoadFixtureFont();
    ASSERT_NE(font, nullptr);
    struct Case {
        std::u16string Text;
        float Width;
    };
    // "a b" is 10 + 5 + 20 = 35: the space adds its fixed five units and not the width of the
    // question mark, although GlyphOf maps it there.
    const Case cases[] = {
        {u"", 0.0f},
        {u"a b", 35.0f},
        {u"ab", 30.0f},
        {u"   ", 15.0f},
        // Outside the table: measured as "?".
        {u"\u20AC", 7.0f},
        // In the table but without a glyph file: measured with the registry's entry 0, here the built-in
        // white 1 x 1 texture.
        {u"Z", 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(font->TextWidth(c.Text), c.Width) << testing::PrintToString(c.Text.size());
    }
}

TEST_F(WobFontTest, WrappingAndMeasuringFollowTheBoxLayout) {
    const auto font = LoadFixtureFont();
    ASSERT_NE(font, nullptr);
    // Lines is what gets drawn, LineCount and Widest are what gets measured. The two can disagree:
    // leading breaks give three lines but a count of 2.
    struct Case {
        const char* Name;
        std::u16string Text;
        float Scale;
        float BoxWidth;
        std::vector<std::u16string> Lines;
        int32_t LineCount;
        float Widest;
    };
    // A word moves down only when the line would become wider than the box: "bab" is 20 + 10 + 20
    // = 50 and stays in a box of 50. "ab ab" would be 65 in a box of 35, so it wraps, and its
    // first line measures 30 + 5 = 35 with the space that the drawn line drops.
    const Case cases[] = {
        {"empty", u"", 1.0f, 35.0f, {u""}, 1, 0.0f},
        {"one word", u"ab", 1.0f, 35.0f, {u"ab"}, 1, 30.0f},
        {"a word exactly the box width stays", u"bab", 1.0f, 50.0f, {u"bab"}, 1, 50.0f},
        {"a word wider than the box leaves the first line empty", u"bbb", 1.0f, 35.0f, {u"", u"bbb"}, 2, 60.0f},
        {"a long word after text starts the next line", u"a bbb", 1.0f, 35.0f, {u"a", u"bbb"}, 2, 60.0f},
        // The measured width of an ended line keeps its trailing space; the drawn line does not.
        {"a wrap drops the trailing space", u"ab ab", 1.0f, 35.0f, {u"ab", u"ab"}, 2, 35.0f},
        {"two wraps", u"ab ab ab", 1.0f, 35.0f, {u"ab", u"ab", u"ab"}, 3, 35.0f},
        {"several spaces stay", u"a  a", 1.0f, 35.0f, {u"a  a"}, 1, 30.0f},
        {"only one trailing space goes", u"a   ", 1.0f, 35.0f, {u"a  "}, 1, 20.0f},
        {"line feed", u"a\nb", 1.0f, 35.0f, {u"a", u"b"}, 2, 20.0f},
        {"tilde breaks like a line feed", u"a~b", 1.0f, 35.0f, {u"a", u"b"}, 2, 20.0f},
        {"an empty line between", u"a\n\nb", 1.0f, 35.0f, {u"a", u"", u"b"}, 3, 20.0f},
        // Breaks before any text count once.
        {"leading breaks", u"\n\na", 1.0f, 35.0f, {u"", u"", u"a"}, 2, 10.0f},
        {"a break alone", u"\n", 1.0f, 35.0f, {u"", u""}, 1, 0.0f},
        {"characters without a glyph measure as the question mark",
         u"\u20AC\u20AC",
         1.0f,
         35.0f,
         {u"\u20AC\u20AC"},
         1,
         14.0f},
        {"scale multiplies widths and spaces", u"ab ab", 2.0f, 70.0f, {u"ab", u"ab"}, 2, 70.0f},
        {"a zero box wraps every word", u"a a", 1.0f, 0.0f, {u"", u"a", u"a"}, 3, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWrappedText wrapped = font->WrapText(c.Text, c.Scale, c.BoxWidth);
        EXPECT_EQ(wrapped.Lines, c.Lines);
        EXPECT_EQ(wrapped.LineCount, c.LineCount);
        // Starting from -1 shows that MeasureWrapped writes all four sides, including the two
        // zeros.
        TMyRect rect{-1.0f, -1.0f, -1.0f, -1.0f};
        font->MeasureWrapped(c.Text, rect, c.Scale, c.BoxWidth);
        EXPECT_EQ(rect.Left, 0.0f);
        EXPECT_EQ(rect.Top, 0.0f);
        EXPECT_FLOAT_EQ(rect.Right, c.Widest);
        // A line is 35 units high before scaling, so two lines at scale 2 measure 140.
        EXPECT_FLOAT_EQ(rect.Bottom, static_cast<float>(c.LineCount) * 35.0f * c.Scale);
    }
}

TEST_F(WobFontTest, EveryTruncationOfAGlyphFileLoadsWholeOrNotAtAll) {
    const std::vector<uint8_t> full = datagen::WriteGlyphPicture(GlyphOfWidth(10));
    ASSERT_FALSE(full.empty());
    // Runs from an empty file up to one that lacks only its last byte. The font is local to the
    // loop body and is gone before LoadFont closes the registry it came from.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        datagen::ArchiveWriter writer;
        ASSERT_TRUE(writer.AddFile(datagen::GlyphFileName(0),
                                   std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(cut))));
        const auto font = LoadFont(writer);
        ASSERT_NE(font, nullptr);
        const TWobGlyph& glyph = font->Glyph(0);
        const TMyTexture* texture = Lib->GetTexture("Font\\fnt001.png");
        ASSERT_NE(texture, nullptr);
        // Either outcome is accepted, as a cut near the end may leave the picture readable. What
        // must not happen is something in between: without a picture all metrics are zero and
        // nothing is drawn, with one the width is the full 10.
        if (!texture->PictureLoaded) {
            EXPECT_EQ(glyph.Width, 0.0f);
            EXPECT_EQ(glyph.Top, 0.0f);
            EXPECT_EQ(glyph.Bottom, 0.0f);
            EXPECT_TRUE(font->GlyphQuads(u"a", 0.0f, 0.0f, 1.0f, false).empty())
                << "a glyph without picture draws nothing";
        } else {
            EXPECT_FLOAT_EQ(glyph.Width, 10.0f);
        }
    }
}

TEST(FontWriterTest, GlyphFilesAreNumberedFromOneWithThreeDigits) {
    EXPECT_EQ(datagen::GlyphFileName(0), "Textures\\Font\\fnt001.png");
    EXPECT_EQ(datagen::GlyphFileName(251), "Textures\\Font\\fnt252.png");
    // Only indexes 0 to 251 have a file name; others give an empty one. A set of 253 shapes is
    // refused for the same reason.
    EXPECT_EQ(datagen::GlyphFileName(252), "");
    EXPECT_EQ(datagen::GlyphFileName(-1), "");
    datagen::ArchiveWriter writer;
    EXPECT_FALSE(datagen::AddFontGlyphs(writer, std::vector<datagen::GlyphShape>(253)));
}

// Lets the font draw with a bare device texture, so the drawing tests need no texture from the
// registry.
struct FakeGlyphTexture : TDrawTexture {
    const GfxTexture* Texture = nullptr;
    const GfxTexture* DeviceTexture() const override { return Texture; }
    bool Wraps() const override { return false; }
};

// A font on a recording renderer whose lookup knows the textures of "a", "b" and "?" only.
class WobFontDrawTest : public MdxFixture, protected FontArchive {
protected:
    void SetUp() override {
        // The base comes first because it provides the device and the renderer used below.
        MdxFixture::SetUp();
        DeviceTexture = Device->CreateTexture(4, 4);
        Texture.Texture = DeviceTexture.get();
        Font = LoadFixtureFont(Mdx);
        ASSERT_NE(Font, nullptr);
        // File numbers are one above the glyph index: 001 is glyph 0, 004 glyph 3 and 037 glyph
        // 36. Other names get an empty result, which the font treats as a glyph without texture.
        // Widths still come from the loaded pictures.
        Font->SetTextures([this](const std::string& name) {
            const bool known = name == "Font\\fnt001.png" || name == "Font\\fnt004.png" || name == "Font\\fnt037.png";
            return known ? TGlyphTexture{&Texture, 0.5f, 0.25f} : TGlyphTexture{};
        });
        // Creating textures and loading the font must not show up in the counts.
        Device->ClearLog();
    }

    int32_t GlyphDraws() const {
        int32_t fans = 0;
        for (const std::string& call : Calls("DrawPrimitive")) {
            // A glyph is one fan of two triangles. A draw of another shape adds 100, far above the
            // expected counts, so it fails the test and cannot pass for a glyph.
            fans += call == "DrawPrimitive 6 0 2" ? 1 : 100;
        }
        return fans;
    }

    std::unique_ptr<GfxTexture> DeviceTexture;
    FakeGlyphTexture Texture;
    // Declared last and so destroyed first, before the textures it draws with and before the base
    // that closes the registry.
    std::unique_ptr<TWobFont> Font;
};

TEST_F(WobFontDrawTest, GlyphQuadsAdvanceByScaledWidthsAndSkipGlyphsWithoutTexture) {
    struct Case {
        const char* Name;
        std::u16string Text;
        float X;
        float Scale;
        bool Centred;
        std::vector<std::array<float, 2>> LeftRight;
    };
    // At scale 2, "a" is 20 and "b" is 40 wide. Starting at 100 the quads are 100 to 120 and 120
    // to 160; centred on 100, the total of 60 moves the start to 100 - 30 = 70.
    const Case cases[] = {
        {"two glyphs", u"ab", 100.0f, 2.0f, false, {{100.0f, 120.0f}, {120.0f, 160.0f}}},
        {"a space advances five units", u"a b", 0.0f, 1.0f, false, {{0.0f, 10.0f}, {15.0f, 35.0f}}},
        // "c" has a picture (16 wide) but no texture.
        {"a glyph without texture still advances", u"cb", 0.0f, 1.0f, false, {{16.0f, 36.0f}}},
        {"outside the table draws the question mark", u"\u20AC", 0.0f, 1.0f, false, {{0.0f, 7.0f}}},
        {"centred on X", u"ab", 100.0f, 2.0f, true, {{70.0f, 90.0f}, {90.0f, 130.0f}}},
        {"empty", u"", 0.0f, 1.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TGlyphQuad> quads = Font->GlyphQuads(c.Text, c.X, 50.0f, c.Scale, c.Centred);
        ASSERT_EQ(quads.size(), c.LeftRight.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_FLOAT_EQ(quads[i].Left, c.LeftRight[i][0]);
            EXPECT_FLOAT_EQ(quads[i].Right, c.LeftRight[i][1]);
            // Top -2 and bottom 23 units from the fixture's glyph pictures.
            EXPECT_FLOAT_EQ(quads[i].Top, 50.0f - 2.0f * c.Scale);
            EXPECT_FLOAT_EQ(quads[i].Bottom, 50.0f + 23.0f * c.Scale);
        }
    }
}

TEST_F(WobFontDrawTest, EachDrawingCallMakesOneFanPerGlyphAndPass) {
    struct Case {
        const char* Name;
        std::function<void(TWobFont&)> Draw;
        int32_t Fans;
    };
    // The numbers are visible glyphs times passes: "ab" outlined is 2 * (4 + 1) = 10, "ab" with a
    // shadow 2 * 2 = 4, and the wrapped box has 2 + 2 + 1 = 5 glyphs in one pass. Spaces and
    // breaks draw nothing.
    const Case cases[] = {
        {"plain text", [](TWobFont& f) { f.TextOut(u"ab a", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f); }, 3},
        {"outlined: four outline passes and the text",
         [](TWobFont& f) { f.TextOutOutlined(u"ab", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 0xFF0000FFu, true); }, 10},
        {"a line with shadow",
         [](TWobFont& f) { f.DrawLine(u"ab", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, false, 4, true); }, 4},
        {"a wrapped box draws every line",
         [](TWobFont& f) { f.DrawTextBox(u"ab ab~a", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, true, 35.0f, false); },
         5},
        {"wobbly text",
         [](TWobFont& f) { f.TextOutWobbly(u"ab", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, true, true); }, 2},
        {"glyphs without texture draw nothing", [](TWobFont& f) { f.TextOut(u"cde ", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Device->ClearLog();
        c.Draw(*Font);
        EXPECT_EQ(GlyphDraws(), c.Fans);
    }
}

TEST_F(WobFontDrawTest, AnotherColourOperationLastsForOneGlyphOnly) {
    const int32_t add = static_cast<int32_t>(GfxTextureOp::Add);
    Font->DrawGlyphs(u"a", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, false, add);
    // The drawing call leaves its operation set on the device. The next text must therefore set
    // Modulate itself, or it would be drawn with Add.
    EXPECT_EQ(Device->State().Stage0.ColorOp, GfxTextureOp::Add);
    Font->TextOut(u"a", 0xFFFFFFFFu, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Device->State().Stage0.ColorOp, GfxTextureOp::Modulate);
}

// The run-time generator's float draw after n steps from seed 5, as the jitter table stores it.
float DrawAfter(int32_t n) {
    uint32_t seed = 5;
    for (int32_t k = 0; k < n; ++k) {
        // Unsigned arithmetic wraps at 2^32, and the generator depends on that. The result below
        // maps the seed to a value from -12 up to but not including 12, worked out in double and
        // rounded once, so the tests can compare exactly.
        seed = seed * 134775813u + 1u;
    }
    return static_cast<float>(static_cast<double>(seed) / 4294967296.0 * 24.0 - 12.0);
}

TEST(WobFontJitterTest, TheTableComesFromSeedFiveAndTheGeneratorGoesOnFromItsEnd) {
    TRandomState state;
    // The scope has to be active before the font is constructed, because the constructor seeds the
    // generator and draws the whole table from it.
    const TRandomScope scope(state);
    const TWobFont font;
    // 2047 entries of four draws.
    uint32_t seed = 5;
    for (int32_t k = 0; k < 2047 * 4; ++k) {
        seed = seed * 134775813u + 1u;
    }
    // 2047 * 4 = 8188 steps from seed 5. The state is left there and not restored, so later random
    // draws depend on a font having been made.
    EXPECT_EQ(state.RandSeed, seed);
    // Entry 0 is the 1024th: its top x and top y are draws 4093 and 4094.
    const TMyPoint atZero = font.Jitter(TMyPoint{0.0f, -10.0f});
    EXPECT_EQ(atZero.X, DrawAfter(1023 * 4 + 1));
    EXPECT_EQ(atZero.Y, DrawAfter(1023 * 4 + 2));
    // At the bottom of the line (y + 10 just below 32) the bottom values take over.
    const TMyPoint nearBottom = font.Jitter(TMyPoint{0.0f, 21.999f});
    // 31.999 of 32 leaves a trace of the top values: at most 24 * 0.001 / 32, or 0.00075, well
    // inside the tolerance. A y of 22 would not do, since it folds back to the top.
    EXPECT_NEAR(nearBottom.X, DrawAfter(1023 * 4 + 3), 0.01f);
    EXPECT_NEAR(nearBottom.Y, DrawAfter(1023 * 4 + 4), 0.01f);
}

TEST(WobFontJitterTest, TheFieldRepeatsAndClampsAsTheLookupFolds) {
    TRandomState state;
    const TRandomScope scope(state);
    const TWobFont font;
    struct Case {
        const char* Name;
        TMyPoint A;
        TMyPoint B;
    };
    // Entries are 32 units apart, so 1024 of them span 32768: 32784 reads the same place as 16,
    // and -32816 the same as -48. Minus 16 and 16 agree because both lie halfway between entries 0
    // and 1.
    const Case cases[] = {
        {"a clamped bottom reads the top values", {40.0f, 22.0f}, {40.0f, -10.0f}},
        {"far below and far above the line", {40.0f, 500.0f}, {40.0f, -500.0f}},
        {"either side of zero interpolates entries 0 and 1", {-16.0f, 5.0f}, {16.0f, 5.0f}},
        {"the index wraps every 1024 entries", {32.0f * 1024.0f + 16.0f, 5.0f}, {16.0f, 5.0f}},
        {"negative indexes wrap too", {-32.0f * 1024.0f - 48.0f, 5.0f}, {-48.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMyPoint a = font.Jitter(c.A);
        const TMyPoint b = font.Jitter(c.B);
        EXPECT_EQ(a.X, b.X);
        EXPECT_EQ(a.Y, b.Y);
    }
    // Every displacement stays within the table's range, also for points no level places.
    const float inf = std::numeric_limits<float>::infinity();
    // The values near 32736 = 32 * 1023 surround the last entry on either side of the table. The
    // huge and infinite ones do not fit an integer index and must still give a bounded result.
    for (const float x : {-1e30f, -32736.5f, -32735.0f, -1.0f, 0.0f, 32735.0f, 32767.5f, 1e30f, inf, -inf}) {
        for (const float y : {-1e9f, 0.0f, 11.0f, 1e9f}) {
            const TMyPoint j = font.Jitter(TMyPoint{x, y});
            // An infinite x may give a result that is not a number. Comparing it with 12 would
            // fail, so such a point is left out of the check.
            if (!std::isnan(j.X)) {
                EXPECT_LE(std::fabs(j.X), 12.0f) << x << " " << y;
                EXPECT_LE(std::fabs(j.Y), 12.0f) << x << " " << y;
            }
        }
    }
}

} // namespace
} // namespace wx
