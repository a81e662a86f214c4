#pragma once
// Typed builders of the rain record and of drop-emitter records for the common effects: sparks, a spray, a
// fountain and drops that carry a boost. Each returns a complete record (every block written) with the
// values that make the effect look and move as its kind; a caller changes colours, rates or sounds on the
// result.
//
// Drops move once per advance of their system (20 ticks on every other step): the velocity is in world
// units per move and gravity adds 20 x 21 / 2 x gravity to it on every move, about 0.68 with the default.
// Intervals count ticks, so an interval of 20 makes about one drop per advance. Fade steps take that much
// alpha off on every move.
//
// Usage:
//     ParticleSystemRecord rain = RainShower(150, 200, 1000, 0.3f);
//     DropEmitterRecord jet = FountainEmitter({900.0f, 760.0f}, 12.0f);
//     DropEmitterRecord gems = BoostDropsEmitter({400.0f, 300.0f}, {600.0f, 20.0f}, diamondIndex);

#include "datagen/mesh_writer.h"
#include "datagen/particle_writer.h"

#include <cstdint>
#include <string>

namespace wx::datagen {

// The pictures the effects draw with, below "Textures\".
inline constexpr const char* RainDropTexture = "Effects\\RainDrop.png";
inline constexpr const char* WaterDropTexture = "Effects\\kvapka7.png";
inline constexpr const char* SparkTexture = "Effects\\spark.png";
inline constexpr const char* SparkleTexture = "Effects\\hvezda_4.png";

// The rain of a level. drops is the number kept falling: the game's wetness (the rain's intensity) grows
// with it, 0 below 20 drops and 1 from 200 on. The count fades in from nothing, starting fadeStart ticks
// after every restart and taking fadeLength ticks. Wet characters skid toward slipperiness; drops that
// reach the ground splash in splashColour; drift is added to every drop's sideways speed. The rain's pool
// holds 300 drops, so a larger count falls as 300.
ParticleSystemRecord RainShower(int32_t drops, int32_t fadeStart, int32_t fadeLength, float slipperiness,
                                uint32_t splashColour = 0xB0C8DCF0u, float drift = 0.0f);

// Hot sparks from a point, thrown up and outward, bouncing and dying quickly, in bursts: on for
// onTime x 10 ticks, off for offTime x 10 ticks (each plus a little at random). The cycle sound plays at
// the start of every burst when it is named.
DropEmitterRecord SparksEmitter(MeshPoint at, int32_t onTime = 30, int32_t offTime = 60,
                                const std::string& cycleSound = {});

// Water drops from a point toward direction (radians on the screen: 0 right, -pi / 2 up) at speed units per
// move, in a narrow cone. They wet the characters they touch with a small push.
DropEmitterRecord SprayEmitter(MeshPoint at, float direction, float speed);

// Water thrown straight up from a point at speed units per move (it rises about speed^2 / 1.4 units),
// falling back and fading.
DropEmitterRecord FountainEmitter(MeshPoint at, float speed);

// Drops falling slowly from a rectangle (its top-left corner and size), one every interval ticks or so,
// each carrying the level's boost boostIndex: the first character collects the boost by catching a drop.
// They show the texture (a boost's face).
DropEmitterRecord BoostDropsEmitter(MeshPoint topLeft, MeshPoint size, int32_t boostIndex, const std::string& texture,
                                    int32_t interval = 200);

} // namespace wx::datagen
