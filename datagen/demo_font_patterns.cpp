// A glyph is drawn in three steps: the base pattern, one row string per pattern row ('#' ink, '.' clear;
// row 0 is the top of the capitals, rows 7 and 8 hold descenders), then the mark, placed from the ink box
// of the base: marks above sit 2 pixels over the ink (so over the x-height of small letters and over the
// top of capitals and tall letters), the ogonek hangs below the right end of the baseline, the Slovak
// caron of tall letters is an apostrophe beside the top, and the stroke of "l" crosses the stem. Last, a
// single almost clear pixel 2 pixels right of the ink: the game crops a glyph to its pixels with any alpha
// and advances by the cropped width, so this pixel is what keeps neighbouring letters apart.

#include "datagen/demo_font_patterns.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace wx::datagen {

namespace {

// These sizes depend on each other. A 5 x 7 pattern covers x 4 to 23 and y 21 to 48, and the two
// descender rows reach y 56. The 21 rows above leave room for marks over capitals, the 4 columns
// on the left take the stroke of the barred "L", and the 8 on the right take the apostrophe and
// the spacing pixel.
constexpr int32_t PictureWidth = 32;
constexpr int32_t PictureHeight = 64;
constexpr int32_t Scale = 4;
constexpr int32_t MarkScale = 2;
constexpr int32_t OriginX = 4;
constexpr int32_t OriginY = 21;
// Base for the accented small i, so that the acute takes the place of the dot instead of sitting
// above it. It is only a building part: DrawDemoGlyph refuses it as a character of its own.
constexpr char16_t DotlessI = 0x0131;

// The position is the glyph index, so entries must not be sorted, inserted or removed to tidy the
// table. The vertical bar, for example, stands at both 28 and 33. Too few entries would still
// compile and leave zeros at the end. Having an entry here does not mean having a shape: the
// Cyrillic letters are listed, but DrawDemoGlyph returns false for them.
constexpr std::array<char16_t, DemoFontGlyphCount> Characters = {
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

// One base shape. Rows count from the top of the capitals, so clear rows above the ink must be
// written out, while clear rows below it may be left off: the apostrophe has three rows, the
// underscore needs eight to get below the baseline.
struct Pattern {
    char16_t Char;
    std::string_view Rows;
};

// Rows separated by '/'.
constexpr Pattern Patterns[] = {
    {u'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###."},
    {u'1', "..#../.##../..#../..#../..#../..#../.###."},
    {u'2', ".###./#...#/....#/...#./..#../.#.../#####"},
    {u'3', "#####/...#./..#../...#./....#/#...#/.###."},
    {u'4', "...#./..##./.#.#./#..#./#####/...#./...#."},
    {u'5', "#####/#..../####./....#/....#/#...#/.###."},
    {u'6', "..##./.#.../#..../####./#...#/#...#/.###."},
    {u'7', "#####/....#/...#./..#../.#.../.#.../.#..."},
    {u'8', ".###./#...#/#...#/.###./#...#/#...#/.###."},
    {u'9', ".###./#...#/#...#/.####/....#/...#./.##.."},
    {u'A', ".###./#...#/#...#/#####/#...#/#...#/#...#"},
    {u'B', "####./#...#/#...#/####./#...#/#...#/####."},
    {u'C', ".###./#...#/#..../#..../#..../#...#/.###."},
    {u'D', "###../#..#./#...#/#...#/#...#/#..#./###.."},
    {u'E', "#####/#..../#..../####./#..../#..../#####"},
    {u'F', "#####/#..../#..../####./#..../#..../#...."},
    {u'G', ".###./#...#/#..../#.###/#...#/#...#/.####"},
    {u'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    {u'I', ".###./..#../..#../..#../..#../..#../.###."},
    {u'J', "..###/...#./...#./...#./...#./#..#./.##.."},
    {u'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"},
    {u'L', "#..../#..../#..../#..../#..../#..../#####"},
    {u'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#"},
    {u'N', "#...#/#...#/##..#/#.#.#/#..##/#...#/#...#"},
    {u'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."},
    {u'P', "####./#...#/#...#/####./#..../#..../#...."},
    {u'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"},
    {u'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    {u'S', ".####/#..../#..../.###./....#/....#/####."},
    {u'T', "#####/..#../..#../..#../..#../..#../..#.."},
    {u'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."},
    {u'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#.."},
    {u'W', "#...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#."},
    {u'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    {u'Y', "#...#/#...#/.#.#./..#../..#../..#../..#.."},
    {u'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    {u'a', "...../...../.###./....#/.####/#...#/.####"},
    {u'b', "#..../#..../#.##./##..#/#...#/#...#/####."},
    {u'c', "...../...../.###./#..../#..../#...#/.###."},
    {u'd', "....#/....#/.##.#/#..##/#...#/#...#/.####"},
    {u'e', "...../...../.###./#...#/#####/#..../.###."},
    {u'f', "..##./.#..#/.#.../###../.#.../.#.../.#..."},
    {u'g', "...../...../.####/#...#/#...#/#...#/.####/....#/.###."},
    {u'h', "#..../#..../#.##./##..#/#...#/#...#/#...#"},
    {u'i', "..#../...../.##../..#../..#../..#../.###."},
    {DotlessI, "...../...../.##../..#../..#../..#../.###."},
    {u'j', "...#./...../..##./...#./...#./...#./...#./#..#./.##.."},
    {u'k', "#..../#..../#..#./#.#../##.../#.#../#..#."},
    {u'l', ".##../..#../..#../..#../..#../..#../.###."},
    {u'm', "...../...../##.#./#.#.#/#.#.#/#.#.#/#.#.#"},
    {u'n', "...../...../#.##./##..#/#...#/#...#/#...#"},
    {u'o', "...../...../.###./#...#/#...#/#...#/.###."},
    {u'p', "...../...../####./#...#/#...#/#...#/####./#..../#...."},
    {u'q', "...../...../.####/#...#/#...#/#...#/.####/....#/....#"},
    {u'r', "...../...../#.##./##..#/#..../#..../#...."},
    {u's', "...../...../.####/#..../.###./....#/####."},
    {u't', ".#.../.#.../###../.#.../.#.../.#..#/..##."},
    {u'u', "...../...../#...#/#...#/#...#/#..##/.##.#"},
    {u'v', "...../...../#...#/#...#/#...#/.#.#./..#.."},
    {u'w', "...../...../#...#/#...#/#.#.#/#.#.#/.#.#."},
    {u'x', "...../...../#...#/.#.#./..#../.#.#./#...#"},
    {u'y', "...../...../#...#/#...#/#...#/#...#/.####/....#/.###."},
    {u'z', "...../...../#####/...#./..#../.#.../#####"},
    {0x00DF, ".##../#..#./#.#../#..#./#...#/#...#/#.##."},
    {u'[', ".###./.#.../.#.../.#.../.#.../.#.../.###."},
    {u']', ".###./...#./...#./...#./...#./...#./.###."},
    {u';', "...../...../..##./..##./...../..##./..##./...#./..#.."},
    {u',', "...../...../...../...../...../..##./..##./...#./..#.."},
    {u'.', "...../...../...../...../...../..##./..##."},
    {u':', "...../...../..##./..##./...../..##./..##."},
    {u'\'', "..#../..#../.#..."},
    {u'"', ".#.#./.#.#./.#.#."},
    {u'`', ".#.../..#.."},
    {u'\\', "#..../#..../.#.../..#../...#./....#/....#"},
    {u'/', "....#/....#/...#./..#../.#.../#..../#...."},
    {u'|', "..#../..#../..#../..#../..#../..#../..#../..#.."},
    {u'=', "...../...../#####/...../#####"},
    {u'<', "...#./..#../.#.../#..../.#.../..#../...#."},
    {u'>', ".#.../..#../...#./....#/...#./..#../.#..."},
    {u'?', ".###./#...#/....#/...#./..#../...../..#.."},
    {u'-', "...../...../...../#####"},
    {u'!', "..#../..#../..#../..#../..#../...../..#.."},
    {u'@', ".###./#...#/#.###/#.#.#/#.###/#..../.####"},
    {u'#', ".#.#./.#.#./#####/.#.#./#####/.#.#./.#.#."},
    {u'$', "..#../.####/#.#../.###./..#.#/####./..#.."},
    {u'%', "##..#/##..#/...#./..#../.#.../#..##/#..##"},
    {u'^', "..#../.#.#./#...#"},
    {u'&', ".##../#..#./#.#../.#.../#.#.#/#..#./.##.#"},
    {u'*', "...../..#../#.#.#/.###./#.#.#/..#.."},
    {u'(', "...#./..#../.#.../.#.../.#.../..#../...#."},
    {u')', ".#.../..#../...#./...#./...#./..#../.#..."},
    {u'_', "...../...../...../...../...../...../...../#####"},
    {u'+', "...../..#../..#../#####/..#../..#.."},
    {0x00A1, "..#../...../..#../..#../..#../..#../..#.."},
    {0x00BF, "..#../...../..#../.#.../#..../#...#/.###."},
    {0x00B0, ".##../#..#./#..#./.##.."},
    {0x00A7, ".####/#..../.###./#...#/.###./....#/####."},
};

// A new mark needs its rows in MarkRows. DrawMark places it centred above the letter unless it
// gets a case of its own there.
enum class Mark { Acute, Caron, Circumflex, Ring, Dot, Diaeresis, Ogonek, Apostrophe, Stroke };

// Marks in 2 x 2 pixel blocks, rows separated by '/'.
std::string_view MarkRows(Mark mark) {
    // There is no default here, so a compiler that checks switches over enumerations can report a
    // mark without rows. The empty view at the end would make DrawRows draw nothing.
    switch (mark) {
    case Mark::Acute:
        return "..##/.##./##..";
    case Mark::Caron:
        return "#...#/.#.#./..#..";
    case Mark::Circumflex:
        return "..#../.#.#./#...#";
    case Mark::Ring:
        return ".##./#..#/.##.";
    case Mark::Dot:
        return "##/##";
    case Mark::Diaeresis:
        return "##..##/##..##";
    case Mark::Ogonek:
        return ".#./#../.##";
    case Mark::Apostrophe:
        return "##/##/.#/#.";
    case Mark::Stroke:
        return "....##/..##../##....";
    }
    return {};
}

// A letter composed of a base and one mark. Base must be a character of Patterns, because
// DrawDemoGlyph looks it up there directly: a letter that is itself composed cannot serve as a
// base, and a base without a pattern makes the whole letter fail.
struct Accented {
    char16_t Char;
    char16_t Base;
    Mark With;
};

// This table is searched before Patterns, so a character entered in both would be drawn from its
// base and mark, and its own pattern would be ignored.
constexpr Accented AccentedLetters[] = {
    {0x00E1, u'a', Mark::Acute},      {0x00E9, u'e', Mark::Acute},      {0x00ED, DotlessI, Mark::Acute},
    {0x00F3, u'o', Mark::Acute},      {0x00FA, u'u', Mark::Acute},      {0x00FD, u'y', Mark::Acute},
    {0x013A, u'l', Mark::Acute},      {0x0155, u'r', Mark::Acute},      {0x0107, u'c', Mark::Acute},
    {0x0144, u'n', Mark::Acute},      {0x015B, u's', Mark::Acute},      {0x017A, u'z', Mark::Acute},
    {0x00C1, u'A', Mark::Acute},      {0x00C9, u'E', Mark::Acute},      {0x00CD, u'I', Mark::Acute},
    {0x00D3, u'O', Mark::Acute},      {0x00DA, u'U', Mark::Acute},      {0x00DD, u'Y', Mark::Acute},
    {0x0139, u'L', Mark::Acute},      {0x0154, u'R', Mark::Acute},      {0x0106, u'C', Mark::Acute},
    {0x0143, u'N', Mark::Acute},      {0x015A, u'S', Mark::Acute},      {0x0179, u'Z', Mark::Acute},
    {0x010D, u'c', Mark::Caron},      {0x011B, u'e', Mark::Caron},      {0x0148, u'n', Mark::Caron},
    {0x0159, u'r', Mark::Caron},      {0x0161, u's', Mark::Caron},      {0x017E, u'z', Mark::Caron},
    {0x010C, u'C', Mark::Caron},      {0x011A, u'E', Mark::Caron},      {0x0147, u'N', Mark::Caron},
    {0x0158, u'R', Mark::Caron},      {0x0160, u'S', Mark::Caron},      {0x017D, u'Z', Mark::Caron},
    {0x010E, u'D', Mark::Caron},      {0x0164, u'T', Mark::Caron},      {0x010F, u'd', Mark::Apostrophe},
    {0x0165, u't', Mark::Apostrophe}, {0x013E, u'l', Mark::Apostrophe}, {0x013D, u'L', Mark::Apostrophe},
    {0x016F, u'u', Mark::Ring},       {0x016E, u'U', Mark::Ring},       {0x00F4, u'o', Mark::Circumflex},
    {0x00D4, u'O', Mark::Circumflex}, {0x017C, u'z', Mark::Dot},        {0x017B, u'Z', Mark::Dot},
    {0x00E4, u'a', Mark::Diaeresis},  {0x00EB, u'e', Mark::Diaeresis},  {0x00F6, u'o', Mark::Diaeresis},
    {0x00FC, u'u', Mark::Diaeresis},  {0x00C4, u'A', Mark::Diaeresis},  {0x00CB, u'E', Mark::Diaeresis},
    {0x00D6, u'O', Mark::Diaeresis},  {0x00DC, u'U', Mark::Diaeresis},  {0x0105, u'a', Mark::Ogonek},
    {0x0119, u'e', Mark::Ogonek},     {0x0104, u'A', Mark::Ogonek},     {0x0118, u'E', Mark::Ogonek},
    {0x0142, u'l', Mark::Stroke},     {0x0141, u'L', Mark::Stroke},
};

// A box with inclusive edges. It starts inside out, so that the first ink pixel sets all four
// edges through min and max; a box that met no ink keeps Right and Bottom at -1.
struct InkBox {
    int32_t Left = PictureWidth;
    int32_t Top = PictureHeight;
    int32_t Right = -1;
    int32_t Bottom = -1;
};

void SetPixel(PictureData& picture, int32_t x, int32_t y, uint8_t alpha) {
    // Pixels outside the picture are dropped, so callers may place blocks partly or wholly beyond
    // an edge without checking first.
    if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) {
        return;
    }
    uint8_t* pixel =
        &picture.Pixels[(static_cast<size_t>(y) * static_cast<size_t>(picture.Width) + static_cast<size_t>(x)) * 4];
    pixel[0] = 255;
    pixel[1] = 255;
    pixel[2] = 255;
    // The larger alpha wins, so overlapping a mark with its letter does no harm, and the faint
    // spacing pixel could never weaken ink that is already there.
    pixel[3] = std::max(pixel[3], alpha);
}

// Draws rows of blocks of side scale with their top left corner at (left, top).
void DrawRows(PictureData& picture, std::string_view rows, int32_t left, int32_t top, int32_t scale) {
    int32_t row = 0;
    int32_t column = 0;
    for (const char c : rows) {
        if (c == '/') {
            ++row;
            column = 0;
            continue;
        }
        // Any character other than '#' and '/' counts as a clear cell and only moves the column
        // on. For a base pattern, the '#' at row 3, column 2 fills x 12 to 15 and y 33 to 36.
        if (c == '#') {
            for (int32_t dy = 0; dy < scale; ++dy) {
                for (int32_t dx = 0; dx < scale; ++dx) {
                    SetPixel(picture, left + column * scale + dx, top + row * scale + dy, 255);
                }
            }
        }
        ++column;
    }
}

// Width in cells of the longest row. Clear cells count too, so the dots that pad a mark's rows
// take part in centring it: the caron is 5 cells wide, which is 10 pixels at MarkScale.
int32_t RowsWidth(std::string_view rows) {
    int32_t widest = 0;
    int32_t column = 0;
    for (const char c : rows) {
        column = c == '/' ? 0 : column + 1;
        widest = std::max(widest, column);
    }
    return widest;
}

// Separators plus one, so a trailing '/' would count as one more, empty row and push a mark higher
// above its letter.
int32_t RowsHeight(std::string_view rows) {
    return rows.empty() ? 0 : static_cast<int32_t>(std::count(rows.begin(), rows.end(), '/')) + 1;
}

// The box of the ink in rows top..bottom (inclusive) of the picture.
InkBox FindInk(const PictureData& picture, int32_t top = 0, int32_t bottom = PictureHeight - 1) {
    InkBox box;
    // The range is clamped to the picture, so a band that reaches past an edge is cut off instead
    // of reading outside the pixels.
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, picture.Height - 1); ++y) {
        for (int32_t x = 0; x < picture.Width; ++x) {
            // Only full alpha counts as ink. The spacing pixel with alpha 1 therefore never widens
            // a box.
            if (picture
                    .Pixels[(static_cast<size_t>(y) * static_cast<size_t>(picture.Width) + static_cast<size_t>(x)) * 4 +
                            3] == 255) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x);
                box.Bottom = std::max(box.Bottom, y);
            }
        }
    }
    return box;
}

// Places a mark by measuring the ink already in the picture, so the base letter must be drawn
// first and nothing else may have been added. The same mark thus suits narrow and wide, small and
// capital letters without a position per letter.
void DrawMark(PictureData& picture, Mark mark) {
    const std::string_view rows = MarkRows(mark);
    const int32_t width = RowsWidth(rows) * MarkScale;
    const int32_t height = RowsHeight(rows) * MarkScale;
    const InkBox ink = FindInk(picture);
    // The added 1 turns the inclusive right edge into an exclusive one, which gives the true
    // middle. Ink from 4 to 23 has its centre at 14, and a 10 pixel caron then covers 9 to 18,
    // with 5 pixels left on either side.
    const int32_t centreX = (ink.Left + ink.Right + 1) / 2;
    switch (mark) {
    case Mark::Ogonek:
        // The right edges line up and the mark starts in the row just under the ink: under "a",
        // with ink to x 23 and y 48, it covers x 18 to 23 and y 49 to 54.
        DrawRows(picture, rows, ink.Right + 1 - width, ink.Bottom + 1, MarkScale);
        return;
    case Mark::Apostrophe: {
        // Slovak tall letters carry the caron as a stroke beside their top, which the top two rows set.
        const InkBox top = FindInk(picture, ink.Top, ink.Top + 2 * Scale - 1);
        // Only the top 8 rows are measured, the same height as the mark, because lower parts may
        // reach further right. For "t" they end at x 11, so the mark covers x 14 to 17 and ends
        // above the crossbar. For "d" they end at 23 and the mark covers 26 to 29.
        DrawRows(picture, rows, top.Right + 1 + MarkScale, ink.Top, MarkScale);
        return;
    }
    case Mark::Stroke: {
        // Pattern row 3, y 33 to 36, holds nothing but the stem in both "l" and "L". Measuring the
        // whole letter instead would centre the stroke on the foot or the serifs.
        const int32_t middle = OriginY + 3 * Scale;
        const InkBox stem = FindInk(picture, middle, middle + Scale - 1);
        // The stem of "L" covers x 4 to 7, so its centre is 6 and the 12 pixel stroke covers x 0
        // to 11, exactly up to the picture's left edge. A smaller OriginX or a wider stroke would
        // be cut off.
        DrawRows(picture, rows, (stem.Left + stem.Right + 1) / 2 - width / 2, middle + Scale / 2 - height / 2,
                 MarkScale);
        return;
    }
    default:
        // MarkScale is also the gap. Over a small "c", whose ink starts at y 29, a caron covers y
        // 21 to 26; over a capital "C" it covers y 13 to 18.
        DrawRows(picture, rows, centreX - width / 2, ink.Top - MarkScale - height, MarkScale);
        return;
    }
}

// Linear search; returns a pointer into the constant table, which the caller does not own, or null
// when the character has no base shape.
const Pattern* FindPattern(char16_t ch) {
    const auto found =
        std::find_if(std::begin(Patterns), std::end(Patterns), [ch](const Pattern& p) { return p.Char == ch; });
    return found == std::end(Patterns) ? nullptr : &*found;
}

const Accented* FindAccented(char16_t ch) {
    const auto found = std::find_if(std::begin(AccentedLetters), std::end(AccentedLetters),
                                    [ch](const Accented& a) { return a.Char == ch; });
    return found == std::end(AccentedLetters) ? nullptr : &*found;
}

} // namespace

const std::array<char16_t, DemoFontGlyphCount>& DemoFontCharacters() {
    return Characters;
}

bool DrawDemoGlyph(char16_t ch, PictureData& picture) {
    // Cleared before any lookup, so a failed call leaves an empty picture even when the caller
    // passes one that still holds the previous glyph.
    picture = PictureData{};
    const Accented* accented = FindAccented(ch);
    const Pattern* base = FindPattern(accented != nullptr ? accented->Base : ch);
    // DotlessI has a pattern, so without this second test it would be drawn as a character. The
    // test applies to ch itself, which leaves the accented i that uses it as a base unaffected.
    if (base == nullptr || (accented == nullptr && ch == DotlessI)) {
        return false;
    }
    // All bytes start at zero, so every pixel is transparent until SetPixel writes it.
    picture = PictureData{PictureWidth, PictureHeight, 4,
                          std::vector<uint8_t>(static_cast<size_t>(PictureWidth * PictureHeight * 4), 0)};
    DrawRows(picture, base->Rows, OriginX, OriginY, Scale);
    if (accented != nullptr) {
        DrawMark(picture, accented->With);
    }
    // Measured again after the mark, because a mark can be the rightmost or topmost ink: the
    // apostrophe moves the right edge of "d" from 23 to 29.
    const InkBox ink = FindInk(picture);
    // With ink from 4 to 23, as in "H", the pixel lands at x 25 and the cropped width is 22
    // instead of 20. With the apostrophe of "d" it lands at 31, the last column, so a wider glyph
    // would lose part of its gap to the clamp. It shares the ink's top row so that it does not
    // make the cropped glyph taller.
    SetPixel(picture, std::min(ink.Right + 2, PictureWidth - 1), ink.Top, 1);
    return true;
}

} // namespace wx::datagen
