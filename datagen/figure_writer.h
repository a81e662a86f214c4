#pragma once
// The figure record of the characters' figure files, and the figure file around it.
//
// A record: Int32 material, point count N, triangle count T, texture registration index, the texture path
// (String), an Int32 version; version 1001 adds the overlay block (overlay texture path, Byte on, Int32
// layer, Single size, colour, material record); then 24 reserved bytes, N points (Single X, Y), N texture
// coordinates (Single U, V) and T triangles (three Int32 point indexes, -1 for the centre).
//
// The figure file around the records is written with the other object-group files (object_group_writer.h).

#include "datagen/material_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int32_t FigureOverlayVersion = 1001;

struct FigureOverlay {
    std::string TexturePath;
    uint8_t On = 1;
    int32_t Layer = 1;
    float Size = 200.0f;
    uint32_t Color = 0xFFFFFFFFu;
    MaterialRecord Material;
};

struct FigurePoint {
    float X = 0.0f;
    float Y = 0.0f;
};

struct FigureRecord {
    int32_t Material = 0;
    int32_t TextureIndex = 0;
    std::string TexturePath;
    // Written as the version field; the overlay block follows only for FigureOverlayVersion.
    int32_t Version = 0;
    FigureOverlay Overlay;
    std::vector<FigurePoint> Points;
    // One per point.
    std::vector<FigurePoint> TexCoords;
    std::vector<std::array<int32_t, 3>> Triangles;
    // Written in place of the real counts when set, for tests of readers.
    std::optional<int32_t> StoredPointCount;
    std::optional<int32_t> StoredTriangleCount;
};

void WriteFigureRecord(TypedWriter& writer, const FigureRecord& record);

// "Objects\Figures\" followed by n with at least four digits and ".gms", relative to the data root.
std::string FigureFileName(int32_t n);

} // namespace wx::datagen
