#pragma once
// The character record of level files: one record per body the level places (the characters section is an
// Int32 count followed by the records).
//
// The fixed part: figure number, spawn point, colour, the participant byte and two unused bytes, the
// companion and collision groups, skid and stick, the acid-proof byte, the respawn delay, the grow-in and
// draw-figure bytes, and a byte that is 1 when winds push the body. Then a Boolean announces a material
// record, an Int16 marker of 2222 announces the three rolling-sound tables and 4 reserved bytes, and the
// record ends with 41 reserved bytes.

#include "datagen/material_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wx::datagen {

constexpr int16_t CharacterRollingSoundsMarker = 2222;
constexpr size_t CharacterRollingSoundsReservedBytes = 4;
constexpr size_t CharacterReservedBytes = 41;
// The bytes of a record without material and rolling sounds: 14 fixed fields, the Boolean, the marker and
// the reserved bytes.
constexpr size_t CharacterPlainRecordBytes = 4 + 8 + 4 + 3 + 4 + 4 + 8 + 1 + 4 + 3 + 1 + 2 + CharacterReservedBytes;

struct RollingSoundRecord {
    int32_t Sound = 0;
    float SpinLow = 0.0f;
    float SpinHigh = 0.0f;
    float VolumeLow = 0.0f;
    float VolumeHigh = 0.0f;
    float PitchLow = 0.0f;
    float PitchHigh = 0.0f;
    int32_t IntervalLow = 0;
    int32_t IntervalHigh = 0;
};

struct CharacterRecord {
    int32_t FigureId = 0;
    float SpawnX = 0.0f;
    float SpawnY = 0.0f;
    // Packed alpha << 24 | red << 16 | green << 8 | blue.
    uint32_t Color = 0xFFFFFFFFu;
    uint8_t Participant = 0;
    uint8_t Unused1 = 0;
    uint8_t Unused2 = 0;
    int32_t CompanionGroup = 0;
    int32_t Group = 1;
    float Skid = 0.0f;
    float Stick = 0.0f;
    uint8_t AcidProof = 0;
    int32_t RespawnDelay = 0;
    uint8_t GrowIn = 0;
    uint8_t DrawFigure = 0;
    // 1 when winds push the body.
    uint8_t WindPushes = 1;
    // Written after a true Boolean when present.
    std::optional<MaterialRecord> BodyMaterial;
    // The rolling-sound tables are written only when the marker is 2222.
    int16_t Marker = 0;
    // Other materials, material 1, material 2.
    std::array<RollingSoundRecord, 3> RollingSounds{};
};

void WriteCharacter(TypedWriter& writer, const CharacterRecord& record);
// The Int32 count, then the records.
void WriteCharacterSection(TypedWriter& writer, std::span<const CharacterRecord> records);
// The bytes of a section with one participant spawning at (x, y), the rest of its record at the defaults.
std::vector<uint8_t> OneParticipantSection(float x, float y);

} // namespace wx::datagen
