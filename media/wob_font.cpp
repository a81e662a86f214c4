// Word wrapping reads the text as tokens: a single space, a line break (line feed or "~") or a word, the
// longest run of other characters. Spaces always join the current line; a word joins it when the line
// stays within the box, otherwise it starts the next line, so a word wider than the box is never broken
// and, at the very start, leaves the first line empty. A line that ends loses one trailing space. The line
// count that centres and measures a box starts at 1, adds 1 for every break or wrap after the first when
// text came before it, and 1 more at the end when text was laid out and anything broke; the boxes of the
// menus and hints are placed by that count, so it is kept even where leading breaks make it smaller than
// the drawn lines.
//
// Wobbling text moves each glyph corner by a smooth random field: a table of 2047 entries, one every 32
// units along the line, each with a displacement for the top and for the bottom of the line. A point is
// interpolated between two neighbouring entries along x and between top and bottom along y.

#include "media/wob_font.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/picture.h"
#include "media/tex_lib.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace wx {

namespace {

// Glyph k draws CharTable[k]. "|", U+00F3 and U+00D3 are listed twice; the later position is the one the
// character map keeps.
constexpr std::array<char16_t, TWobFont::GlyphCount> CharTable = {
    0x0061, 0x00E1, 0x00E4, 0x0062, 0x0063, 0x010D, 0x0064, 0x010F, 0x0065, 0x00E9, 0x0031, 0x0032, 0x0033, 0x0034,
    0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x005B, 0x011B, 0x005D, 0x003B, 0x0027, 0x005C, 0x002C, 0x002E, 0x002F,
    0x007C, 0x003D, 0x003A, 0x00EB, 0x0022, 0x007C, 0x003C, 0x003E, 0x003F, 0x002D, 0x0060, 0x0021, 0x0040, 0x0023,
    0x0066, 0x0024, 0x0025, 0x005E, 0x0026, 0x002A, 0x0028, 0x0029, 0x005F, 0x002B, 0x0067, 0x0068, 0x0069, 0x00ED,
    0x006A, 0x006B, 0x006C, 0x013A, 0x013E, 0x006D, 0x006E, 0x0148, 0x006F, 0x00F3, 0x00F4, 0x00F6, 0x0070, 0x0071,
    0x0072, 0x0159, 0x0155, 0x0073, 0x0161, 0x0074, 0x0165, 0x0075, 0x00FA, 0x016F, 0x00FC, 0x0076, 0x0077, 0x0078,
    0x0079, 0x00FD, 0x007A, 0x017E, 0x0041, 0x00C1, 0x00C4, 0x0042, 0x0043, 0x010C, 0x0044, 0x010E, 0x0045, 0x011A,
    0x00C9, 0x00CB, 0x0046, 0x0047, 0x0048, 0x0049, 0x00CD, 0x004A, 0x004B, 0x004C, 0x0139, 0x013D, 0x004D, 0x004E,
    0x0147, 0x004F, 0x00D3, 0x00D4, 0x00D6, 0x0050, 0x0051, 0x0052, 0x0158, 0x0154, 0x0053, 0x0160, 0x0054, 0x0164,
    0x0055, 0x00DA, 0x016E, 0x00DC, 0x0056, 0x0057, 0x0058, 0x0059, 0x00DD, 0x005A, 0x017D, 0x0030, 0x0410, 0x0430,
    0x0411, 0x0431, 0x0412, 0x0432, 0x0413, 0x0433, 0x0414, 0x0434, 0x0415, 0x0435, 0x0401, 0x0451, 0x0416, 0x0436,
    0x0417, 0x0437, 0x0418, 0x0438, 0x0419, 0x0439, 0x041A, 0x043A, 0x041B, 0x043B, 0x041C, 0x043C, 0x041D, 0x043D,
    0x041E, 0x043E, 0x041F, 0x043F, 0x0420, 0x0440, 0x0421, 0x0441, 0x0422, 0x0442, 0x0423, 0x0443, 0x0424, 0x0444,
    0x0425, 0x0445, 0x0426, 0x0446, 0x0427, 0x0447, 0x0428, 0x0448, 0x0429, 0x0449, 0x042A, 0x044A, 0x042B, 0x044B,
    0x042C, 0x044C, 0x042D, 0x044D, 0x042E, 0x044E, 0x042F, 0x044F, 0x00C0, 0x00E0, 0x00C8, 0x00E8, 0x00D9, 0x00F9,
    0x00C2, 0x00E2, 0x00CA, 0x00EA, 0x00CE, 0x00EE, 0x00DB, 0x00FB, 0x00CF, 0x00EF, 0x00C7, 0x00E7, 0x0152, 0x0153,
    0x00D1, 0x00F1, 0x00A1, 0x00BF, 0x0105, 0x0107, 0x0119, 0x0142, 0x0144, 0x00F3, 0x015B, 0x017A, 0x017C, 0x0104,
    0x0106, 0x0118, 0x0141, 0x0143, 0x00D3, 0x015A, 0x0179, 0x017B, 0x00B0, 0x00A7, 0x00EC, 0x00CC, 0x00F2, 0x00D2};

bool IsLineBreak(char16_t ch) {
    return ch == u'\n' || ch == u'~';
}

std::string GlyphTextureName(int32_t glyph) {
    char name[32];
    std::snprintf(name, sizeof(name), "Font\\fnt%03d.png", static_cast<int>(glyph + 1));
    return name;
}

constexpr int32_t ModulateOp = static_cast<int32_t>(GfxTextureOp::Modulate);

std::u16string WithoutTrailingSpace(std::u16string line) {
    if (!line.empty() && line.back() == u' ') {
        line.pop_back();
    }
    return line;
}

// One pass of the box layout over text, shared by wrapping and measuring. onLineEnd receives each ended
// line with the x it reached (trailing space still counted) and the line without its trailing space.
template <typename OnLineEnd>
int32_t LayOut(const TWobFont& font, std::u16string_view text, float scale, float boxWidth, OnLineEnd&& onLineEnd) {
    const float spaceAdvance = static_cast<float>(TWobFont::SpaceWidth) * scale;
    std::u16string line;
    float x = 0.0f;
    bool anyText = false;
    int32_t breaks = 0;
    int32_t lineCount = 1;
    const auto endLine = [&]() {
        ++breaks;
        if (breaks > 1 && anyText) {
            ++lineCount;
        }
        onLineEnd(x, WithoutTrailingSpace(std::move(line)));
        line.clear();
        x = 0.0f;
    };
    size_t at = 0;
    while (at < text.size()) {
        const char16_t ch = text[at];
        if (ch == u' ') {
            line.push_back(u' ');
            x += spaceAdvance;
            anyText = true;
            ++at;
        } else if (IsLineBreak(ch)) {
            endLine();
            ++at;
        } else {
            size_t end = at;
            while (end < text.size() && text[end] != u' ' && !IsLineBreak(text[end])) {
                ++end;
            }
            const std::u16string_view word = text.substr(at, end - at);
            const float w = font.TextWidth(word) * scale;
            if (!(x + w <= boxWidth)) {
                endLine();
            }
            line.append(word);
            x += w;
            anyText = true;
            at = end;
        }
    }
    const bool endsWithSpace = !line.empty() && line.back() == u' ';
    onLineEnd(endsWithSpace ? x - spaceAdvance : x, WithoutTrailingSpace(std::move(line)));
    if (anyText && breaks > 0) {
        ++lineCount;
    }
    return lineCount;
}

} // namespace

TWobFont::TWobFont(TMDX& mdx) : Renderer(mdx), Material(mdx), CharMap(65536, static_cast<uint16_t>(UnknownGlyph)) {
    Trace(TraceWobFont + 0);
    Material.Material.Lighting = 0;
    InitJitter();
    for (int32_t k = 0; k < GlyphCount; ++k) {
        const char16_t ch = CharTable[static_cast<size_t>(k)];
        CharMap[ch] = static_cast<uint16_t>(k);
        Glyphs[static_cast<size_t>(k)].Char = ch;
    }
}

int32_t TWobFont::LoadGlyphs(TTexLib& textures) {
    Trace(TraceWobFont + 1);
    int32_t loaded = 0;
    for (int32_t k = 0; k < GlyphCount; ++k) {
        TWobGlyph& record = Glyphs[static_cast<size_t>(k)];
        record.Width = 0.0f;
        record.Top = 0.0f;
        record.Bottom = 0.0f;
        Textures[static_cast<size_t>(k)] = TGlyphTexture{};
        TMyTexture* texture = textures.FindTexture(GlyphTextureName(k));
        // Without a device only the picture and the texture's frame are made; the device texture follows
        // with the registry's next usage pass.
        texture->Load();
        if (!texture->LoadPicture()) {
            continue;
        }
        const TPicture& picture = *texture->Picture;
        // The glyph's pictures are drawn with their uncropped centre 11 units below the text position.
        const float centre = static_cast<float>(picture.UncroppedHeight) * 0.5f;
        record.Width = static_cast<float>(texture->UsedWidth);
        record.Top = static_cast<float>(picture.Crop.Top) - centre + 11.0f;
        record.Bottom = static_cast<float>(picture.Crop.Bottom) - centre + 11.0f;
        Textures[static_cast<size_t>(k)] = TGlyphTexture{texture, texture->Frame.Extent.X, texture->Frame.Extent.Y};
        ++loaded;
    }
    return loaded;
}

float TWobFont::TextWidth(std::u16string_view text) const {
    Trace(TraceWobFont + 2);
    float width = 0.0f;
    for (const char16_t ch : text) {
        if (ch == u' ') {
            width += static_cast<float>(SpaceWidth);
        } else {
            width += Glyphs[CharMap[ch]].Width;
        }
    }
    return width;
}

bool TWobFont::HasChar(char16_t ch) const {
    Trace(TraceWobFont + 3);
    return CharMap[ch] != UnknownGlyph || ch == CharTable[UnknownGlyph];
}

int32_t TWobFont::GlyphOf(char16_t ch) const {
    Trace(TraceWobFont + 4);
    return CharMap[ch];
}

const TWobGlyph& TWobFont::Glyph(int32_t glyph) const {
    Trace(TraceWobFont + 5);
    if (glyph < 0 || glyph >= GlyphCount) {
        return Glyphs[UnknownGlyph];
    }
    return Glyphs[static_cast<size_t>(glyph)];
}

TWrappedText TWobFont::WrapText(std::u16string_view text, float scale, float boxWidth) const {
    Trace(TraceWobFont + 6);
    TWrappedText result;
    result.LineCount = LayOut(*this, text, scale, boxWidth,
                              [&](float, std::u16string line) { result.Lines.push_back(std::move(line)); });
    return result;
}

void TWobFont::MeasureWrapped(std::u16string_view text, TMyRect& rect, float scale, float boxWidth) const {
    Trace(TraceWobFont + 7);
    float widest = 0.0f;
    const int32_t lines = LayOut(*this, text, scale, boxWidth, [&](float x, const std::u16string&) {
        if (x > widest) {
            widest = x;
        }
    });
    rect = TMyRect{0.0f, 0.0f, widest, static_cast<float>(lines) * LineHeight * scale};
}

void TWobFont::SetTextures(const TGlyphTextureLookup& lookup) {
    Trace(TraceWobFont + 8);
    for (int32_t k = 0; k < GlyphCount; ++k) {
        Textures[static_cast<size_t>(k)] = lookup ? lookup(GlyphTextureName(k)) : TGlyphTexture{};
    }
}

std::vector<TGlyphQuad> TWobFont::GlyphQuads(std::u16string_view text, float x, float y, float scale,
                                             bool centred) const {
    Trace(TraceWobFont + 9);
    if (centred) {
        x = x - TextWidth(text) * scale * 0.5f;
    }
    std::vector<TGlyphQuad> quads;
    for (const char16_t ch : text) {
        if (ch == u' ') {
            x += static_cast<float>(SpaceWidth) * scale;
            continue;
        }
        const int32_t glyph = CharMap[ch];
        const TWobGlyph& record = Glyphs[static_cast<size_t>(glyph)];
        if (Textures[static_cast<size_t>(glyph)].Texture != nullptr) {
            quads.push_back(
                TGlyphQuad{glyph, x, y + scale * record.Top, x + scale * record.Width, y + scale * record.Bottom});
        }
        x += scale * record.Width;
    }
    return quads;
}

void TWobFont::DrawGlyphs(std::u16string_view text, uint32_t topColor, float x, float y, float scale,
                          uint32_t bottomColor, bool centred, int32_t colorOp) {
    Trace(TraceWobFont + 10);
    for (const TGlyphQuad& quad : GlyphQuads(text, x, y, scale, centred)) {
        DrawQuad(quad.Glyph,
                 {TMyPoint{quad.Left, quad.Top}, TMyPoint{quad.Right, quad.Top}, TMyPoint{quad.Right, quad.Bottom},
                  TMyPoint{quad.Left, quad.Bottom}},
                 topColor, bottomColor, colorOp);
    }
}

void TWobFont::DrawQuad(int32_t glyph, const std::array<TMyPoint, 4>& corners, uint32_t topColor, uint32_t bottomColor,
                        int32_t colorOp) {
    Trace(TraceWobFont + 11);
    constexpr uint32_t format = GfxFormatPosition | GfxFormatDiffuse | GfxFormatTex1;
    const uint32_t vertexSize = GfxVertexSize(format);
    const TGlyphTexture& texture = Textures[static_cast<size_t>(glyph)];
    uint8_t* data = nullptr;
    if (!Renderer.LockDynamicBuffer(false, true, true, data) || data == nullptr) {
        return;
    }
    const std::array<uint32_t, 4> colors = {topColor, topColor, bottomColor, bottomColor};
    const std::array<std::array<float, 2>, 4> uvs = {
        {{0.0f, 0.0f}, {texture.Umax, 0.0f}, {texture.Umax, texture.Vmax}, {0.0f, texture.Vmax}}};
    for (size_t k = 0; k < corners.size(); ++k) {
        const float position[3] = {corners[k].X, corners[k].Y, 0.0f};
        std::memcpy(data, position, sizeof(position));
        std::memcpy(data + GfxDiffuseOffset(format), &colors[k], sizeof(uint32_t));
        std::memcpy(data + GfxTexCoordOffset(format, 0), uvs[k].data(), sizeof(float) * 2);
        data += vertexSize;
    }
    if (colorOp != ModulateOp) {
        Material.Material.ColorOp = colorOp;
    }
    Renderer.FlushDynamicBuffer(2, GfxPrimitive::TriangleFan, texture.Texture, &Material);
    Material.Material.ColorOp = ModulateOp;
}

void TWobFont::TextOutGradient(std::u16string_view text, uint32_t topColor, float x, float y, float scale,
                               uint32_t bottomColor, bool centred) {
    Trace(TraceWobFont + 12);
    DrawGlyphs(text, topColor, x, y, scale, bottomColor, centred, ModulateOp);
}

void TWobFont::TextOut(std::u16string_view text, uint32_t color, float x, float y, float scale) {
    Trace(TraceWobFont + 13);
    TextOutGradient(text, color, x, y, scale, color, false);
}

void TWobFont::TextOutAligned(std::u16string_view text, uint32_t color, float x, float y, float scale, bool centred) {
    Trace(TraceWobFont + 14);
    if (centred) {
        x = x - TextWidth(text) * scale * 0.5f;
    }
    TextOut(text, color, x, y, scale);
}

void TWobFont::TextOutOutlined(std::u16string_view text, uint32_t topColor, float x, float y, float scale,
                               uint32_t bottomColor, bool centred) {
    Trace(TraceWobFont + 15);
    TextOutGradient(text, ShadeColor, x - 1.0f, y - 1.0f, scale, ShadeColor, centred);
    TextOutGradient(text, ShadeColor, x + 1.0f, y - 1.0f, scale, ShadeColor, centred);
    TextOutGradient(text, ShadeColor, x - 1.0f, y + 1.0f, scale, ShadeColor, centred);
    TextOutGradient(text, ShadeColor, x + 1.0f, y + 1.0f, scale, ShadeColor, centred);
    TextOutGradient(text, topColor, x, y, scale, bottomColor, centred);
}

void TWobFont::DrawLine(std::u16string_view text, uint32_t topColor, float x, float y, float scale,
                        uint32_t bottomColor, bool centred, int32_t colorOp, bool shadow) {
    Trace(TraceWobFont + 16);
    if (shadow) {
        DrawGlyphs(text, ShadeColor, x + 1.0f, y + 1.0f, scale, ShadeColor, centred, colorOp);
    }
    DrawGlyphs(text, topColor, x, y, scale, bottomColor, centred, colorOp);
}

void TWobFont::DrawTextBox(std::u16string_view text, uint32_t topColor, float x, float y, float scale,
                           uint32_t bottomColor, bool centred, float boxWidth, bool shadow) {
    Trace(TraceWobFont + 17);
    const TWrappedText wrapped = WrapText(text, scale, boxWidth);
    const float lineAdvance = LineHeight * scale;
    // A centred box is centred as a whole on Y, less the 11 units that put a glyph's middle on its line.
    float lineY = y;
    if (centred) {
        lineY = y - 11.0f * scale - static_cast<float>(wrapped.LineCount - 1) * 0.5f * LineHeight * scale;
    }
    for (const std::u16string& line : wrapped.Lines) {
        DrawLine(line, topColor, x, lineY, scale, bottomColor, centred, ModulateOp, shadow);
        lineY += lineAdvance;
    }
}

TWobFont::TFontMaterial::TFontMaterial(TMDX& renderer) : Renderer(renderer) {
    Trace(TraceWobFont + 18);
}

void TWobFont::TFontMaterial::Apply() {
    Trace(TraceWobFont + 19);
    Material.ApplyTo(Renderer);
}

bool TWobFont::TFontMaterial::IsLit() const {
    Trace(TraceWobFont + 20);
    return Material.IsLit();
}

void TWobFont::InitJitter() {
    Trace(TraceWobFont + 21);
    CurrentRandom().RandSeed = 5;
    JitterTable.assign(2 * JitterRange + 1, TJitterEntry{});
    for (TJitterEntry& entry : JitterTable) {
        // Top x, top y, bottom x, bottom y: the draws go in this order.
        for (float& value : entry) {
            const double draw = Random();
            value = static_cast<float>(draw * 12.0 * 2.0 - 12.0);
        }
    }
}

TMyPoint TWobFont::Jitter(TMyPoint p) const {
    Trace(TraceWobFont + 22);
    const float u = p.X / 32.0f;
    const float v = ClampFloat(0.0f, 32.0f, p.Y + 10.0f) / 32.0f;
    const int32_t i = TruncInt(static_cast<double>(u)) % 1024;
    const int32_t i2 = i + 1 > JitterRange ? -JitterRange : i + 1;
    float h = u - std::trunc(u);
    if (h < 0.0f) {
        h += 1.0f;
    }
    const float e = v - std::trunc(v);
    const TJitterEntry& a = JitterTable[static_cast<size_t>(i + JitterRange)];
    const TJitterEntry& b = JitterTable[static_cast<size_t>(i2 + JitterRange)];
    const float x = ((1.0f - e) * a[0] + e * a[2]) * (1.0f - h) + h * ((1.0f - e) * b[0] + e * b[2]);
    const float y = ((1.0f - h) * a[1] + h * b[1]) * (1.0f - e) + e * ((1.0f - h) * a[3] + h * b[3]);
    return TMyPoint{x, y};
}

void TWobFont::TextOutWobbly(std::u16string_view text, uint32_t color, float x, float y, float scale, float amplitude,
                             float phase, bool centred, bool flip) {
    Trace(TraceWobFont + 23);
    if (centred) {
        x = x - TextWidth(text) * scale * 0.5f;
    }
    const float sign = flip ? -1.0f : 1.0f;
    for (const char16_t ch : text) {
        if (ch == u' ') {
            x += static_cast<float>(SpaceWidth) * scale;
            continue;
        }
        const int32_t glyph = CharMap[ch];
        const TWobGlyph& record = Glyphs[static_cast<size_t>(glyph)];
        if (Textures[static_cast<size_t>(glyph)].Texture != nullptr) {
            const std::array<TMyPoint, 4> offsets = {TMyPoint{0.0f, record.Top}, TMyPoint{record.Width, record.Top},
                                                     TMyPoint{record.Width, record.Bottom},
                                                     TMyPoint{0.0f, record.Bottom}};
            std::array<TMyPoint, 4> corners{};
            for (size_t k = 0; k < offsets.size(); ++k) {
                const TMyPoint j = Jitter(TMyPoint{x + offsets[k].X + phase, offsets[k].Y});
                const float jx = j.X * scale * amplitude;
                const float jy = j.Y * scale * amplitude;
                corners[k] = TMyPoint{x + scale * offsets[k].X + jx, y + sign * (scale * offsets[k].Y + jy)};
            }
            DrawQuad(glyph, corners, color, color, ModulateOp);
        }
        x += scale * record.Width;
    }
}

} // namespace wx
