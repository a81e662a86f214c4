#pragma once
// The writer of the texture library file: a UInt32 entry count, then per entry a UInt16 name length, the
// name's bytes, 8 reserved bytes, the performance and no-compression flags (one byte each) and 22
// reserved bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

struct TexLibRecord {
    std::string Name;
    bool Performance = true;
    bool NoCompression = false;
};

// No bytes when a name is longer than its 16-bit length field can say.
std::vector<uint8_t> WriteTexLib(const std::vector<TexLibRecord>& records);

} // namespace wx::datagen
