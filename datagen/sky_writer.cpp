/*
 * Writes the sky and fog records by appending to the caller's TypedWriter. The order of the
 * chained calls is the file layout, so moving one call shifts the data after it. Optional blocks
 * are announced by a marker, or by 0 when they are left out, and the closing bytes follow in
 * either case.
 */
#include "datagen/sky_writer.h"

namespace wx::datagen {

void WriteSky(TypedWriter& writer, const SkyRecord& record) {
    // Shown switches are bytes written unchanged, so values other than 0 and 1 reach the file too.
    // An empty path still takes four bytes, its length of 0.
    writer.Color(record.GradientTop)
        .Byte(record.CellsShown)
        .Int32(record.CellTexture)
        .Single(record.Direction)
        .Single(record.Speed)
        .Single(record.Wobble)
        .Single(record.Change)
        .Single(record.CellWidth)
        .Single(record.CellHeight)
        .Single(record.Depth)
        .Color(record.CellTop)
        .Byte(record.DiscShown)
        .Int32(record.DiscTexture)
        .Single(record.DiscX)
        .Single(record.DiscY)
        .Single(record.DiscSize)
        .Single(record.QuadAngle)
        .Color(record.DiscColour)
        .Byte(record.QuadShown)
        .Int32(record.QuadTexture)
        .Single(record.QuadScale)
        .Color(record.QuadColour)
        .Byte(record.StarsShown)
        .Int32(record.StarTexture)
        .Int32(record.StarCount)
        .Single(record.StarSize1)
        .Single(record.StarSize2)
        .Color(record.StarColour1)
        .Color(record.StarColour2)
        .String(record.CellPath)
        .String(record.DiscPath)
        .String(record.QuadPath)
        .String(record.StarPath)
        .Color(record.GradientBottom)
        .Color(record.CellBottom);
    // This marker takes four bytes, while the cloud marker below takes one.
    writer.Int32(record.HasMaterial ? SkyMaterialMarkerValue : 0);
    if (record.HasMaterial) {
        WriteMaterial(writer, record.Material);
    }
    writer.Byte(record.HasClouds ? SkyCloudMarkerValue : 0);
    if (record.HasClouds) {
        writer.Byte(record.CloudsOn).Single(record.CloudSizeMin).Single(record.CloudSizeMax);
        // Five strings are written whatever they hold, as no count precedes them. With five empty
        // names the cloud block after its marker is 57 bytes long.
        for (const std::string& name : record.CloudTextures) {
            writer.String(name);
        }
        writer.Color(record.CloudColour1).Color(record.CloudColour2).Int32(record.CloudCount).Zeros(16);
    }
    writer.Byte(record.QuadFirst).Zeros(2);
}

void WriteFog(TypedWriter& writer, const FogRecord& record) {
    writer.Byte(record.Shown)
        .Single(record.Direction)
        .Single(record.Speed)
        .Single(record.Wobble)
        .Single(record.Change)
        .Single(record.CellWidth)
        .Single(record.CellHeight)
        .Single(record.Depth)
        .Color4f(record.Colour[0], record.Colour[1], record.Colour[2], record.Colour[3])
        .Int32(record.Layer)
        .String(record.TexturePath);
    // No marker goes before this material, so it is written for every fog record.
    WriteMaterial(writer, record.Material);
    writer.Byte(record.HasSecondColour ? FogColourMarkerValue : 0);
    // The second colour adds 16 bytes ahead of the padding, which keeps its length.
    if (record.HasSecondColour) {
        writer.Color4f(record.SecondColour[0], record.SecondColour[1], record.SecondColour[2], record.SecondColour[3]);
    }
    writer.Zeros(15);
}

} // namespace wx::datagen
