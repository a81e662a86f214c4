/*
 * Builds the texture library as a count followed by entries of 34 bytes plus the name.
 */
#include "datagen/texlib_writer.h"

#include "datagen/typed_writer.h"

namespace wx::datagen {

std::vector<uint8_t> WriteTexLib(const std::vector<TexLibRecord>& records) {
    TypedWriter writer;
    writer.Cardinal(static_cast<uint32_t>(records.size()));
    for (const TexLibRecord& record : records) {
        // One name over 65535 bytes drops everything. An empty list still yields its 4-byte count,
        // so an empty result means failure.
        if (record.Name.size() > UINT16_MAX) {
            return {};
        }
        writer.Word(static_cast<uint16_t>(record.Name.size()));
        writer.Bytes(record.Name.data(), record.Name.size());
        writer.Zeros(8);
        writer.Bool(record.Performance);
        writer.Bool(record.NoCompression);
        writer.Zeros(22);
    }
    return writer.Take();
}

} // namespace wx::datagen
