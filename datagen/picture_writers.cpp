/*
 * Encodes pictures held in memory into complete image files, returned as byte vectors. Input that
 * a format cannot hold is refused up front with an empty vector. PNG and JPEG leave the
 * compression to libpng and libjpeg, whose errors come back by longjmp and also end as an empty
 * result. BMP, TGA and Paint Shop Pro files are assembled here from front to back with
 * little-endian helpers, and the last two can pass their reordered samples through a run-length
 * packer. No state is kept between calls.
 */
#include "datagen/picture_writers.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace wx::datagen {

namespace {

// Low byte first; bits above 16 are dropped, so 0x11170 is stored as 70 11. Callers keep values in
// range themselves.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites four bytes that already exist, low byte first. The vector must have been resized to
// at least at + 4 before, because nothing is appended here.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) {
        out[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
}

// The limit of 65535 is what the 16-bit size fields of a TGA header can hold, and it applies to
// every PictureData writer. The product is taken in size_t because 65535 * 65535 overflows
// int32_t. The channel count is not limited here: 0 channels with no pixels would pass, so each
// writer tests the count as well.
bool Fits(const PictureData& p) {
    return p.Width > 0 && p.Height > 0 && p.Width <= 65535 && p.Height <= 65535 &&
           p.Pixels.size() ==
               static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * static_cast<size_t>(p.Channels);
}

// libpng calls this many times per picture with consecutive pieces of the file. The vector comes
// from the pointer given to png_set_write_fn and has to outlive the encoding.
void PngWriteBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// The bytes are already in the vector, so there is nothing to flush. Passing null instead would
// select libpng's default flush, which takes the I/O pointer for a FILE.
void PngFlush(png_structp) {}

// Runs the libpng calls that can fail under one jump target. The vectors and the libpng structures
// belong to the caller, so a longjmp back to this frame skips no destructor and the caller can
// still release everything.
bool EncodePng(png_structp png, png_infop info, const PictureData& p, int32_t bitDepth,
               const std::vector<uint8_t>& samples) {
    // Returns 0 when the target is set and nonzero when libpng jumps back after an error, so it
    // must come before the first call that can fail.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    int type = p.Channels == 1 ? PNG_COLOR_TYPE_GRAY : p.Channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.Width), static_cast<png_uint_32>(p.Height), bitDepth, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows lie back to back without padding: 5 RGB pixels at 16 bits take 5 * 3 * 2 = 30 bytes.
    const size_t rowBytes = static_cast<size_t>(p.Width) * static_cast<size_t>(p.Channels) * (bitDepth / 8);
    for (int32_t y = 0; y < p.Height; ++y) {
        png_write_row(png, samples.data() + rowBytes * static_cast<size_t>(y));
    }
    png_write_end(png, nullptr);
    return true;
}

// Manager has to stay the first member: libjpeg only knows the address of the manager, and
// JpegFail casts that address back to the whole struct to reach Jump.
struct JpegErrorJump {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// Replaces libjpeg's default handler, which ends the process. An error_exit handler must not
// return, as the library would carry on in a broken state.
void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->Jump, 1);
}

// The counterpart of EncodePng for libjpeg: the encoder, the jump buffer and the output pointer
// all live in the caller, which cleans up after success and failure alike.
bool EncodeJpeg(jpeg_compress_struct& encoder, JpegErrorJump& error, const PictureData& p, int32_t quality,
                unsigned char** buffer, unsigned long* size) {
    if (setjmp(error.Jump)) {
        return false;
    }
    // Creating the encoder can already raise an error, so it happens after the jump target is set.
    // It keeps the err pointer that the caller stored beforehand.
    jpeg_create_compress(&encoder);
    jpeg_mem_dest(&encoder, buffer, size);
    encoder.image_width = static_cast<JDIMENSION>(p.Width);
    encoder.image_height = static_cast<JDIMENSION>(p.Height);
    encoder.input_components = p.Channels;
    // Must be set before jpeg_set_defaults, which derives the file's colour space and component
    // setup from it.
    encoder.in_color_space = p.Channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&encoder);
    // Comes after the defaults, which would otherwise reset the quality. TRUE limits the
    // quantization values to 255, as baseline JPEG requires.
    jpeg_set_quality(&encoder, quality, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its own.
    while (encoder.next_scanline < encoder.image_height) {
        // The library's row type is not const, although compression only reads the samples.
        JSAMPROW row =
            const_cast<JSAMPROW>(p.Pixels.data() + static_cast<size_t>(encoder.next_scanline) *
                                                       static_cast<size_t>(p.Width) * static_cast<size_t>(p.Channels));
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    // Writes out the remaining data and sets the caller's buffer and size to the finished file.
    jpeg_finish_compress(&encoder);
    return true;
}

// Pixels in stored order: rows and pixels turned as the options ask, bytes reordered by the caller.
std::vector<size_t> StoredOrder(int32_t width, int32_t height, const TgaOptions& options) {
    std::vector<size_t> order;
    order.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t r = 0; r < height; ++r) {
        // For a 3 x 2 picture stored bottom row first and left to right, the result is 3, 4, 5, 0,
        // 1, 2. With RightToLeft as well it is 5, 4, 3, 2, 1, 0.
        const int32_t y = options.TopFirst ? r : height - 1 - r;
        for (int32_t c = 0; c < width; ++c) {
            const int32_t x = options.RightToLeft ? width - 1 - c : c;
            order.push_back(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
        }
    }
    return order;
}

// Packs pixels of pixelBytes bytes: runs of equal pixels as run packets, the rest as raw packets, each of
// at most 128 pixels. Packets run across row ends, which readers accept.
void PackTga(const std::vector<uint8_t>& pixels, size_t pixelBytes, std::vector<uint8_t>& out) {
    const size_t count = pixels.size() / pixelBytes;
    auto same = [&](size_t a, size_t b) {
        return std::memcmp(pixels.data() + a * pixelBytes, pixels.data() + b * pixelBytes, pixelBytes) == 0;
    };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        // Two equal pixels are enough for a run packet, which stores the pixel once.
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i * pixelBytes),
                       pixels.begin() + static_cast<std::ptrdiff_t>((i + 1) * pixelBytes));
            i += run;
            continue;
        }
        size_t raw = 1;
        // A raw packet ends before a pixel that equals its successor, so that the next round can
        // start a run there. The last pixel has no successor and is taken into the packet.
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) {
            ++raw;
        }
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i * pixelBytes),
                   pixels.begin() + static_cast<std::ptrdiff_t>((i + raw) * pixelBytes));
        i += raw;
    }
}

// Writes the 18 fixed bytes and then the image ID. The callers have checked that the ID has at
// most 255 bytes, since its length is a single byte. A colour map, if there is one, must be
// appended directly afterwards.
void PutTgaHeader(std::vector<uint8_t>& out, const TgaOptions& options, uint8_t mapType, uint8_t type,
                  uint16_t firstEntry, uint16_t mapLength, uint8_t entryBits, int32_t width, int32_t height,
                  uint8_t bits, uint8_t alphaBits) {
    out.push_back(static_cast<uint8_t>(options.ImageId.size()));
    out.push_back(mapType);
    // The run-length form of each image type is 8 higher, for example 10 for true colour 2.
    out.push_back(static_cast<uint8_t>(options.RunLength ? type + 8 : type));
    Put16(out, firstEntry);
    Put16(out, mapLength);
    out.push_back(entryBits);
    // The picture's origin, x and then y.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(width));
    Put16(out, static_cast<uint32_t>(height));
    out.push_back(bits);
    // The low four bits hold the number of alpha bits per pixel and the two flags describe the
    // order that StoredOrder produced. Both must come from the same options, or readers show the
    // picture mirrored.
    out.push_back(static_cast<uint8_t>(alphaBits | (options.RightToLeft ? 0x10 : 0) | (options.TopFirst ? 0x20 : 0)));
    out.insert(out.end(), options.ImageId.begin(), options.ImageId.end());
}

void PutTgaPixels(std::vector<uint8_t>& out, const std::vector<uint8_t>& stored, size_t pixelBytes,
                  const TgaOptions& options) {
    if (options.RunLength) {
        PackTga(stored, pixelBytes, out);
    } else {
        out.insert(out.end(), stored.begin(), stored.end());
    }
}

// Run-length channel: a control byte 128 + n repeats the next byte n times, a control byte n below 128
// copies the next n bytes.
std::vector<uint8_t> PackPspChannel(const std::vector<uint8_t>& plane) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < plane.size()) {
        size_t run = 1;
        while (i + run < plane.size() && run < 127 && plane[i + run] == plane[i]) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(128 + run));
            out.push_back(plane[i]);
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < plane.size() && raw < 127 &&
               !(i + raw + 1 < plane.size() && plane[i + raw] == plane[i + raw + 1])) {
            ++raw;
        }
        out.push_back(static_cast<uint8_t>(raw));
        out.insert(out.end(), plane.begin() + static_cast<std::ptrdiff_t>(i),
                   plane.begin() + static_cast<std::ptrdiff_t>(i + raw));
        i += raw;
    }
    return out;
}

// The length counts what follows this 14-byte header, including the headers of nested blocks, so
// the contents must be sized before the header is written.
void PutPspBlockHeader(std::vector<uint8_t>& out, uint16_t id, uint32_t length) {
    out.insert(out.end(), {'~', 'B', 'K', 0});
    Put16(out, id);
    Put32(out, length);
    Put32(out, length);
}

} // namespace

std::vector<uint8_t> WritePngPicture(const PictureData& picture, int32_t bitDepth, uint8_t lowByte) {
    if (!Fits(picture) || (picture.Channels != 1 && picture.Channels != 3 && picture.Channels != 4) ||
        (bitDepth != 8 && bitDepth != 16)) {
        return {};
    }
    // PNG stores 16-bit samples high byte first, so the picture's byte goes in front: 0x12 with a
    // lowByte of 0x34 gives the sample 0x1234.
    std::vector<uint8_t> samples;
    if (bitDepth == 16) {
        for (uint8_t v : picture.Pixels) {
            samples.push_back(v);
            samples.push_back(lowByte);
        }
    } else {
        samples = picture.Pixels;
    }
    std::vector<uint8_t> out;
    // Without handlers of our own, libpng reports an error on stderr and then jumps to the target
    // set in EncodePng.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    png_set_write_fn(png, &out, PngWriteBytes, PngFlush);
    bool ok = EncodePng(png, info, picture, bitDepth, samples);
    png_destroy_write_struct(&png, &info);
    // After an error the vector may hold the start of a file, which is dropped.
    return ok ? out : std::vector<uint8_t>{};
}

std::vector<uint8_t> WriteJpegPicture(const PictureData& picture, int32_t quality) {
    if (!Fits(picture) || (picture.Channels != 1 && picture.Channels != 3)) {
        return {};
    }
    // Zeroed so that jpeg_destroy_compress finds no memory manager to release if creating the
    // encoder fails.
    jpeg_compress_struct encoder{};
    JpegErrorJump error{};
    encoder.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFail;
    // A null buffer of size 0 tells jpeg_mem_dest to allocate the output with malloc, hence the
    // call to free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = EncodeJpeg(encoder, error, picture, quality, &buffer, &size);
    jpeg_destroy_compress(&encoder);
    std::vector<uint8_t> out;
    if (ok && buffer != nullptr) {
        out.assign(buffer, buffer + size);
    }
    std::free(buffer);
    return out;
}

std::vector<uint8_t> WriteBmpPicture(const PictureData& picture) {
    if (!Fits(picture) || picture.Channels != 3) {
        return {};
    }
    // Rounds up to a multiple of 4: 5 pixels take 15 bytes and are stored in 16, while 4 pixels
    // take 12 and need no padding.
    const size_t rowBytes = (static_cast<size_t>(picture.Width) * 3 + 3) & ~size_t{3};
    const size_t dataSize = rowBytes * static_cast<size_t>(picture.Height);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'B', 'M'});
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header.
    Put32(out, static_cast<uint32_t>(54 + dataSize));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(picture.Width));
    // A positive height announces the bottom row first, which is the order the loop below writes.
    Put32(out, static_cast<uint32_t>(picture.Height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(dataSize));
    // Horizontal and vertical resolution in pixels per metre; 2835 is about 72 pixels per inch.
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int32_t r = picture.Height - 1; r >= 0; --r) {
        const uint8_t* row = picture.Pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(picture.Width) * 3;
        for (int32_t x = 0; x < picture.Width; ++x) {
            out.push_back(row[x * 3 + 2]);
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3 + 0]);
        }
        out.resize(out.size() + rowBytes - static_cast<size_t>(picture.Width) * 3, 0);
    }
    return out;
}

std::vector<uint8_t> WriteTgaPicture(const PictureData& picture, const TgaOptions& options) {
    if (!Fits(picture) || (picture.Channels != 1 && picture.Channels != 3 && picture.Channels != 4) ||
        options.ImageId.size() > 255) {
        return {};
    }
    // Counts bytes per pixel, not bits; the header gets it times 8.
    const size_t bpp = static_cast<size_t>(picture.Channels);
    // The samples are put in stored order before any packing, so that runs are found between
    // pixels that are neighbours in the file. TGA wants blue first, so red and blue change places.
    std::vector<uint8_t> stored;
    for (size_t index : StoredOrder(picture.Width, picture.Height, options)) {
        const uint8_t* p = picture.Pixels.data() + index * bpp;
        if (bpp == 1) {
            stored.push_back(p[0]);
            continue;
        }
        stored.insert(stored.end(), {p[2], p[1], p[0]});
        if (bpp == 4) {
            stored.push_back(p[3]);
        }
    }
    std::vector<uint8_t> out;
    // There is no colour map, so the map type and the three map fields are 0.
    PutTgaHeader(out, options, 0, bpp == 1 ? 3 : 2, 0, 0, 0, picture.Width, picture.Height,
                 static_cast<uint8_t>(bpp * 8), bpp == 4 ? 8 : 0);
    PutTgaPixels(out, stored, bpp, options);
    return out;
}

std::vector<uint8_t> WriteTgaMappedPicture(const TgaMappedPicture& picture, const TgaOptions& options) {
    // EntryBits below 8 would make the division that follows a division by zero.
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > 65535 || picture.Height > 65535 ||
        picture.Indexes.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) ||
        picture.EntryBits < 8 || options.ImageId.size() > 255) {
        return {};
    }
    // 768 bytes of 24-bit entries give 256 entries. The count has to fit the header's 16-bit map
    // length.
    const size_t entries = picture.ColorMap.size() / (picture.EntryBits / 8);
    if (entries > 65535) {
        return {};
    }
    std::vector<uint8_t> stored;
    for (size_t index : StoredOrder(picture.Width, picture.Height, options)) {
        stored.push_back(picture.Indexes[index]);
    }
    std::vector<uint8_t> out;
    PutTgaHeader(out, options, 1, 1, picture.FirstEntry, static_cast<uint16_t>(entries), picture.EntryBits,
                 picture.Width, picture.Height, 8, 0);
    // The map sits between the header and the pixels and is stored plainly even when RunLength is
    // set.
    out.insert(out.end(), picture.ColorMap.begin(), picture.ColorMap.end());
    PutTgaPixels(out, stored, 1, options);
    return out;
}

std::vector<uint8_t> WritePspPicture(const PictureData& picture, const PspOptions& options) {
    if (!Fits(picture) || picture.Channels != 4 || (options.Channels != 3 && options.Channels != 4)) {
        return {};
    }
    std::vector<uint8_t> out;
    const char signature[] = "Paint Shop Pro Image File\n\x1a";
    // Leaves out the terminating zero of the literal. The 27 characters are then padded with zeros
    // to the fixed 32 bytes, and the version 5.0 follows.
    out.insert(out.end(), signature, signature + sizeof(signature) - 1);
    out.resize(32, 0);
    Put16(out, 5);
    Put16(out, 0);

    // General image attributes: width, height, resolution (a Double), its unit, compression, bit depth ...
    PutPspBlockHeader(out, 0, 46);
    const size_t attributes = out.size();
    // The chunk starts out as zeros and is then filled at fixed offsets, so fields not set below
    // stay 0. Compression and bit depth are two bytes wide, and setting the low byte is enough for
    // these values.
    out.resize(attributes + 46, 0);
    Set32(out, attributes + 0, static_cast<uint32_t>(picture.Width));
    Set32(out, attributes + 4, static_cast<uint32_t>(picture.Height));
    out[attributes + 17] = options.RunLength ? 1 : 0;
    out[attributes + 19] = 24;

    // The layer: its information chunk (the layer rectangle at offset 273), then one chunk per channel
    // (red, green, blue, alpha) holding the channel's lengths and its bytes.
    std::vector<uint8_t> layer;
    PutPspBlockHeader(layer, 3, 375);
    const size_t info = layer.size();
    layer.resize(info + 375, 0);
    Set32(layer, info + 273, 0);
    Set32(layer, info + 277, 0);
    Set32(layer, info + 281, static_cast<uint32_t>(picture.Width));
    Set32(layer, info + 285, static_cast<uint32_t>(picture.Height));
    static constexpr int32_t SourceByte[4] = {0, 1, 2, 3};
    for (int32_t channel = 0; channel < options.Channels; ++channel) {
        std::vector<uint8_t> plane;
        for (size_t i = 0; i < picture.Pixels.size(); i += 4) {
            plane.push_back(picture.Pixels[i + static_cast<size_t>(SourceByte[channel])]);
        }
        std::vector<uint8_t> data = plane;
        if (options.RunLength) {
            // Packets never cross the end of a row: readers drop what a packet gives past it.
            data.clear();
            const size_t rowBytes = static_cast<size_t>(picture.Width);
            // With a width of 3 and two rows of 5s this gives 131 5 131 5, where packing the plane
            // as a whole would give 134 5. Fits guarantees a width above 0, so the loop advances,
            // and a plane of whole rows, so the last slice stays in range.
            for (size_t row = 0; row < plane.size(); row += rowBytes) {
                const std::vector<uint8_t> packed =
                    PackPspChannel(std::vector<uint8_t>(plane.begin() + static_cast<std::ptrdiff_t>(row),
                                                        plane.begin() + static_cast<std::ptrdiff_t>(row + rowBytes)));
                data.insert(data.end(), packed.begin(), packed.end());
            }
        }
        // The 12 bytes are the two lengths and the two 16-bit fields in front of the data. An
        // uncompressed 10 x 10 channel therefore has a block length of 112.
        PutPspBlockHeader(layer, 4, static_cast<uint32_t>(12 + data.size()));
        // Stored length first, then the unpacked length; they are equal without run-length
        // packing.
        Put32(layer, static_cast<uint32_t>(data.size()));
        Put32(layer, static_cast<uint32_t>(plane.size()));
        Put16(layer, 1);
        // Red, green and blue are numbered 1 to 3, and alpha gets 0.
        Put16(layer, static_cast<uint32_t>(channel == 3 ? 0 : channel + 1));
        layer.insert(layer.end(), data.begin(), data.end());
    }
    PutPspBlockHeader(out, 3, static_cast<uint32_t>(layer.size()));
    out.insert(out.end(), layer.begin(), layer.end());
    return out;
}

} // namespace wx::datagen
