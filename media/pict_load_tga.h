#pragma once
// The Truevision TGA reader: true-colour, grey and colour-mapped pictures, raw or run-length coded, rows
// delivered from the top down with pixels in blue, green, red (and alpha) byte order.

#include "core/mass_file_stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

// The 18-byte header as stored.
struct TTGAHeader {
    uint8_t IdLength = 0;
    uint8_t ColorMapType = 0;
    uint8_t ImageType = 0;
    uint16_t FirstEntry = 0;
    uint16_t ColorMapLength = 0;
    uint8_t ColorMapEntrySize = 0;
    uint16_t XOrigin = 0;
    uint16_t YOrigin = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint8_t BitsPerPixel = 0;
    uint8_t Descriptor = 0;
};

enum class TTGAConversion {
    Done,
    // The only failure the system reports: a colour map whose entries are not 24 bits.
    UnsupportedPalette,
    // Pixels that are not one byte each cannot be looked up or spread to grey; the picture is not used.
    Unsupported,
};

// The message of TTGAConversion::UnsupportedPalette.
inline constexpr const char* UnsupportedPaletteMessage = "Unsupported color palette type!";

class TTGAImage {
public:
    // False, with the image left empty, when the file is cut short or its size cannot be held.
    bool LoadFromStream(TMassFileStream& stream);
    // Turns a colour-mapped or grey picture into 24-bit true colour; true-colour pictures stay as they are.
    TTGAConversion ConvertTo24Bit();

    TTGAHeader Header;
    std::vector<uint8_t> ColorMap;
    // Width x height x (bits per pixel / 8) bytes.
    std::vector<uint8_t> Pixels;

private:
    void Clear();
};

} // namespace wx
