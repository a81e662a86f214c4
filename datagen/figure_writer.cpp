/*
 * Writes a figure as one unbroken run of fields and builds the path of its file. No separators
 * stand between the arrays, so a reader can place them only by the counts and the version at the
 * front.
 */
#include "datagen/figure_writer.h"

#include <cstdio>

namespace wx::datagen {

void WriteFigureRecord(TypedWriter& writer, const FigureRecord& record) {
    // A stored count changes this header alone; the loops below still write the real arrays.
    writer.Int32(record.Material)
        .Int32(record.StoredPointCount.value_or(static_cast<int32_t>(record.Points.size())))
        .Int32(record.StoredTriangleCount.value_or(static_cast<int32_t>(record.Triangles.size())))
        .Int32(record.TextureIndex)
        .String(record.TexturePath)
        .Int32(record.Version);
    if (record.Version == FigureOverlayVersion) {
        const FigureOverlay& overlay = record.Overlay;
        writer.String(overlay.TexturePath)
            .Byte(overlay.On)
            .Int32(overlay.Layer)
            .Single(overlay.Size)
            .Color(overlay.Color);
        WriteMaterial(writer, overlay.Material);
    }
    writer.Zeros(24);
    for (const FigurePoint& point : record.Points) {
        writer.Single(point.X).Single(point.Y);
    }
    // Runs over the points, so three points with one coordinate give three pairs, the last two (0,
    // 0); surplus coordinates are dropped.
    for (size_t i = 0; i < record.Points.size(); ++i) {
        const FigurePoint coord = i < record.TexCoords.size() ? record.TexCoords[i] : FigurePoint{};
        writer.Single(coord.X).Single(coord.Y);
    }
    for (const std::array<int32_t, 3>& triangle : record.Triangles) {
        writer.Int32(triangle[0]).Int32(triangle[1]).Int32(triangle[2]);
    }
}

std::string FigureFileName(int32_t n) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%04d", n);
    return std::string("Objects\\Figures\\") + digits + ".gms";
}

} // namespace wx::datagen
