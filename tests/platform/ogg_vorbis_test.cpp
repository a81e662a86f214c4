/*
 * Checks DecodeOggVorbis and EstimateOggSampleCount on Ogg Vorbis files built in memory, so no
 * sample files are needed. PCM goes through WriteOggVorbis, the bytes are then cut, padded,
 * damaged or joined, and the decoder's answer is compared with the input or with a decode of the
 * untouched file. Because the codec is lossy, comparison with the input uses a tolerance, while
 * two decodes of the same stream must match sample for sample. Pages is the base of the structural
 * tests: WithoutPage and HeadersEnd use its byte ranges to remove one page or to find where audio
 * begins.
 */
#include "platform/ogg_vorbis.h"

#include "datagen/ogg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace wx {
namespace {

using datagen::SinePcm;
using datagen::WriteOggVorbis;

// The root-mean-square difference between decoded and original, over the frames both hold.
double RmsError(const std::vector<int16_t>& decoded, const std::vector<int16_t>& original) {
    // Taking the shorter length keeps the loop inside both buffers, so a wrong length goes
    // unnoticed here and has to be checked separately.
    const size_t n = std::min(decoded.size(), original.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(decoded[i]) - static_cast<double>(original[i]);
        sum += d * d;
    }
    // With nothing to compare, the huge value makes an upper-limit check fail, so an empty decode
    // cannot pass as a perfect match.
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 1e9;
}

struct SineCase {
    const char* Name;
    int32_t Channels;
    int32_t Rate;
    int64_t Frames;
};

// GoogleTest finds this overload through the argument's namespace and shows the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const SineCase& c, std::ostream* out) {
    *out << c.Name;
}

class DecodingASine : public testing::TestWithParam<SineCase> {};

TEST_P(DecodingASine, GivesTheEncodedFormatLengthAndWaveform) {
    const SineCase& c = GetParam();
    const std::vector<int16_t> original = SinePcm(c.Frames, c.Channels, c.Rate, 440.0, 12000.0);
    const std::vector<uint8_t> file = WriteOggVorbis(original, c.Channels, c.Rate, 0.5f);
    ASSERT_FALSE(file.empty());

    const std::optional<TPcmData> pcm = DecodeOggVorbis(file);
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->Channels, c.Channels);
    EXPECT_EQ(pcm->Rate, c.Rate);
    EXPECT_EQ(pcm->Frames(), c.Frames);
    // The limit is 600 sample steps. It leaves room for coding loss, but not for swapped channels
    // of different content, a shifted start or a wrong scale.
    EXPECT_LT(RmsError(pcm->Samples, original), 12000.0 * 0.05);
    EXPECT_EQ(EstimateOggSampleCount(file), c.Frames);
}

// Frames count once per channel, so stereo22050 carries 30000 frames in 60000 samples. The names
// become part of the test names, where GoogleTest accepts only letters, digits and underscores,
// and they must differ from each other.
INSTANTIATE_TEST_SUITE_P(Cases, DecodingASine,
                         testing::Values(SineCase{"mono44100", 1, 44100, 44100},
                                         SineCase{"stereo22050", 2, 22050, 30000},
                                         SineCase{"stereo48000Short", 2, 48000, 1000},
                                         SineCase{"mono8000", 1, 8000, 12345}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Holds 4410 frames, a tenth of a second, for whatever channel count is asked. The test of the
// length cap relies on that number.
std::vector<uint8_t> SmallFile(int32_t channels = 1) {
    return WriteOggVorbis(SinePcm(4410, channels, 44100, 1000.0, 8000.0), channels, 44100, 0.1f);
}

TEST(OggDecoding, BytesAfterTheEndOfStreamPageAreIgnored) {
    const std::vector<uint8_t> file = SmallFile();
    const std::optional<TPcmData> plain = DecodeOggVorbis(file);
    ASSERT_TRUE(plain.has_value());

    // 13,000 trailing zeros also hide the last page from the size estimate: the decoder then grows its
    // output as it goes and still decodes everything.
    std::vector<uint8_t> padded = file;
    padded.resize(file.size() + 13000, 0);
    EXPECT_EQ(EstimateOggSampleCount(padded), 0);
    const std::optional<TPcmData> fromPadded = DecodeOggVorbis(padded);
    ASSERT_TRUE(fromPadded.has_value());
    EXPECT_EQ(fromPadded->Samples, plain->Samples);

    // A stray page header with an absurd granule position is an implausible estimate, not an allocation.
    std::vector<uint8_t> lying = file;
    // After the capture pattern come a version and a flag byte, then the granule position as eight
    // bytes, lowest first: ff ff ff 7f 00 00 00 00 reads as 0x7fffffff. The fragment stops after
    // 14 bytes, so it is no complete page.
    const uint8_t fake[] = {'O', 'g', 'g', 'S', 0, 0, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0};
    lying.insert(lying.end(), std::begin(fake), std::end(fake));
    EXPECT_EQ(EstimateOggSampleCount(lying), 0x7fffffff);
    const std::optional<TPcmData> fromLying = DecodeOggVorbis(lying);
    ASSERT_TRUE(fromLying.has_value());
    EXPECT_EQ(fromLying->Samples, plain->Samples);
    // Believing the estimate would reserve more than two thousand million samples. A capacity
    // under 1,048,576 shows that the output was sized without it.
    EXPECT_LT(fromLying->Samples.capacity(), size_t{1} << 20);
}

TEST(OggDecoding, DamagedOrForeignDataFails) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> garbage(20000);
    for (auto& b : garbage) {
        b = static_cast<uint8_t>(random());
    }
    EXPECT_FALSE(DecodeOggVorbis(garbage).has_value());
    EXPECT_FALSE(DecodeOggVorbis({}).has_value());

    const std::vector<uint8_t> file = SmallFile();
    // Leading junk before the first page.
    std::vector<uint8_t> prefixed(16 + file.size(), 'x');
    // The first 16 bytes stay 'x' and the intact file follows, so the only thing wrong is where
    // the stream starts.
    std::copy(file.begin(), file.end(), prefixed.begin() + 16);
    EXPECT_FALSE(DecodeOggVorbis(prefixed).has_value());

    // A flipped byte anywhere breaks a page checksum, so the stream has a gap or no headers.
    for (size_t at = 30; at < file.size(); at += 97) {
        std::vector<uint8_t> damaged = file;
        // XOR with a nonzero value is certain to change the byte, whatever it held: 0x00 becomes
        // 0x55 and 0x55 becomes 0x00.
        damaged[at] ^= 0x55;
        EXPECT_FALSE(DecodeOggVorbis(damaged).has_value()) << "damaged at " << at;
    }
}

// The byte ranges of the pages of a file, from their headers.
std::vector<std::pair<size_t, size_t>> Pages(const std::vector<uint8_t>& file) {
    std::vector<std::pair<size_t, size_t>> pages;
    size_t at = 0;
    // A page header has 27 fixed bytes, so a shorter remainder cannot be a page and is left out.
    // Each turn advances by at least 27, which guarantees that the loop ends even on odd data.
    while (at + 27 <= file.size()) {
        // Byte 26 counts the entries of the segment table that follows, and the sum of those
        // entries is the size of the page body. One entry of 30 gives 27 + 1 + 30 = 58 bytes.
        const size_t segments = file[at + 26];
        size_t length = 27 + segments;
        for (size_t s = 0; s < segments && at + 27 + s < file.size(); ++s) {
            length += file[at + 27 + s];
        }
        // A page cut off by the end of the file is recorded with the bytes that are there, so a
        // range stays inside the file.
        pages.emplace_back(at, std::min(length, file.size() - at));
        at += length;
    }
    return pages;
}

std::vector<uint8_t> WithoutPage(const std::vector<uint8_t>& file, size_t page) {
    // The index counts from 0, and at() throws for a page that does not exist. The remaining pages
    // keep their sequence numbers, which is how a reader can notice the gap.
    const auto [at, length] = Pages(file).at(page);
    std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<ptrdiff_t>(at));
    out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(at + length), file.end());
    return out;
}

TEST(OggDecoding, AMissingPageFailsTheFileUnlessItIsTheLastOne) {
    // Noise, so that the audio needs many pages.
    std::mt19937 random(3);
    std::vector<int16_t> noise(44100);
    for (auto& v : noise) {
        // The conversion to int comes before the subtraction, because unsigned arithmetic would
        // wrap below zero. Values run from -8000 to 7999.
        v = static_cast<int16_t>(static_cast<int>(random() % 16000) - 8000);
    }
    const std::vector<uint8_t> file = WriteOggVorbis(noise, 1, 44100, 0.4f);
    const size_t pageCount = Pages(file).size();
    ASSERT_GE(pageCount, 5u); // identification, comment and setup, at least three of audio
    const std::optional<TPcmData> whole = DecodeOggVorbis(file);
    ASSERT_TRUE(whole.has_value());
    EXPECT_FALSE(DecodeOggVorbis(WithoutPage(file, 1)).has_value()) << "headers";
    // With five pages this removes index 3, neither the first audio page (2) nor the last (4).
    // From five pages up at least one page follows the gap, and that page reveals it.
    EXPECT_FALSE(DecodeOggVorbis(WithoutPage(file, pageCount / 2 + 1)).has_value()) << "audio";
    // Without its end-of-stream page the stream simply ends early.
    const std::optional<TPcmData> endless = DecodeOggVorbis(WithoutPage(file, pageCount - 1));
    ASSERT_TRUE(endless.has_value()) << "end of stream";
    EXPECT_GT(endless->Frames(), 0);
    EXPECT_LT(endless->Frames(), whole->Frames());
}

// Where the header pages of a file end: the identification header has a page of its own, the comment and
// the setup header share the next one.
size_t HeadersEnd(const std::vector<uint8_t>& file) {
    const auto pages = Pages(file);
    return pages.size() < 2 ? file.size() : pages[1].first + pages[1].second;
}

bool IsPrefixOf(const std::vector<int16_t>& part, const std::vector<int16_t>& whole) {
    // The size test has to come first: std::equal reads as many elements from whole as part has.
    // An empty part counts as a prefix.
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST(OggDecoding, ACutFileFailsOnlyBeforeItsHeadersAreCompleteAndOtherwiseKeepsWhatItHolds) {
    const std::vector<uint8_t> file = SmallFile(2);
    const std::optional<TPcmData> whole = DecodeOggVorbis(file);
    ASSERT_TRUE(whole.has_value());
    const size_t headersEnd = HeadersEnd(file);
    // Ensures that the loop below reaches both outcomes, cuts inside the headers and cuts after
    // them.
    ASSERT_LT(headersEnd, file.size());
    int64_t previousFrames = 0;
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(testing::Message() << "cut at " << length << " of " << file.size());
        const std::optional<TPcmData> cut = DecodeOggVorbis(std::span<const uint8_t>(file.data(), length));
        if (length < headersEnd) {
            EXPECT_FALSE(cut.has_value());
            continue;
        }
        ASSERT_TRUE(cut.has_value());
        EXPECT_EQ(cut->Channels, 2);
        EXPECT_EQ(cut->Rate, 44100);
        // Each byte more can only add frames, and they are the frames of the whole file.
        EXPECT_GE(cut->Frames(), previousFrames);
        EXPECT_TRUE(IsPrefixOf(cut->Samples, whole->Samples));
        previousFrames = cut->Frames();
    }
    // The last cut lacks a single byte, which leaves the final page incomplete, so its frames must
    // be missing.
    EXPECT_LT(previousFrames, whole->Frames()) << "the last page holds frames of its own";
}

TEST(OggDecoding, AStreamWithHeadersAndNoAudioHasNoFrames) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> File;
    };
    const std::vector<uint8_t> file = SmallFile(1);
    const std::vector<Case> cases = {
        {"the header pages alone",
         std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(HeadersEnd(file)))},
        {"a file written from no samples", WriteOggVorbis({}, 1, 22050)},
    };
    for (const Case& c : cases) {
        // An empty file would mean that the writer failed, and the decoder would then be blamed
        // for it.
        ASSERT_FALSE(c.File.empty()) << c.Name;
        const std::optional<TPcmData> pcm = DecodeOggVorbis(c.File);
        ASSERT_TRUE(pcm.has_value()) << c.Name;
        // Zero frames is a successful result here, distinct from the empty optional that reports a
        // failure.
        EXPECT_EQ(pcm->Frames(), 0) << c.Name;
        EXPECT_EQ(pcm->Channels, 1) << c.Name;
    }
}

TEST(OggDecoding, OnlyTheFirstOfChainedStreamsIsDecoded) {
    // The streams differ in channels, rate and length, so the result tells which one was decoded.
    // Two channels and 3000 frames can only be the first alone; joining both would give more
    // frames.
    const std::vector<uint8_t> first = WriteOggVorbis(SinePcm(3000, 2, 44100, 440.0, 8000.0), 2, 44100, 0.4f, 1);
    const std::vector<uint8_t> second = WriteOggVorbis(SinePcm(9000, 1, 22050, 440.0, 8000.0), 1, 22050, 0.4f, 2);
    std::vector<uint8_t> chained = first;
    chained.insert(chained.end(), second.begin(), second.end());
    const std::optional<TPcmData> pcm = DecodeOggVorbis(chained);
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->Channels, 2);
    EXPECT_EQ(pcm->Frames(), 3000);
}

TEST(OggDecoding, OnlyMonoAndStereoAreAccepted) {
    const std::vector<uint8_t> file = SmallFile(3);
    // The writer does accept three channels, so the failure below is the decoder's own refusal.
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(DecodeOggVorbis(file).has_value());
}

TEST(OggDecoding, AStreamLongerThanTheCapKeepsItsFirstPart) {
    const std::vector<uint8_t> file = SmallFile(2);
    // The cap counts samples, not frames: 4410 * 2 is exactly the length of this stereo file, so
    // nothing is lost at the boundary.
    const std::optional<TPcmData> whole = DecodeOggVorbis(file, 4410 * 2);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->Frames(), 4410);
    // An odd cap keeps whole frames only.
    const std::optional<TPcmData> part = DecodeOggVorbis(file, 1000 * 2 + 1);
    ASSERT_TRUE(part.has_value());
    // 2001 samples hold 1000 stereo frames and one left-over sample, which must be dropped to keep
    // the channels in step.
    EXPECT_EQ(part->Frames(), 1000);
    EXPECT_TRUE(IsPrefixOf(part->Samples, whole->Samples));
}

TEST(OggDecoding, OvershootingSamplesAreHeldAtFullScale) {
    // A full-scale square wave makes the codec overshoot beyond +-1.0; held values keep their sign.
    std::vector<int16_t> square;
    for (int i = 0; i < 22050; ++i) {
        // The sign changes every 50 samples, so one period takes 100: samples 0 to 49 are high and
        // 50 to 99 low.
        square.push_back(static_cast<int16_t>((i / 50) % 2 == 0 ? 32767 : -32768));
    }
    const std::optional<TPcmData> pcm = DecodeOggVorbis(WriteOggVorbis(square, 1, 44100, 0.3f));
    ASSERT_TRUE(pcm.has_value());
    int atTop = 0;
    for (size_t i = 1000; i < square.size() - 1000; ++i) {
        const int phase = static_cast<int>(i % 100);
        // Only the middle of each half period is checked, since the codec rings around the jumps.
        // Sample 1020 has phase 20 and must be high, sample 1070 has phase 70 and must be low. An
        // overshoot that wrapped around would show the opposite sign.
        if (phase > 10 && phase < 40) {
            EXPECT_GT(pcm->Samples[i], 16000) << i;
        } else if (phase > 60 && phase < 90) {
            EXPECT_LT(pcm->Samples[i], -16000) << i;
        }
        atTop += pcm->Samples[i] == 32767 || pcm->Samples[i] == -32768 ? 1 : 0;
    }
    // Without samples at the limits there would have been no overshoot to hold, and the sign
    // checks would prove little.
    EXPECT_GT(atTop, 0);
}

TEST(OggSizeEstimate, ReadsTheGranuleOfAPageNearTheEnd) {
    std::vector<uint8_t> bytes(1000, 0);
    // The granule bytes 0x39 0x30 are lowest first, so they read as 0x3039 = 12345.
    const uint8_t page[] = {'O', 'g', 'g', 'S', 0, 4, 0x39, 0x30, 0, 0, 0, 0, 0, 0};
    std::memcpy(bytes.data() + 900, page, sizeof page);
    EXPECT_EQ(EstimateOggSampleCount(bytes), 12345);
    // The first 200 bytes end long before the page at offset 900, so there is no granule to read.
    EXPECT_EQ(EstimateOggSampleCount(std::span<const uint8_t>(bytes.data(), 200)), 0);
    EXPECT_EQ(EstimateOggSampleCount({}), 0);
}

} // namespace
} // namespace wx
