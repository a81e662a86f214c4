/*
 * Turns character records into bytes through chained typed writes, so the order and width of the
 * calls are the format, and moving one shifts everything after it. The section writer stores the
 * count, then passes the records one by one to the record writer. The single-participant function
 * runs the same path on a default record and returns the bytes.
 */
#include "datagen/character_writer.h"

namespace wx::datagen {

namespace {

void WriteRollingSound(TypedWriter& writer, const RollingSoundRecord& sound) {
    writer.Int32(sound.Sound)
        .Single(sound.SpinLow)
        .Single(sound.SpinHigh)
        .Single(sound.VolumeLow)
        .Single(sound.VolumeHigh)
        .Single(sound.PitchLow)
        .Single(sound.PitchHigh)
        .Int32(sound.IntervalLow)
        .Int32(sound.IntervalHigh);
}

} // namespace

void WriteCharacter(TypedWriter& writer, const CharacterRecord& record) {
    writer.Int32(record.FigureId)
        .Single(record.SpawnX)
        .Single(record.SpawnY)
        .Color(record.Color)
        .Byte(record.Participant)
        .Byte(record.Unused1)
        .Byte(record.Unused2)
        .Int32(record.CompanionGroup)
        .Int32(record.Group)
        .Single(record.Skid)
        .Single(record.Stick)
        .Byte(record.AcidProof)
        .Int32(record.RespawnDelay)
        .Byte(record.GrowIn)
        .Byte(record.DrawFigure)
        .Byte(record.WindPushes);
    writer.Bool(record.BodyMaterial.has_value());
    // The Boolean just written and this test read the same optional, so a true flag is followed by
    // a material and a false one directly by the marker.
    if (record.BodyMaterial) {
        WriteMaterial(writer, *record.BodyMaterial);
    }
    writer.Int16(record.Marker);
    // The marker goes out whatever its value; tables filled in under another marker are left out
    // without notice.
    if (record.Marker == CharacterRollingSoundsMarker) {
        for (const RollingSoundRecord& sound : record.RollingSounds) {
            WriteRollingSound(writer, sound);
        }
        writer.Zeros(CharacterRollingSoundsReservedBytes);
    }
    writer.Zeros(CharacterReservedBytes);
}

void WriteCharacterSection(TypedWriter& writer, std::span<const CharacterRecord> records) {
    writer.Int32(static_cast<int32_t>(records.size()));
    for (const CharacterRecord& record : records) {
        WriteCharacter(writer, record);
    }
}

std::vector<uint8_t> OneParticipantSection(float x, float y) {
    CharacterRecord character;
    character.SpawnX = x;
    character.SpawnY = y;
    character.Participant = 1;
    TypedWriter writer;
    WriteCharacterSection(writer, std::span<const CharacterRecord>(&character, 1));
    return writer.Take();
}

} // namespace wx::datagen
