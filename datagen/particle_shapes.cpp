/*
 * Builds particle records by taking the record defaults and overwriting the fields that give each
 * effect its look. The four drop emitters start from one shared base, while the rain fills a
 * record type of its own. Fields left alone, gravity among them, keep the defaults of the record
 * structs. The functions share no state and write no bytes; the returned records are plain values
 * that a caller can adjust before they are serialised.
 */
#include "datagen/particle_shapes.h"

#include <cmath>

namespace wx::datagen {

namespace {

// Every block of the record, in the main layer, colliding with the level.
DropEmitterRecord Emitter(MeshPoint at, const char* texture) {
    DropEmitterRecord record;
    record.End = DropRecordEnd::Full;
    record.PositionX = at.X;
    record.PositionY = at.Y;
    // Copied into the record's own string, so the pointer need only live for this call.
    // BoostDropsEmitter relies on that when it passes c_str().
    record.TextureName = texture;
    record.Layer = 0;
    // The default is false, which would end the record in a single 0 byte and drop the tail
    // fields.
    record.HasTail = true;
    return record;
}

// Splits a speed into its x and y parts. A speed of 12 gives (12, 0) at direction 0 and about (0,
// -12) at -pi / 2, which points up because y grows downward on the screen.
MeshPoint Heading(float direction, float speed) {
    return {speed * static_cast<float>(std::cos(static_cast<double>(direction))),
            speed * static_cast<float>(std::sin(static_cast<double>(direction)))};
}

} // namespace

// The count is stored as given, with no limit applied here. MaterialSwitch stays 0, so no material
// record is written.
ParticleSystemRecord RainShower(int32_t drops, int32_t fadeStart, int32_t fadeLength, float slipperiness,
                                uint32_t splashColour, float drift) {
    ParticleSystemRecord record;
    record.SpawnCount = drops;
    record.FadeStart = fadeStart;
    record.FadeLength = fadeLength;
    // Pale streaks that let the level show through.
    record.Colour = 0x90D8E4F0u;
    record.Drift = drift;
    record.Slipperiness = slipperiness;
    record.SplashColour = splashColour;
    return record;
}

DropEmitterRecord SparksEmitter(MeshPoint at, int32_t onTime, int32_t offTime, const std::string& cycleSound) {
    DropEmitterRecord record = Emitter(at, SparkTexture);
    // Negative is up.
    record.VelocityY = -7.0f;
    record.MinimumSize = 2.0f;
    record.MaximumSize = 5.0f;
    // Nearly half a turn each way: sparks fly out to the sides as well as up.
    record.Spread = 1.3f;
    record.SpeedRange = 0.8f;
    // From yellow-white to orange, picked at random per spark.
    record.StartColour = 0xFFFFF0A0u;
    record.EndColour = 0xFFFF8020u;
    record.Interval = 4;
    record.IntervalRange = 6;
    record.Lives = 3;
    record.EnergyLoss = 0.5f;
    record.FadeOutStep = 14;
    // Streaks along their flight.
    record.RenderMode = 0;
    record.SizeChange = -0.05f;
    record.PushedByWinds = true;
    // Without this flag the writer leaves out the on and off times. FirstOffTime travels
    // separately in the last block, so it needs a record that runs to the end.
    record.HasCycle = true;
    record.CycleOn = true;
    record.StartsOff = true;
    record.OnTime = onTime;
    // Integer halves, so the random part grows with the phase: the defaults 30 and 60 give ranges
    // of 15 and 30 and a first pause of 30, while an odd 5 gives 2.
    record.OnTimeRange = onTime / 2;
    record.OffTime = offTime;
    record.OffTimeRange = offTime / 2;
    record.FirstOffTime = offTime / 2;
    record.CycleSound = cycleSound;
    return record;
}

DropEmitterRecord SprayEmitter(MeshPoint at, float direction, float speed) {
    DropEmitterRecord record = Emitter(at, WaterDropTexture);
    const MeshPoint velocity = Heading(direction, speed);
    record.VelocityX = velocity.X;
    record.VelocityY = velocity.Y;
    record.MinimumSize = 3.0f;
    record.MaximumSize = 7.0f;
    record.Spread = 0.15f;
    record.SpeedRange = 0.4f;
    record.StartColour = 0xC0A0C8FFu;
    record.EndColour = 0xE0E0F0FFu;
    record.Interval = 6;
    record.IntervalRange = 6;
    record.Lives = 2;
    record.ImpactFactor = 0.0005f;
    record.TouchProbability = 0.5f;
    // Reaches the record because HasBounceFactor is true by default.
    record.BounceFactor = 0.3f;
    record.CarryFactor = 0.2f;
    record.EnergyLoss = 0.7f;
    record.FadeOutStep = 5;
    // Drawn as drops turned along their flight.
    record.RenderMode = 2;
    record.PushedByWinds = true;
    return record;
}

DropEmitterRecord FountainEmitter(MeshPoint at, float speed) {
    DropEmitterRecord record = Emitter(at, WaterDropTexture);
    // A positive speed goes up, a negative one would throw the water down. At speed 12 the rise is
    // roughly 144 / 1.4, about 103 units.
    record.VelocityY = -speed;
    record.MinimumSize = 3.0f;
    record.MaximumSize = 6.0f;
    record.Spread = 0.2f;
    record.SpeedRange = 0.3f;
    record.StartColour = 0xB090B8F0u;
    record.EndColour = 0xE0D0E8FFu;
    record.Interval = 3;
    record.IntervalRange = 4;
    record.Lives = 1;
    record.EnergyLoss = 0.8f;
    record.FadeOutStep = 4;
    record.RenderMode = 2;
    return record;
}

DropEmitterRecord BoostDropsEmitter(MeshPoint topLeft, MeshPoint size, int32_t boostIndex, const std::string& texture,
                                    int32_t interval) {
    DropEmitterRecord record = Emitter(topLeft, texture.c_str());
    // Anywhere in the rectangle.
    record.EmissionMode = 7;
    // The position holds the top-left corner, so these are the width and height measured from it,
    // not a second corner.
    record.SizeX = size.X;
    record.SizeY = size.Y;
    record.VelocityY = 1.0f;
    record.MinimumSize = 9.0f;
    record.MaximumSize = 12.0f;
    record.Spread = 0.2f;
    // Both ends are the same white, which leaves no random tint between drops.
    record.StartColour = 0xFFFFFFFFu;
    record.EndColour = 0xFFFFFFFFu;
    record.Interval = interval;
    // Equal to the interval, so the randomness scales with it: the default gives 200 and 200.
    record.IntervalRange = interval;
    // They settle on the ground after a few bounces and fade there.
    record.Lives = 3;
    record.EnergyLoss = 0.6f;
    // Well below the default of 30.
    record.MaximumBounceSpeed = 6.0f;
    record.FadeOutStep = 2;
    // Spinning as they fall.
    record.RenderMode = 4;
    // The writer emits BoostIndex only when this is set; otherwise the index would be dropped
    // silently.
    record.HasBoost = true;
    record.BoostIndex = boostIndex;
    return record;
}

} // namespace wx::datagen
