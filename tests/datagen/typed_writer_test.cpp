/*
 * Pins down the exact bytes that TypedWriter and RlePack produce. The writer tests run tables of
 * small calls, each on a fresh writer, and compare the result with bytes spelled out by hand, so a
 * changed byte order, length prefix or padding shows up as a difference. RlePack is tested twice:
 * against known packed forms around its length limits, and by packing pseudo-random channels,
 * unpacking them with a separate reader and walking their control bytes. Repeat, Counting and Join
 * build long inputs and expected values for the first of these.
 */
#include "datagen/typed_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace wx::datagen {
namespace {

using Bytes = std::vector<uint8_t>;

// One table row: Write gets an empty writer, and Expected is everything that must be in it
// afterwards, length prefixes included.
struct EncodingCase {
    std::string Name;
    std::function<void(TypedWriter&)> Write;
    Bytes Expected;
};

TEST(TypedWriter, WritesEveryEncodingLittleEndianWithoutPadding) {
    // Multi-byte values mostly use bytes that differ, so that a swapped order cannot pass. A wide
    // string is prefixed with its UTF-16 code units, not its characters or bytes: the emoji
    // becomes the pair D83D DE00, which makes 4 units and 8 bytes after the prefix. A packed
    // colour holds alpha in its top byte, so 0x44112233 is written as 11 22 33 44.
    const std::vector<EncodingCase> cases = {
        {"byte", [](TypedWriter& w) { w.Byte(0xAB); }, {0xAB}},
        {"bool true", [](TypedWriter& w) { w.Bool(true); }, {0x01}},
        {"bool false", [](TypedWriter& w) { w.Bool(false); }, {0x00}},
        {"negative int16", [](TypedWriter& w) { w.Int16(-2); }, {0xFE, 0xFF}},
        {"word", [](TypedWriter& w) { w.Word(0x1234); }, {0x34, 0x12}},
        {"negative int32", [](TypedWriter& w) { w.Int32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int32", [](TypedWriter& w) { w.Int32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"cardinal", [](TypedWriter& w) { w.Cardinal(0xDEADBEEF); }, {0xEF, 0xBE, 0xAD, 0xDE}},
        {"single one", [](TypedWriter& w) { w.Single(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"negative single", [](TypedWriter& w) { w.Single(-2.5f); }, {0x00, 0x00, 0x20, 0xC0}},
        {"raw8", [](TypedWriter& w) { w.Raw8(0x0102030405060708); }, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"double", [](TypedWriter& w) { w.Double(1.0); }, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {"string", [](TypedWriter& w) { w.String("ab"); }, {0x02, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"empty string", [](TypedWriter& w) { w.String(""); }, {0x00, 0x00, 0x00, 0x00}},
        {"wide string counts code units",
         [](TypedWriter& w) { w.WideString(u"A\u00DF\U0001F600"); },
         {0x04, 0x00, 0x00, 0x00, 0x41, 0x00, 0xDF, 0x00, 0x3D, 0xD8, 0x00, 0xDE}},
        {"colour as red, green, blue, alpha", [](TypedWriter& w) { w.Color(0x44112233); }, {0x11, 0x22, 0x33, 0x44}},
        {"float colour as red, green, blue, alpha",
         [](TypedWriter& w) { w.Color4f(0.5f, 0.25f, 1.0f, 0.0f); },
         {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00}},
        {"reserved bytes", [](TypedWriter& w) { w.Zeros(3); }, {0x00, 0x00, 0x00}},
        {"raw bytes",
         [](TypedWriter& w) {
             // Bytes adds no length prefix, unlike String, so the reader has to know the length.
             const uint8_t raw[] = {9, 8, 7};
             w.Bytes(raw, sizeof raw);
         },
         {9, 8, 7}},
        {"fields follow each other", [](TypedWriter& w) { w.Byte(1).Word(2).Byte(3); }, {0x01, 0x02, 0x00, 0x03}},
        {"run-length image of every channel",
         [](TypedWriter& w) {
             // Each channel is packed on its own behind the byte length of its packed form. Red is
             // 11 11 11, a run that packs to the 2 bytes 82 11; blue is 33 33 99, which has no run
             // of three and stays literal as the 4 bytes 03 33 33 99.
             const uint32_t colours[] = {0x44112233, 0x44112233, 0x44112299};
             w.RleImage(colours);
         },
         {0x03, 0x00, 0x00, 0x00,                         // element count
          0x01, 0x01, 0x01, 0x01,                         // presence: red, green, blue, alpha
          0x02, 0x00, 0x00, 0x00, 0x82, 0x11,             // red
          0x02, 0x00, 0x00, 0x00, 0x82, 0x22,             // green
          0x04, 0x00, 0x00, 0x00, 0x03, 0x33, 0x33, 0x99, // blue
          0x02, 0x00, 0x00, 0x00, 0x82, 0x44}},           // alpha
        {"run-length image of chosen channels",
         [](TypedWriter& w) {
             // A channel that is left out has a 0 presence byte and no length or data. Here green
             // is 0x00 and alpha 0x80, each packed as one literal: 01 00 and 01 80.
             const uint32_t colours[] = {0x80FF0001};
             w.RleImage(colours, RleChannels{.Red = false, .Green = true, .Blue = false, .Alpha = true});
         },
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x02, 0x00,
          0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x80}},
        {"run-length image without elements",
         [](TypedWriter& w) {
             // With no elements a chosen channel still writes its length, so the result is the
             // count 0, four presence bytes and the length 0 for red: 12 bytes.
             w.RleImage({}, RleChannels{.Red = true, .Green = false, .Blue = false, .Alpha = false});
         },
         {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const EncodingCase& c : cases) {
        TypedWriter writer;
        c.Write(writer);
        EXPECT_EQ(writer.Data(), c.Expected) << c.Name;
        EXPECT_EQ(writer.Size(), c.Expected.size()) << c.Name;
    }
}

TEST(TypedWriter, TakeHandsOverTheBytesAndLeavesTheWriterEmpty) {
    TypedWriter writer;
    writer.Word(0x0102);
    EXPECT_EQ(writer.Take(), (Bytes{0x02, 0x01}));
    EXPECT_EQ(writer.Size(), 0u);
}

// A patch needs all four bytes inside the written data, so with 6 bytes the last offset that works
// is 2.
TEST(TypedWriter, PatchInt32ChangesOnlyFourBytesInsideWhatWasWritten) {
    struct PatchCase {
        size_t Offset;
        bool Patched;
        Bytes Expected;
    };
    // The last offset guards against overflow: adding 4 to the maximum minus 1 wraps round to 2,
    // which would pass a plain comparison with the size.
    const std::vector<PatchCase> cases = {
        {0, true, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {2, true, {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {3, false, Bytes(6, 0)},
        {6, false, Bytes(6, 0)},
        {std::numeric_limits<size_t>::max() - 1, false, Bytes(6, 0)},
    };
    for (const PatchCase& c : cases) {
        TypedWriter writer;
        writer.Zeros(6);
        EXPECT_EQ(writer.PatchInt32(c.Offset, -1), c.Patched) << c.Offset;
        // Also checked after a refused patch, which must leave the data untouched.
        EXPECT_EQ(writer.Data(), c.Expected) << c.Offset;
    }
}

Bytes Repeat(uint8_t value, size_t count) {
    return Bytes(count, value);
}

// Up to 256 bytes no value repeats, so the packer finds no run and has to use literal groups.
Bytes Counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
    }
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// A literal group of n bytes has the control byte n, a run of n equal bytes has 127 + n: 3 gives
// 0x82 and 126 gives 0xFD. What is left after a longest run is judged afresh, so 128 equal bytes
// end in two literals, but 129 end in a second run.
TEST(RlePack, PacksRunsOfThreeTo126AndLiteralGroupsOfUpTo126) {
    struct PackCase {
        std::string Name;
        Bytes Channel;
        Bytes Packed;
    };
    const std::vector<PackCase> cases = {
        {"nothing", {}, {}},
        {"one byte", {7}, {0x01, 7}},
        {"two equal bytes stay literal", {7, 7}, {0x02, 7, 7}},
        {"three equal bytes are a run", {7, 7, 7}, {0x82, 7}},
        {"run then literals", {7, 7, 7, 1, 2}, {0x82, 7, 0x02, 1, 2}},
        {"literals then run", {1, 2, 3, 3, 3}, {0x02, 1, 2, 0x82, 3}},
        {"run between literals", {1, 3, 3, 3, 2}, {0x01, 1, 0x82, 3, 0x01, 2}},
        {"longest run", Repeat(5, 126), {0xFD, 5}},
        {"run one longer than the longest", Repeat(5, 127), {0xFD, 5, 0x01, 5}},
        {"run two longer than the longest", Repeat(5, 128), {0xFD, 5, 0x02, 5, 5}},
        {"run three longer than the longest", Repeat(5, 129), {0xFD, 5, 0x82, 5}},
        {"longest literal group", Counting(126), Join({{0x7E}, Counting(126)})},
        {"literal group one longer than the longest", Counting(127), Join({{0x7E}, Counting(126), {0x01, 126}})},
    };
    for (const PackCase& c : cases) {
        EXPECT_EQ(RlePack(c.Channel), c.Packed) << c.Name;
    }
}

// Unpacks as the game reads a channel: a control byte of 128 or more repeats the next byte (c - 128) + 1
// times, a smaller one copies the next c bytes.
Bytes Unpack(const Bytes& packed, size_t targetLength) {
    Bytes target;
    size_t source = 0;
    // Stops at the target length even if packed bytes remain, so trailing data does not show up in
    // the result.
    while (source < packed.size() && target.size() < targetLength) {
        const uint8_t control = packed[source];
        if (control >= 128) {
            if (source + 1 >= packed.size()) {
                break;
            }
            target.insert(target.end(), static_cast<size_t>(control - 128) + 1, packed[source + 1]);
            source += 2;
        } else {
            // A literal group cut off by the end of the data gives only the bytes that are there.
            // The source still moves on by the full count, which ends the loop; a control byte of
            // 0 copies nothing and moves on by one.
            const size_t count = std::min<size_t>(control, packed.size() - source - 1);
            target.insert(target.end(), packed.begin() + static_cast<std::ptrdiff_t>(source + 1),
                          packed.begin() + static_cast<std::ptrdiff_t>(source + 1 + count));
            source += static_cast<size_t>(control) + 1;
        }
    }
    return target;
}

TEST(RlePack, EveryPackedChannelUnpacksToItselfUsingOnlyPreferredControlBytes) {
    // The fixed seed makes every run test the same channels, so a reported round can be
    // reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 134775813u + 1u;
        // Scales the 32-bit seed to 0 .. below - 1 by keeping the high half of the product. The
        // first call turns the seed into 1655067934, and next(12) then gives 4.
        return static_cast<uint32_t>((static_cast<uint64_t>(seed) * below) >> 32);
    };
    for (int round = 0; round < 200; ++round) {
        Bytes channel;
        // May be 0, which covers the empty channel.
        const uint32_t pieces = next(12);
        for (uint32_t p = 0; p < pieces; ++p) {
            const uint32_t length = next(300) + 1;
            // Pieces of up to 300 bytes pass the limit of 126, so groups must be split. The
            // literal pieces draw from four values only, so short runs also turn up by chance
            // inside them.
            const bool run = next(2) == 0;
            for (uint32_t i = 0; i < length; ++i) {
                channel.push_back(static_cast<uint8_t>(run ? 42 : next(4)));
            }
        }
        const Bytes packed = RlePack(channel);
        ASSERT_EQ(Unpack(packed, channel.size()), channel) << "round " << round;
        for (size_t source = 0; source < packed.size();) {
            const uint8_t control = packed[source];
            // Runs of 3 to 126 give 130 .. 253. Unpack would also accept 0, 127, 128, 129, 254 and
            // 255, so the round trip alone would not notice the packer using them.
            const bool isRun = control >= 130 && control <= 253;
            ASSERT_TRUE(isRun || (control >= 1 && control <= 126)) << "round " << round << " control " << +control;
            source += isRun ? 2 : static_cast<size_t>(control) + 1;
        }
    }
}

} // namespace
} // namespace wx::datagen
