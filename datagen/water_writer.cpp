/*
 * Turns a water record into the byte layout of the level and object-group files, by appending to
 * the caller's TypedWriter. WriteWater lays down the body, its outline, columns, spouts and
 * materials, and hands each spout to WriteSpout and the optional tail to WriteTail. No field
 * carries a name or an offset, so the order of the calls is the format itself: moving, adding or
 * dropping one shifts everything behind it. Nothing is checked or corrected here; values go out as
 * the record holds them.
 */
#include "datagen/water_writer.h"

namespace wx::datagen {

namespace {
constexpr uint8_t BlockMarker = 0xDE;
constexpr uint8_t AcidMarker = 0xCA;
constexpr uint8_t ScrollMarker = 'o';
constexpr uint8_t GravityMarker = 'y';

// A spout takes 36 bytes without a push and 40 with one: 24 for the six Singles, 1 for the marker,
// 4 for the push if set, 11 reserved.
void WriteSpout(TypedWriter& out, const WaterSpoutRecord& spout) {
    out.Single(spout.X).Single(spout.Y).Single(spout.Rate).Single(spout.Spread).Single(spout.Direction);
    out.Single(spout.Speed);
    if (spout.Push.has_value()) {
        out.Byte(BlockMarker).Single(*spout.Push);
    } else {
        out.Byte(0);
    }
    out.Zeros(11);
}

// With no optional block set the tail is 40 bytes: 8 for the two Singles, 2 for the inner version,
// 6 zero markers and 24 reserved.
void WriteTail(TypedWriter& out, const WaterTailRecord& tail) {
    out.Single(tail.FrictionFactor).Single(tail.Damping);
    if (tail.SplashFactors.has_value()) {
        out.Int16(WaterRecordVersion);
        for (float factor : *tail.SplashFactors) {
            out.Single(factor);
        }
    } else {
        // This block is announced by an Int16 rather than a marker byte, so its absence takes two
        // zero bytes, not one.
        out.Int16(0);
    }
    if (tail.MeshSections.has_value()) {
        out.Byte(BlockMarker);
        tail.MeshSections->Write(out);
    } else {
        out.Byte(0);
    }
    if (tail.Wobble.has_value()) {
        const WaterWobbleRecord& wobble = *tail.Wobble;
        out.Byte(BlockMarker).Bool(wobble.On).Int32(wobble.MinPeriod).Int32(wobble.MaxPeriod);
        out.Single(wobble.RangeX).Single(wobble.RangeY);
    } else {
        out.Byte(0);
    }
    if (tail.Waves.has_value()) {
        const WaterWavesRecord& waves = *tail.Waves;
        out.Byte(BlockMarker).Int32(waves.SourceCount).Int32(waves.Width).Single(waves.Amplitude).Int32(waves.Period);
    } else {
        out.Byte(0);
    }
    if (tail.TextureScrollFactor.has_value()) {
        out.Byte(ScrollMarker).Single(*tail.TextureScrollFactor);
    } else {
        out.Byte(0);
    }
    if (tail.ParticleTextureName.has_value()) {
        // A name that is set but empty still writes the marker, followed by a zero length.
        out.Byte(BlockMarker).String(*tail.ParticleTextureName);
    } else {
        out.Byte(0);
    }
    if (tail.GravityFactor.has_value()) {
        out.Byte(GravityMarker).Single(*tail.GravityFactor);
    } else {
        out.Byte(0);
    }
    out.Zeros(24);
}
} // namespace

void WriteWater(TypedWriter& out, const WaterRecord& record) {
    out.Single(record.SeedX).Single(record.LevelLine).Color(record.TopColour).Color(record.BottomColour);
    out.Int32(record.Layer).Bool(record.Acid);
    out.Int32(static_cast<int32_t>(record.Outline.size()));
    for (const MeshPoint& point : record.Outline) {
        out.Single(point.X).Single(point.Y);
    }
    out.Int32(static_cast<int32_t>(record.Columns.size()));
    for (const WaterColumnRecord& column : record.Columns) {
        out.Int32(column.Reserved).Int32(column.VertexIndex).Single(column.FrontForce).Single(column.FrontVelocity);
        out.Single(column.RiseLimit).Single(column.SinkLimit).Int32(column.Left).Int32(column.Right);
    }
    out.Int32(static_cast<int32_t>(record.Spouts.size()));
    for (const WaterSpoutRecord& spout : record.Spouts) {
        WriteSpout(out, spout);
    }
    out.Color(record.SplashStartColour).Color(record.BubbleColour);
    out.Int32(static_cast<int32_t>(record.Materials.size()));
    for (const MaterialRecord& material : record.Materials) {
        WriteMaterial(out, material);
    }
    if (record.SplashEndColour.has_value()) {
        out.Byte(BlockMarker).Color(*record.SplashEndColour);
    } else {
        out.Byte(0);
    }
    // Depends only on whether a strength is set; the Acid byte written earlier is independent of
    // it.
    if (record.AcidStrength.has_value()) {
        out.Byte(AcidMarker).Single(*record.AcidStrength);
    } else {
        out.Byte(0);
    }
    out.Color(record.StripColour);
    if (record.Tail.has_value()) {
        out.Int16(WaterRecordVersion);
        WriteTail(out, *record.Tail);
    } else {
        // The record ends with these two bytes; the tail's reserved bytes are left out too.
        out.Int16(0);
    }
}

} // namespace wx::datagen
