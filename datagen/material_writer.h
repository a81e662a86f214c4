#pragma once
// The material record and the fixed-materials block of level files.
//
// A record is four Int32 (source blend factor, destination blend factor, colour operation, lighting; -1
// in any of them means "as the parent"), a tag byte and seven reserved bytes. The tag 0xDE marks Direct3D
// numbers; any other tag marks the OpenGL numbers of old files. The block is an Int32 record count and
// the records.

#include "datagen/typed_writer.h"

#include <cstdint>
#include <span>

namespace wx::datagen {

constexpr uint8_t MaterialTagDirect3D = 0xDE;
constexpr size_t MaterialRecordBytes = 24;

struct MaterialRecord {
    // Source alpha, inverse source alpha, modulate, lit.
    int32_t SrcBlend = 5;
    int32_t DestBlend = 6;
    int32_t ColorOp = 4;
    int32_t Lighting = 1;
    uint8_t Tag = MaterialTagDirect3D;
};

void WriteMaterial(TypedWriter& writer, const MaterialRecord& record);
// The count written is the number of records given, also beyond what a level holds, for tests of readers.
void WriteFixedMaterials(TypedWriter& writer, std::span<const MaterialRecord> records);

} // namespace wx::datagen
