#pragma once
// The water record of the level file and of object-group files.
//
// Record: seed X and level line (Singles); top and bottom colour; Int32 layer; acid byte; Int32 outline
// count and the points (two Singles each); Int32 column count and the columns (32 bytes each: Int32
// reserved, Int32 vertex index, Singles front force, front velocity, rise limit, sink limit, Int32 left and
// right); Int32 spout count and the spouts (position, rate, spread, direction, speed as Singles, a marker
// byte 0xDE followed by the push, 11 reserved bytes); splash start colour; bubble colour; Int32 material
// count and the material records; a marker byte 0xDE followed by the splash end colour; a marker byte 0xCA
// followed by the acid strength; the strip colour; an Int16 version. Only the version 10101 goes on:
// friction factor and damping; an Int16 version, 10101 followed by the three splash factors; 0xDE and the
// mesh sections; 0xDE and the wobble settings (byte, two Int32, two Singles); 0xDE and the wave settings
// (Int32 count, Int32 width, Single amplitude, Int32 period); 'o' and the texture scroll factor; 0xDE and
// the particle texture name; 'y' and the gravity factor; 24 reserved bytes. Absent blocks write a zero
// marker. Colours are packed alpha << 24 | red << 16 | green << 8 | blue.

#include "datagen/material_writer.h"
#include "datagen/mesh_writer.h"
#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int16_t WaterRecordVersion = 10101;

struct WaterColumnRecord {
    int32_t Reserved = 0;
    int32_t VertexIndex = 0;
    float FrontForce = 0.0f;
    float FrontVelocity = 0.0f;
    float RiseLimit = 50.0f;
    float SinkLimit = 50.0f;
    int32_t Left = -1;
    int32_t Right = -1;
};

struct WaterSpoutRecord {
    float X = 0.0f;
    float Y = 0.0f;
    float Rate = 0.5f;
    float Spread = 0.2f;
    float Direction = 0.0f;
    float Speed = 1.0f;
    std::optional<float> Push;
};

struct WaterWobbleRecord {
    bool On = false;
    int32_t MinPeriod = 20;
    int32_t MaxPeriod = 100;
    float RangeX = 0.08f;
    float RangeY = 0.08f;
};

struct WaterWavesRecord {
    int32_t SourceCount = 0;
    int32_t Width = 4;
    float Amplitude = 2.0f;
    int32_t Period = 30;
};

// Everything after the first version field.
struct WaterTailRecord {
    float FrictionFactor = 1.0f;
    float Damping = 0.975f;
    // Strength, drop size and drop speed factors, announced by a second version field.
    std::optional<std::array<float, 3>> SplashFactors;
    std::optional<MeshSectionList> MeshSections;
    std::optional<WaterWobbleRecord> Wobble;
    std::optional<WaterWavesRecord> Waves;
    std::optional<float> TextureScrollFactor;
    std::optional<std::string> ParticleTextureName;
    std::optional<float> GravityFactor;
};

struct WaterRecord {
    float SeedX = 0.0f;
    float LevelLine = 0.0f;
    uint32_t TopColour = 0x96373782u;
    uint32_t BottomColour = 0xDC0F0F50u;
    int32_t Layer = 0;
    bool Acid = false;
    std::vector<MeshPoint> Outline;
    std::vector<WaterColumnRecord> Columns;
    std::vector<WaterSpoutRecord> Spouts;
    uint32_t SplashStartColour = 0x969B9BE6u;
    uint32_t BubbleColour = 0x4B646464u;
    std::vector<MaterialRecord> Materials;
    std::optional<uint32_t> SplashEndColour;
    std::optional<float> AcidStrength;
    uint32_t StripColour = 0;
    // Without it the first version field holds 0 and the record ends there.
    std::optional<WaterTailRecord> Tail;
};

void WriteWater(TypedWriter& out, const WaterRecord& record);

} // namespace wx::datagen
