#pragma once
// Writers of the picture formats the game reads: PNG, JPEG, BMP, TGA and the raster part of Paint Shop
// Pro files. Each returns the file's bytes, or no bytes when the picture does not fit the format.

#include <cstdint>
#include <vector>

namespace wx::datagen {

// Rows from the top down, bytes per pixel red, green, blue (and alpha); channels 1 (grey), 3 or 4.
struct PictureData {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Channels = 0;
    std::vector<uint8_t> Pixels;
};

// Colour type 0 (grey), 2 (RGB) or 6 (RGBA) by the channel count. At bit depth 16 each sample is stored
// as its byte in the high half and lowByte in the low half.
std::vector<uint8_t> WritePngPicture(const PictureData& picture, int32_t bitDepth = 8, uint8_t lowByte = 0);

// Baseline JPEG of 1 (grey) or 3 channels.
std::vector<uint8_t> WriteJpegPicture(const PictureData& picture, int32_t quality = 95);

// 24 bits per pixel, bottom row first, rows padded to 4 bytes; 3 channels.
std::vector<uint8_t> WriteBmpPicture(const PictureData& picture);

struct TgaOptions {
    bool RunLength = false;
    // Rows stored from the top row (descriptor bit 5); otherwise from the bottom row.
    bool TopFirst = true;
    // Pixels of each row stored from the right (descriptor bit 4).
    bool RightToLeft = false;
    std::vector<uint8_t> ImageId;
};

// True colour (types 2 and 10) of 3 or 4 channels at 24 or 32 bits, or grey (types 3 and 11) of 1 channel.
std::vector<uint8_t> WriteTgaPicture(const PictureData& picture, const TgaOptions& options);

struct TgaMappedPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    // One byte per pixel, rows from the top down.
    std::vector<uint8_t> Indexes;
    // Entries as stored (blue, green, red for 24-bit entries), entryBits / 8 bytes each.
    std::vector<uint8_t> ColorMap;
    uint16_t FirstEntry = 0;
    uint8_t EntryBits = 24;
};

// Colour-mapped (types 1 and 9), 8 bits per pixel.
std::vector<uint8_t> WriteTgaMappedPicture(const TgaMappedPicture& picture, const TgaOptions& options);

struct PspOptions {
    bool RunLength = false;
    // 3 leaves out the alpha channel.
    int32_t Channels = 4;
};

// One layer covering the whole document; 4 channels of input.
std::vector<uint8_t> WritePspPicture(const PictureData& picture, const PspOptions& options);

} // namespace wx::datagen
