/*
 * Turns typed values into the little-endian bytes that the record writers put into their files.
 * Appending calls add to the end of Buffer and return the writer, so the order of a chain is the
 * order in the file; PatchInt32 instead overwrites bytes already there. Wider numbers pass through
 * Little, and RleImage splits colours into channels that RlePack compresses.
 */
#include "datagen/typed_writer.h"

#include <bit>

namespace wx::datagen {

namespace {

constexpr size_t LongestRun = 126;
constexpr size_t LongestLiteralGroup = 126;
// A shorter run costs as much as copying its bytes, so it stays in a literal group.
constexpr size_t ShortestRun = 3;

// Counts equal bytes from start, giving 1 to 126. The start must lie inside the channel, because
// its byte is read as the reference.
size_t RunLength(std::span<const uint8_t> channel, size_t start) {
    size_t length = 1;
    while (start + length < channel.size() && length < LongestRun && channel[start + length] == channel[start]) {
        ++length;
    }
    return length;
}

} // namespace

void TypedWriter::Little(uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        // The lowest byte goes first whatever the host's byte order: 0x0102 with width 2 gives 02
        // 01.
        Buffer.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

TypedWriter& TypedWriter::Byte(uint8_t value) {
    Buffer.push_back(value);
    return *this;
}

TypedWriter& TypedWriter::Bool(bool value) {
    return Byte(value ? 1 : 0);
}

TypedWriter& TypedWriter::Int16(int16_t value) {
    return Word(static_cast<uint16_t>(value));
}

TypedWriter& TypedWriter::Word(uint16_t value) {
    Little(value, 2);
    return *this;
}

TypedWriter& TypedWriter::Int32(int32_t value) {
    return Cardinal(static_cast<uint32_t>(value));
}

TypedWriter& TypedWriter::Cardinal(uint32_t value) {
    Little(value, 4);
    return *this;
}

TypedWriter& TypedWriter::Single(float value) {
    // The bits are kept, not converted: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    return Cardinal(std::bit_cast<uint32_t>(value));
}

TypedWriter& TypedWriter::Raw8(uint64_t value) {
    Little(value, 8);
    return *this;
}

TypedWriter& TypedWriter::Double(double value) {
    return Raw8(std::bit_cast<uint64_t>(value));
}

TypedWriter& TypedWriter::String(std::string_view text) {
    Int32(static_cast<int32_t>(text.size()));
    return Bytes(text.data(), text.size());
}

TypedWriter& TypedWriter::WideString(std::u16string_view text) {
    // The length counts 16-bit units, not bytes: two units store 2 and then four bytes.
    Int32(static_cast<int32_t>(text.size()));
    for (char16_t unit : text) {
        Word(static_cast<uint16_t>(unit));
    }
    return *this;
}

TypedWriter& TypedWriter::Color(uint32_t packedArgb) {
    // The stored order is red, green, blue, alpha, so 0xFF203060 becomes 20 30 60 FF.
    Byte(static_cast<uint8_t>(packedArgb >> 16));
    Byte(static_cast<uint8_t>(packedArgb >> 8));
    Byte(static_cast<uint8_t>(packedArgb));
    return Byte(static_cast<uint8_t>(packedArgb >> 24));
}

TypedWriter& TypedWriter::Color4f(float red, float green, float blue, float alpha) {
    return Single(red).Single(green).Single(blue).Single(alpha);
}

TypedWriter& TypedWriter::RleImage(std::span<const uint32_t> packedColours, RleChannels stored) {
    // The file lists red, green, blue, alpha; in the packed colour these are bytes 2, 1, 0 and 3.
    const std::array<bool, 4> present = {stored.Red, stored.Green, stored.Blue, stored.Alpha};
    constexpr std::array<int, 4> shift = {16, 8, 0, 24};

    Int32(static_cast<int32_t>(packedColours.size()));
    for (bool isStored : present) {
        Bool(isStored);
    }
    // One buffer serves all channels, as each stored channel overwrites every element.
    std::vector<uint8_t> channel(packedColours.size());
    for (size_t c = 0; c < present.size(); ++c) {
        // A channel left out has only its 0 flag in the file, with no length or data.
        if (!present[c]) {
            continue;
        }
        for (size_t i = 0; i < packedColours.size(); ++i) {
            channel[i] = static_cast<uint8_t>(packedColours[i] >> shift[c]);
        }
        const std::vector<uint8_t> packed = RlePack(channel);
        Int32(static_cast<int32_t>(packed.size()));
        Bytes(packed);
    }
    return *this;
}

TypedWriter& TypedWriter::Zeros(size_t count) {
    Buffer.insert(Buffer.end(), count, 0);
    return *this;
}

TypedWriter& TypedWriter::Bytes(const void* data, size_t count) {
    // With a count of 0 the pointer is not touched, so it may be null.
    if (count > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        Buffer.insert(Buffer.end(), bytes, bytes + count);
    }
    return *this;
}

TypedWriter& TypedWriter::Bytes(std::span<const uint8_t> data) {
    return Bytes(data.data(), data.size());
}

bool TypedWriter::PatchInt32(size_t offset, int32_t value) {
    // The first test keeps the subtraction from wrapping, and offset + 4 is never formed, as it
    // could overflow. In a buffer of 10 bytes, 6 is the last offset accepted.
    if (offset > Buffer.size() || Buffer.size() - offset < 4) {
        return false;
    }
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) {
        Buffer[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return true;
}

// Packs into groups led by a control byte: 1 to 126 means that many literal bytes follow, 128 to
// 253 means one byte repeated. For example 5 5 5 5 1 2 becomes 131 5 2 1 2. Empty input gives
// empty output.
std::vector<uint8_t> RlePack(std::span<const uint8_t> channel) {
    std::vector<uint8_t> packed;
    size_t literalStart = 0;
    size_t literalCount = 0;
    auto flushLiterals = [&]() {
        if (literalCount > 0) {
            packed.push_back(static_cast<uint8_t>(literalCount));
            packed.insert(packed.end(), channel.begin() + static_cast<std::ptrdiff_t>(literalStart),
                          channel.begin() + static_cast<std::ptrdiff_t>(literalStart + literalCount));
            literalCount = 0;
        }
    };

    size_t position = 0;
    while (position < channel.size()) {
        const size_t run = RunLength(channel, position);
        if (run >= ShortestRun) {
            // Pending literals come before the run in the channel, so they must be written first.
            flushLiterals();
            // A run of 3 gives 130 and one of 126 gives 253. A stretch of 130 equal bytes splits
            // into runs of 126 and 4.
            packed.push_back(static_cast<uint8_t>(128 + run - 1));
            packed.push_back(channel[position]);
            position += run;
            continue;
        }
        if (literalCount == 0) {
            literalStart = position;
        }
        // A pair of equal bytes also lands here, one byte per pass.
        ++literalCount;
        ++position;
        if (literalCount == LongestLiteralGroup) {
            flushLiterals();
        }
    }
    // Literals at the end of the channel have no run after them to flush them and would be lost.
    flushLiterals();
    return packed;
}

} // namespace wx::datagen
