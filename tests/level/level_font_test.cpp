// The font every new level makes, on the textures and glyphs of the demo data: it measures text with the
// glyphs' pictures, knows the characters of its table and draws every letter with its glyph's texture.

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/demo_textures.h"
#include "level/level.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/gfx.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace wx {
namespace {

class LevelFontTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.Path().empty());
        datagen::ArchiveWriter writer;
        ASSERT_TRUE(datagen::AddDemoTextures(writer));
        ASSERT_TRUE(datagen::AddDemoFont(writer));
        ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
        Archives = std::make_unique<TMassFile>(Folder.Path().string() + "/");
        MassFile = Archives.get();
        auto device = std::make_unique<RecordingDevice>();
        Device = device.get();
        MDX.SetDevice(std::move(device));
        ASSERT_EQ(MDX.CreateDevice(64, 64, nullptr), MdxOk);
        Textures = std::make_unique<TTexLib>(MDX, Archives->DataRoot());
        TexLib = Textures.get();
    }

    void TearDown() override {
        Level.reset();
        TexLib = nullptr;
        Textures.reset();
        MDX.SetDevice(nullptr);
        MassFile = nullptr;
    }

    test::TempFolder Folder{"level-font"};
    std::unique_ptr<TMassFile> Archives;
    RecordingDevice* Device = nullptr;
    std::unique_ptr<TTexLib> Textures;
    std::unique_ptr<TLevel> Level;
};

TEST_F(LevelFontTest, ANewLevelsFontMeasuresTextWithTheDemoGlyphsAndDrawsEveryLetterWithItsTexture) {
    Level = std::make_unique<TLevel>();
    ASSERT_EQ(WobFont, Level->Font.get());
    const TWobFont& font = *WobFont;

    const std::u16string text = u"Wobbix Tournament";
    float width = static_cast<float>(TWobFont::SpaceWidth);
    int32_t letters = 0;
    for (const char16_t ch : text) {
        if (ch == u' ') {
            continue;
        }
        SCOPED_TRACE(static_cast<int>(ch));
        EXPECT_TRUE(font.HasChar(ch));
        const int32_t glyph = font.GlyphOf(ch);
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "Font\\fnt%03d.png", glyph + 1);
        const TMyTexture* texture = Textures->GetTexture(name.data());
        ASSERT_NE(texture, nullptr);
        // The glyph is as wide as its picture's texture, and the texture is on the device.
        EXPECT_GT(font.Glyph(glyph).Width, 0.0f);
        EXPECT_EQ(font.Glyph(glyph).Width, static_cast<float>(texture->UsedWidth));
        EXPECT_TRUE(texture->IsLoaded());
        width += font.Glyph(glyph).Width;
        letters += 1;
    }
    EXPECT_FLOAT_EQ(font.TextWidth(text), width);
    // Real letter shapes, not boxes of one size.
    EXPECT_LT(font.Glyph(font.GlyphOf(u'i')).Width, font.Glyph(font.GlyphOf(u'W')).Width);
    EXPECT_FALSE(font.HasChar(u'\u20AC'));

    Device->ClearLog();
    WobFont->TextOut(text, 0xFFFFFFFFu, 10.0f, 20.0f, 1.0f);
    int32_t draws = 0;
    int32_t untextured = 0;
    for (const std::string& line : Device->Log()) {
        draws += line.starts_with("DrawPrimitive ") ? 1 : 0;
        untextured += line == "SetTexture 0 -" ? 1 : 0;
    }
    EXPECT_EQ(draws, letters);
    EXPECT_EQ(untextured, 0);
}

} // namespace
} // namespace wx
