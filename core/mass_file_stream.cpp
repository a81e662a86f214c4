/*
 * Reads typed values from a data file held whole in memory, and offers matching string and integer
 * encodings on a platform stream. The constructors fill the bytes and fix the length; reads then
 * copy from the current position and move it forward. A field or string that does not fit goes
 * through ReadPastEnd, which sets the failure flag, and nothing here clears that flag again. The
 * position may lie beyond the length, so reads compare the two before they touch the bytes. The
 * free functions keep no state of their own.
 */
#include "core/mass_file_stream.h"

#include "core/mass_file.h"

#include <algorithm>
#include <array>
#include <limits>

namespace wx {

namespace {

// Sizes and positions are handed out as int32_t, so both are capped here. The arithmetic on them
// runs in 64 bits, where a capped position plus a 32-bit step cannot overflow.
constexpr int64_t MaxPosition = std::numeric_limits<int32_t>::max();

// The stored channels of a run-length image fill these bytes of each element, in the order they are
// stored: the file holds red, green, blue, alpha; the elements are packed colours.
constexpr std::array<int, 4> ChannelByte = {2, 1, 0, 3};

} // namespace

// A missing file or a null MassFile does not set the failure flag by itself; Failed() turns true
// only when something is read from the empty stream.
TMassFileStream::TMassFileStream(std::string fileName) : Name(std::move(fileName)) {
    Trace(TraceMassFileStream + 0);
    if (MassFile != nullptr && !MassFile->Extract(Name, Bytes)) {
        Bytes.clear();
    }
    Length = std::min<int64_t>(static_cast<int64_t>(Bytes.size()), MaxPosition);
}

TMassFileStream::TMassFileStream(std::string fileName, std::vector<uint8_t> data)
    : Name(std::move(fileName)), Bytes(std::move(data)) {
    Trace(TraceMassFileStream + 1);
    Length = std::min<int64_t>(static_cast<int64_t>(Bytes.size()), MaxPosition);
}

const std::string& TMassFileStream::FileName() const {
    Trace(TraceMassFileStream + 2);
    return Name;
}

int32_t TMassFileStream::Size() const {
    Trace(TraceMassFileStream + 3);
    return static_cast<int32_t>(Length);
}

int32_t TMassFileStream::Position() const {
    Trace(TraceMassFileStream + 4);
    return static_cast<int32_t>(Pos);
}

bool TMassFileStream::Failed() const {
    Trace(TraceMassFileStream + 5);
    return Fail;
}

// Any origin other than 0 counts as relative. An absolute seek is a move from 0, so both kinds
// share the limits in Advance: Seek(-5, 0) ends at 0 and fails the stream.
int32_t TMassFileStream::Seek(int32_t offset, int32_t origin) {
    Trace(TraceMassFileStream + 6);
    if (origin == 0) {
        Pos = 0;
    }
    Advance(offset);
    return static_cast<int32_t>(Pos);
}

void TMassFileStream::Skip(int32_t n) {
    Trace(TraceMassFileStream + 7);
    Advance(n);
}

void TMassFileStream::ReadReserved(int32_t n) {
    Trace(TraceMassFileStream + 8);
    std::array<uint8_t, 64> scratch{};
    while (n > 0) {
        // The bytes go through Read in pieces of at most 64, so 150 reserved bytes are taken as
        // 64, 64 and 22, and a piece that is cut short sets the failure flag.
        const int32_t chunk = std::min<int32_t>(n, static_cast<int32_t>(scratch.size()));
        Read(scratch.data(), chunk);
        n -= chunk;
    }
}

int64_t TMassFileStream::BytesLeft() const {
    return std::max<int64_t>(0, static_cast<int64_t>(Size()) - static_cast<int64_t>(Position()));
}

bool TMassFileStream::CountFits(int64_t count, int64_t entrySize) const {
    // Counts come from 32-bit fields and entry sizes are small, so the product cannot overflow.
    return count >= 0 && count * entrySize <= BytesLeft();
}

int32_t TMassFileStream::Read(void* buffer, int32_t count) {
    Trace(TraceMassFileStream + 9);
    if (count <= 0) {
        return 0;
    }
    // Length - Pos is negative once the position has run past the end; the clamp turns that into 0
    // available bytes.
    int64_t available = std::clamp<int64_t>(Length - Pos, 0, count);
    if (available == count) {
        std::memcpy(buffer, Bytes.data() + Pos, static_cast<size_t>(count));
        Pos += count;
    } else {
        ReadPastEnd(buffer, count);
    }
    return static_cast<int32_t>(available);
}

std::unique_ptr<MemoryStream> TMassFileStream::SubStream(int32_t offset, int32_t size) {
    Trace(TraceMassFileStream + 10);
    // The offset is widened to 64 bits before the size is added, so the sum cannot overflow. With
    // a length of 100, offset 90 and size 20 give the range 90 to 100: ten bytes are copied, and
    // as 10 differs from 20 the stream fails.
    int64_t first = std::clamp<int64_t>(offset, 0, Length);
    int64_t last = std::clamp<int64_t>(static_cast<int64_t>(offset) + std::max(size, 0), first, Length);
    if (offset < 0 || size < 0 || last - first != size) {
        Fail = true;
    }
    std::vector<uint8_t> copy(Bytes.begin() + first, Bytes.begin() + last);
    return std::make_unique<MemoryStream>(std::move(copy));
}

void TMassFileStream::ReadString(std::string& value) {
    Trace(TraceMassFileStream + 11);
    int32_t n = ReadLength();
    value.clear();
    // A string that does not fit is dropped whole rather than cut, yet the position still moves by
    // the full n. The null target makes ReadPastEnd skip the copying.
    if (Length - Pos < n) {
        ReadPastEnd(nullptr, n);
        return;
    }
    if (n > 0) {
        value.assign(reinterpret_cast<const char*>(Bytes.data() + Pos), static_cast<size_t>(n));
        Pos += n;
    }
}

void TMassFileStream::ReadString2(std::string& value) {
    Trace(TraceMassFileStream + 12);
    ReadString(value);
}

void TMassFileStream::ReadWideString(std::u16string& value) {
    Trace(TraceMassFileStream + 13);
    int32_t n = ReadLength();
    value.clear();
    // The length field counts 16-bit units, so the bytes needed are twice n. ReadLength caps n at
    // MaxStringLength, which keeps 2 * n within int32_t.
    if (Length - Pos < int64_t{2} * n) {
        ReadPastEnd(nullptr, 2 * n);
        return;
    }
    if (n > 0) {
        value.resize(static_cast<size_t>(n));
        std::memcpy(value.data(), Bytes.data() + Pos, 2 * static_cast<size_t>(n));
        Pos += 2 * int64_t{n};
    }
}

// Callers make two calls: the first without a buffer to learn the element count, the second with a
// buffer and that same count. A channel whose presence byte is 0 has no length field and no data,
// and its byte in each element keeps what the caller put there.
void TMassFileStream::ReadRLEImage(std::vector<uint32_t>* buffer, int32_t& count) {
    Trace(TraceMassFileStream + 14);
    if (buffer == nullptr) {
        ReadInteger(count);
        return;
    }
    std::array<uint8_t, 4> present{};
    Read(present.data(), 4);
    size_t elements = std::min(static_cast<size_t>(std::max(count, 0)), buffer->size());
    std::vector<uint8_t> channel(elements);
    for (size_t stored = 0; stored < present.size(); ++stored) {
        if (present[stored] == 0) {
            continue;
        }
        int32_t packedLength = ReadIntegerValue();
        if (packedLength < 0) {
            Fail = true;
            packedLength = 0;
        }
        int64_t available = std::clamp<int64_t>(Length - Pos, 0, packedLength);
        // The scratch channel is reused, and RLEUnpack may stop before filling it. Clearing it
        // first makes the elements that were not reached 0 instead of leftovers from the previous
        // channel.
        std::fill(channel.begin(), channel.end(), uint8_t{0});
        if (available > 0) {
            RLEUnpack(Bytes.data() + Pos, channel.data(), static_cast<int32_t>(available),
                      static_cast<int32_t>(elements));
        }
        if (available < packedLength) {
            Fail = true;
        }
        // Moves by the stored length, not by what was unpacked, because unpacking stops early when
        // the target is full and the next channel's length field follows the whole packed block.
        Advance(packedLength);
        // Red is stored first and belongs in byte 2, so its shift is 16. A red value of 0x80 turns
        // the element 0xFF000000 into 0xFF800000, leaving the other three bytes alone.
        int shift = 8 * ChannelByte[stored];
        for (size_t i = 0; i < elements; ++i) {
            uint32_t& element = (*buffer)[i];
            element = (element & ~(uint32_t{0xFF} << shift)) | (uint32_t{channel[i]} << shift);
        }
    }
}

void TMassFileStream::ReadPastEnd(void* target, int32_t n) {
    Trace(TraceMassFileStream + 15);
    if (target != nullptr && n > 0) {
        int64_t available = std::clamp<int64_t>(Length - Pos, 0, n);
        auto* bytes = static_cast<uint8_t*>(target);
        if (available > 0) {
            std::memcpy(bytes, Bytes.data() + Pos, static_cast<size_t>(available));
        }
        std::memset(bytes + available, 0, static_cast<size_t>(n - available));
    }
    Fail = true;
    Advance(n);
}

// Every change of position that may leave the data ends here. Moving past the end is allowed and
// does not fail by itself; the caller or a later read decides that.
void TMassFileStream::Advance(int64_t n) {
    Trace(TraceMassFileStream + 16);
    int64_t target = Pos + n;
    if (target < 0) {
        Fail = true;
    }
    Pos = std::clamp<int64_t>(target, 0, MaxPosition);
}

int32_t TMassFileStream::ReadLength() {
    Trace(TraceMassFileStream + 17);
    int32_t n = ReadIntegerValue();
    return n < 0 || n > MaxStringLength ? 0 : n;
}

// The bytes 131, 7, 2, 9, 8 unpack to 7, 7, 7, 7, 9, 8: 131 repeats the 7 four times, 2 copies the
// next two bytes, and the result is 6. A control byte of 0 copies nothing and is stepped over.
int32_t RLEUnpack(const uint8_t* source, uint8_t* target, int32_t sourceLength, int32_t targetLength) {
    Trace(TraceMassFileStream + 18);
    int32_t in = 0;
    int32_t out = 0;
    while (in < sourceLength && out < targetLength) {
        int32_t control = source[in];
        if (control >= 128) {
            // A repeat control that is the last source byte has no value to repeat, and reading
            // one would go beyond the source.
            if (in + 1 >= sourceLength) {
                break;
            }
            int32_t n = std::min(control - 128 + 1, targetLength - out);
            std::fill_n(target + out, n, source[in + 1]);
            out += n;
            in += 2;
        } else {
            // The copy is cut to the room in the target and to the bytes left after the control
            // byte. The source index still moves by the full count, which may take it past the end
            // and so ends the loop.
            int32_t n = std::min({control, targetLength - out, sourceLength - in - 1});
            std::copy_n(source + in + 1, n, target + out);
            out += n;
            in += control + 1;
        }
    }
    return out;
}

namespace {

// A string length field on a platform stream, under the same rules as the typed stream; a length that
// runs past the end of the stream fails.
bool StreamReadLength(Stream& stream, int64_t unitSize, int32_t& n) {
    Trace(TraceMassFileStream + 19);
    if (!StreamReadInteger(stream, n)) {
        n = 0;
        return false;
    }
    // A negative or oversized length counts as an empty string and still succeeds; only a length
    // that the remaining bytes cannot cover returns false.
    if (n < 0 || n > MaxStringLength) {
        n = 0;
    }
    // Tested before the callers resize their strings, so a damaged length cannot cause an
    // allocation larger than the stream could fill.
    if (unitSize * n > stream.Size() - stream.Position()) {
        n = 0;
        return false;
    }
    return true;
}

} // namespace

bool StreamReadString(Stream& stream, std::string& value) {
    Trace(TraceMassFileStream + 20);
    value.clear();
    int32_t n;
    if (!StreamReadLength(stream, 1, n)) {
        return false;
    }
    value.resize(static_cast<size_t>(n));
    if (stream.Read(value.data(), n) != n) {
        value.clear();
        return false;
    }
    return true;
}

bool StreamWriteWideString(Stream& stream, const std::u16string& value) {
    Trace(TraceMassFileStream + 21);
    // Keeps the unit count, and twice that count in bytes, within int32_t.
    if (value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
        return false;
    }
    int64_t bytes = 2 * static_cast<int64_t>(value.size());
    return StreamWriteInteger(stream, static_cast<int32_t>(value.size())) && stream.Write(value.data(), bytes) == bytes;
}

bool StreamReadWideString(Stream& stream, std::u16string& value) {
    Trace(TraceMassFileStream + 22);
    value.clear();
    int32_t n;
    if (!StreamReadLength(stream, 2, n)) {
        return false;
    }
    value.resize(static_cast<size_t>(n));
    if (stream.Read(value.data(), 2 * int64_t{n}) != 2 * int64_t{n}) {
        value.clear();
        return false;
    }
    return true;
}

bool StreamWriteInteger(Stream& stream, int32_t value) {
    Trace(TraceMassFileStream + 23);
    return stream.Write(&value, 4) == 4;
}

bool StreamReadInteger(Stream& stream, int32_t& value) {
    Trace(TraceMassFileStream + 24);
    std::array<uint8_t, 4> bytes{};
    int64_t got = stream.Read(bytes.data(), 4);
    // The value is set even on a short read: bytes that did not arrive stay 0 from the initialised
    // array.
    std::memcpy(&value, bytes.data(), 4);
    return got == 4;
}

bool StreamWriteByte(Stream& stream, uint8_t value) {
    Trace(TraceMassFileStream + 25);
    return stream.Write(&value, 1) == 1;
}

bool StreamReadByte(Stream& stream, uint8_t& value) {
    Trace(TraceMassFileStream + 26);
    value = 0;
    return stream.Read(&value, 1) == 1;
}

uint8_t StreamReadByteValue(Stream& stream) {
    Trace(TraceMassFileStream + 27);
    uint8_t value;
    // StreamReadByte sets the value to 0 before reading, so the result is defined even at the end
    // of the stream, though the caller cannot tell that 0 from a stored one.
    StreamReadByte(stream, value);
    return value;
}

bool StreamWriteZeros(Stream& stream, int32_t n) {
    Trace(TraceMassFileStream + 28);
    static constexpr std::array<uint8_t, 4096> zeros{};
    while (n > 0) {
        int32_t chunk = std::min<int32_t>(n, static_cast<int32_t>(zeros.size()));
        if (stream.Write(zeros.data(), chunk) != chunk) {
            return false;
        }
        n -= chunk;
    }
    return true;
}

bool StreamSkip(Stream& stream, int32_t n) {
    Trace(TraceMassFileStream + 29);
    return stream.Seek(n, SeekOrigin::Current) >= 0;
}

std::string ExtractFileBaseName(const std::string& path) {
    Trace(TraceMassFileStream + 30);
    // The folder goes first, so a dot in a folder name is never taken for the extension:
    // "a.b\Race" gives "Race", and "Race.v2.map" gives "Race.v2".
    size_t separator = path.find_last_of("\\/");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

} // namespace wx
