/*
 * Reads a PNG file into 8-bit RGBA rows, whatever its stored format, and gives access to single
 * pixels; a failed read yields no picture.
 */
#pragma once
// A PNG read back for comparing frames with stored pictures.

#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace wx::test {

struct Picture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgba;

    std::array<int, 4> At(int32_t x, int32_t y) const {
        // Four bytes a pixel, rows without padding: at width 10, pixel (3, 2) starts at (2 * 10 +
        // 3) * 4 = 92. The coordinates are not range-checked.
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4;
        return {Rgba[at], Rgba[at + 1], Rgba[at + 2], Rgba[at + 3]};
    }
};

inline std::optional<Picture> ReadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.Width = static_cast<int32_t>(image.width);
    picture.Height = static_cast<int32_t>(image.height);
    // The size depends on the format, so that is set first.
    picture.Rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.Rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

} // namespace wx::test
