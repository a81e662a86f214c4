#pragma once
// The bitmap font that draws every text of the game: 252 glyphs, each its own picture below the Textures
// folder, for UTF-16 text. The font knows its glyphs' sizes, measures text, word-wraps it into boxes and
// draws lines as one textured quad per glyph; a line is 35 font units high and every size is multiplied
// by the caller's scale.

#include "core/my_geometry.h"
#include "media/materials.h"
#include "media/mdx.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

class TTexLib;

struct TWobGlyph {
    // Font units.
    float Width = 0.0f;
    // The glyph's vertical extent relative to the text position, y growing downwards.
    float Top = 0.0f;
    float Bottom = 0.0f;
    char16_t Char = 0;
};

// The lines a box text is drawn as, and the line count that places and measures the box. The count is
// not always the number of lines: breaks before any text count only once.
struct TWrappedText {
    std::vector<std::u16string> Lines;
    int32_t LineCount = 1;
};

// What drawing needs of a glyph's texture: the texture a flush binds and the part of it the picture fills
// (the texture corner (Umax, Vmax)).
struct TGlyphTexture {
    const TDrawTexture* Texture = nullptr;
    float Umax = 0.0f;
    float Vmax = 0.0f;
};

// Finds a texture by its name below the Textures folder ("Font\fnt001.png"); no texture when unknown.
using TGlyphTextureLookup = std::function<TGlyphTexture(const std::string& name)>;

// One glyph's quad in view coordinates: corners (Left, Top) .. (Right, Bottom).
struct TGlyphQuad {
    int32_t Glyph = 0;
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
};

class TWobFont {
public:
    static constexpr int32_t GlyphCount = 252;
    // "?", which every character outside the table shows.
    static constexpr int32_t UnknownGlyph = 36;
    static constexpr int32_t SpaceWidth = 5;
    static constexpr float LineHeight = 35.0f;

    // The character map and the glyphs' characters; every glyph has no size until LoadGlyphs.
    explicit TWobFont(TMDX& mdx = MDX);

    // Fills the jitter table from the run-time generator seeded with 5; the generator goes on from where the
    // table leaves it. The constructor does this, as every new level's font does.
    void InitJitter();
    // The displacement of the smooth random field at p (font units, before scale and amplitude).
    TMyPoint Jitter(TMyPoint p) const;

    // Takes glyph k's texture "Font\fnt001.png" .. "fnt252.png" from the registry as level records take
    // theirs (a name that does not resolve falls back as FindTexture does), loads it and sizes the glyph
    // from its picture: its used width, and its crop box's top and bottom about the uncropped middle. The
    // pictures are read without a device too, so the font measures before anything can be drawn. A glyph
    // whose picture cannot be read keeps width and extent 0 and no texture. Returns how many glyphs got
    // their picture.
    int32_t LoadGlyphs(TTexLib& textures);

    // The unscaled width: the glyph widths plus 5 for each space.
    float TextWidth(std::u16string_view text) const;
    // Whether ch is one of the 252 characters of the table.
    bool HasChar(char16_t ch) const;
    // The glyph that draws the code unit ch.
    int32_t GlyphOf(char16_t ch) const;
    // Glyph records by index; the "?" glyph for an index out of range.
    const TWobGlyph& Glyph(int32_t glyph) const;

    // Takes each glyph's texture from lookup by its file name; glyphs it does not know are not drawn.
    void SetTextures(const TGlyphTextureLookup& lookup);

    // The quads a line of text is drawn as, from its left end (X, Y) or centred on X; spaces and glyphs
    // without a texture take no quad but advance.
    std::vector<TGlyphQuad> GlyphQuads(std::u16string_view text, float x, float y, float scale, bool centred) const;
    // The primitive of every plain drawing call: the top corners in topColor, the bottom ones in bottomColor,
    // the glyph textures combined by colorOp (a GfxTextureOp value).
    void DrawGlyphs(std::u16string_view text, uint32_t topColor, float x, float y, float scale, uint32_t bottomColor,
                    bool centred, int32_t colorOp);
    void TextOutGradient(std::u16string_view text, uint32_t topColor, float x, float y, float scale,
                         uint32_t bottomColor, bool centred);
    void TextOut(std::u16string_view text, uint32_t color, float x, float y, float scale);
    void TextOutAligned(std::u16string_view text, uint32_t color, float x, float y, float scale, bool centred);
    // Four passes in ShadeColor at the diagonal neighbours, then the text in its colours.
    void TextOutOutlined(std::u16string_view text, uint32_t topColor, float x, float y, float scale,
                         uint32_t bottomColor, bool centred);
    // With shadow, the text first in ShadeColor one unit right and down.
    void DrawLine(std::u16string_view text, uint32_t topColor, float x, float y, float scale, uint32_t bottomColor,
                  bool centred, int32_t colorOp, bool shadow);
    // One colour, each glyph corner displaced by the jitter field at its place plus phase, times scale and
    // amplitude; flip mirrors the glyphs' vertical extent upwards.
    void TextOutWobbly(std::u16string_view text, uint32_t color, float x, float y, float scale, float amplitude,
                       float phase, bool centred, bool flip);
    // Word-wraps text into lines no wider than boxWidth and draws them one line height apart; centred boxes
    // are centred on (X, Y) as a whole.
    void DrawTextBox(std::u16string_view text, uint32_t topColor, float x, float y, float scale, uint32_t bottomColor,
                     bool centred, float boxWidth, bool shadow);

    // Word-wraps text into lines no wider than boxWidth, as the box drawing lays them out.
    TWrappedText WrapText(std::u16string_view text, float scale, float boxWidth) const;
    // The size the same wrapping gives: (0, 0, widest line, line count x 35 x scale).
    void MeasureWrapped(std::u16string_view text, TMyRect& rect, float scale, float boxWidth) const;

private:
    // The font's material applied on the font's own renderer, which need not be the program's.
    class TFontMaterial final : public TDrawMaterial {
    public:
        explicit TFontMaterial(TMDX& renderer);
        void Apply() override;
        bool IsLit() const override;
        // Unlit, so that text keeps its colours under the level's lights.
        TMaterial Material;

    private:
        TMDX& Renderer;
    };

    // Corners in the order top-left, top-right, bottom-right, bottom-left.
    void DrawQuad(int32_t glyph, const std::array<TMyPoint, 4>& corners, uint32_t topColor, uint32_t bottomColor,
                  int32_t colorOp);

    static constexpr int32_t JitterRange = 1023;
    // Top x, top y, bottom x, bottom y, for the entries -1023..1023 stored from index 0.
    using TJitterEntry = std::array<float, 4>;

    TMDX& Renderer;
    TFontMaterial Material;
    std::vector<TJitterEntry> JitterTable;
    std::array<TWobGlyph, GlyphCount> Glyphs{};
    std::array<TGlyphTexture, GlyphCount> Textures{};
    std::vector<uint16_t> CharMap;
};

// The font in use; each new level creates its font and sets it.
inline TWobFont* WobFont = nullptr;

} // namespace wx
