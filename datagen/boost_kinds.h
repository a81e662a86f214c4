#pragma once
// Typed builders of boost records, one per kind: each returns a record with the kind, the kind copy in
// byte 0 of the kind block and the kind's parameters at their block offsets, plus the record fields the
// kind needs to behave as its kind (a carried flag, a checkpoint that never respawns, ...). Everything
// else keeps the record's defaults, so a caller changes points, delays or sounds on the result.
//
// The block holds colours packed (alpha << 24 | red << 16 | green << 8 | blue, lowest byte first); the
// record writer stores them red first, as streams store colours.
//
// A boost is shown by a spline object of the level: ShowOn names the object's index in the level's
// spline-object list and how the object behaves (object mode).
//
// Usage:
//     BoostRecord diamond = DiamondBoost(100);
//     SetBoostModes(diamond, BoostModes::Only(BoostGameMode::Diamonds));
//     ShowOn(diamond, objectIndex, BoostObjectBounds);

#include "datagen/boost_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wx::datagen {

// The kinds, by number.
enum class BoostKind : int32_t {
    Placeholder = 0,
    Morpher = 1,
    MagicPower = 2,
    Scaler = 3,
    WobbixLight = 4,
    Camera = 5,
    Regenerator = 6,
    Graviter = 7,
    Diver = 8,
    AcidCoat = 9,
    Turbo = 10,
    Magnetizer = 11,
    Buck = 12,
    LightUpStar = 13,
    Diamond = 14,
    Stopper = 15,
    SkidStick = 16,
    RainWind = 17,
    Teleport = 18,
    MagicGate = 19,
    Flag = 20,
    Secret = 21,
    Invisible = 22,
    Hiccup = 23,
    CheckPoint = 24,
    Trigger = 25,
    Speeder = 26,
};
inline constexpr int32_t BoostKindTotal = 27;

// How a boost's object behaves and how touching it is tested.
inline constexpr int32_t BoostObjectOutline = 0;    // body overlaps the outline, or centre in the bounds
inline constexpr int32_t BoostObjectStaysShown = 1; // the object stays in view; never picked up by touch
inline constexpr int32_t BoostObjectBounds = 2;     // the body's centre lies in the object's bounds
inline constexpr int32_t BoostObjectOutlineOnly = 3;
inline constexpr int32_t BoostObjectNeverTaken = 4; // star slots

// The game modes by number.
enum class BoostGameMode : int32_t { TouchLast = 0, Diamonds = 1, Race = 2, Flags = 3 };

// Whether a boost is used in each game mode.
struct BoostModes {
    bool TouchLast = true;
    bool Diamonds = true;
    bool Race = true;
    bool Flags = true;

    static BoostModes Only(BoostGameMode mode);
    bool Enabled(BoostGameMode mode) const;
};

// The four enables by game mode number, as a boost holds them (the record writer stores them in the file's
// order, the diamond mode's first).
std::array<bool, 4> ModeEnablesByMode(const BoostModes& modes);
// Writes the modes behind the extra block's marker (adding the extra block when the record has none).
void SetBoostModes(BoostRecord& record, const BoostModes& modes);
// Links the boost to the level's spline object objectIndex with the given object mode.
void ShowOn(BoostRecord& record, int32_t objectIndex, int32_t objectMode);

// Parameters of the block, at a byte offset, as the game holds them.
void PutBlockInt(BoostRecord& record, int32_t offset, int32_t value);
void PutBlockSingle(BoostRecord& record, int32_t offset, float value);
void PutBlockBool(BoostRecord& record, int32_t offset, bool value);
void PutBlockByte(BoostRecord& record, int32_t offset, uint8_t value);
void PutBlockColour(BoostRecord& record, int32_t offset, uint32_t packedArgb);

// A record of the kind with the kind copy set and no parameters.
BoostRecord BoostOfKind(BoostKind kind);

// 0: the editor's placeholder, no effect.
BoostRecord PlaceholderBoost();
// 1: changes the taker's figure to figureId.
BoostRecord MorpherBoost(int32_t figureId);
// 2: points; with objective set, the objective of the touch-last mode.
BoostRecord MagicPowerBoost(bool objective);
// 3: scales the taker by factor.
BoostRecord ScalerBoost(float factor);
// 4: moves the level's ambient light toward colour by blend.
BoostRecord WobbixLightBoost(uint32_t colour, float blend);

// 5: a camera zone.
struct CameraZone {
    bool Pull = false;
    bool Shift = false;
    bool Zoom = false;
    float PullInner = 0.0f;
    float PullOuter = 0.0f;
    float ShiftInner = 0.0f;
    float ShiftOuter = 0.0f;
    float ZoomInner = 0.0f;
    float ZoomOuter = 0.0f;
    float ShiftX = 0.0f;
    float ShiftY = 0.0f;
    float ZoomValue = 1.0f;
    bool ClampTop = false;
    bool ClampBottom = false;
    bool ClampLeft = false;
    bool ClampRight = false;
};
BoostRecord CameraBoost(const CameraZone& zone);

// 6: restores the taker's figure and size; full also ends its running effects.
BoostRecord RegeneratorBoost(bool full);

// 7: turns the gravity or the view angle of every character by value (added when relative) over steps.
struct GraviterTurn {
    float Value = 0.0f;
    int32_t Steps = 100;
    bool Relative = true;
    bool ViewAngle = false;
    bool GravityAngle = true;
};
BoostRecord GraviterBoost(const GraviterTurn& turn);

// 8, 9, 11, 22: timed effects of duration steps.
BoostRecord DiverBoost(int32_t duration);
BoostRecord AcidCoatBoost(int32_t duration);
BoostRecord MagnetizerBoost(int32_t duration);
BoostRecord InvisibleBoost(int32_t duration);
// 10: the taker's roll factor moves toward rollFactor (added when relative) over steps.
BoostRecord TurboBoost(float rollFactor, bool relative, int32_t steps);
// 12: every participant changes place with another.
BoostRecord BuckBoost();

// 13: a star that is carried to a slot, or the slot.
struct LightUpStar {
    bool LitAtStart = false;
    bool LitByCompleteGroup = false;
    uint32_t LitColour = 0xFFFFFF80u;
    uint32_t UnlitColour = 0xFF404040u;
    bool LightsNearSkyTarget = false;
    bool Slot = false;
    uint8_t ColourGroup = 0;
    uint8_t StarGroup = 0;
};
BoostRecord LightUpStarBoost(const LightUpStar& star);

// 14: points in the diamond mode.
BoostRecord DiamondBoost(int32_t points);

// 15: slows the taker to a stop over slowSteps, holds it holdSteps, then launches it when launch is set.
struct StopperHold {
    int32_t SlowSteps = 30;
    int32_t HoldSteps = 30;
    bool Launch = false;
    float LaunchX = 0.0f;
    float LaunchY = 0.0f;
};
BoostRecord StopperBoost(const StopperHold& hold);

// 16: changes slide (skid) and stickiness (stick) while its time lasts.
BoostRecord SkidStickBoost(bool skid, float skidValue, bool stick, float stickValue);
// 17: the level's rain fades to targetCount particles over fadeSteps.
BoostRecord RainWindBoost(int32_t targetCount, int32_t fadeSteps);
// 18: moves the taker to (x, y).
BoostRecord TeleportBoost(float x, float y, bool staysAfterUse, bool teleportsOthers);

// 19: a level exit or transfer, opened when the level may be left.
struct MagicGate {
    int32_t TransitionKind = 0;
    bool TravelToSource = true;
    int32_t TargetId = 0;
    std::string TargetName;
};
BoostRecord MagicGateBoost(const MagicGate& gate);

// 20: the carried flag of a team, and the team's base (never taken; where flags are captured).
BoostRecord FlagBoost(int32_t team);
BoostRecord FlagBaseBoost(int32_t team);
// 21: the carried objective of the touch-last mode.
BoostRecord SecretBoost();
// 23: super-jump power; hold keeps the power's hold flag.
BoostRecord HiccupBoost(bool hold);
// 24: the race checkpoint taken order-th in a lap.
BoostRecord CheckpointBoost(int32_t order);
// 25: shows (state on) or hides the linked boosts each time it is taken.
BoostRecord TriggerBoost(bool stateAfterReset, std::vector<int32_t> linkedBoosts);
// 26: the level's time scale moves to factor over rampSteps, and back over rampDownSteps.
BoostRecord SpeederBoost(float factor, int32_t rampSteps, bool relative, int32_t rampDownSteps);

} // namespace wx::datagen
