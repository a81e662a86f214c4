/*
 * Writes the layer and light sections of a level by appending to the caller's TypedWriter. Each
 * section function writes its counts and padding and calls the record function for its list
 * elements. Light records vary in length, because marker bytes decide which optional parts follow.
 */
#include "datagen/scenery_writer.h"

namespace wx::datagen {

namespace {

void WriteColour(TypedWriter& writer, const SceneryColour& colour) {
    writer.Color4f(colour.Red, colour.Green, colour.Blue, colour.Alpha);
}

} // namespace

void WriteLayerRecord(TypedWriter& writer, const LayerRecord& record) {
    writer.Single(record.Depth).Int32(record.OwnColour);
    WriteColour(writer, record.Colour);
    writer.Bool(record.Lit).Bool(record.Blink);
    WriteColour(writer, record.BlinkColour);
    // The fields before the padding take 51 bytes, so the 53 zeros bring the record to the 104 of
    // LayerRecordBytes.
    writer.Int32(record.BlinkMinimum).Int32(record.BlinkRange).Bool(record.Hidden).Zeros(53);
}

void WriteLayerSection(TypedWriter& writer, const LayerSection& section) {
    writer.Int32(section.LowestIndex).Int32(static_cast<int32_t>(section.Layers.size()));
    for (const LayerRecord& record : section.Layers) {
        WriteLayerRecord(writer, record);
    }
}

void WriteLightRecord(TypedWriter& writer, const LightRecord& record) {
    writer.Single(record.Radius);
    WriteColour(writer, record.BaseColour);
    writer.Single(record.Height);
    for (const float value : record.Position) {
        writer.Single(value);
    }
    writer.Int32(record.LowestLayer).Int32(record.HighestLayer).Byte(record.Cycling);
    // The cycling byte is stored as given, and any value but 0 brings the cycle block. Two colours
    // add 12 + 8 = 20 bytes; an empty list still writes its count of 0.
    if (record.Cycling != 0) {
        writer.Int32(record.CycleMinimum).Int32(record.CycleRange).Int32(static_cast<int32_t>(record.Colours.size()));
        for (const uint32_t colour : record.Colours) {
            writer.Color(colour);
        }
    }
    // An index of 0 is still written with its marker, since presence is tested and not the value.
    if (record.BoostIndex) {
        writer.Byte(SceneryBoostMarker).Int32(*record.BoostIndex);
    } else {
        writer.Byte(0);
    }
    writer.Bool(record.InOrder);
    if (record.Flicker) {
        writer.Byte(SceneryFlickerMarker).Bool(record.Flicker->On);
        for (const int32_t value : record.Flicker->Times) {
            writer.Int32(value);
        }
        writer.Int32(record.Flicker->StartPhase);
    } else {
        writer.Byte(0);
    }
    writer.Zeros(4);
}

void WriteLightSection(TypedWriter& writer, const LightSection& section) {
    // The count of placed lights stands here, although their records follow only after the fixed
    // ones.
    writer.Bool(section.Enabled).Int32(static_cast<int32_t>(section.Lights.size())).Zeros(20);
    writer.Int32(static_cast<int32_t>(section.FixedLights.size()));
    for (const LightRecord& record : section.FixedLights) {
        WriteLightRecord(writer, record);
    }
    writer.Zeros(28);
    for (const LightRecord& record : section.Lights) {
        WriteLightRecord(writer, record);
    }
    writer.Zeros(32);
}

} // namespace wx::datagen
