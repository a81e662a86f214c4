/*
 * Writes material records of fixed size, singly or as a counted block.
 */
#include "datagen/material_writer.h"

namespace wx::datagen {

// Four Int32, the tag and seven zeros make 16 + 1 + 7 = 24 bytes.
void WriteMaterial(TypedWriter& writer, const MaterialRecord& record) {
    writer.Int32(record.SrcBlend)
        .Int32(record.DestBlend)
        .Int32(record.ColorOp)
        .Int32(record.Lighting)
        .Byte(record.Tag)
        .Zeros(7);
}

void WriteFixedMaterials(TypedWriter& writer, std::span<const MaterialRecord> records) {
    writer.Int32(static_cast<int32_t>(records.size()));
    for (const MaterialRecord& record : records) {
        WriteMaterial(writer, record);
    }
}

} // namespace wx::datagen
