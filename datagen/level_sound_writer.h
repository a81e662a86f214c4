#pragma once
// The level's sound emitter record and its beat-layer section.
//
// Emitter record: the sample name (8-bit string), the start position (two Singles), the flicker byte, an
// Int32 block length n and n bytes of which the first 32 are the sample parameter block; then the Int32
// marker 110011 announcing the boost index, the id, the passive, fixed-position and follow-object bytes and
// the random pitch (Single); then a delay tag byte, 0xDE announcing the minimum and maximum delay (two
// Int32), and 4 reserved bytes.
//
// Beat-layer section: the master sample name, 32 reserved bytes, an Int32 layer count, the layers and 4
// reserved bytes. A layer is an Int32 sample count, each sample as an 8-bit string followed by 4 reserved
// bytes, the Int32 player filter and 16 reserved bytes.

#include "datagen/sample_lib_writer.h"
#include "datagen/typed_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int32_t LevelSoundMarker = 110011;
constexpr uint8_t LevelSoundDelayTag = 0xDE;

struct LevelSoundRecord {
    std::string SampleName;
    float X = 0.0f;
    float Y = 0.0f;
    uint8_t Flicker = 0;
    SampleParamsRecord Params;
    // Bytes written after the 32-byte block inside the stated block length (files of a longer block).
    int32_t ExtraBlockBytes = 0;
    // Written in place of the marker; any other value than LevelSoundMarker ends the record after the block.
    int32_t Marker = LevelSoundMarker;
    // Index in the level's boost list; -1 for none.
    int32_t BoostIndex = -1;
    // 0 keeps the id the level gave the emitter.
    int32_t Id = 0;
    bool Passive = false;
    bool FixedPosition = false;
    bool FollowBoostObject = false;
    float RandomPitch = 0.0f;
    // Written in place of the delay tag; only LevelSoundDelayTag is followed by the delays.
    uint8_t DelayTag = LevelSoundDelayTag;
    int32_t MinDelay = 0;
    int32_t MaxDelay = 0;
};

void WriteLevelSound(TypedWriter& writer, const LevelSoundRecord& record);

struct BeatLayerRecord {
    std::vector<std::string> Samples;
    // 0 or less: once for everyone; n > 0: once for every taking-part character of team n - 1.
    int32_t PlayerFilter = 0;
};

struct BeatLayerSection {
    // Empty: the level has no beat layers.
    std::string MasterSample;
    std::vector<BeatLayerRecord> Layers;
};

void WriteBeatLayers(TypedWriter& writer, const BeatLayerSection& section);

} // namespace wx::datagen
