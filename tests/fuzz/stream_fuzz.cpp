// Runs a script of typed reads, chosen by the input itself (see stream_ops.h), over the rest of the
// input as a typed stream, and RLEUnpack over bytes taken from it. Besides the sanitizers it checks the
// stream's promises after every read: a fixed-width read or a block read moves by its full width even past
// the end and fails the stream exactly when it does not fit, the failure stays set, strings never exceed
// the longest length the stream accepts, a run-length image fills only the elements it was given, and
// unpacking writes only the front of its target.

#include "core/mass_file_stream.h"
#include "fuzz/check.h"
#include "fuzz/stream_ops.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wx::fuzz {
namespace {

constexpr int64_t MaxPosition = std::numeric_limits<int32_t>::max();
// The largest run-length image buffer a script may ask for, so that a count in the data cannot make the
// fuzzer itself allocate without bound.
constexpr int32_t MaxImageElements = 1 << 16;
// What buffers hold before a read, so that a write the read should not make shows.
constexpr uint8_t Untouched = 0xA5;
constexpr uint32_t UntouchedElement = 0xA5A5A5A5u;

// The script bytes after the chosen read, as little-endian arguments.
class Script {
public:
    Script(const uint8_t* bytes, size_t size) : Bytes(bytes), Size(size) {}

    size_t Taken() const { return Next; }
    uint8_t Byte() { return Next < Size ? Bytes[Next++] : 0; }
    int16_t Int16() { return static_cast<int16_t>(Unsigned(2)); }
    uint16_t Word() { return static_cast<uint16_t>(Unsigned(2)); }
    int32_t Int32() { return static_cast<int32_t>(Unsigned(4)); }

private:
    uint32_t Unsigned(int width) {
        uint32_t value = 0;
        for (int i = 0; i < width; ++i) {
            value |= uint32_t{Byte()} << (8 * i);
        }
        return value;
    }

    const uint8_t* Bytes;
    size_t Size;
    size_t Next = 0;
};

// Where a read of width bytes from position leaves the stream.
int64_t PositionAfter(int64_t position, int64_t width) {
    return std::clamp<int64_t>(position + width, 0, MaxPosition);
}

template <typename Read> void FixedRead(TMassFileStream& stream, int64_t width, Read read) {
    const int64_t before = stream.Position();
    const bool failedBefore = stream.Failed();
    read();
    Check(stream.Position() == PositionAfter(before, width), "a fixed-width read moves by its width");
    Check(stream.Failed() == (failedBefore || before + width > stream.Size()),
          "a fixed-width read fails the stream exactly when it does not fit");
}

void ReadImage(TMassFileStream& stream, Script& script) {
    int32_t count = 0;
    FixedRead(stream, 4, [&] { stream.ReadRLEImage(nullptr, count); });
    const uint8_t cap = script.Byte();
    int32_t elements = std::clamp(count, 0, MaxImageElements);
    if (cap != 0) {
        elements = std::min<int32_t>(elements, cap);
    }
    std::vector<uint32_t> buffer(static_cast<size_t>(elements), UntouchedElement);
    stream.ReadRLEImage(&buffer, count);
    Check(buffer.size() == static_cast<size_t>(elements), "a run-length image keeps the buffer's size");
    const size_t filled = std::min(static_cast<size_t>(std::max(count, 0)), buffer.size());
    for (size_t i = filled; i < buffer.size(); ++i) {
        Check(buffer[i] == UntouchedElement, "a run-length image fills only the elements of its count");
    }
}

void Unpack(TMassFileStream& stream, Script& script) {
    const int32_t wanted = std::max<int32_t>(script.Int16(), 0);
    const int32_t targetLength = script.Word();
    const int32_t sourceLength =
        static_cast<int32_t>(std::clamp<int64_t>(stream.Size() - int64_t{stream.Position()}, 0, wanted));
    // Exactly sized, so that the address sanitizer sees a step past either end.
    std::vector<uint8_t> source(static_cast<size_t>(sourceLength));
    stream.Read(source.data(), sourceLength);
    std::vector<uint8_t> target(static_cast<size_t>(targetLength), Untouched);
    const int32_t written = RLEUnpack(source.data(), target.data(), sourceLength, targetLength);
    Check(written >= 0 && written <= targetLength, "unpacking writes no more than its target holds");
    for (size_t i = static_cast<size_t>(written); i < target.size(); ++i) {
        Check(target[i] == Untouched, "unpacking writes only the bytes it counts");
    }
}

void BlockRead(TMassFileStream& stream, int32_t count) {
    const int64_t before = stream.Position();
    const bool failedBefore = stream.Failed();
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(count, 0)), Untouched);
    const int32_t got = stream.Read(buffer.data(), count);
    if (count <= 0) {
        Check(got == 0 && stream.Position() == before && stream.Failed() == failedBefore,
              "a block read of nothing changes nothing");
        return;
    }
    Check(got == std::clamp<int64_t>(stream.Size() - before, 0, count), "a block read counts the bytes it found");
    Check(stream.Position() == PositionAfter(before, count), "a block read moves by its count");
    Check(stream.Failed() == (failedBefore || before + count > stream.Size()),
          "a block read fails the stream exactly when it does not fit");
    for (size_t i = static_cast<size_t>(got); i < buffer.size(); ++i) {
        Check(buffer[i] == 0, "a block read gives zeros past the end");
    }
}

void Sub(TMassFileStream& stream, const std::vector<uint8_t>& data, int32_t offset, int32_t size) {
    const bool failedBefore = stream.Failed();
    const std::unique_ptr<MemoryStream> part = stream.SubStream(offset, size);
    // An empty part reaches nowhere, wherever it starts.
    const bool inside = offset >= 0 && size >= 0 && (size == 0 || int64_t{offset} + size <= stream.Size());
    Check(part != nullptr && part->Size() <= std::max(size, 0), "a part is never larger than asked");
    if (inside && size > 0) {
        Check(part->Size() == size && std::equal(part->Data().begin(), part->Data().end(), data.begin() + offset),
              "a part inside the data is a copy of that range");
    }
    Check(stream.Failed() == (failedBefore || !inside), "a part fails the stream exactly when it reaches outside");
}

void RunOne(TMassFileStream& stream, const std::vector<uint8_t>& data, StreamOp op, Script& script) {
    uint8_t byte = 0;
    char character = 0;
    int16_t smallInt = 0;
    uint16_t word = 0;
    int32_t integer = 0;
    uint32_t cardinal = 0;
    float single = 0.0f;
    double real = 0.0;
    int64_t wide = 0;
    TColor4f colour{};
    std::string text;
    std::u16string wideText;
    switch (op) {
    case StreamOp::Byte:
        return FixedRead(stream, 1, [&] { stream.ReadByte(byte); });
    case StreamOp::Char:
        return FixedRead(stream, 1, [&] { stream.ReadChar(character); });
    case StreamOp::ByteValue:
        return FixedRead(stream, 1, [&] { byte = stream.ReadByteValue(); });
    case StreamOp::Boolean:
        return FixedRead(stream, 1, [&] { byte = stream.ReadBoolean() ? 1 : 0; });
    case StreamOp::SmallInt:
        return FixedRead(stream, 2, [&] { stream.ReadSmallInt(smallInt); });
    case StreamOp::SmallIntValue:
        return FixedRead(stream, 2, [&] { smallInt = stream.ReadSmallIntValue(); });
    case StreamOp::Word:
        return FixedRead(stream, 2, [&] { stream.ReadWord(word); });
    case StreamOp::Integer:
        return FixedRead(stream, 4, [&] { stream.ReadInteger(integer); });
    case StreamOp::IntegerValue:
        return FixedRead(stream, 4, [&] { integer = stream.ReadIntegerValue(); });
    case StreamOp::Cardinal:
        return FixedRead(stream, 4, [&] { stream.ReadCardinal(cardinal); });
    case StreamOp::Single:
        return FixedRead(stream, 4, [&] { stream.ReadSingle(single); });
    case StreamOp::Color:
        return FixedRead(stream, 4, [&] { stream.ReadColor(cardinal); });
    case StreamOp::Double:
        return FixedRead(stream, 8, [&] { stream.Read8(real); });
    case StreamOp::Int64:
        return FixedRead(stream, 8, [&] { stream.Read8(wide); });
    case StreamOp::Color4f:
        return FixedRead(stream, 16, [&] { stream.ReadColor4f(colour); });
    case StreamOp::String:
        stream.ReadString(text);
        return Check(text.size() <= MaxStringLength, "a string is never longer than the longest accepted");
    case StreamOp::String2:
        stream.ReadString2(text);
        return Check(text.size() <= MaxStringLength, "a string is never longer than the longest accepted");
    case StreamOp::WideString:
        stream.ReadWideString(wideText);
        return Check(wideText.size() <= MaxStringLength, "a string is never longer than the longest accepted");
    case StreamOp::RLEImage:
        return ReadImage(stream, script);
    case StreamOp::RLEUnpack:
        return Unpack(stream, script);
    case StreamOp::Skip:
        return stream.Skip(script.Int32());
    case StreamOp::Seek: {
        const int32_t offset = script.Int32();
        const int32_t origin = script.Byte() & 1;
        return Check(stream.Seek(offset, origin) == stream.Position(), "a seek returns the new position");
    }
    case StreamOp::Read:
        return BlockRead(stream, script.Int16());
    case StreamOp::SubStream: {
        const int32_t offset = script.Int32();
        const int32_t size = script.Int32();
        return Sub(stream, data, offset, size);
    }
    case StreamOp::Count:
        break;
    }
}

} // namespace
} // namespace wx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    using namespace wx::fuzz;
    if (size == 0) {
        return 0;
    }
    const size_t scriptSize = std::min<size_t>(input[0], size - 1);
    const uint8_t* script = input + 1;
    // Exactly sized, so that the address sanitizer sees a read past the end of the data.
    std::vector<uint8_t> data(script + scriptSize, input + size);
    wx::TMassFileStream stream("fuzz", data);
    for (size_t i = 0; i < scriptSize;) {
        const auto op = static_cast<StreamOp>(script[i] % static_cast<uint8_t>(StreamOp::Count));
        Script arguments(script + i + 1, scriptSize - i - 1);
        const bool failedBefore = stream.Failed();
        RunOne(stream, data, op, arguments);
        Check(!failedBefore || stream.Failed(), "a failed stream stays failed");
        Check(stream.Position() >= 0, "the position never lies before the start");
        // The read and the argument bytes it took.
        i += 1 + static_cast<size_t>(arguments.Taken());
    }
    return 0;
}
