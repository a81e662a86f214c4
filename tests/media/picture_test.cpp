/*
 * Checks what TPicture does with pixels once it has them: cropping to the opaque part, spreading
 * colour into transparent pixels, placing on a canvas and shrinking by averaging. Small pictures
 * are built directly in memory with known bytes, so expected results can be worked out by hand.
 * The archive test then runs the whole path, from a file name through the global MassFile to a
 * cropped and bled picture. Pixels are stored row by row in blue, green, red order, with alpha
 * fourth where present.
 */
#include "media/picture.h"

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "datagen/picture_writers.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace wx {
namespace {

using Bgra = std::array<uint8_t, 4>;

// A 4-byte picture of transparent black with the given pixels set.
struct PixelAt {
    int32_t X;
    int32_t Y;
    Bgra Colour;
};

// Positions must lie inside the picture, as they are not checked. The byte offset is (y * width +
// x) * 4, so (10, 20) in a picture 32 wide starts at byte 2600. If a position is listed twice, the
// later colour stays.
TPicture MakeBgra(int32_t width, int32_t height, const std::vector<PixelAt>& set = {}) {
    TPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.BytesPerPixel = 4;
    picture.Pixels.assign(static_cast<size_t>(width * height * 4), 0);
    for (const PixelAt& p : set) {
        std::copy(p.Colour.begin(), p.Colour.end(), picture.Pixels.begin() + (p.Y * width + p.X) * 4);
    }
    return picture;
}

// Uses the picture's present width, so after a crop the coordinates are those of the cropped
// picture. It fits 4-byte pictures only.
Bgra PixelOf(const TPicture& picture, int32_t x, int32_t y) {
    Bgra colour{};
    std::copy_n(picture.Pixels.begin() + (y * picture.Width + x) * 4, 4, colour.begin());
    return colour;
}

// Expected is in coordinates of the uncropped picture and includes its right and bottom edge, so
// {9, 19, 11, 21} is 3 by 3 pixels.
struct CropCase {
    const char* Name;
    int32_t Width;
    int32_t Height;
    std::vector<PixelAt> Opaque;
    int32_t Margin;
    TCropBox Expected;
};

TEST(PictureCropTest, CropKeepsTheOpaqueBoxGrownByTheMarginAndRemembersTheUncroppedSize) {
    // The pixel at (10, 20) with margin 1 spans 9 to 11 and 19 to 21. At (0, 7) with margin 2 the
    // left edge would be -2 and the bottom 9, so they are held to 0 and 7. An alpha of 1 already
    // counts as opaque. A fully transparent picture has no box to find and keeps its full size.
    const std::vector<CropCase> cases = {
        {"one pixel inside", 32, 32, {{10, 20, {1, 2, 3, 255}}}, 1, {9, 19, 11, 21}},
        {"two pixels span the box", 16, 8, {{3, 1, {1, 1, 1, 9}}, {12, 5, {2, 2, 2, 1}}}, 0, {3, 1, 12, 5}},
        {"margin cut at the edges", 8, 8, {{0, 7, {5, 5, 5, 255}}}, 2, {0, 5, 2, 7}},
        {"negative margin counts as none", 8, 8, {{4, 4, {5, 5, 5, 255}}}, -3, {4, 4, 4, 4}},
        {"box equal to the picture", 4, 4, {{0, 0, {5, 5, 5, 1}}, {3, 3, {5, 5, 5, 1}}}, 1, {0, 0, 3, 3}},
        {"fully transparent", 6, 5, {}, 1, {0, 0, 5, 4}},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture picture = MakeBgra(c.Width, c.Height, c.Opaque);
        picture.CropToOpaque(c.Margin);
        EXPECT_EQ(picture.Crop, c.Expected);
        EXPECT_EQ(picture.UncroppedWidth, c.Width);
        EXPECT_EQ(picture.UncroppedHeight, c.Height);
        // The edges are inclusive, hence the + 1: 11 - 9 + 1 gives width 3. Where the box covers
        // the whole picture, nothing is cut.
        const bool cropped =
            c.Expected.Right - c.Expected.Left + 1 != c.Width || c.Expected.Bottom - c.Expected.Top + 1 != c.Height;
        EXPECT_EQ(picture.Width, cropped ? c.Expected.Right - c.Expected.Left + 1 : c.Width);
        EXPECT_EQ(picture.Height, cropped ? c.Expected.Bottom - c.Expected.Top + 1 : c.Height);
        // Stops before PixelOf reads from a buffer of the wrong size.
        ASSERT_EQ(picture.Pixels.size(), static_cast<size_t>(picture.Width * picture.Height * 4));
        // Each opaque pixel must survive, moved by the box's top left corner: (10, 20) is now
        // found at (1, 1).
        for (const PixelAt& p : c.Opaque) {
            EXPECT_EQ(PixelOf(picture, p.X - (cropped ? c.Expected.Left : 0), p.Y - (cropped ? c.Expected.Top : 0)),
                      p.Colour);
        }
    }
}

TEST(PictureCropTest, AThreeBytePictureIsNeverCropped) {
    // Without an alpha byte nothing can be transparent, so even an all-zero picture stays whole.
    // The crop box is still filled in, covering the full 3 by 2 pixels.
    TPicture picture;
    picture.Width = 3;
    picture.Height = 2;
    picture.BytesPerPixel = 3;
    picture.Pixels.assign(18, 0);
    picture.CropToOpaque(1);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(picture.Crop, (TCropBox{0, 0, 2, 1}));
    EXPECT_EQ(picture.Width, 3);
    EXPECT_EQ(picture.Pixels.size(), 18u);
}

// X and Y name the transparent pixel that is looked at after bleeding; its expected alpha stays 0.
struct BleedCase {
    const char* Name;
    std::vector<PixelAt> Opaque;
    int32_t X;
    int32_t Y;
    Bgra Expected;
};

TEST(PictureBleedTest, ATransparentPixelTakesTheTruncatedAverageOfItsOpaqueNeighboursAndStaysTransparent) {
    // A pixel looks at its eight direct neighbours and at those two steps straight away, but not
    // two steps diagonally. Between blue 0 and blue 255 the average 127.5 becomes 127, and 1, 2, 2
    // average to 1.67, stored as 1. In the corner, positions outside the picture are left out of
    // the average instead of counting as black.
    const std::vector<BleedCase> cases = {
        {"halfway between red and blue", {{1, 2, {0, 0, 255, 255}}, {3, 2, {255, 0, 0, 255}}}, 2, 2, {127, 0, 127, 0}},
        {"two steps away counts", {{4, 2, {10, 20, 30, 255}}}, 2, 2, {10, 20, 30, 0}},
        {"diagonal counts", {{3, 3, {9, 9, 9, 1}}}, 2, 2, {9, 9, 9, 0}},
        {"two steps diagonal does not count", {{4, 4, {9, 9, 9, 255}}}, 2, 2, {0, 0, 0, 0}},
        {"edge neighbours outside are skipped", {{1, 0, {3, 6, 9, 255}}}, 0, 0, {3, 6, 9, 0}},
        {"average truncates",
         {{1, 2, {1, 1, 1, 255}}, {3, 2, {2, 2, 2, 255}}, {2, 1, {2, 2, 2, 255}}},
         2,
         2,
         {1, 1, 1, 0}},
    };
    for (const BleedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture picture = MakeBgra(5, 5, c.Opaque);
        picture.BleedColours();
        EXPECT_EQ(PixelOf(picture, c.X, c.Y), c.Expected);
        // Bleeding may write only to transparent pixels, so the sources must be unchanged.
        for (const PixelAt& p : c.Opaque) {
            EXPECT_EQ(PixelOf(picture, p.X, p.Y), p.Colour);
        }
    }
}

TEST(PictureBleedTest, BledPixelsDoNotFeedFurtherPixels) {
    // Column 2 is two steps from the source and takes 90. Column 3 is next to column 2 but three
    // steps from the source, so it stays black; averaging pixels that were just filled would carry
    // the colour along the whole row.
    TPicture picture = MakeBgra(6, 1, {{0, 0, {90, 90, 90, 255}}});
    picture.BleedColours();
    EXPECT_EQ(PixelOf(picture, 2, 0), (Bgra{90, 90, 90, 0}));
    EXPECT_EQ(PixelOf(picture, 3, 0), (Bgra{0, 0, 0, 0}));
}

// Bytes count up from 1, so a zero on a canvas can only be background. That holds for pictures of
// up to 255 bytes; the 256th would wrap to 0.
TPicture MakeNumbered(int32_t width, int32_t height, int32_t bytesPerPixel) {
    TPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.BytesPerPixel = bytesPerPixel;
    for (int32_t i = 0; i < width * height * bytesPerPixel; ++i) {
        picture.Pixels.push_back(static_cast<uint8_t>(i + 1));
    }
    return picture;
}

TEST(PicturePlacingTest, PixelsLandAtTheOffsetOnAZeroCanvas) {
    const TPicture picture = MakeNumbered(3, 2, 3);
    // The arguments are canvas width and height, left and top offset, and whether to swap red and
    // blue. The canvas keeps the picture's 3 bytes per pixel.
    const std::vector<uint8_t> canvas = picture.GetPixels(4, 4, 1, 1, false);
    ASSERT_EQ(canvas.size(), 4u * 4u * 3u);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // The picture fills columns 1 to 3 and rows 1 and 2. Its right edge meets the canvas
            // edge, so x needs no upper limit. Canvas pixel (2, 1), for example, takes picture
            // pixel (1, 0) with the bytes 4, 5, 6.
            const bool inside = x >= 1 && y >= 1 && y <= 2;
            for (int32_t c = 0; c < 3; ++c) {
                const uint8_t expected = inside ? picture.Pixels[((y - 1) * 3 + (x - 1)) * 3 + c] : 0;
                EXPECT_EQ(canvas[(y * 4 + x) * 3 + c], expected) << x << "," << y << "," << c;
            }
        }
    }
}

TEST(PicturePlacingTest, SwapExchangesTheFirstAndThirdByteAndKeepsAlpha) {
    const TPicture picture = MakeNumbered(1, 1, 4);
    EXPECT_EQ(picture.GetPixels(1, 1, 0, 0, true), (std::vector<uint8_t>{3, 2, 1, 4}));
}

// Copied is the number of picture pixels that should land on the canvas.
struct PlaceCase {
    const char* Name;
    int32_t CanvasWidth;
    int32_t CanvasHeight;
    int32_t Left;
    int32_t Top;
    int32_t Copied;
};

TEST(PicturePlacingTest, WhatFallsOutsideTheCanvasIsCutOff) {
    // The picture is 4 by 3. At (2, 3) only columns 2 and 3 of row 3 remain, so 2 pixels. At (-2,
    // -1) its first two columns and first row are lost, leaving 2 by 2, so 4.
    const std::vector<PlaceCase> cases = {
        {"past the right and bottom", 4, 4, 2, 3, 2},
        {"negative offset", 4, 4, -2, -1, 4},
        {"entirely outside", 4, 4, 10, 10, 0},
        {"smaller canvas", 2, 1, 0, 0, 2},
        {"empty canvas", 0, 0, 0, 0, 0},
        {"negative canvas", -5, 3, 0, 0, 0},
    };
    const TPicture picture = MakeNumbered(4, 3, 3);
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> canvas = picture.GetPixels(c.CanvasWidth, c.CanvasHeight, c.Left, c.Top, false);
        // A negative side counts as 0, so the -5 by 3 canvas is an empty buffer instead of a huge
        // size.
        ASSERT_EQ(canvas.size(), static_cast<size_t>(std::max(c.CanvasWidth, 0) * std::max(c.CanvasHeight, 0) * 3));
        int32_t copied = 0;
        // A pixel counts as copied when its first byte is not zero, which relies on MakeNumbered
        // never writing a zero here.
        for (size_t i = 0; i < canvas.size(); i += 3) {
            copied += canvas[i] != 0 ? 1 : 0;
        }
        EXPECT_EQ(copied, c.Copied);
    }
}

TEST(PicturePlacingTest, AnEmptyPictureGivesNoBuffer) {
    const TPicture picture;
    // The result is an empty buffer, not a zeroed canvas of the size asked for, so callers must
    // check it before use.
    EXPECT_TRUE(picture.GetPixels(4, 4, 0, 0, false).empty());
    EXPECT_TRUE(picture.GetResampled(4, 4, 0, 0, 2, 2, false).empty());
}

TEST(PictureResampleTest, HalvingAveragesEachTwoByTwoBlockPerByte) {
    TPicture picture = MakeBgra(4, 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // The largest value is 150, so neither v + 1 nor 255 - v leaves the byte range and the
            // averages below are exact.
            const uint8_t v = static_cast<uint8_t>(10 * (y * 4 + x));
            // The temporary array lives until the end of the full statement, so its iterator is
            // still good while copy_n reads from it.
            std::copy_n(Bgra{v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(255 - v), 255}.begin(), 4,
                        picture.Pixels.begin() + (y * 4 + x) * 4);
        }
    }
    // After the canvas size and offset come the target width and height, here filling the whole 2
    // by 2 canvas.
    const std::vector<uint8_t> reduced = picture.GetResampled(2, 2, 0, 0, 2, 2, false);
    ASSERT_EQ(reduced.size(), 16u);
    // Block (0,0) holds 0, 10, 40, 50: blue averages 25, red (255 - v) averages 230.
    EXPECT_EQ((std::vector<uint8_t>(reduced.begin(), reduced.begin() + 4)), (std::vector<uint8_t>{25, 26, 230, 255}));
    // Block (1,1) holds 100, 110, 140, 150.
    EXPECT_EQ((std::vector<uint8_t>(reduced.begin() + 12, reduced.end())), (std::vector<uint8_t>{125, 126, 130, 255}));
}

TEST(PictureResampleTest, UnevenBlocksTruncateAndEnlargingLeavesEmptyBlocksZero) {
    // 3 columns into 2: boundaries 0, 1, 3 so the second target pixel averages columns 1 and 2.
    TPicture picture;
    picture.Width = 3;
    picture.Height = 1;
    picture.BytesPerPixel = 3;
    // Shrinking these columns to a single pixel averages 9, 1, 2 to 4, then 9, 2, 4 to 5 and 9, 3,
    // 6 to 6; the swapped case further down expects that as 6, 5, 4.
    picture.Pixels = {9, 9, 9, 1, 2, 3, 2, 4, 6};
    // Columns 1 and 2 average to 1.5, 3 and 4.5, which are cut to 1, 3 and 4.
    EXPECT_EQ(picture.GetResampled(2, 1, 0, 0, 2, 1, false), (std::vector<uint8_t>{9, 9, 9, 1, 3, 4}));
    // 3 columns into 4: boundaries 0, 0, 1, 2, 3; target 0 is empty.
    EXPECT_EQ(picture.GetResampled(4, 1, 0, 0, 4, 1, false),
              (std::vector<uint8_t>{0, 0, 0, 9, 9, 9, 1, 2, 3, 2, 4, 6}));
    // Placed and swapped on a larger canvas; a zero target size gives a zero canvas.
    EXPECT_EQ(picture.GetResampled(3, 1, 2, 0, 1, 1, true), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 6, 5, 4}));
    // No target pixels means nothing to average and nothing to divide by; the 2 by 1 canvas still
    // comes back with its 6 zero bytes.
    EXPECT_EQ(picture.GetResampled(2, 1, 0, 0, 0, 0, false), (std::vector<uint8_t>(6, 0)));
}

class PictureArchiveTest : public ::testing::Test {
protected:
    // MassFile points at an archive set local to the test body, which is gone by now, so the
    // global must not keep the pointer.
    void TearDown() override { MassFile = nullptr; }
    test::TempFolder Folder{"picture-archive"};
};

TEST_F(PictureArchiveTest, LoadingReadsTheArchiveSetByExtensionCropsAndBleeds) {
    ASSERT_FALSE(Folder.Path().empty());
    datagen::PictureData rgba{8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 0)};
    // One opaque red pixel at (4, 4), stored red, green, blue, alpha.
    const size_t at = (4 * 8 + 4) * 4;
    rgba.Pixels[at] = 255;
    rgba.Pixels[at + 3] = 255;
    datagen::ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("Textures\\Dot.png", datagen::WritePngPicture(rgba)));
    ASSERT_TRUE(writer.WriteTo((Folder.Path() / datagen::ArchiveFileName(1)).string()));
    const std::string root = Folder.Path().string() + "/";
    TMassFile archives(root);
    // Has to be set before the first load, because TPicture finds the archives through this global
    // and takes no archive argument.
    MassFile = &archives;

    // The root prefix and the upper-case extension differ from the path stored in the archive, yet
    // the file must be found. FileName keeps the text as it was passed in.
    const TPicture picture(root + "Textures\\Dot.PNG");
    EXPECT_EQ(picture.FileName, root + "Textures\\Dot.PNG");
    EXPECT_EQ(picture.BytesPerPixel, 4);
    EXPECT_EQ(picture.Crop, (TCropBox{3, 3, 5, 5}));
    ASSERT_EQ(picture.Width, 3);
    // Red is stored third. The opaque pixel moved from (4, 4) to (1, 1), and the corner of the
    // margin took its colour by bleeding but kept alpha 0.
    EXPECT_EQ(PixelOf(picture, 1, 1), (Bgra{0, 0, 255, 255}));
    EXPECT_EQ(PixelOf(picture, 0, 0), (Bgra{0, 0, 255, 0}));

    TPicture uncropped;
    // With false as the last argument the picture keeps its 8 by 8 size and the crop box covers
    // all of it.
    uncropped.Load(root + "Textures\\Dot.png", false);
    EXPECT_EQ(uncropped.Width, 8);
    EXPECT_EQ(uncropped.Crop, (TCropBox{0, 0, 7, 7}));

    // The empty name is passed without the root in front, so it tests a truly empty string. The
    // other two names are not in the archive.
    for (const char* missing : {"", "Textures\\None.png", "Textures\\Dot.gif"}) {
        TPicture empty;
        empty.Load(missing[0] == 0 ? std::string() : root + missing, true);
        EXPECT_TRUE(empty.Pixels.empty()) << missing;
        EXPECT_EQ(empty.Width, 0);
        EXPECT_EQ(empty.BytesPerPixel, 0);
    }
}

TEST(PictureBytesTest, AnUnknownExtensionLeavesThePictureEmpty) {
    datagen::PictureData rgb{2, 2, 3, std::vector<uint8_t>(12, 7)};
    TPicture picture;
    // The bytes are a valid PNG, but the decoder is chosen by the name's extension, so the
    // contents do not help.
    picture.LoadFromBytes("a.gif", datagen::WritePngPicture(rgb), true);
    EXPECT_TRUE(picture.Pixels.empty());
    // The same object can be used again after a failed load; 2 by 2 pixels of 3 bytes give 12.
    picture.LoadFromBytes("a.png", datagen::WritePngPicture(rgb), true);
    EXPECT_EQ(picture.Pixels.size(), 12u);
}

} // namespace
} // namespace wx
