// The PNG encoder writes into memory first; the file is then replaced in one step, so a failure half-way leaves
// no broken picture behind. libpng reports errors by a long jump back into WritePng, never by ending the
// process.

#include "platform/png_write.h"

#include "platform/atomic_file.h"

#include <png.h>

#include <csetjmp>

namespace wx {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Kept apart from WritePng so that nothing with a destructor lives in the frame that setjmp returns to twice.
bool Encode(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * row));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
    // The largest side PNG allows is 2^31 - 1; the back buffer is far smaller, so a tighter bound costs nothing.
    constexpr int32_t MaxSide = 1 << 16;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return false;
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    std::vector<uint8_t> encoded;
    if (!Encode(rgba, width, height, encoded))
        return false;
    return WriteFileAtomic(path, encoded);
}

} // namespace wx
