#pragma once
// The sky record and the fog record of level files (and of object-group files that bring a sky).
//
// Sky: the gradient's base colour, the cell layer (texture index, direction in radians, speed, wobble and
// change as fractions, cell width and height, depth, top colour), the disc and its quad, the star tiles,
// four texture paths that replace the indexes when not empty (cell, disc, quad, star), the two bottom
// colours, an Int32 material marker (1111 announces a material record), a cloud marker byte (0xDE announces
// the cloud block: switch, sizes, five texture names, two colours, count, 16 reserved bytes), then always the
// quad-first byte and 2 reserved bytes.
//
// Fog: shown, direction, speed, wobble, change, cell width and height, depth, a float colour, the layer,
// a texture path, a material record without marker, a colour marker byte (0xDE announces the second float
// colour) and always 15 reserved bytes.

#include "datagen/material_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <string>

namespace wx::datagen {

inline constexpr int32_t SkyMaterialMarkerValue = 1111;
inline constexpr uint8_t SkyCloudMarkerValue = 0xDE;
inline constexpr uint8_t FogColourMarkerValue = 0xDE;

struct SkyRecord {
    uint32_t GradientTop = 0xFF203060;
    uint8_t CellsShown = 0;
    int32_t CellTexture = 109;
    float Direction = 0.0f;
    float Speed = 0.0f;
    float Wobble = 0.0f;
    float Change = 0.0f;
    float CellWidth = 60.0f;
    float CellHeight = 60.0f;
    float Depth = 0.1f;
    uint32_t CellTop = 0xFFFFFFFF;
    uint8_t DiscShown = 0;
    int32_t DiscTexture = 107;
    float DiscX = 500.0f;
    float DiscY = 500.0f;
    float DiscSize = 1.0f;
    float QuadAngle = 0.87266463f;
    uint32_t DiscColour = 0xFFC8C8C8;
    uint8_t QuadShown = 0;
    int32_t QuadTexture = 108;
    float QuadScale = 1.0f;
    uint32_t QuadColour = 0x9BFFFFFF;
    uint8_t StarsShown = 0;
    int32_t StarTexture = 0;
    int32_t StarCount = 0;
    float StarSize1 = 1.0f;
    float StarSize2 = 0.5f;
    uint32_t StarColour1 = 0xFFFFFFFF;
    uint32_t StarColour2 = 0xFF808080;
    // Empty paths keep the indexes.
    std::string CellPath;
    std::string DiscPath;
    std::string QuadPath;
    std::string StarPath;
    uint32_t GradientBottom = 0xFF000000;
    uint32_t CellBottom = 0xFFFFFFFF;
    bool HasMaterial = false;
    MaterialRecord Material;
    bool HasClouds = false;
    uint8_t CloudsOn = 0;
    float CloudSizeMin = 40.0f;
    float CloudSizeMax = 100.0f;
    std::array<std::string, 5> CloudTextures;
    uint32_t CloudColour1 = 0xFFFFFFFF;
    uint32_t CloudColour2 = 0xFFFFFFFF;
    int32_t CloudCount = 100;
    uint8_t QuadFirst = 0;
};

struct FogRecord {
    uint8_t Shown = 1;
    float Direction = 0.0f;
    float Speed = 400.0f;
    float Wobble = 0.85f;
    float Change = 0.4f;
    float CellWidth = 250.0f;
    float CellHeight = 80.0f;
    float Depth = 1.1f;
    // Red, green, blue, alpha.
    std::array<float, 4> Colour{1.0f, 1.0f, 1.0f, 0.9f};
    int32_t Layer = 0;
    std::string TexturePath;
    MaterialRecord Material;
    bool HasSecondColour = false;
    std::array<float, 4> SecondColour{1.0f, 1.0f, 1.0f, 0.0f};
};

void WriteSky(TypedWriter& writer, const SkyRecord& record);
void WriteFog(TypedWriter& writer, const FogRecord& record);

} // namespace wx::datagen
