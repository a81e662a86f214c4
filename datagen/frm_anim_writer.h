#pragma once
// The frame-animation record of an animation's object-group file: the frame count, the rate (Single), the
// looping word, 20 reserved bytes, per frame a texture path (8-bit string) and 4 reserved bytes, the Int32
// sound marker 1881 with the sample name, the key marker byte (0xE8: no key) and the Int32 key, the label
// marker byte (0xE9: an 8-bit string label follows, otherwise an Int32) and 22 reserved bytes.

#include "datagen/typed_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wx::datagen {

constexpr int32_t FrameAnimSoundMarker = 1881;
constexpr uint8_t FrameAnimNoKeyMarker = 0xE8;
constexpr uint8_t FrameAnimLabelMarker = 0xE9;

struct FrameAnimRecord {
    // Texture paths relative to the Textures folder.
    std::vector<std::string> Frames;
    float FramesPerSecond = 10.0f;
    uint32_t Looping = 0;
    // Written after the sound marker; without a name the marker is 0.
    std::optional<std::string> SoundName;
    // Without a key the key marker says so and the key field holds -1.
    std::optional<int32_t> Key;
    // Without a label the marker is 0 and an Int32 0 follows.
    std::optional<std::string> Label;
    // Written in place of the frame count when set, so that a test can make the count lie.
    std::optional<int32_t> StoredFrameCount;
};

void WriteFrameAnim(TypedWriter& writer, const FrameAnimRecord& record);

} // namespace wx::datagen
