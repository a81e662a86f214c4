#pragma once
// Writer of the font's glyph files: one PNG picture with alpha per glyph, "Textures\Font\fnt001.png" to
// "Textures\Font\fnt252.png" below the data root. The game crops each picture to its opaque pixels and
// takes the glyph's width and vertical extent from that box, so a glyph is described here by the size
// of its picture and the rectangle of its ink.

#include "datagen/archive_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

// Inclusive pixel rectangle of opaque ink on a transparent picture of Width x Height. An ink rectangle
// that is empty or reaches outside the picture is cut to the picture.
struct GlyphShape {
    int32_t Width = 16;
    int32_t Height = 32;
    int32_t InkLeft = 2;
    int32_t InkTop = 4;
    int32_t InkRight = 13;
    int32_t InkBottom = 27;
};

// The path of glyph index (0-based) relative to the data root; empty outside 0..251.
std::string GlyphFileName(int32_t index);

// The PNG bytes of one glyph; no bytes when the picture size is not positive.
std::vector<uint8_t> WriteGlyphPicture(const GlyphShape& shape);

// Adds glyphs[k] as the file of glyph k; false when a glyph cannot be written or there are more than 252.
bool AddFontGlyphs(ArchiveWriter& writer, const std::vector<GlyphShape>& glyphs);

} // namespace wx::datagen
