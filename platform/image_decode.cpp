/*
 * Turns PNG, JPEG and BMP files held in memory into tightly packed 8-bit pixels in blue, green,
 * red order, with a fourth alpha byte only for PNGs that carry one. Each public decoder empties
 * the output, checks the claimed dimensions against the file size before allocating pixels, and
 * leaves the output empty when it returns false. The PNG and JPEG libraries report errors by
 * longjmp, so those two are split: an outer function owns the library state and cleans it up, and
 * an inner one holds the setjmp and does the reading.
 */
#include "platform/image_decode.h"

#include <SDL.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

namespace wx {

namespace {

// Deflate expands at most about 1032 to 1, and neither JPEG nor BMP run-length data does better; a picture
// that claims more pixel bytes than that from its file is damaged. The slack admits tiny files of flat pictures.
bool SizeIsPlausible(int64_t width, int64_t height, int64_t channels, size_t fileSize) {
    // Both sides are positive and at most 31 bits wide for all callers, so their 64-bit product
    // cannot overflow.
    if (width <= 0 || height <= 0 || width * height > MaxDecodedPixels) {
        return false;
    }
    // For example, 1000 x 1000 pixels at 3 channels are 3,000,000 bytes, which needs a file of at
    // least 2844 bytes. The slack alone covers 65,536 bytes.
    return width * height * channels <= static_cast<int64_t>(fileSize) * 1032 + 65536;
}

struct PngSource {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
};

void PngRead(png_structp png, png_bytep target, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Pos never exceeds Size, so the subtraction cannot wrap, whereas Pos + count might. With Size
    // 100 and Pos 96, a request for 8 bytes fails. png_error does not return, so the copy is
    // reached only when the bytes exist.
    if (count > source->Size - source->Pos) {
        png_error(png, "read past the end of the data");
    }
    std::memcpy(target, source->Data + source->Pos, count);
    source->Pos += count;
}

// libpng requires its error handler not to return; this one jumps to the setjmp in ReadPng, which
// then reports failure.
void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Everything between the setjmp and a longjmp back to it lives in the caller's frame (image, rows), so that
// the jump skips no destructor.
bool ReadPng(png_structp png, png_infop info, DecodedImage& image, std::vector<png_bytep>& rows, size_t size) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colourType = png_get_color_type(png, info);
    // Palette and greyscale pictures are refused, so the channel count is 3 or 4.
    if (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
        return false;
    }
    int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    if (!SizeIsPlausible(width, height, channels, size)) {
        return false;
    }
    // The transformations must be requested before png_read_update_info, which works out the
    // resulting row layout. 16-bit samples shrink to 8 bits and red and blue swap places.
    png_set_strip_16(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below assume exactly width * channels bytes per row; any other layout would
    // make libpng write past a row.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * static_cast<size_t>(channels)) {
        return false;
    }
    image.Width = static_cast<int32_t>(width);
    image.Height = static_cast<int32_t>(height);
    image.Channels = channels;
    image.Pixels.assign(static_cast<size_t>(width) * height * static_cast<size_t>(channels), 0);
    // An interlaced picture is filled in several passes over all rows, so libpng gets a pointer to
    // every row at once, each pointing into image.Pixels.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = image.Pixels.data() + static_cast<size_t>(y) * width * static_cast<size_t>(channels);
    }
    png_read_image(png, rows.data());
    // The end chunk's check tells a file cut inside its last data chunk from a whole one.
    png_read_end(png, nullptr);
    return true;
}

// Manager must stay the first member: libjpeg hands back only a pointer to it, and the handlers
// cast that pointer to the whole struct to reach Jump and Warned.
struct JpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    bool Warned;
};

void JpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->Jump, 1);
}

// A negative level marks a warning about damaged data, after which libjpeg carries on with made-up
// content. It is only noted here, and ReadJpeg turns it into a failure at the end. Other levels
// are trace messages and are dropped.
void JpegMessage(j_common_ptr info, int level) {
    if (level < 0) {
        reinterpret_cast<JpegError*>(info->err)->Warned = true;
    }
}

bool ReadJpeg(jpeg_decompress_struct& decoder, JpegError& error, DecodedImage& image, const uint8_t* data,
              size_t size) {
    if (setjmp(error.Jump)) {
        return false;
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    if (!SizeIsPlausible(decoder.image_width, decoder.image_height, 3, size)) {
        return false;
    }
    // Set after the header is read, which fills in defaults, and before decompression starts. It
    // makes libjpeg-turbo write blue, green, red directly.
    decoder.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&decoder);
    if (decoder.output_components != 3) {
        return false;
    }
    image.Width = static_cast<int32_t>(decoder.output_width);
    image.Height = static_cast<int32_t>(decoder.output_height);
    image.Channels = 3;
    image.Pixels.assign(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 3, 0);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = image.Pixels.data() + static_cast<size_t>(decoder.output_scanline) * image.Width * 3;
        if (jpeg_read_scanlines(&decoder, &row, 1) != 1) {
            return false;
        }
    }
    jpeg_finish_decompress(&decoder);
    // Checked last because warnings can appear in any scanline and also while the finish call
    // reads up to the end marker.
    return !error.Warned;
}

uint32_t ReadLe32(const uint8_t* p) {
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // reach the sign bit of an int. Bytes 78 56 34 12 in hex give 0x12345678.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& image) {
    image = DecodedImage{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, 1u << 16, 1u << 16);
    PngSource source{data, size, 0};
    png_set_read_fn(png, &source, PngRead);
    // Declared here rather than in ReadPng so that it outlives a jump and is destroyed normally.
    std::vector<png_bytep> rows;
    bool ok = ReadPng(png, info, image, rows, size);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        image = DecodedImage{};
    }
    return ok;
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image) {
    image = DecodedImage{};
    if (size == 0) {
        return false;
    }
    // Zeroed so that jpeg_destroy_decompress can be called whatever point ReadJpeg reached. The
    // error handlers must be in place before that call, as creating the decoder can already fail.
    jpeg_decompress_struct decoder{};
    JpegError error{};
    decoder.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.emit_message = JpegMessage;
    bool ok = ReadJpeg(decoder, error, image, data, size);
    jpeg_destroy_decompress(&decoder);
    if (!ok) {
        image = DecodedImage{};
    }
    return ok;
}

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& image) {
    image = DecodedImage{};
    // The size fields are checked before SDL allocates a surface of that size.
    if (size < 26 || size > static_cast<size_t>(INT32_MAX)) {
        return false;
    }
    uint32_t headerSize = ReadLe32(data + 14);
    int64_t width = 0;
    int64_t height = 0;
    // The 12-byte header stores unsigned 16-bit dimensions; the longer ones store signed 32-bit
    // values, where a negative height means the rows run from top to bottom.
    if (headerSize == 12) {
        width = data[18] | (data[19] << 8);
        height = data[20] | (data[21] << 8);
    } else {
        width = static_cast<int32_t>(ReadLe32(data + 18));
        height = static_cast<int32_t>(ReadLe32(data + 22));
    }
    // Plausibility uses the absolute height and one byte per pixel, as palette files hold no more
    // than that. INT32_MIN is excluded because it has no positive 32-bit counterpart.
    if (width < 0 || width > INT32_MAX || height < -INT32_MAX || !SizeIsPlausible(width, std::abs(height), 1, size)) {
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) {
        return false;
    }
    // The 1 makes SDL close rw itself, on failure too, so no path here frees it.
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (loaded == nullptr) {
        return false;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGR24, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        return false;
    }
    bool ok = converted->w > 0 && converted->h > 0 && SDL_LockSurface(converted) == 0;
    if (ok) {
        image.Width = converted->w;
        image.Height = converted->h;
        image.Channels = 3;
        size_t rowBytes = static_cast<size_t>(converted->w) * 3;
        image.Pixels.resize(rowBytes * static_cast<size_t>(converted->h));
        const auto* source = static_cast<const uint8_t*>(converted->pixels);
        // Rows are copied one at a time because SDL may pad them: at width 5 a row has 15 bytes of
        // pixels but a pitch of 16.
        for (int y = 0; y < converted->h; ++y) {
            std::memcpy(image.Pixels.data() + rowBytes * static_cast<size_t>(y),
                        source + static_cast<size_t>(converted->pitch) * static_cast<size_t>(y), rowBytes);
        }
        SDL_UnlockSurface(converted);
    }
    SDL_FreeSurface(converted);
    return ok;
}

} // namespace wx
