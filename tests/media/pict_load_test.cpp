/*
 * Checks the picture decoders by building image files in memory, decoding them by name through
 * TPicture::LoadFromBytes and comparing the pixels, which come out blue first and top row first.
 * Most inputs come from the datagen writers. The TGA orientation and packet cases start from a
 * hand-made header instead, so their stored bytes are known exactly. Truncated or damaged files
 * must end as a picture with no pixels and zero sizes. The palette tests also use process-wide
 * error state, so their fixture resets it before and after.
 */
#include "media/pict_load_psp.h"
#include "media/pict_load_tga.h"
#include "media/picture.h"

#include "core/trace.h"
#include "datagen/picture_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace wx {
namespace {

using datagen::PictureData;

// Pixels whose bytes differ from pixel to pixel and channel to channel, red, green, blue (and alpha).
PictureData Pattern(int32_t width, int32_t height, int32_t channels) {
    // A channel value is i * 7 + c * 50 + 1 cut to a byte: pixel 2 of an RGB picture is 15, 65,
    // 115. Larger pictures wrap, as in the 8 by 8 grey one, where pixel 63 gives 442, stored as
    // 186.
    PictureData picture{width, height, channels, {}};
    for (int32_t i = 0; i < width * height; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            picture.Pixels.push_back(static_cast<uint8_t>(i * 7 + c * 50 + 1));
        }
    }
    return picture;
}

// The same pixels in the picture's blue, green, red (and alpha) order.
std::vector<uint8_t> AsBgr(const PictureData& picture) {
    // Needs 3 or 4 channels, because bytes i + 1 and i + 2 are read for each pixel. A one-channel
    // picture would be read past its end.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < picture.Pixels.size(); i += static_cast<size_t>(picture.Channels)) {
        out.insert(out.end(), {picture.Pixels[i + 2], picture.Pixels[i + 1], picture.Pixels[i]});
        if (picture.Channels == 4) {
            out.push_back(picture.Pixels[i + 3]);
        }
    }
    return out;
}

// The name matters as much as the bytes, since its extension selects the decoder. The result of a
// failed load is an ordinary TPicture, which ExpectEmpty then checks.
TPicture Decode(const std::string& name, const std::vector<uint8_t>& bytes) {
    TPicture picture;
    picture.LoadFromBytes(name, bytes, false);
    return picture;
}

// Checks the sizes as well as the pixels, so a decoder that fills in the header fields and then
// gives up on the data is caught.
void ExpectEmpty(const TPicture& picture) {
    EXPECT_TRUE(picture.Pixels.empty());
    EXPECT_EQ(picture.Width, 0);
    EXPECT_EQ(picture.Height, 0);
    EXPECT_EQ(picture.BytesPerPixel, 0);
}

// Every picture cut short gives an empty picture; the sanitizer build shows any access outside the data.
void ExpectEveryTruncationEmpty(const std::string& name, const std::vector<uint8_t>& bytes) {
    // An empty input would let the loop below run zero times and pass without testing anything,
    // for instance if a writer had failed.
    ASSERT_FALSE(bytes.empty());
    // Sizes run from 0 to one byte short of the whole file; the complete file is left out because
    // it is valid. Each cut is copied into its own vector, so a read past the cut leaves the
    // allocation instead of landing in the rest of the file.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(name + " cut to " + std::to_string(size));
        ExpectEmpty(Decode(name, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size))));
    }
}

TEST(PictureDecodeTest, LosslessFormatsGiveTheWrittenPixelsInBlueGreenRedOrder) {
    struct Case {
        const char* Name;
        PictureData Source;
        std::vector<uint8_t> Bytes;
    };
    // Five pixels of 3 bytes make rows of 15 bytes, which BMP pads to 16, so a reader that ignores
    // the padding shifts the later rows. The alpha values of the second picture run from 151 to
    // 228, so alpha forced to 255 or mixed up with a colour would show.
    const PictureData rgb = Pattern(5, 3, 3);
    const PictureData rgba = Pattern(4, 3, 4);
    datagen::TgaOptions raw;
    datagen::TgaOptions rle;
    rle.RunLength = true;
    // The upper-case extension in b.PNG checks that the decoder is chosen without regard to case.
    // In the PSP options the first value turns run-length coding on and the second is the number
    // of channels written.
    const std::vector<Case> cases = {
        {"a.png", rgb, datagen::WritePngPicture(rgb)},
        {"b.PNG", rgba, datagen::WritePngPicture(rgba)},
        {"c.bmp", rgb, datagen::WriteBmpPicture(rgb)},
        {"d.tga", rgb, datagen::WriteTgaPicture(rgb, raw)},
        {"e.tga", rgba, datagen::WriteTgaPicture(rgba, rle)},
        {"f.psp", rgba, datagen::WritePspPicture(rgba, {false, 4})},
        {"g.psp", rgba, datagen::WritePspPicture(rgba, {true, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPicture picture = Decode(c.Name, c.Bytes);
        EXPECT_EQ(picture.Width, c.Source.Width);
        EXPECT_EQ(picture.Height, c.Source.Height);
        EXPECT_EQ(picture.BytesPerPixel, c.Source.Channels);
        EXPECT_EQ(picture.Pixels, AsBgr(c.Source));
    }
}

TEST(PictureDecodeTest, SixteenBitPngKeepsTheHighByteAndGreyPngIsNotLoaded) {
    const PictureData rgb = Pattern(3, 2, 3);
    // The source values end at 136, so 0xEE (238) cannot come from them. The result must equal the
    // 8-bit source exactly, which leaves no room for the added byte or for rounding.
    EXPECT_EQ(Decode("a.png", datagen::WritePngPicture(rgb, 16, 0xEE)).Pixels, AsBgr(rgb));
    // Grey is refused for PNG although the JPEG decoder accepts it, as the next test shows.
    ExpectEmpty(Decode("b.png", datagen::WritePngPicture(Pattern(3, 2, 1))));
}

TEST(PictureDecodeTest, JpegDecodesColourCloselyAndGreyAsEqualChannels) {
    // One flat colour leaves no edges for the lossy coding to blur, so a tolerance of 4 per
    // channel is enough. Written as 200, 100, 30, it must be read back as 30, 100, 200.
    PictureData flat{16, 16, 3, {}};
    for (int32_t i = 0; i < 256; ++i) {
        flat.Pixels.insert(flat.Pixels.end(), {200, 100, 30});
    }
    const TPicture colour = Decode("a.jpeg", datagen::WriteJpegPicture(flat, 95));
    // The size is asserted before indexing, because a failed decode leaves Pixels empty and the
    // reads below would go out of range.
    ASSERT_EQ(colour.Pixels.size(), 256u * 3u);
    EXPECT_EQ(colour.BytesPerPixel, 3);
    EXPECT_NEAR(colour.Pixels[0], 30, 4);
    EXPECT_NEAR(colour.Pixels[1], 100, 4);
    EXPECT_NEAR(colour.Pixels[2], 200, 4);

    // One grey byte per pixel must become three, so 64 pixels give 192 bytes. Only equality
    // between the channels is checked, since the coding may change the grey values themselves.
    const PictureData greySource = Pattern(8, 8, 1);
    const TPicture grey = Decode("b.JPG", datagen::WriteJpegPicture(greySource, 95));
    ASSERT_EQ(grey.Pixels.size(), 64u * 3u);
    for (size_t i = 0; i < grey.Pixels.size(); i += 3) {
        EXPECT_EQ(grey.Pixels[i], grey.Pixels[i + 1]);
        EXPECT_EQ(grey.Pixels[i], grey.Pixels[i + 2]);
    }
}

// A PNG that lacks only part of its closing chunk still holds its whole pixel data, and a JPEG may
// lack just the last byte of its end marker; both must still give nothing. PSP is not in this list
// because some of its cuts are valid files with fewer channels.
TEST(PictureDecodeTest, EveryTruncatedFileGivesAnEmptyPicture) {
    const PictureData rgb = Pattern(4, 3, 3);
    const PictureData rgba = Pattern(3, 3, 4);
    datagen::TgaOptions rle;
    rle.RunLength = true;
    ExpectEveryTruncationEmpty("a.png", datagen::WritePngPicture(rgba));
    ExpectEveryTruncationEmpty("a.jpg", datagen::WriteJpegPicture(rgb));
    ExpectEveryTruncationEmpty("a.bmp", datagen::WriteBmpPicture(rgb));
    ExpectEveryTruncationEmpty("a.tga", datagen::WriteTgaPicture(rgba, {}));
    ExpectEveryTruncationEmpty("b.tga", datagen::WriteTgaPicture(rgba, rle));
    ExpectEveryTruncationEmpty("c.tga", datagen::WriteTgaMappedPicture({2, 2, {0, 1, 1, 0}, {1, 2, 3, 4, 5, 6}}, rle));
}

TEST(PictureDecodeTest, DamagedSizesGiveAnEmptyPictureWithoutAHugeAllocation) {
    std::vector<uint8_t> tga = datagen::WriteTgaPicture(Pattern(2, 2, 3), {});
    // Bytes 12 to 15 are width and height, low byte first. Both become 65535, which at 3 bytes per
    // pixel would ask for almost 12.9 billion bytes.
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
    ExpectEmpty(Decode("a.tga", tga));
    std::vector<uint8_t> bmp = datagen::WriteBmpPicture(Pattern(2, 2, 3));
    // Byte 21 is the top byte of the little-endian width, so 2 turns into 0x7F000002, or
    // 2130706434 pixels.
    bmp[21] = 0x7F;
    ExpectEmpty(Decode("a.bmp", bmp));
    std::vector<uint8_t> png = datagen::WritePngPicture(Pattern(2, 2, 3));
    // PNG numbers are big-endian and the height starts at byte 20, so this sets its top byte and
    // the height 2 becomes 268435458.
    png[20] = 0x10;
    ExpectEmpty(Decode("a.png", png));
    // The document size of the image attributes block.
    std::vector<uint8_t> psp = datagen::WritePspPicture(Pattern(2, 2, 4), {});
    // 36 and 14 step over the file header and the block header. Offsets 3 and 7 are the top bytes
    // of two little-endian 32-bit sizes, each of which goes from 2 to 1073741826.
    psp[36 + 14 + 3] = 0x40;
    psp[36 + 14 + 7] = 0x40;
    ExpectEmpty(Decode("a.psp", psp));
}

// The 18-byte header of an uncompressed true-colour TGA of 24 bits.
std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor) {
    // Type and bits are up to the caller: the tests use 3 with 8 bits for grey, 2 for plain colour
    // and 10 for run-length colour. Width and height are split low byte first, so 300 is stored as
    // 44, 1. In the descriptor 0x20 means the top row comes first and 0x10 means rows run right to
    // left.
    return {0,
            0,
            type,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(height >> 8),
            bits,
            descriptor};
}

// Expected lists 3 bytes per pixel from the top left, also for grey files that store a single
// byte.
struct TgaCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int32_t Width;
    int32_t Height;
    std::vector<uint8_t> Expected;
};

// Pixel k of the files below is the 3 bytes (k, k, k) in grey or (k, 0, 0) in colour, so the output order
// shows where each stored pixel went.
TEST(TgaReaderTest, OrientationRunLengthAndColourMapsPlaceEveryPixel) {
    auto withPixels = [](std::vector<uint8_t> header, const std::vector<uint8_t>& pixels) {
        header.insert(header.end(), pixels.begin(), pixels.end());
        return header;
    };
    // Byte 0 announces an image id of 5 bytes. The five 9s are that id and must be skipped,
    // leaving 4 and 6 as the two grey pixels.
    std::vector<uint8_t> withId = TgaHeader(3, 2, 1, 8, 0x20);
    withId[0] = 5;
    withId.insert(withId.end(), {9, 9, 9, 9, 9, 4, 6});
    datagen::TgaOptions topFirst;
    // Packet 0x83 has the run bit set and a count of 3, meaning 3 + 1 = 4 pixels, and 0x00 is one
    // literal pixel. 0xFF announces 128 pixels, but the picture takes only its 2. With first entry
    // 16, index 17 is entry 1, giving 4, 5, 6. Indexes 2 and 255 lie beyond a two-entry map, and
    // index 3 lies below first entry 4, so they turn black. The height of 3 tests a middle row
    // that stays in place when rows are flipped.
    const std::vector<TgaCase> cases = {
        {"bottom-up height 4",
         withPixels(TgaHeader(3, 1, 4, 8, 0), {0, 1, 2, 3}),
         1,
         4,
         {3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0}},
        {"bottom-up height 3", withPixels(TgaHeader(3, 1, 3, 8, 0), {0, 1, 2}), 1, 3, {2, 2, 2, 1, 1, 1, 0, 0, 0}},
        {"right to left",
         withPixels(TgaHeader(2, 4, 1, 24, 0x30), {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}),
         4,
         1,
         {4, 0, 0, 3, 0, 0, 2, 0, 0, 1, 0, 0}},
        {"run packet 0x83 gives four pixels",
         withPixels(TgaHeader(10, 5, 1, 24, 0x20), {0x83, 7, 8, 9, 0x00, 1, 2, 3}),
         5,
         1,
         {7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 1, 2, 3}},
        {"run packet cut at the last pixel",
         withPixels(TgaHeader(10, 2, 1, 24, 0x20), {0xFF, 5, 6, 7}),
         2,
         1,
         {5, 6, 7, 5, 6, 7}},
        {"image id skipped", withId, 2, 1, {4, 4, 4, 6, 6, 6}},
        {"first entry 16 maps 17 to entry 1",
         datagen::WriteTgaMappedPicture({2, 1, {17, 16}, {1, 2, 3, 4, 5, 6}, 16, 24}, topFirst),
         2,
         1,
         {4, 5, 6, 1, 2, 3}},
        {"index outside the map is black",
         datagen::WriteTgaMappedPicture({3, 1, {2, 0, 255}, {1, 2, 3, 4, 5, 6}, 0, 24}, topFirst),
         3,
         1,
         {0, 0, 0, 1, 2, 3, 0, 0, 0}},
        {"index below the first entry is black",
         datagen::WriteTgaMappedPicture({1, 1, {3}, {1, 2, 3}, 4, 24}, topFirst),
         1,
         1,
         {0, 0, 0}},
    };
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPicture picture = Decode("x.tga", c.Bytes);
        EXPECT_EQ(picture.Width, c.Width);
        EXPECT_EQ(picture.Height, c.Height);
        EXPECT_EQ(picture.BytesPerPixel, 3);
        EXPECT_EQ(picture.Pixels, c.Expected);
    }
}

TEST(TgaReaderTest, WrittenOrientationsAllComeOutTopRowFirst) {
    // The picture is not square and its pixels all differ, so a mirrored, flipped or transposed
    // result cannot match.
    const PictureData rgba = Pattern(3, 4, 4);
    for (bool topFirst : {false, true}) {
        for (bool rightToLeft : {false, true}) {
            for (bool runLength : {false, true}) {
                SCOPED_TRACE(std::to_string(topFirst) + std::to_string(rightToLeft) + std::to_string(runLength));
                // The options are run length, top row first and right to left, in that order, so
                // the trace text 010 means only right to left is on. The eight files store the
                // pixels differently and must decode identically.
                datagen::TgaOptions options{runLength, topFirst, rightToLeft, {1, 2, 3}};
                EXPECT_EQ(Decode("x.tga", datagen::WriteTgaPicture(rgba, options)).Pixels, AsBgr(rgba));
            }
        }
    }
}

TEST(TgaReaderTest, SixteenBitPicturesAreNotUsed) {
    std::vector<uint8_t> bytes = TgaHeader(2, 2, 1, 16, 0x20);
    // Two pixels of 16 bits need exactly these 4 bytes, so the file is complete and is refused for
    // its depth, not for missing data.
    bytes.insert(bytes.end(), {1, 2, 3, 4});
    ExpectEmpty(Decode("x.tga", bytes));
}

// Replaces the error dialog and the exit function, because the tests here drive the error count to
// the point where the program would stop, which must not end the test process.
class TgaPaletteReportTest : public ::testing::Test {
protected:
    struct SilentDialog : ErrorDialog {
        void ShowError(std::u16string_view) override {}
    };
    static void IgnoreExit(int) {}
    void SetUp() override {
        // The trace and error state is shared by the whole process, so counts left by earlier
        // tests have to go before the first load.
        ResetTraceAndErrorsForTesting();
        SetErrorDialog(&Dialog);
        SetExitFunction(&IgnoreExit);
    }
    void TearDown() override {
        // The hooks are removed before the fixture is destroyed, since the dialog pointer refers
        // to its own Dialog member.
        SetExitFunction(nullptr);
        SetErrorDialog(nullptr);
        ResetTraceAndErrorsForTesting();
    }
    SilentDialog Dialog;
    // A colour map of 16-bit entries, which the game cannot convert.
    const std::vector<uint8_t> Bytes =
        datagen::WriteTgaMappedPicture({2, 1, {0, 1}, {1, 2, 3, 4}, 0, 16}, datagen::TgaOptions{});
};

TEST_F(TgaPaletteReportTest, AnUnsupportedPaletteIsReportedOncePerFileAndLeavesThePictureEmpty) {
    TTGAImage tga;
    TMassFileStream stream("p.tga", Bytes);
    // Loading succeeds because the file is well formed; only the conversion refuses the 16-bit
    // map. Callers therefore have to check both results.
    ASSERT_TRUE(tga.LoadFromStream(stream));
    EXPECT_EQ(tga.ConvertTo24Bit(), TTGAConversion::UnsupportedPalette);
    // Without reporting once per name, the tenth load of a texture retried every frame would end the game.
    for (int i = 0; i < 20; ++i) {
        ExpectEmpty(Decode("Textures\\Same.tga", Bytes));
    }
    EXPECT_FALSE(ErrorStopFlag.load());
    // The twenty loads of Same.tga count once, and nine new names bring the total to ten reports,
    // at which the stop flag must be set.
    for (int i = 0; i < 9; ++i) {
        ExpectEmpty(Decode("Textures\\Other" + std::to_string(i) + ".tga", Bytes));
    }
    EXPECT_TRUE(ErrorStopFlag.load());
}

TEST(PspReaderTest, RawAndRunLengthLayersWithoutAlphaAreOpaque) {
    const PictureData rgba = Pattern(5, 3, 4);
    std::vector<uint8_t> expected = AsBgr(rgba);
    // Every fourth byte is alpha. The source alpha ends at 249, so 255 can only come from the
    // decoder filling in the missing channel.
    for (size_t i = 3; i < expected.size(); i += 4) {
        expected[i] = 255;
    }
    for (bool runLength : {false, true}) {
        SCOPED_TRACE(runLength);
        const TPicture picture = Decode("x.psp", datagen::WritePspPicture(rgba, {runLength, 3}));
        EXPECT_EQ(picture.BytesPerPixel, 4);
        EXPECT_EQ(picture.Pixels, expected);
    }
}

TEST(PspReaderTest, LongRunsAndLiteralsCrossNoRowAndCutsInsideAChannelGiveNothing) {
    // Rows of 200 equal bytes and rows of all-different bytes need several packets per row.
    PictureData rgba{200, 3, 4, {}};
    // Rows 0 and 2 hold 5 and 85 throughout, while row 1 counts from 0 to 199. Going from a run to
    // a literal row and back shows a packet that spills over a row end.
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const uint8_t v = static_cast<uint8_t>(y == 1 ? x : 40 * y + 5);
            rgba.Pixels.insert(rgba.Pixels.end(), {v, static_cast<uint8_t>(v + 1), 9, static_cast<uint8_t>(255 - v)});
        }
    }
    const std::vector<uint8_t> bytes = datagen::WritePspPicture(rgba, {true, 4});
    EXPECT_EQ(Decode("x.psp", bytes).Pixels, AsBgr(rgba));
    // Every cut: nothing outside the data is touched; a cut that ends inside a channel or a header fails,
    // and a cut at a channel's end is a layer with fewer channels.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const TPicture picture =
            Decode("x.psp", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        // A cut may still decode, but then it must fill the whole 2400 bytes: a shorter file may
        // lose a channel, never rows.
        if (!picture.Pixels.empty()) {
            EXPECT_EQ(picture.Pixels.size(), 200u * 3u * 4u);
        }
        // Covers the cuts that lack 2 to 39 bytes at the end, which must come out empty.
        if (size < bytes.size() - 1 && size > bytes.size() - 40) {
            ExpectEmpty(picture);
        }
    }
}

TEST(PspReaderTest, AnUnknownCompressionGivesNoPixels) {
    std::vector<uint8_t> bytes = datagen::WritePspPicture(Pattern(2, 2, 4), {});
    // Selects the compression field of the image attributes block, after the same 36 and 14 bytes
    // of headers.
    bytes[36 + 14 + 17] = 2;
    TPSPImage psp;
    TMassFileStream stream("x.psp", bytes);
    // The stream loads without error although no pixels result, so success alone does not mean
    // there is a picture; Pixels has to be checked too.
    EXPECT_TRUE(psp.LoadFromStream(stream));
    EXPECT_TRUE(psp.Pixels.empty());
    ExpectEmpty(Decode("x.psp", bytes));
}

} // namespace
} // namespace wx
