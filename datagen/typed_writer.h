#pragma once
// The byte builder behind every data-file writer. It writes the encodings the game's typed stream reads:
// little-endian numbers without alignment or padding, length-prefixed 8-bit and UTF-16 strings, colours
// as the bytes red, green, blue, alpha, and run-length coded colour channels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace wx::datagen {

// Which channels of a run-length image are stored, in the order the file lists them.
struct RleChannels {
    bool Red = true;
    bool Green = true;
    bool Blue = true;
    bool Alpha = true;
};

class TypedWriter {
public:
    TypedWriter& Byte(uint8_t value);
    TypedWriter& Bool(bool value);
    TypedWriter& Int16(int16_t value);
    TypedWriter& Word(uint16_t value);
    TypedWriter& Int32(int32_t value);
    TypedWriter& Cardinal(uint32_t value);
    TypedWriter& Single(float value);
    TypedWriter& Raw8(uint64_t value);
    TypedWriter& Double(double value);
    // Int32 byte count, then the bytes, no terminator.
    TypedWriter& String(std::string_view text);
    // Int32 count of UTF-16 code units, then the units.
    TypedWriter& WideString(std::u16string_view text);
    // A packed colour alpha << 24 | red << 16 | green << 8 | blue, stored as the bytes red, green, blue, alpha.
    TypedWriter& Color(uint32_t packedArgb);
    TypedWriter& Color4f(float red, float green, float blue, float alpha);
    // The Int32 element count, one presence byte per channel (red, green, blue, alpha), then for every stored
    // channel an Int32 packed length and the channel packed by RlePack.
    TypedWriter& RleImage(std::span<const uint32_t> packedColours, RleChannels stored = {});
    // Reserved bytes, always zero.
    TypedWriter& Zeros(size_t count);
    TypedWriter& Bytes(const void* data, size_t count);
    TypedWriter& Bytes(std::span<const uint8_t> data);

    size_t Size() const { return Buffer.size(); }
    const std::vector<uint8_t>& Data() const { return Buffer; }
    std::vector<uint8_t> Take() { return std::move(Buffer); }

    // Overwrites four bytes already written, so that a test can damage a count after the fact. False when
    // the four bytes are not all inside what was written.
    bool PatchInt32(size_t offset, int32_t value);

private:
    void Little(uint64_t value, size_t width);

    std::vector<uint8_t> Buffer;
};

// Packs one channel: runs of 3 to 126 equal bytes become a control byte 130 to 253 and the byte; everything
// else goes into literal groups of 1 to 126 bytes behind a control byte holding the group's length.
std::vector<uint8_t> RlePack(std::span<const uint8_t> channel);

} // namespace wx::datagen
