/*
 * Decodes a TGA stream into rows from the top down and can then widen one-byte pixels to three
 * bytes. LoadFromStream comes first: it fills the header, colour map and pixel array, then mirrors
 * the pixels as the descriptor bits ask. ConvertTo24Bit works on that state and rewrites the
 * header with the pixels, so the two keep describing each other. A load that fails goes through
 * Clear, which leaves no half-read picture behind.
 */
#include "media/pict_load_tga.h"

#include "core/trace.h"

#include <algorithm>

namespace wx {

namespace {

// 2^24 pixels, as in 4096 x 4096. Even at 31 bytes per pixel (255 / 8) that is about 520 million
// bytes, so the casts of byte counts to int32_t in LoadFromStream cannot overflow.
constexpr int64_t MaxTgaPixels = int64_t{1} << 24;

// a and b count pixels, not bytes, and must differ, because swap_ranges needs ranges that do not
// overlap.
void SwapPixels(std::vector<uint8_t>& pixels, size_t a, size_t b, size_t bytesPerPixel) {
    Trace(TracePictLoadTGA + 0);
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(a * bytesPerPixel),
                     pixels.begin() + static_cast<std::ptrdiff_t>((a + 1) * bytesPerPixel),
                     pixels.begin() + static_cast<std::ptrdiff_t>(b * bytesPerPixel));
}

} // namespace

void TTGAImage::Clear() {
    Trace(TracePictLoadTGA + 1);
    Header = TTGAHeader{};
    ColorMap.clear();
    Pixels.clear();
}

bool TTGAImage::LoadFromStream(TMassFileStream& stream) {
    Trace(TracePictLoadTGA + 2);
    Clear();
    TTGAHeader& h = Header;
    // The fields are read one at a time in stored order, so the padding of the struct does not
    // matter.
    stream.ReadByte(h.IdLength);
    stream.ReadByte(h.ColorMapType);
    stream.ReadByte(h.ImageType);
    stream.ReadWord(h.FirstEntry);
    stream.ReadWord(h.ColorMapLength);
    stream.ReadByte(h.ColorMapEntrySize);
    stream.ReadWord(h.XOrigin);
    stream.ReadWord(h.YOrigin);
    stream.ReadWord(h.Width);
    stream.ReadWord(h.Height);
    stream.ReadByte(h.BitsPerPixel);
    stream.ReadByte(h.Descriptor);
    stream.Skip(h.IdLength);
    if (h.ColorMapType == 1) {
        // At most 65535 entries of 255 bits: the map's size is bounded by the header's field widths.
        int32_t mapBytes = h.ColorMapLength * h.ColorMapEntrySize / 8;
        ColorMap.resize(static_cast<size_t>(mapBytes));
        stream.Read(ColorMap.data(), mapBytes);
    }
    // Computed in 64 bits, since 65535 x 65535 does not fit an int32_t.
    const int64_t pixelCount = int64_t{h.Width} * h.Height;
    const int32_t bytesPerPixel = h.BitsPerPixel / 8;
    const int64_t remaining = std::max(0, stream.Size() - stream.Position());
    const bool rle = h.ImageType >= 9;
    // A raw picture needs all its bytes, a run-length packet of 1 + bytesPerPixel bytes gives at most 128
    // pixels: more pixels than that is a damaged header, not a picture to allocate for.
    const int64_t needed = rle ? (pixelCount + 127) / 128 * (1 + bytesPerPixel) : pixelCount * bytesPerPixel;
    // For example, 100 x 100 pixels of 24 bits need 30000 bytes raw, but run-length coded at least
    // 79 packets of 4 bytes, 316 in all. The test stands before the pixel array is allocated.
    if (stream.Failed() || pixelCount > MaxTgaPixels || needed > remaining) {
        Clear();
        return false;
    }
    Pixels.assign(static_cast<size_t>(pixelCount * bytesPerPixel), 0);
    if (!rle) {
        stream.Read(Pixels.data(), static_cast<int32_t>(Pixels.size()));
    } else {
        // From here on the type names the raw counterpart, 10 becoming 2, so ConvertTo24Bit need
        // not know about run-length types.
        h.ImageType = static_cast<uint8_t>(h.ImageType - 8);
        std::vector<uint8_t> pixel(static_cast<size_t>(bytesPerPixel));
        int64_t done = 0;
        while (done < pixelCount && !stream.Failed()) {
            uint8_t packet = stream.ReadByteValue();
            // The low seven bits hold the count less one: packet 130 stands for 3 pixels. The cap
            // keeps a last packet that runs too far from writing past the array.
            int64_t n = std::min<int64_t>((packet & 127) + 1, pixelCount - done);
            // With the high bit set one stored pixel is repeated n times; otherwise n different
            // pixels follow.
            if (packet >= 128) {
                stream.Read(pixel.data(), bytesPerPixel);
                for (int64_t k = 0; k < n; ++k) {
                    std::copy(pixel.begin(), pixel.end(), Pixels.begin() + (done + k) * bytesPerPixel);
                }
            } else {
                stream.Read(Pixels.data() + done * bytesPerPixel, static_cast<int32_t>(n * bytesPerPixel));
            }
            done += n;
        }
    }
    if (stream.Failed()) {
        Clear();
        return false;
    }
    const size_t width = h.Width;
    const size_t height = h.Height;
    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    // Bit 0x10 marks rows stored from right to left. Stopping at width / 2 leaves the middle
    // column of an odd width in place.
    if ((h.Descriptor & 0x10) != 0) {
        for (size_t y = 0; y < height; ++y) {
            for (size_t k = 0; k < width / 2; ++k) {
                SwapPixels(Pixels, y * width + k, y * width + width - 1 - k, bpp);
            }
        }
    }
    // With bit 0x20 clear the bottom row is stored first, so the rows are exchanged from the
    // outside inwards.
    if ((h.Descriptor & 0x20) == 0) {
        const size_t rowBytes = width * bpp;
        for (size_t r = 0; r < height / 2; ++r) {
            std::swap_ranges(Pixels.begin() + static_cast<std::ptrdiff_t>(r * rowBytes),
                             Pixels.begin() + static_cast<std::ptrdiff_t>((r + 1) * rowBytes),
                             Pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - r) * rowBytes));
        }
    }
    return true;
}

// Type 2 returns Done whatever its depth, so the caller still has to check BitsPerPixel
// afterwards.
TTGAConversion TTGAImage::ConvertTo24Bit() {
    Trace(TracePictLoadTGA + 3);
    TTGAHeader& h = Header;
    if (h.ImageType == 2) {
        return TTGAConversion::Done;
    }
    const bool mapped = h.ImageType == 1;
    if (mapped && h.ColorMapEntrySize != 24) {
        return TTGAConversion::UnsupportedPalette;
    }
    if (h.BitsPerPixel != 8 || (!mapped && h.ImageType != 3)) {
        return TTGAConversion::Unsupported;
    }
    std::vector<uint8_t> converted(Pixels.size() * 3);
    for (size_t i = Pixels.size(); i-- > 0;) {
        const uint8_t v = Pixels[i];
        uint8_t* target = converted.data() + i * 3;
        if (mapped) {
            // An index outside the map gives black rather than bytes from beyond it.
            const int32_t entry = v - h.FirstEntry;
            const size_t offset = static_cast<size_t>(entry) * 3;
            // With FirstEntry 16, index 18 is entry 2 and takes map bytes 6 to 8. The sign is
            // tested first because a negative entry wraps to a meaningless offset.
            if (entry >= 0 && offset + 3 <= ColorMap.size()) {
                std::copy_n(ColorMap.begin() + static_cast<std::ptrdiff_t>(offset), 3, target);
            } else {
                std::fill_n(target, 3, uint8_t{0});
            }
        } else {
            std::fill_n(target, 3, v);
        }
    }
    Pixels = std::move(converted);
    // The header now describes the converted pixels, so a second call returns at once.
    h.ImageType = 2;
    h.BitsPerPixel = 24;
    h.ColorMapType = 0;
    h.FirstEntry = 0;
    h.ColorMapLength = 0;
    h.ColorMapEntrySize = 0;
    ColorMap.clear();
    return TTGAConversion::Done;
}

} // namespace wx
