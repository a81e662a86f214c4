/*
 * Draws glyphs as white rectangles on transparent pictures and adds them to an archive as numbered
 * PNG files. An empty name or empty byte vector signals failure, and AddFontGlyphs stops at the
 * first one.
 */
#include "datagen/font_writer.h"

#include "datagen/picture_writers.h"

#include <algorithm>
#include <cstdio>

namespace wx::datagen {

namespace {
constexpr int32_t GlyphFileCount = 252;
}

std::string GlyphFileName(int32_t index) {
    // File numbers start at 1: index 0 gives fnt001.png and index 251 gives fnt252.png.
    if (index < 0 || index >= GlyphFileCount) {
        return {};
    }
    char name[32];
    std::snprintf(name, sizeof(name), "Textures\\Font\\fnt%03d.png", static_cast<int>(index + 1));
    return name;
}

std::vector<uint8_t> WriteGlyphPicture(const GlyphShape& shape) {
    // The upper limit keeps the pixel buffer at 4096 * 4096 * 4 bytes, 64 MiB, or less.
    if (shape.Width <= 0 || shape.Height <= 0 || shape.Width > 4096 || shape.Height > 4096) {
        return {};
    }
    PictureData picture{shape.Width, shape.Height, 4,
                        std::vector<uint8_t>(static_cast<size_t>(shape.Width) * shape.Height * 4, 0)};
    // The ink edges are inclusive, hence the minus 1 on the far sides. If right ends up below
    // left, the loops draw nothing and the picture stays transparent.
    const int32_t left = std::max(shape.InkLeft, 0);
    const int32_t top = std::max(shape.InkTop, 0);
    const int32_t right = std::min(shape.InkRight, shape.Width - 1);
    const int32_t bottom = std::min(shape.InkBottom, shape.Height - 1);
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const size_t at = (static_cast<size_t>(y) * shape.Width + x) * 4;
            picture.Pixels[at] = 255;
            picture.Pixels[at + 1] = 255;
            picture.Pixels[at + 2] = 255;
            picture.Pixels[at + 3] = 255;
        }
    }
    return WritePngPicture(picture);
}

bool AddFontGlyphs(ArchiveWriter& writer, const std::vector<GlyphShape>& glyphs) {
    // Checked before anything is added, so GlyphFileName below cannot return an empty name.
    if (glyphs.size() > static_cast<size_t>(GlyphFileCount)) {
        return false;
    }
    for (size_t k = 0; k < glyphs.size(); ++k) {
        std::vector<uint8_t> bytes = WriteGlyphPicture(glyphs[k]);
        if (bytes.empty() || !writer.AddFile(GlyphFileName(static_cast<int32_t>(k)), std::move(bytes))) {
            return false;
        }
    }
    return true;
}

} // namespace wx::datagen
