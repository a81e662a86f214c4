#pragma once
// Decoders of the picture formats that a library reads for us: PNG (libpng), JPEG (libjpeg-turbo) and BMP
// (SDL). Each installs an error handler that returns to the caller, so a damaged file is a failed decode,
// never an ended process.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wx {

// Rows from the top row down, no row padding, bytes per pixel blue, green, red (and alpha).
struct DecodedImage {
    int32_t Width = 0;
    int32_t Height = 0;
    // 3 or 4.
    int32_t Channels = 0;
    std::vector<uint8_t> Pixels;
};

// The largest picture any decoder accepts (4096 x 4096 pixels): a size field of a damaged file must not
// make us allocate without bound.
constexpr int64_t MaxDecodedPixels = int64_t{1} << 24;

// PNG colour types 2 (3 channels) and 6 (4 channels); 16-bit samples keep their high byte. Other colour
// types, damaged data and a file cut short fail. On failure the image is left empty.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image);
// Colour and greyscale JPEG, always 3 channels (grey gives equal blue, green and red). Data that the
// decoder has to guess at (a file cut short, corrupt entropy data) fails rather than giving a grey tail.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image);
// Any bitmap SDL reads, converted to 3 channels (an alpha channel is dropped).
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image);

} // namespace wx
