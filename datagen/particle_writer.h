#pragma once
// The rain record and the drop-emitter record of level files.
//
// Rain: an Int32 the reader ignores, the drop count, two Singles, the fade start and length, the drop
// colour, an Int32 material switch (a material record follows when it is not 0), 16 reserved bytes, the
// drift, the slipperiness, the splash colour and 20 reserved bytes.
//
// Drop emitter: a base part (position, velocity, sizes, spread, speed range, colours, water coupling,
// interval) and then blocks, each opened by a marker byte or a version word. A block whose marker is
// missing ends the record after a few reserved bytes, so a record can stop after any of its five main
// blocks; inside the blocks further markers announce optional values (bounce factor, boost, cycle, wind,
// character, wind factor, zone, linked system, sound ids, UTF-16 hint, the tail).

#include "datagen/material_writer.h"
#include "datagen/typed_writer.h"

#include <cstdint>
#include <string>

namespace wx::datagen {

struct ParticleSystemRecord {
    int32_t SpawnCount = 0;
    float RainValues[2] = {0.0f, 0.0f};
    int32_t FadeStart = 0;
    int32_t FadeLength = 0;
    uint32_t Colour = 0xFFFFFFFFu;
    // Any value but 0 writes the material record.
    int32_t MaterialSwitch = 0;
    MaterialRecord Material;
    float Drift = 0.0f;
    float Slipperiness = 0.0f;
    uint32_t SplashColour = 0xFFFFFFFFu;
};

void WriteParticleSystem(TypedWriter& out, const ParticleSystemRecord& record);

// Where a drop-emitter record ends: after the base part (marker other than 'd'), after the sizes (second
// marker other than 1), after the links (marker other than 0xC7), after the zone (version other than
// 10101), after the quest (version other than 11011), or with everything.
enum class DropRecordEnd { AfterBase, AfterSizes, AfterLinks, AfterZone, AfterQuest, Full };

struct DropEmitterRecord {
    DropRecordEnd End = DropRecordEnd::Full;

    float PositionX = 0.0f;
    float PositionY = 0.0f;
    float VelocityX = 0.0f;
    float VelocityY = 0.0f;
    float MinimumSize = 4.0f;
    float MaximumSize = 8.0f;
    float Spread = 0.5f;
    float SpeedRange = 0.0f;
    uint32_t StartColour = 0xFFFFFFFFu;
    uint32_t EndColour = 0xFFFFFFFFu;
    uint8_t WaterCoupling = 0;
    int32_t Interval = 10;
    int32_t IntervalRange = 10;

    // After 'd'.
    int32_t Lives = 2;
    float ImpactFactor = 0.0f;
    float TouchProbability = 0.0f;
    float MinimumBounceSpeed = 0.0f;
    float MaximumBounceSpeed = 30.0f;
    float DissolveAmount = 0.0f;
    std::string TextureName;
    bool HasMaterial = false;
    MaterialRecord Material;
    float EnergyLoss = 0.6f;
    uint8_t FadeOutStep = 0;
    float Gravity = 1.0f / 310.0f;
    float CarryFactor = 0.0f;
    uint8_t DirectionTable = 0;
    uint8_t RenderMode = 0;
    float SizeX = 0.0f;
    float SizeY = 0.0f;
    // 0 reads as 1.
    float Drag = 1.0f;

    // After marker 1.
    int32_t Burst = 0;
    // 1-based index into the level's spline objects; 0 none.
    int32_t ObjectIndex = 0;
    uint8_t DrawPass = 0;
    float ReservedSingle = 0.0f;
    uint8_t FadeInStep = 0;
    uint8_t EmissionMode = 0;
    bool RestartWhenShown = false;
    bool RestartWhenHidden = false;
    uint8_t ScaleTable = 0;
    bool HasBounceFactor = true;
    float BounceFactor = 0.3f;
    bool CarrierWhenUnlit = false;
    bool CarrierWhenLit = false;
    bool ObjectWhenUnlit = false;
    bool ObjectWhenLit = false;
    bool RestartOnLightUp = false;
    bool RandomDirectionStart = false;
    int32_t Layer = 0;
    bool HasBoost = false;
    int32_t BoostIndex = 0;

    // After marker 0xC7.
    std::string BounceSound;
    std::string WaterSound;
    std::string TouchSound;
    bool NoCollision = false;
    bool PushedByWinds = false;
    bool RestartWithLevel = false;
    float SizeChange = 0.0f;
    bool HasCycle = false;
    bool CycleOn = false;
    bool StartsOff = false;
    int32_t OnTime = 0;
    int32_t OnTimeRange = 0;
    int32_t OffTime = 0;
    int32_t OffTimeRange = 0;
    std::string CycleSound;
    bool HasWind = false;
    int32_t WindIndex = 0;
    bool HasCharacter = false;
    int32_t CharacterIndex = 0;
    bool HasWindFactor = false;
    float WindFactor = 0.0f;
    bool HasZone = false;
    float ZoneLeft = 0.0f;
    float ZoneTop = 0.0f;
    float ZoneRight = 0.0f;
    float ZoneBottom = 0.0f;
    bool RestartOnDeath = false;
    bool ZoneGusts = false;
    int32_t ZoneTarget = 0;

    // After version 10101.
    std::string Name;
    bool OwnWindOnly = false;
    // Written negated.
    bool CarriedWindsPush = true;
    std::string QuestName;
    bool NeedsAnimation = false;
    bool HasLinkedIndex = false;
    int32_t LinkedIndex = -1;

    // After version 11011.
    uint8_t RateSwitch = 0;
    float ReservedPair[2] = {0.0f, 0.0f};
    float CullDistance = 0.0f;
    int32_t FirstOffTime = 0;
    bool HasSoundIds = false;
    int32_t BounceSoundId = 0;
    int32_t WaterSoundId = 0;
    int32_t TouchSoundId = 0;
    int32_t CycleSoundId = 0;
    // 8-bit hint; when not empty the hold time, colour and show flag follow it.
    std::string Hint;
    int32_t HintHoldTime = 0;
    uint32_t HintColour = 0;
    bool ShowHint = false;
    // Replaces the 8-bit hint when set.
    bool HasWideHint = false;
    std::u16string WideHint;
    bool HasTail = false;
    int32_t TailVersion = 1010101;
    // Written when the tail version is 1010101.
    float Damping = 1.0f;
    bool CarrierColour = false;
    bool NeedsPickupBlock = false;
    int32_t TeamColour = 0;
    bool AlwaysTicked = false;
    bool ZoneBounds = false;
};

void WriteDropEmitter(TypedWriter& out, const DropEmitterRecord& record);

} // namespace wx::datagen
