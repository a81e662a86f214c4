#pragma once
// The writer of the sample library file "Sounds\Wobbix.SoundLib": an Int32 entry count, then the entries.
//
// The current layout of an entry is an Int16 -1, the path as an 8-bit string (Int32 length and bytes), the
// 32-byte parameter block, an Int32 cache count, a fixed-pitch byte (1 = the pitch does not follow the sound
// speed factor) and 15 reserved bytes. The old layout is an Int16 path length n, the n bytes of the path and
// the parameter block, nothing else.
//
// The parameter block: inner radius, outer radius (Singles), volume percent (Int32), pitch, near pitch, far
// pitch, depth (Singles), loop byte, flicker byte, 2 reserved bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

struct SampleParamsRecord {
    float InnerRadius = 150.0f;
    float OuterRadius = 600.0f;
    int32_t Volume = 100;
    float Pitch = 100.0f;
    float NearPitch = 100.0f;
    float FarPitch = 100.0f;
    float Depth = 0.0f;
    bool Loop = false;
    bool Flicker = false;
};

struct SampleLibRecord {
    // Relative to the folder "Sounds\" ("Pinks\saw2.ogg").
    std::string Path;
    SampleParamsRecord Params;
    int32_t CacheCount = 0;
    // The pitch stays put when the game's time scale changes.
    bool FixedPitch = false;
    // Written in the old layout, which has no cache count and no fixed-pitch byte.
    bool OldLayout = false;
};

// Appends the 32-byte parameter block, for the writers of other records that hold one.
void AppendSampleParams(std::vector<uint8_t>& out, const SampleParamsRecord& params);

// No bytes when a path of the old layout is longer than its 16-bit length field can say.
std::vector<uint8_t> WriteSampleLib(const std::vector<SampleLibRecord>& records);

} // namespace wx::datagen
