/*
 * Checks the typed reads of TMassFileStream, the unpacking of run-length colour channels, the
 * helpers that write and read the same encodings on other streams, and the cutting of a path to
 * its base name. Many tests are tables in which a case pairs stored bytes with the expected
 * outcome, and one loop builds a stream for each case and compares. The input is either a byte
 * list written by hand, which pins the stored layout, or the output of datagen::TypedWriter, which
 * is read back. A sentinel placed behind the input proves that a read consumed neither too few nor
 * too many bytes.
 */
#include "core/mass_file_stream.h"

#include "datagen/typed_writer.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace wx {
namespace {

using Bytes = std::vector<uint8_t>;

// A byte no case reads, placed after each case's bytes to show where the next read starts.
constexpr uint8_t Sentinel = 0x5A;

// Gives no prefix and no leading zeros, so expected texts must leave them out: 0x0807060504030201
// becomes "807060504030201".
std::string Hex(uint64_t value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

// Works on single UTF-16 units: those below 128 stay as characters and others become hex in angle
// brackets, so 0x03A9 gives "<3a9>". A surrogate pair would appear as two bracketed units.
std::string Narrow(const std::u16string& text) {
    std::string result;
    for (char16_t unit : text) {
        result += unit < 128 ? std::string(1, static_cast<char>(unit)) : "<" + Hex(unit) + ">";
    }
    return result;
}

// Stores the lowest byte first whatever the byte order of the machine. A negative length keeps its
// two's complement form, so -1 becomes four 0xFF bytes.
Bytes LengthField(int32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
}

// Takes the first part by value, so the caller's bytes stay unchanged and calls can be nested.
Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One encoding to read. Read turns the value into text so that every type fits the same table, and
// Width is the number of bytes by which the read must move the position, which is less than the
// size of Stored when a length is refused.
struct EncodingCase {
    const char* Name;
    Bytes Stored;
    std::function<std::string(TMassFileStream&)> Read;
    std::string Expected;
    int32_t Width;
};

TEST(TypedStream, ReadsEveryEncodingWithItsWidthAndByteOrder) {
    Bytes megabyte(static_cast<size_t>(MaxStringLength), 'm');
    const std::vector<EncodingCase> cases = {
        {"byte", {0xFF}, [](TMassFileStream& s) { return std::to_string(s.ReadByteValue()); }, "255", 1},
        {"char",
         {'W'},
         [](TMassFileStream& s) {
             char c;
             s.ReadChar(c);
             return std::string(1, c);
         },
         "W",
         1},
        {"Boolean of any non-zero byte",
         {0x02},
         [](TMassFileStream& s) { return std::to_string(s.ReadBoolean()); },
         "1",
         1},
        {"Boolean zero", {0x00}, [](TMassFileStream& s) { return std::to_string(s.ReadBoolean()); }, "0", 1},
        {"Int16", {0xFE, 0xFF}, [](TMassFileStream& s) { return std::to_string(s.ReadSmallIntValue()); }, "-2", 2},
        {"word",
         {0xFE, 0xFF},
         [](TMassFileStream& s) {
             // The bytes are those of the Int16 case, so only the signedness differs: 0xFFFE is -2
             // there and 65534 here.
             uint16_t v;
             s.ReadWord(v);
             return std::to_string(v);
         },
         "65534",
         2},
        {"Int32",
         {0xFE, 0xFF, 0xFF, 0x7F},
         [](TMassFileStream& s) { return std::to_string(s.ReadIntegerValue()); },
         "2147483646",
         4},
        {"negative Int32",
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](TMassFileStream& s) {
             int32_t v;
             s.ReadInteger(v);
             return std::to_string(v);
         },
         "-2",
         4},
        {"Cardinal",
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](TMassFileStream& s) {
             uint32_t v;
             s.ReadCardinal(v);
             return std::to_string(v);
         },
         "4294967294",
         4},
        {"Single",
         {0x00, 0x00, 0xC0, 0xBF},
         [](TMassFileStream& s) {
             // The bytes form 0xBFC00000, which is exactly -1.5 in IEEE single precision, so
             // comparing the printed text involves no rounding.
             float v;
             s.ReadSingle(v);
             return std::to_string(static_cast<double>(v));
         },
         "-1.500000",
         4},
        {"colour red, green, blue, alpha into the packed colour",
         {0x11, 0x22, 0x33, 0x44},
         [](TMassFileStream& s) {
             // The channels are rearranged, not just loaded as one integer: 11 22 33 44 would then
             // give 0x44332211, while the packed colour keeps alpha on top and blue in the lowest
             // byte.
             uint32_t v;
             s.ReadColor(v);
             return Hex(v);
         },
         "44112233",
         4},
        {"8 raw bytes",
         {1, 2, 3, 4, 5, 6, 7, 8},
         [](TMassFileStream& s) {
             uint64_t v;
             s.Read8(v);
             return Hex(v);
         },
         "807060504030201",
         8},
        {"8 raw bytes as a Double",
         {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
         [](TMassFileStream& s) {
             // Read8 fills any of the eight-byte types used here with the raw bits;
             // 0x3FF8000000000000 is 1.5 as a double.
             double v;
             s.Read8(v);
             return std::to_string(v);
         },
         "1.500000",
         8},
        {"float colour red, green, blue, alpha into blue, green, red, alpha",
         datagen::TypedWriter().Color4f(1.0f, 2.0f, 3.0f, 4.0f).Take(),
         [](TMassFileStream& s) {
             TColor4f c;
             s.ReadColor4f(c);
             std::ostringstream text;
             // Prints by field name, so the check is about which value each field receives, not
             // about where the fields lie in memory.
             text << c.B << " " << c.G << " " << c.R << " " << c.A;
             return text.str();
         },
         "3 2 1 4", 16},
        {"8-bit string", Join(LengthField(3), {'a', 'b', 'c'}),
         [](TMassFileStream& s) {
             std::string v;
             s.ReadString(v);
             return v;
         },
         "abc", 7},
        {"8-bit string, second form", Join(LengthField(2), {'x', 'y'}),
         [](TMassFileStream& s) {
             std::string v;
             s.ReadString2(v);
             return v;
         },
         "xy", 6},
        {"empty 8-bit string", LengthField(0),
         [](TMassFileStream& s) {
             // The earlier content shows that an empty string replaces the target instead of
             // leaving it alone.
             std::string v = "old";
             s.ReadString(v);
             return v;
         },
         "", 4},
        {"wide string of UTF-16 units", Join(LengthField(2), {'h', 0x00, 0xA9, 0x03}),
         [](TMassFileStream& s) {
             // The length counts units, not bytes: 2 units take 4 bytes, which with the 4 bytes of
             // the length make the width of 8.
             std::u16string v;
             s.ReadWideString(v);
             return Narrow(v);
         },
         "h<3a9>", 8},
        {"8-bit string of exactly 1 MiB", Join(LengthField(MaxStringLength), megabyte),
         [](TMassFileStream& s) {
             // The limit itself is still accepted: 1048576 characters follow the length, so the
             // position must end at 1048580.
             std::string v;
             s.ReadString(v);
             return std::to_string(v.size());
         },
         "1048576", 4 + MaxStringLength},
        {"8-bit string longer than 1 MiB consumes only its length", Join(LengthField(MaxStringLength + 1), {'z'}),
         [](TMassFileStream& s) {
             // A refused length empties the target and does not fail the stream; the position
             // stays directly behind the four length bytes.
             std::string v = "old";
             s.ReadString(v);
             return v;
         },
         "", 4},
        {"8-bit string of negative length consumes only its length", Join(LengthField(-1), {'z'}),
         [](TMassFileStream& s) {
             std::string v = "old";
             s.ReadString(v);
             return v;
         },
         "", 4},
        {"wide string longer than 1 MiB consumes only its length", Join(LengthField(MaxStringLength + 1), {'z', 0}),
         [](TMassFileStream& s) {
             std::u16string v = u"old";
             s.ReadWideString(v);
             return Narrow(v);
         },
         "", 4},
        {"wide string of negative length consumes only its length", Join(LengthField(-5), {'z', 0}),
         [](TMassFileStream& s) {
             std::u16string v = u"old";
             s.ReadWideString(v);
             return Narrow(v);
         },
         "", 4},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The table is const, so the bytes are copied before they are changed and moved into the
        // stream.
        Bytes stored = c.Stored;
        // Drops the bytes behind a refused length, such as the 'z', so that the sentinel lies at
        // offset Width in every case.
        stored.resize(static_cast<size_t>(c.Width), 0);
        stored.push_back(Sentinel);
        TMassFileStream stream("case", std::move(stored));
        EXPECT_EQ(c.Read(stream), c.Expected);
        // Must come before the sentinel is read, because that read moves the position too.
        EXPECT_EQ(stream.Position(), c.Width);
        EXPECT_EQ(stream.ReadByteValue(), Sentinel);
        EXPECT_FALSE(stream.Failed());
    }
}

TEST(TypedStream, AReadPastTheEndGivesTheBytesThereThenZerosAndFailsForGood) {
    TMassFileStream stream("short", {0x11, 0x22});
    // The two missing high bytes count as zero: 11 22 00 00 is 0x00002211.
    EXPECT_EQ(stream.ReadIntegerValue(), 0x2211);
    EXPECT_TRUE(stream.Failed());
    // The position moves by the full size of the field, although only two bytes were there.
    EXPECT_EQ(stream.Position(), 4);
    EXPECT_EQ(stream.ReadByteValue(), 0);

    // Going back makes the data readable again, since a failed stream still serves bytes; only the
    // flag remains. Callers can therefore read a whole structure and check Failed() once at the
    // end.
    stream.Seek(0, 0);
    EXPECT_EQ(stream.ReadByteValue(), 0x11);
    EXPECT_TRUE(stream.Failed()) << "the failure stays once a read has failed";
}

TEST(TypedStream, AStringRunningPastTheEndReadsAsEmpty) {
    // Five characters are announced and two are stored; the partial "ab" is not handed out.
    TMassFileStream narrow("short", Join(LengthField(5), {'a', 'b'}));
    std::string text = "old";
    narrow.ReadString(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(narrow.Failed());

    // Two units need four bytes and three are stored, so even the complete first unit is dropped.
    TMassFileStream wide("short", Join(LengthField(2), {'a', 0, 'b'}));
    std::u16string wideText = u"old";
    wide.ReadWideString(wideText);
    EXPECT_EQ(wideText, u"");
    EXPECT_TRUE(wide.Failed());
}

TEST(TypedStream, SeekAndSkipMayPassTheEndAndTheNextReadFails) {
    TMassFileStream stream("data", {1, 2, 3, 4, 5, 6});
    // The second argument picks the origin: 0 counts from the start and 1 from the current
    // position, so 2 and then 3 further gives 5.
    EXPECT_EQ(stream.Seek(2, 0), 2);
    EXPECT_EQ(stream.Seek(3, 1), 5);
    // Moves from 5 back to 1, where the second byte is stored.
    stream.Skip(-4);
    EXPECT_EQ(stream.ReadByteValue(), 2);
    EXPECT_FALSE(stream.Failed());

    // The read above left the position at 2, hence 102 afterwards.
    stream.Skip(100);
    EXPECT_EQ(stream.Position(), 102);
    EXPECT_FALSE(stream.Failed()) << "moving past the end reads nothing";
    EXPECT_EQ(stream.ReadIntegerValue(), 0);
    EXPECT_TRUE(stream.Failed());

    TMassFileStream before("data", {1, 2});
    // Moving before the start fails at once and leaves the position at 0, unlike moving past the
    // end, where only the next read fails.
    EXPECT_EQ(before.Seek(-1, 1), 0);
    EXPECT_TRUE(before.Failed());
}

TEST(TypedStream, CountsAreCheckedAgainstTheBytesLeftAndReservedBytesCutShortFailTheStream) {
    TMassFileStream stream("data", std::vector<uint8_t>(100, 7));
    EXPECT_EQ(stream.BytesLeft(), 100);
    // 25 elements of 4 bytes use exactly the 100 bytes left; one more would need 104.
    EXPECT_TRUE(stream.CountFits(25, 4));
    EXPECT_FALSE(stream.CountFits(26, 4));
    EXPECT_FALSE(stream.CountFits(-1, 4));
    // The product does not fit in 32 bits, where it would wrap to 1 and appear to fit.
    EXPECT_FALSE(stream.CountFits(0x7FFFFFFF, 0x7FFFFFFF));
    // Longer than one scratch block: every byte is read.
    stream.ReadReserved(90);
    EXPECT_EQ(stream.Position(), 90);
    EXPECT_EQ(stream.BytesLeft(), 10);
    EXPECT_FALSE(stream.Failed());
    // Asks for 11 bytes with 10 left.
    stream.ReadReserved(11);
    EXPECT_TRUE(stream.Failed());
    EXPECT_EQ(stream.BytesLeft(), 0);

    TMassFileStream skipped("data", std::vector<uint8_t>(4, 7));
    skipped.Skip(5);
    // The position is one past the end, yet the count left is 0 and not -1, so no element fits.
    EXPECT_EQ(skipped.BytesLeft(), 0);
    EXPECT_FALSE(skipped.CountFits(1, 1));
}

TEST(TypedStream, BlockReadsAndSubStreamsStayInsideTheData) {
    TMassFileStream stream("data", {1, 2, 3, 4, 5});
    stream.Skip(3);
    std::array<uint8_t, 4> block{9, 9, 9, 9};
    // Starts at offset 3 with two bytes left. The result counts the real bytes, the rest of the
    // block is zeroed over the old 9s, and the position still moves by the 4 requested.
    EXPECT_EQ(stream.Read(block.data(), 4), 2);
    EXPECT_THAT(block, testing::ElementsAre(4, 5, 0, 0));
    EXPECT_EQ(stream.Position(), 7);
    EXPECT_TRUE(stream.Failed());

    TMassFileStream source("data", {1, 2, 3, 4, 5});
    source.Skip(4);
    // The offset counts from the start of the data, not from the current position 4, and the
    // sub-stream begins at its own position 0.
    std::unique_ptr<MemoryStream> middle = source.SubStream(1, 3);
    EXPECT_THAT(middle->Data(), testing::ElementsAre(2, 3, 4));
    EXPECT_EQ(middle->Position(), 0);
    EXPECT_EQ(source.Position(), 4) << "the sub-stream leaves the position alone";
    EXPECT_FALSE(source.Failed());

    // The range is cut to the data: of the 10 bytes requested from offset 3, two exist.
    EXPECT_THAT(source.SubStream(3, 10)->Data(), testing::ElementsAre(4, 5));
    // An offset beyond the data gives an empty stream rather than a null pointer, so the result
    // can be used directly. The failure is recorded on the source.
    EXPECT_TRUE(source.SubStream(9, 2)->Data().empty());
    EXPECT_TRUE(source.Failed());
}

// Expected has TargetLength entries, including those that the unpacking must leave alone.
struct UnpackCase {
    const char* Name;
    Bytes Packed;
    int32_t TargetLength;
    Bytes Expected;
};

TEST(RunLengthChannels, UnpackCutsRunsAndLiteralsAtBothEnds) {
    // Bytes of the target that the unpacking does not reach keep this value.
    constexpr uint8_t Untouched = 0xEE;
    // A control byte with the high bit set starts a run of its low seven bits plus one: 0x82 0x07
    // writes three 7s, and 0xFF gives the longest run, 128. Without the high bit it is the number
    // of literal bytes that follow, so 0x02 0x01 0x02 copies two and 0x00 copies none.
    const std::vector<UnpackCase> cases = {
        {"a run then a literal group", {0x82, 0x07, 0x02, 0x01, 0x02}, 5, {7, 7, 7, 1, 2}},
        {"packed bytes left over when the target is full",
         {0x82, 0x07, 0x02, 0x01, 0x02, 0x85, 0x09},
         5,
         {7, 7, 7, 1, 2}},
        {"a run longer than the target", {0x82, 0x07}, 2, {7, 7}},
        {"a literal group longer than the target", {0x03, 0x01, 0x02, 0x03}, 2, {1, 2}},
        {"a literal group whose bytes run past the source",
         {0x05, 0x01, 0x02},
         5,
         {1, 2, Untouched, Untouched, Untouched}},
        {"a run without its byte", {0x01, 0x04, 0x85}, 3, {4, Untouched, Untouched}},
        {"the longest run a control byte can hold", {0xFF, 0x03}, 130, Join(Bytes(128, 3), {Untouched, Untouched})},
        {"an empty literal group", {0x00, 0x81, 0x09}, 2, {9, 9}},
    };
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Exactly sized, so that a read or write beyond either end is caught by the address sanitizer.
        Bytes target(static_cast<size_t>(c.TargetLength), Untouched);
        // The source comes before the target and the source length before the target length. The
        // result is the number of bytes really written, not the number the control bytes announce.
        int32_t written =
            RLEUnpack(c.Packed.data(), target.data(), static_cast<int32_t>(c.Packed.size()), c.TargetLength);
        EXPECT_EQ(target, c.Expected);
        // Derives the count from the expected bytes, which works as long as no case uses 0xEE as
        // data. For the run without its byte it is 1: the literal 4 is written and the run adds
        // nothing.
        EXPECT_EQ(written, static_cast<int32_t>(std::count_if(c.Expected.begin(), c.Expected.end(),
                                                              [](uint8_t b) { return b != Untouched; })));
    }
}

TEST(RunLengthChannels, AStoredChannelFillsItsByteOfEveryElementAndTheStreamPassesAllPackedBytes) {
    // One stored channel (the first, red, which fills byte 2), five elements, and packed bytes beyond the five.
    Bytes stored = Join(Join(LengthField(5), {1, 0, 0, 0}), LengthField(7));
    // Ahead of these bytes stand the element count, one flag byte per channel and the packed
    // length 7. The first five packed bytes fill the five elements; 0x81 0x09 would give two more,
    // and the packed length carries the stream over them to the sentinel.
    stored = Join(stored, {0x82, 0x07, 0x02, 0x01, 0x02, 0x81, 0x09, Sentinel});
    TMassFileStream stream("mesh", stored);
    int32_t count = 0;
    // Without a buffer the call only fetches the element count, so the caller can size the buffer;
    // the second call continues from there with the channels. Both calls are needed, in this
    // order, with no other read between them.
    stream.ReadRLEImage(nullptr, count);
    ASSERT_EQ(count, 5);
    // Four different bytes per element show that only 0xBB, the red one, is replaced and that
    // channels not stored keep their old value.
    std::vector<uint32_t> colours(5, 0xAABBCCDD);
    stream.ReadRLEImage(&colours, count);
    EXPECT_THAT(colours, testing::ElementsAre(0xAA07CCDD, 0xAA07CCDD, 0xAA07CCDD, 0xAA01CCDD, 0xAA02CCDD));
    EXPECT_EQ(stream.ReadByteValue(), Sentinel);
    EXPECT_FALSE(stream.Failed());
}

TEST(RunLengthChannels, ColoursWrittenChannelByChannelReadBackAsPackedColours) {
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 300; ++i) {
        // The first 200 equal colours exceed the longest run of 128, so a channel needs more than
        // one run. After them the low bytes follow the index and alpha cycles through 0 to 6:
        // element 299 is 0x0500012B.
        colours.push_back(i < 200 ? 0x80FF2010u : 0x01000000u * (i % 7) + i);
    }
    const std::vector<datagen::RleChannels> channelSets = {{}, {false, true, false, true}, {true, false, false, false}};
    for (const datagen::RleChannels& channels : channelSets) {
        datagen::TypedWriter writer;
        writer.RleImage(colours, channels).Byte(Sentinel);
        TMassFileStream stream("mesh", writer.Take());
        int32_t count = 0;
        stream.ReadRLEImage(nullptr, count);
        ASSERT_EQ(count, 300);
        // Has to start at zero, because a channel that is not stored leaves its byte as it was and
        // the mask below expects 0 there.
        std::vector<uint32_t> read(static_cast<size_t>(count), 0);
        stream.ReadRLEImage(&read, count);
        // Keeps the bytes of the written channels. With red alone, 0x80FF2010 is expected back as
        // 0x00FF0000.
        uint32_t mask = (channels.Red ? 0x00FF0000u : 0) | (channels.Green ? 0x0000FF00u : 0) |
                        (channels.Blue ? 0x000000FFu : 0) | (channels.Alpha ? 0xFF000000u : 0);
        for (size_t i = 0; i < colours.size(); ++i) {
            ASSERT_EQ(read[i], colours[i] & mask) << "element " << i;
        }
        EXPECT_EQ(stream.ReadByteValue(), Sentinel);
        EXPECT_FALSE(stream.Failed());
    }
}

TEST(RunLengthChannels, ABufferForOneElementStillConsumesTheWholeChannelSet) {
    const std::vector<uint32_t> colours = {0x11223344, 0x55667788, 0x99AABBCC, 0x11223344};
    datagen::TypedWriter writer;
    writer.RleImage(colours).Byte(Sentinel);
    TMassFileStream stream("mesh", writer.Data());
    int32_t count = 0;
    stream.ReadRLEImage(nullptr, count);
    std::vector<uint32_t> one(1, 0);
    // The count says four elements but the buffer holds one: the buffer's size limits what is
    // written, while the packed bytes of all four are still passed.
    stream.ReadRLEImage(&one, count);
    EXPECT_EQ(one[0], 0x11223344u);
    EXPECT_EQ(stream.ReadByteValue(), Sentinel);
    EXPECT_FALSE(stream.Failed());

    // The same with the caller asking for one element rather than the stored count.
    one[0] = 0;
    TMassFileStream again("mesh", writer.Data());
    again.ReadRLEImage(nullptr, count);
    // The count is passed by reference, so the smaller request needs a variable of its own.
    int32_t oneElement = 1;
    again.ReadRLEImage(&one, oneElement);
    EXPECT_EQ(one[0], 0x11223344u);
    EXPECT_EQ(again.ReadByteValue(), Sentinel);
}

// Reads every field of the fixture below, in order, and describes what it read.
std::string ReadFixture(TMassFileStream& s) {
    std::ostringstream text;
    std::string narrow;
    std::u16string wide;
    uint16_t word;
    uint32_t cardinal;
    uint32_t colour;
    float single;
    uint64_t raw;
    TColor4f floats;
    // The reads stand in one chained output expression and rely on C++17 evaluating the operands
    // of << from left to right; otherwise the fields could be read out of order. The braces make
    // the byte print as a number, not as a character.
    text << int{s.ReadByteValue()} << " " << s.ReadBoolean() << " " << s.ReadSmallIntValue() << " ";
    s.ReadWord(word);
    s.ReadCardinal(cardinal);
    s.ReadSingle(single);
    s.ReadColor(colour);
    s.Read8(raw);
    s.ReadColor4f(floats);
    text << word << " " << cardinal << " " << single << " " << Hex(colour) << " " << Hex(raw) << " " << floats.R;
    s.ReadString(narrow);
    text << " " << narrow << " " << s.ReadIntegerValue();
    s.ReadWideString(wide);
    s.Skip(3);
    text << " " << Narrow(wide);
    int32_t count = 0;
    s.ReadRLEImage(nullptr, count);
    // In a cut file the count may be missing or incomplete, so it is bounded before it sizes the
    // buffer; 16 leaves room for the fixture's six colours.
    std::vector<uint32_t> colours(static_cast<size_t>(std::clamp(count, 0, 16)), 0);
    // Passes the stored count, not the bounded one, which is fine because writing stops at the
    // buffer's size.
    s.ReadRLEImage(&colours, count);
    for (uint32_t c : colours) {
        text << " " << Hex(c);
    }
    text << " " << s.ReadIntegerValue();
    return text.str();
}

TEST(TypedStream, EveryTruncationOfAValidFileReadsInsideTheDataAndFailsExactlyWhenShort) {
    datagen::TypedWriter writer;
    writer.Byte(200).Bool(true).Int16(-300).Word(60000).Cardinal(4000000000u).Single(0.25f).Color(0x80102030u);
    writer.Raw8(0x0102030405060708u).Color4f(0.5f, 0.0f, 0.0f, 1.0f).String("Logo").Int32(-7);
    // The last field is one that is read, not skipped, because skipping past the end does not
    // fail. A cut inside the three zeros is therefore noticed by the reads that follow, and a cut
    // in the final integer by that integer.
    writer.WideString(u"Wobbix").Zeros(3).RleImage(std::vector<uint32_t>{1, 1, 1, 1, 2, 3}).Int32(42);
    const Bytes full = writer.Take();

    TMassFileStream whole("fixture", full);
    EXPECT_EQ(ReadFixture(whole), "200 1 -300 60000 4000000000 0.25 80102030 102030405060708 0.5 Logo -7 Wobbix 1 1 1 "
                                  "1 2 3 42");
    EXPECT_FALSE(whole.Failed());

    // Begins with an empty file and stops one byte short of the full size, which was checked
    // above.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        // Exactly sized, so that a read beyond the cut is caught by the address sanitizer.
        TMassFileStream stream("fixture", Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        // The text is ignored, since the values after a cut do not matter; only the bounds and the
        // failure flag do.
        ReadFixture(stream);
        EXPECT_TRUE(stream.Failed()) << "cut after " << cut << " bytes";
    }
}

TEST(FileStreamHelpers, WriteAndReadTheSharedEncodingsOnAFile) {
    test::TempFolder folder("wobbix-stream");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = (folder.Path() / "save").string();
    {
        // The block ends the life of the writing stream before the same path is opened for
        // reading.
        FileStream out;
        ASSERT_TRUE(out.Open(path, FileMode::Create));
        EXPECT_TRUE(StreamWriteInteger(out, -123456));
        EXPECT_TRUE(StreamWriteByte(out, 0xAB));
        EXPECT_TRUE(StreamWriteWideString(out, u"Žltý"));
        EXPECT_TRUE(StreamWriteZeros(out, 5000));
        // An 8-bit string is put together by hand from its length and its characters, the layout
        // that StreamReadString expects below.
        EXPECT_TRUE(StreamWriteInteger(out, 4));
        EXPECT_EQ(out.Write("name", 4), 4);
        EXPECT_TRUE(StreamWriteByte(out, 0x7F));
        // In writing order: integer, byte, wide length, four units of two bytes, zeros, the 8-bit
        // string with its length, and the last byte, 5026 in all.
        EXPECT_EQ(out.Size(), 4 + 1 + 4 + 8 + 5000 + 8 + 1);
    }
    FileStream in;
    ASSERT_TRUE(in.Open(path, FileMode::Read));
    int32_t number = 0;
    uint8_t byte = 0;
    std::u16string wide;
    std::string narrow;
    EXPECT_TRUE(StreamReadInteger(in, number));
    EXPECT_EQ(number, -123456);
    EXPECT_TRUE(StreamReadByte(in, byte));
    EXPECT_EQ(byte, 0xAB);
    EXPECT_TRUE(StreamReadWideString(in, wide));
    EXPECT_EQ(wide, u"Žltý");
    EXPECT_TRUE(StreamSkip(in, 5000));
    EXPECT_TRUE(StreamReadString(in, narrow));
    EXPECT_EQ(narrow, "name");
    EXPECT_EQ(StreamReadByteValue(in), 0x7F);
    EXPECT_FALSE(StreamReadByte(in, byte)) << "the file has ended";
    // The variable still held 0xAB from the earlier read, so this shows that a failed read sets it
    // to zero.
    EXPECT_EQ(byte, 0);
}

TEST(FileStreamHelpers, StringLengthsThatCannotHoldReadAsEmpty) {
    // Wide chooses the reader, and Complete is the result it must return: true for a refused
    // length, which merely reads as empty, and false when the data ends too early.
    struct LengthCase {
        const char* Name;
        Bytes Stored;
        bool Wide;
        bool Complete;
        int64_t PositionAfter;
    };
    // Where the characters run past the end, the position stays at 4, behind the length, although
    // two or three bytes remain. A length that is itself cut leaves it at the end, at 2.
    const std::vector<LengthCase> cases = {
        {"longer than 1 MiB", Join(LengthField(MaxStringLength + 1), {'a', 'b'}), false, true, 4},
        {"negative", Join(LengthField(-1), {'a', 'b'}), true, true, 4},
        {"past the end of the file", Join(LengthField(3), {'a', 'b'}), false, false, 4},
        {"wide past the end of the file", Join(LengthField(2), {'a', 0, 'b'}), true, false, 4},
        {"cut inside the length", {3, 0}, false, false, 2},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MemoryStream stream(c.Stored);
        std::string narrow = "old";
        std::u16string wide = u"old";
        // One of the two strings is filled, so the check below must pick the same one; the other
        // still holds "old".
        bool complete = c.Wide ? StreamReadWideString(stream, wide) : StreamReadString(stream, narrow);
        EXPECT_EQ(complete, c.Complete);
        EXPECT_EQ(c.Wide ? Narrow(wide) : narrow, "");
        EXPECT_EQ(stream.Position(), c.PositionAfter);
    }
}

TEST(FileNames, TheBaseNameDropsTheFolderAndTheLastExtension) {
    // Both kinds of slash separate folders. Only the last dot of the final part counts, so
    // "archive.tar.gz" keeps ".tar" and the dot in "Some.Folder" cuts nothing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Levels\\Logo.map", "Logo"},      {"/opt/wobbix/Objects/WX_Menu.mnu", "WX_Menu"},
        {"archive.tar.gz", "archive.tar"}, {"Objects\\Figures\\0012", "0012"},
        {"Some.Folder\\plain", "plain"},   {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(ExtractFileBaseName(path), expected) << path;
    }
}

} // namespace
} // namespace wx
