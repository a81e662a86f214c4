// The PNG writer against libpng's own reader.

#include "platform/png_write.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

namespace wx {
namespace {

TEST(WritePng, APictureReadsBackWithTheSamePixelsAndOrientation) {
    test::TempFolder folder("png-write");
    ASSERT_FALSE(folder.Path().empty());
    const int32_t width = 3, height = 2;
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    // The 24 values run from 1 to 254 without wrapping and all differ, so a swapped row, column or
    // colour channel shows in the comparison.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 11 + 1);
    const std::string path = (folder.Path() / "frame.png").string();
    ASSERT_TRUE(WritePng(path, rgba, width, height));

    png_image image{};
    // libpng's simplified reader needs a zeroed structure with the version set before reading
    // begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    image.format = PNG_FORMAT_RGBA;
    // The size depends on the format chosen just before: 3 * 2 * 4 = 24 bytes for RGBA.
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(read, rgba) << "the first row written is the top row of the picture";
}

TEST(WritePng, MismatchedSizesAndUnwritablePathsFailWithoutAFile) {
    test::TempFolder folder("png-write");
    ASSERT_FALSE(folder.Path().empty());
    // Sixteen bytes are exactly a 2 by 2 RGBA picture. The case of -2 by -2 multiplies to the same
    // size, so only a check of the signs can refuse it, and the last case has matching sizes but
    // no folder to write into.
    const std::vector<uint8_t> four(16, 0xFF);
    struct Case {
        std::string Path;
        int32_t Width, Height;
    };
    const Case cases[] = {
        {(folder.Path() / "a.png").string(), 2, 3},
        {(folder.Path() / "b.png").string(), 0, 4},
        {(folder.Path() / "c.png").string(), -2, -2},
        {(folder.Path() / "missing" / "d.png").string(), 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePng(c.Path, four, c.Width, c.Height)) << c.Path;
        EXPECT_FALSE(std::filesystem::exists(c.Path)) << c.Path;
    }
}

} // namespace
} // namespace wx
