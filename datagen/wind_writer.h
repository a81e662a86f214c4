#pragma once
// The wind record of the level file and of object-group files.
//
// Record: start X, start Y, end X, end Y, width (radians), strength, inner radius (Singles); circular
// byte; Int32 editor value; presence-trigger and whole-body bytes; Int32 on and off delay; the object
// marker byte ('o' names an object) and the Int32 object index; the animation name (8-bit string), the
// animation-gate byte, Int32 first and last frame; the bytes boost gate, off at reset, pushes particles,
// follows carrier, carried gate and passive; the quest name (8-bit string); a marker byte, 0xDE followed
// by the damping (Single); 3 reserved bytes.

#include "datagen/typed_writer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace wx::datagen {

constexpr uint8_t WindObjectMarker = 'o';
constexpr uint8_t WindDampingMarker = 0xDE;

struct WindRecord {
    float StartX = 0.0f;
    float StartY = 0.0f;
    float EndX = 100.0f;
    float EndY = 0.0f;
    float Width = 1.0f;
    float Strength = 1.0f;
    float InnerRadius = 0.0f;
    bool Circular = false;
    int32_t EditorValue = 0;
    bool PresenceTrigger = false;
    bool WholeBody = false;
    int32_t OnDelay = 0;
    int32_t OffDelay = 0;
    // Written as the marker 'o' and the index; without it a zero marker and -1.
    std::optional<int32_t> ObjectIndex;
    std::string AnimationName;
    bool AnimationGate = false;
    int32_t FirstFrame = 0;
    int32_t LastFrame = 0;
    bool BoostGate = false;
    bool OffAtReset = false;
    bool PushesParticles = false;
    bool FollowsCarrier = false;
    bool CarriedGate = false;
    bool Passive = false;
    std::string QuestName;
    std::optional<float> Damping;
};

void WriteWind(TypedWriter& out, const WindRecord& record);

} // namespace wx::datagen
