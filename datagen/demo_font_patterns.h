#pragma once
// The demo font's letter shapes: a 5 x 7 pixel pattern per digit, Latin letter and punctuation mark, and
// the accented letters of Czech, Slovak, Polish and German made from their base letter and a small mark.
// A pattern pixel is drawn as a 4 x 4 block; the marks are drawn in 2 x 2 blocks so they fit the gap
// between the lines of capitals and the x-height of small letters.

#include "datagen/picture_writers.h"

#include <array>
#include <cstdint>

namespace wx::datagen {

inline constexpr int32_t DemoFontGlyphCount = 252;

// The character each glyph index of the game's font stands for. Some characters appear twice; the game's
// character map keeps the later position.
const std::array<char16_t, DemoFontGlyphCount>& DemoFontCharacters();

// Draws ch white with alpha on a transparent 32 x 64 picture, the top of the capitals 21 rows down (the
// game centres the picture 11 units below the text position, so capitals start at the text position).
// False, and the picture left empty, when the font has no shape for ch.
bool DrawDemoGlyph(char16_t ch, PictureData& picture);

} // namespace wx::datagen
