// Cropping finds the rows, then the columns within those rows, that hold a pixel with alpha, grows that box
// by a margin and moves its rows to the front of the array in place. Bleeding gives each transparent pixel
// the average colour of the opaque pixels among its 8 neighbours and the 4 two steps away; only opaque
// pixels are sources, so the scan order does not change the result. Resampling is a box filter whose block
// edges are i x source size div target size, so every source pixel lands in exactly one block when reducing.

#include "media/picture.h"

#include "core/mass_file.h"
#include "core/trace.h"
#include "media/pict_load_psp.h"
#include "media/pict_load_tga.h"
#include "platform/image_decode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace wx {

namespace {

// Returns the extension with its dot, in capitals. A dot before the last slash belongs to a
// folder, so "maps.old/readme" gives an empty string.
std::string UpperExtension(const std::string& fileName) {
    Trace(TracePicture + 0);
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) {
        return {};
    }
    std::string extension = fileName.substr(dot);
    for (char& c : extension) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return extension;
}

// A texture that fails to load is asked for again every frame; reporting each attempt would soon reach the
// error count that ends the program, so each file name is reported once.
void ReportPaletteErrorOnce(const std::string& fileName) {
    Trace(TracePicture + 1);
    static std::set<std::string> reported;
    // The set lives as long as the program, and insert reports true only the first time a name
    // goes in.
    if (reported.insert(fileName).second) {
        ReportError(UnsupportedPaletteMessage);
    }
}

} // namespace

TPicture::TPicture(const std::string& fileName) {
    Trace(TracePicture + 2);
    Load(fileName, true);
}

void TPicture::Clear() {
    Trace(TracePicture + 3);
    FileName.clear();
    Width = 0;
    Height = 0;
    BytesPerPixel = 0;
    Pixels.clear();
    UncroppedWidth = 0;
    UncroppedHeight = 0;
    Crop = TCropBox{};
}

// Clearing first means that a missing file leaves even FileName empty, whereas a file that exists
// but cannot be decoded keeps its name.
void TPicture::Load(const std::string& fileName, bool crop) {
    Trace(TracePicture + 4);
    Clear();
    if (fileName.empty() || !DataFileExists(fileName)) {
        return;
    }
    TMassFileStream stream(fileName);
    LoadFromStream(stream, crop);
}

void TPicture::LoadFromBytes(const std::string& fileName, std::vector<uint8_t> bytes, bool crop) {
    Trace(TracePicture + 5);
    Clear();
    if (fileName.empty()) {
        return;
    }
    TMassFileStream stream(fileName, std::move(bytes));
    LoadFromStream(stream, crop);
}

// The order matters: decoding gives the pixels, cropping cuts them down, and bleeding then has
// fewer pixels to visit. The margin of 1 keeps a transparent ring, where the picture has one, for
// the bleeding to colour.
void TPicture::LoadFromStream(TMassFileStream& stream, bool crop) {
    Trace(TracePicture + 6);
    FileName = stream.FileName();
    if (!Decode(stream)) {
        // Clear wipes FileName too, so the name is saved and put back.
        const std::string name = FileName;
        Clear();
        FileName = name;
        return;
    }
    UncroppedWidth = Width;
    UncroppedHeight = Height;
    // The box covers the whole picture until CropToOpaque replaces it, so Crop is also valid for a
    // load without cropping.
    Crop = TCropBox{0, 0, Width - 1, Height - 1};
    if (crop) {
        CropToOpaque(1);
    }
    BleedColours();
}

// The TGA and PSP readers work on the stream itself, while the platform decoders get the whole
// file in memory. The picture's size and pixels are set only once a decoder has succeeded.
bool TPicture::Decode(TMassFileStream& stream) {
    Trace(TracePicture + 7);
    const std::string extension = UpperExtension(stream.FileName());
    if (extension == ".TGA") {
        return DecodeTga(stream);
    }
    if (extension == ".PSP") {
        TPSPImage psp;
        // The PSP reader can succeed and still deliver no pixels, when it does not know the
        // compression; that counts as a failure here.
        if (!psp.LoadFromStream(stream) || psp.Pixels.empty()) {
            return false;
        }
        Width = psp.Width;
        Height = psp.Height;
        BytesPerPixel = 4;
        Pixels = std::move(psp.Pixels);
        return true;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(stream.Size(), 0)));
    stream.Seek(0, 0);
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    DecodedImage image;
    bool ok = false;
    if (extension == ".PNG") {
        ok = DecodePng(bytes.data(), bytes.size(), image);
    } else if (extension == ".JPG" || extension == ".JPEG") {
        ok = DecodeJpeg(bytes.data(), bytes.size(), image);
    } else if (extension == ".BMP") {
        ok = DecodeBmp(bytes.data(), bytes.size(), image);
    }
    // ok stays false for an unknown extension. Other channel counts are refused because the code
    // below handles only pixels of 3 or 4 bytes.
    if (!ok || (image.Channels != 3 && image.Channels != 4)) {
        return false;
    }
    Width = image.Width;
    Height = image.Height;
    BytesPerPixel = image.Channels;
    Pixels = std::move(image.Pixels);
    return true;
}

bool TPicture::DecodeTga(TMassFileStream& stream) {
    Trace(TracePicture + 8);
    TTGAImage tga;
    if (!tga.LoadFromStream(stream)) {
        return false;
    }
    // Depths other than 24 and 32 bits must be widened first. Only the palette failure is
    // reported; the other one leaves the picture empty without a message.
    if (tga.Header.BitsPerPixel != 24 && tga.Header.BitsPerPixel != 32) {
        const TTGAConversion result = tga.ConvertTo24Bit();
        if (result == TTGAConversion::UnsupportedPalette) {
            ReportPaletteErrorOnce(stream.FileName());
            return false;
        }
        if (result != TTGAConversion::Done) {
            return false;
        }
    }
    const int32_t bytesPerPixel = tga.Header.BitsPerPixel / 8;
    // This second check is needed because ConvertTo24Bit leaves type 2 untouched: a 16-bit
    // true-colour file arrives here with 2 bytes per pixel and is refused.
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || tga.Pixels.empty()) {
        return false;
    }
    Width = tga.Header.Width;
    Height = tga.Header.Height;
    BytesPerPixel = bytesPerPixel;
    Pixels = std::move(tga.Pixels);
    return true;
}

// Scans inwards from the four sides, rows first. When it returns false, box holds Width, Height,
// 0, 0 and must not be used as a crop.
bool TPicture::FindOpaqueBox(TCropBox& box) const {
    Trace(TracePicture + 9);
    box = TCropBox{Width, Height, 0, 0};
    if (BytesPerPixel != 4) {
        return false;
    }
    // Alpha is the fourth byte of a pixel: in a picture 10 wide, pixel (2, 1) is number 12 and its
    // alpha lies at byte 51.
    auto opaque = [this](int32_t x, int32_t y) {
        return Pixels[(static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4 + 3] != 0;
    };
    auto rowHasOpaque = [&](int32_t y) {
        for (int32_t x = 0; x < Width; ++x) {
            if (opaque(x, y)) {
                return true;
            }
        }
        return false;
    };
    // Looks only at rows from box.Top to box.Bottom, so both must be set before the first call.
    auto columnHasOpaque = [&](int32_t x) {
        for (int32_t y = box.Top; y <= box.Bottom; ++y) {
            if (opaque(x, y)) {
                return true;
            }
        }
        return false;
    };
    int32_t top = 0;
    while (top < Height && !rowHasOpaque(top)) {
        ++top;
    }
    // Past this point at least one opaque pixel exists, which is why the three loops below need no
    // bounds check of their own.
    if (top == Height) {
        return false;
    }
    int32_t bottom = Height - 1;
    while (!rowHasOpaque(bottom)) {
        --bottom;
    }
    box.Top = top;
    box.Bottom = bottom;
    int32_t left = 0;
    while (!columnHasOpaque(left)) {
        ++left;
    }
    int32_t right = Width - 1;
    while (!columnHasOpaque(right)) {
        --right;
    }
    box.Left = left;
    box.Right = right;
    return true;
}

// UncroppedWidth, UncroppedHeight and Crop refer to the picture as it stands at the call. A second
// call on a cropped picture therefore measures against the cropped size, not the size in the file.
void TPicture::CropToOpaque(int32_t margin) {
    Trace(TracePicture + 10);
    UncroppedWidth = Width;
    UncroppedHeight = Height;
    TCropBox box;
    if (!FindOpaqueBox(box)) {
        Crop = TCropBox{0, 0, Width - 1, Height - 1};
        return;
    }
    // A negative margin counts as 0, so the box never cuts into opaque pixels. With opaque columns
    // 0 to 20 in a width of 64 and a margin of 1, the box runs from 0 to 21, 22 columns wide.
    margin = std::max(margin, 0);
    box.Left = std::max(box.Left - margin, 0);
    box.Top = std::max(box.Top - margin, 0);
    box.Right = std::min(box.Right + margin, Width - 1);
    box.Bottom = std::min(box.Bottom + margin, Height - 1);
    Crop = box;
    if (box == TCropBox{0, 0, Width - 1, Height - 1}) {
        return;
    }
    const int32_t newWidth = box.Right - box.Left + 1;
    const int32_t newHeight = box.Bottom - box.Top + 1;
    // Four bytes per pixel can be assumed, since FindOpaqueBox returns false for any other depth.
    const size_t rowBytes = static_cast<size_t>(newWidth) * 4;
    // Rows move towards the start of the array only, so the copy never overwrites a row still to be moved.
    for (int32_t y = 0; y < newHeight; ++y) {
        const size_t from =
            (static_cast<size_t>(box.Top + y) * static_cast<size_t>(Width) + static_cast<size_t>(box.Left)) * 4;
        std::copy_n(Pixels.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    Pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes));
    }
    Pixels.resize(rowBytes * static_cast<size_t>(newHeight));
    // Width changes only after the loop, which needs the old value as the distance between source
    // rows.
    Width = newWidth;
    Height = newHeight;
}

// Changes colour bytes only. Pictures without alpha are left alone.
void TPicture::BleedColours() {
    Trace(TracePicture + 11);
    if (BytesPerPixel != 4) {
        return;
    }
    static constexpr std::array<std::array<int32_t, 2>, 12> Neighbours = {{
        {-1, -1},
        {0, -1},
        {1, -1},
        {-1, 0},
        {1, 0},
        {-1, 1},
        {0, 1},
        {1, 1},
        {-2, 0},
        {2, 0},
        {0, -2},
        {0, 2},
    }};
    auto at = [this](int32_t x, int32_t y) {
        return (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4;
    };
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const size_t pixel = at(x, y);
            if (Pixels[pixel + 3] != 0) {
                continue;
            }
            std::array<int32_t, 3> sum{};
            int32_t count = 0;
            for (const auto& [dx, dy] : Neighbours) {
                const int32_t nx = x + dx;
                const int32_t ny = y + dy;
                // Neighbours beyond an edge are skipped rather than wrapped round to the opposite
                // side.
                if (nx < 0 || ny < 0 || nx >= Width || ny >= Height) {
                    continue;
                }
                const size_t neighbour = at(nx, ny);
                if (Pixels[neighbour + 3] == 0) {
                    continue;
                }
                for (size_t c = 0; c < 3; ++c) {
                    sum[c] += Pixels[neighbour + c];
                }
                ++count;
            }
            // A pixel with no opaque neighbour keeps the colour it had, and the division by zero
            // is avoided. Two neighbours with blue 100 and 201 give 150, as the division drops the
            // fraction.
            if (count > 0) {
                for (size_t c = 0; c < 3; ++c) {
                    // Alpha stays 0, so the filled pixel remains transparent and cannot become a
                    // source for pixels visited later.
                    Pixels[pixel + c] = static_cast<uint8_t>(sum[c] / count);
                }
            }
        }
    }
}

// source must have the same bytes per pixel as this picture, whose depth sets the size of every
// step here. GetPixels passes the picture's own pixels, GetResampled its reduced copy.
std::vector<uint8_t> TPicture::Place(const std::vector<uint8_t>& source, int32_t sourceWidth, int32_t sourceHeight,
                                     int32_t canvasWidth, int32_t canvasHeight, int32_t left, int32_t top,
                                     bool swap) const {
    Trace(TracePicture + 12);
    if (BytesPerPixel != 3 && BytesPerPixel != 4) {
        return {};
    }
    const size_t bpp = static_cast<size_t>(BytesPerPixel);
    canvasWidth = std::max(canvasWidth, 0);
    canvasHeight = std::max(canvasHeight, 0);
    std::vector<uint8_t> canvas(static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight) * bpp, 0);
    // The visible part of the source is worked out once, so the loops need no edge tests. With
    // left -3, a source 10 wide and a canvas 8 wide, source columns 3 to 9 land in canvas columns
    // 0 to 6. A picture wholly outside gives an empty range and a canvas of zeros. The 64-bit
    // arithmetic keeps negating or subtracting extreme offsets from overflowing.
    const int64_t firstX = std::max<int64_t>(0, -int64_t{left});
    const int64_t lastX = std::min<int64_t>(sourceWidth, int64_t{canvasWidth} - left);
    const int64_t firstY = std::max<int64_t>(0, -int64_t{top});
    const int64_t lastY = std::min<int64_t>(sourceHeight, int64_t{canvasHeight} - top);
    for (int64_t y = firstY; y < lastY; ++y) {
        for (int64_t x = firstX; x < lastX; ++x) {
            const uint8_t* from = source.data() + static_cast<size_t>(y * sourceWidth + x) * bpp;
            uint8_t* to = canvas.data() + static_cast<size_t>((y + top) * int64_t{canvasWidth} + (x + left)) * bpp;
            std::copy_n(from, bpp, to);
            // Only the first and third bytes change places; green and alpha stay where they are.
            if (swap) {
                std::swap(to[0], to[2]);
            }
        }
    }
    return canvas;
}

std::vector<uint8_t> TPicture::GetPixels(int32_t canvasWidth, int32_t canvasHeight, int32_t left, int32_t top,
                                         bool swap) const {
    Trace(TracePicture + 13);
    return Place(Pixels, Width, Height, canvasWidth, canvasHeight, left, top, swap);
}

// Averages blocks of source pixels into a width x height copy, then lets Place position and cut it
// just as GetPixels does. The picture itself is not changed.
std::vector<uint8_t> TPicture::GetResampled(int32_t canvasWidth, int32_t canvasHeight, int32_t left, int32_t top,
                                            int32_t width, int32_t height, bool swap) const {
    Trace(TracePicture + 14);
    if (BytesPerPixel != 3 && BytesPerPixel != 4) {
        return {};
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    const size_t bpp = static_cast<size_t>(BytesPerPixel);
    // One edge more than there are blocks: block i runs from edge i up to, but not including, edge
    // i + 1.
    std::vector<int64_t> cx(static_cast<size_t>(width) + 1);
    std::vector<int64_t> ry(static_cast<size_t>(height) + 1);
    for (size_t i = 0; i < cx.size(); ++i) {
        // Reducing 10 columns to 4 gives the edges 0, 2, 5, 7 and 10, so the blocks are 2, 3, 2
        // and 3 columns wide. The last edge equals Width, so no column is lost.
        cx[i] = width == 0 ? 0 : static_cast<int64_t>(i) * Width / width;
    }
    for (size_t j = 0; j < ry.size(); ++j) {
        ry[j] = height == 0 ? 0 : static_cast<int64_t>(j) * Height / height;
    }
    std::vector<uint8_t> reduced(static_cast<size_t>(width) * static_cast<size_t>(height) * bpp, 0);
    for (size_t j = 0; j < static_cast<size_t>(height); ++j) {
        for (size_t i = 0; i < static_cast<size_t>(width); ++i) {
            std::array<int64_t, 4> sum{};
            int64_t count = 0;
            for (int64_t y = ry[j]; y < ry[j + 1]; ++y) {
                for (int64_t x = cx[i]; x < cx[i + 1]; ++x) {
                    const uint8_t* from = Pixels.data() + static_cast<size_t>(y * Width + x) * bpp;
                    // Alpha is averaged like the colours, and the colours are not weighted by it.
                    // Transparent pixels thus add their own colour to the block, which is why
                    // BleedColours matters here as well.
                    for (size_t c = 0; c < bpp; ++c) {
                        sum[c] += from[c];
                    }
                    ++count;
                }
            }
            uint8_t* to = reduced.data() + (j * static_cast<size_t>(width) + i) * bpp;
            for (size_t c = 0; c < bpp; ++c) {
                // When enlarging, two edges can coincide and leave a block without pixels; the
                // divisor of at least 1 then gives 0 instead of a division by zero.
                to[c] = static_cast<uint8_t>(sum[c] / std::max<int64_t>(count, 1));
            }
        }
    }
    return Place(reduced, width, height, canvasWidth, canvasHeight, left, top, swap);
}

} // namespace wx
