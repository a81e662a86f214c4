#pragma once
// The layer and light sections of level files.
//
// Layer section: Int32 lowest index, Int32 count, then one record per layer from the lowest index up. A
// layer record is depth (Single), own-colour flag (Int32, 0 takes the sky's light colour), colour (four
// Singles red, green, blue, alpha), lit, blink (bytes), blink colour, blink minimum and range (Int32
// steps), hidden (byte) and 53 reserved bytes.
//
// Light record: radius, base colour, height, position x, y, z, w (Singles), lowest and highest layer
// (Int32), cycling (byte; when not 0 followed by cycle minimum, cycle range, colour count and the packed
// colours), a boost marker byte (0xC8 followed by an Int32 boost index), in order (byte), a flicker marker
// byte (0xDE followed by the flicker byte and nine Int32: four phase minimum/range pairs and the start
// phase) and 4 reserved bytes.
//
// Light section: enabled (byte), placed count n (Int32), 20 reserved bytes, fixed count f (Int32), f fixed
// records when f > 0, 28 reserved bytes, the n placed records, 32 reserved bytes.

#include "datagen/typed_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wx::datagen {

constexpr uint8_t SceneryBoostMarker = 0xC8;
constexpr uint8_t SceneryFlickerMarker = 0xDE;
constexpr size_t LayerRecordBytes = 104;

struct SceneryColour {
    float Red = 1.0f;
    float Green = 1.0f;
    float Blue = 1.0f;
    float Alpha = 1.0f;
};

struct LayerRecord {
    float Depth = 1.0f;
    int32_t OwnColour = 1;
    SceneryColour Colour{};
    bool Lit = false;
    bool Blink = false;
    SceneryColour BlinkColour{};
    int32_t BlinkMinimum = 0;
    int32_t BlinkRange = 0;
    bool Hidden = false;
};

struct LayerSection {
    int32_t LowestIndex = 0;
    std::vector<LayerRecord> Layers;
};

struct LightFlicker {
    bool On = true;
    // Minimum and range in steps for the phases 0 to 3.
    std::array<int32_t, 8> Times{};
    int32_t StartPhase = 0;
};

struct LightRecord {
    float Radius = 200.0f;
    SceneryColour BaseColour{};
    float Height = 128.0f;
    // x, y, z, w; w not 0 makes a spot light.
    std::array<float, 4> Position{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t LowestLayer = 0;
    int32_t HighestLayer = 0;
    uint8_t Cycling = 0;
    int32_t CycleMinimum = 0;
    int32_t CycleRange = 0;
    // Packed colours alpha << 24 | red << 16 | green << 8 | blue; written only when cycling is not 0.
    std::vector<uint32_t> Colours;
    std::optional<int32_t> BoostIndex;
    bool InOrder = false;
    std::optional<LightFlicker> Flicker;
};

struct LightSection {
    bool Enabled = true;
    // Written with their own count field; an empty list writes a fixed count of 0.
    std::vector<LightRecord> FixedLights;
    std::vector<LightRecord> Lights;
};

void WriteLayerRecord(TypedWriter& writer, const LayerRecord& record);
void WriteLayerSection(TypedWriter& writer, const LayerSection& section);
void WriteLightRecord(TypedWriter& writer, const LightRecord& record);
void WriteLightSection(TypedWriter& writer, const LightSection& section);

} // namespace wx::datagen
