/*
 * Appends sound emitter records and the beat-layer section of a level to a writer that the caller
 * owns. An emitter's optional parts depend on the marker and tag values in the record, so a
 * changed value also changes which fields follow.
 */
#include "datagen/level_sound_writer.h"

namespace wx::datagen {

void WriteLevelSound(TypedWriter& writer, const LevelSoundRecord& record) {
    writer.String(record.SampleName).Single(record.X).Single(record.Y).Byte(record.Flicker);
    // Built apart from the writer because its length has to be written before it.
    std::vector<uint8_t> block;
    AppendSampleParams(block, record.Params);
    // A negative value counts as 0. With 8 extra bytes after the 32-byte block, the stated length
    // is 40.
    const int32_t extra = record.ExtraBlockBytes > 0 ? record.ExtraBlockBytes : 0;
    writer.Int32(static_cast<int32_t>(block.size()) + extra).Bytes(block).Zeros(static_cast<size_t>(extra));
    writer.Int32(record.Marker);
    if (record.Marker != LevelSoundMarker) {
        return;
    }
    writer.Int32(record.BoostIndex)
        .Int32(record.Id)
        .Bool(record.Passive)
        .Bool(record.FixedPosition)
        .Bool(record.FollowBoostObject)
        .Single(record.RandomPitch)
        .Byte(record.DelayTag);
    // Another tag leaves out both delays, but the four reserved bytes still follow.
    if (record.DelayTag == LevelSoundDelayTag) {
        writer.Int32(record.MinDelay).Int32(record.MaxDelay);
    }
    writer.Zeros(4);
}

void WriteBeatLayers(TypedWriter& writer, const BeatLayerSection& section) {
    // An empty section is still written in full: an empty name, the reserved bytes and a layer
    // count of 0.
    writer.String(section.MasterSample).Zeros(32).Int32(static_cast<int32_t>(section.Layers.size()));
    for (const BeatLayerRecord& layer : section.Layers) {
        writer.Int32(static_cast<int32_t>(layer.Samples.size()));
        for (const std::string& sample : layer.Samples) {
            writer.String(sample).Zeros(4);
        }
        writer.Int32(layer.PlayerFilter).Zeros(16);
    }
    writer.Zeros(4);
}

} // namespace wx::datagen
