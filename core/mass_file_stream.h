#pragma once
// The typed data stream: one data file held whole in memory and consumed front to back by little-endian
// reads of the encodings that every data file shares.
//
// The stream is bounded. A read that runs past the end of the data yields the bytes that are there and
// zeros for the rest, still advances the position by its full width, and sets a failure flag that stays
// set; a string whose length runs past the end reads as empty. Loaders read the fields their format
// prescribes without testing each one and look at Failed() once the record or the file is read.

#include "core/color4f.h"
#include "core/trace.h"
#include "platform/stream.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace wx {

static_assert(std::endian::native == std::endian::little, "the data files are little-endian and read by copying");

// Strings longer than this are taken for damage: they read as empty and consume only their length field.
constexpr int32_t MaxStringLength = 1048576;

class TMassFileStream {
public:
    // Takes the file's bytes from the archive set by its full path (data root plus relative path); a file
    // that is not in the set, or no archive set at all, gives an empty stream.
    explicit TMassFileStream(std::string fileName);
    // A stream over bytes already in memory.
    TMassFileStream(std::string fileName, std::vector<uint8_t> data);

    const std::string& FileName() const;
    int32_t Size() const;
    int32_t Position() const;
    // True once any read has run past the end of the data or a seek has gone before its start.
    bool Failed() const;

    // Origin 0 sets the position to offset, origin 1 moves it by offset; returns the new position. The
    // position may move past the end; a position before the start is set to 0 and fails the stream.
    int32_t Seek(int32_t offset, int32_t origin);
    // Skips n reserved bytes.
    void Skip(int32_t n);
    // Reads and drops n reserved bytes: unlike Skip, a record cut inside them fails the stream.
    void ReadReserved(int32_t n);
    // The bytes between the position and the end of the data; 0 once the position has run past the end.
    int64_t BytesLeft() const;
    // Whether the data left can hold count entries of entrySize bytes each; false for a negative count. Readers
    // check every count this way before anything is made from it.
    bool CountFits(int64_t count, int64_t entrySize) const;
    // Copies count bytes into buffer (zeros for what lies past the end) and advances by count; returns the
    // number of bytes that came from the data.
    int32_t Read(void* buffer, int32_t count);
    // A copy of size bytes from offset, independent of the position, for decoders that take a stream. A
    // range reaching outside the data is cut to the data and fails the stream.
    std::unique_ptr<MemoryStream> SubStream(int32_t offset, int32_t size);

    void ReadByte(uint8_t& value);
    void ReadChar(char& value);
    uint8_t ReadByteValue();
    // Any byte other than 0 is true.
    bool ReadBoolean();
    void ReadSmallInt(int16_t& value);
    int16_t ReadSmallIntValue();
    void ReadWord(uint16_t& value);
    void ReadInteger(int32_t& value);
    int32_t ReadIntegerValue();
    void ReadCardinal(uint32_t& value);
    void ReadSingle(float& value);
    // The file holds the bytes red, green, blue, alpha; the result is the packed colour
    // alpha << 24 | red << 16 | green << 8 | blue.
    void ReadColor(uint32_t& value);
    // Eight bytes copied as they are, a Double or two Int32 by the caller's type.
    template <typename T> void Read8(T& value);
    // The file holds red, green, blue, alpha.
    void ReadColor4f(TColor4f& value);
    void ReadString(std::string& value);
    void ReadString2(std::string& value);
    void ReadWideString(std::u16string& value);
    // Run-length coded channels of 4-byte elements. Without a buffer it reads the element count into count.
    // With a buffer it reads the four presence bytes and the stored channels, each unpacked into count bytes
    // and scattered into one byte of every element: the first stored channel (red) into byte 2, the second
    // into byte 1, the third into byte 0 and the fourth into byte 3, which gives packed colours. Only the
    // first buffer->size() elements are filled when the buffer is smaller than count; the stream always
    // moves past every stored channel.
    void ReadRLEImage(std::vector<uint32_t>* buffer, int32_t& count);

private:
    // A fixed-width little-endian field copied from the data, or read past the end as below.
    template <typename T> void ReadFixed(T& value);
    // A read of n bytes that does not fit in the data: copies what is there, zeros the rest, advances by n
    // and fails the stream.
    void ReadPastEnd(void* target, int32_t n);
    // Moves the position by n, kept within 0 .. Int32 maximum.
    void Advance(int64_t n);
    // A string length field; a length that the rules make empty is returned as 0.
    int32_t ReadLength();

    std::string Name;
    std::vector<uint8_t> Bytes;
    int64_t Length = 0;
    int64_t Pos = 0;
    bool Fail = false;
};

// Unpacks run-length coded bytes: a control byte c >= 128 repeats the next byte c - 127 times, a control
// byte below 128 copies the next c bytes. Stops when the target is full or the source is used up; runs and
// literals are cut at the end of the target and at the end of the source. Returns the bytes written.
int32_t RLEUnpack(const uint8_t* source, uint8_t* target, int32_t sourceLength, int32_t targetLength);

// The same encodings on a stream of the platform (the archive directory, the game save). Each returns
// false when the stream ended early or a write failed; a value that could not be read fully is read as
// the bytes that were there followed by zeros, a string as empty.
bool StreamReadString(Stream& stream, std::string& value);
bool StreamWriteWideString(Stream& stream, const std::u16string& value);
bool StreamReadWideString(Stream& stream, std::u16string& value);
bool StreamWriteInteger(Stream& stream, int32_t value);
bool StreamReadInteger(Stream& stream, int32_t& value);
bool StreamWriteByte(Stream& stream, uint8_t value);
bool StreamReadByte(Stream& stream, uint8_t& value);
uint8_t StreamReadByteValue(Stream& stream);
bool StreamWriteZeros(Stream& stream, int32_t n);
bool StreamSkip(Stream& stream, int32_t n);

// The file name without its folder and without the text from its last "." on.
std::string ExtractFileBaseName(const std::string& path);

// The typed reads are inline: loaders call them for every field of every record.

template <typename T> void TMassFileStream::ReadFixed(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    constexpr int64_t width = sizeof(T);
    if (Length - Pos >= width) {
        std::memcpy(&value, Bytes.data() + Pos, width);
        Pos += width;
    } else {
        ReadPastEnd(&value, static_cast<int32_t>(width));
    }
}

inline void TMassFileStream::ReadByte(uint8_t& value) {
    Trace(TraceMassFileStream + 31);
    ReadFixed(value);
}

inline void TMassFileStream::ReadChar(char& value) {
    Trace(TraceMassFileStream + 32);
    ReadFixed(value);
}

inline uint8_t TMassFileStream::ReadByteValue() {
    Trace(TraceMassFileStream + 33);
    uint8_t value;
    ReadFixed(value);
    return value;
}

inline bool TMassFileStream::ReadBoolean() {
    Trace(TraceMassFileStream + 34);
    uint8_t value;
    ReadFixed(value);
    return value != 0;
}

inline void TMassFileStream::ReadSmallInt(int16_t& value) {
    Trace(TraceMassFileStream + 35);
    ReadFixed(value);
}

inline int16_t TMassFileStream::ReadSmallIntValue() {
    Trace(TraceMassFileStream + 36);
    int16_t value;
    ReadFixed(value);
    return value;
}

inline void TMassFileStream::ReadWord(uint16_t& value) {
    Trace(TraceMassFileStream + 37);
    ReadFixed(value);
}

inline void TMassFileStream::ReadInteger(int32_t& value) {
    Trace(TraceMassFileStream + 38);
    ReadFixed(value);
}

inline int32_t TMassFileStream::ReadIntegerValue() {
    Trace(TraceMassFileStream + 39);
    int32_t value;
    ReadFixed(value);
    return value;
}

inline void TMassFileStream::ReadCardinal(uint32_t& value) {
    Trace(TraceMassFileStream + 40);
    ReadFixed(value);
}

inline void TMassFileStream::ReadSingle(float& value) {
    Trace(TraceMassFileStream + 41);
    ReadFixed(value);
}

inline void TMassFileStream::ReadColor(uint32_t& value) {
    Trace(TraceMassFileStream + 42);
    uint32_t stored;
    ReadFixed(stored);
    value = (stored & 0xFF00FF00u) | ((stored & 0x000000FFu) << 16) | ((stored & 0x00FF0000u) >> 16);
}

template <typename T> void TMassFileStream::Read8(T& value) {
    static_assert(sizeof(T) == 8, "Read8 fills an 8-byte value");
    Trace(TraceMassFileStream + 43);
    ReadFixed(value);
}

inline void TMassFileStream::ReadColor4f(TColor4f& value) {
    Trace(TraceMassFileStream + 44);
    ReadSingle(value.R);
    ReadSingle(value.G);
    ReadSingle(value.B);
    ReadSingle(value.A);
}

} // namespace wx
