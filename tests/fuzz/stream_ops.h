#pragma once
// The layout of a typed-stream fuzz input, shared by the fuzz target and the seed writer. The first byte
// is the length of a script, the script follows, and every byte after it is the stream's data. Each script
// byte chooses one read (its value modulo Count); a read that takes arguments takes them from the script
// bytes that follow it, little-endian, as zeros once the script has ended.

#include <cstdint>

namespace wx::fuzz {

enum class StreamOp : uint8_t {
    Byte,
    Char,
    ByteValue,
    Boolean,
    SmallInt,
    SmallIntValue,
    Word,
    Integer,
    IntegerValue,
    Cardinal,
    Single,
    Color,
    Double,
    Int64,
    Color4f,
    String,
    String2,
    WideString,
    // One argument byte: 0 sizes the buffer for the element count the stream holds (up to a bound), any
    // other value caps the buffer at that many elements.
    RLEImage,
    // Int16 source length (taken from the stream), UInt16 target length.
    RLEUnpack,
    // Int32 count.
    Skip,
    // Int32 offset, one byte origin (its lowest bit).
    Seek,
    // Int16 count, negative counts included.
    Read,
    // Int32 offset, Int32 size.
    SubStream,
    Count
};

} // namespace wx::fuzz
