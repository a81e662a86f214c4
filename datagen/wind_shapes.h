#pragma once
// Typed builders of wind records, one per area shape, and the switch options a wind can take.
//
// A circular wind blows outward from its centre (a negative strength pulls inward) up to its radius; the
// end point only gives that radius. A fan opens from its apex toward its direction, width radians wide,
// up to its length; its push is strongest along its middle line and fades to nothing at its edges. Angles
// are those of the screen (Y grows downwards): direction 0 points right, pi / 2 down.
//
// Usage:
//     WindRecord gust = FanWind({400.0f, 700.0f}, 0.2f, 1.0f, 300.0f, 20.0f);
//     SwitchByPresence(gust, true, 20, 50);

#include "datagen/wind_writer.h"

#include <cstdint>
#include <string>

namespace wx::datagen {

struct WindPoint {
    float X = 0.0f;
    float Y = 0.0f;
};

// A radial wind around centre: outward with a positive strength.
WindRecord OutwardWind(WindPoint centre, float radius, float strength, float innerRadius = 0.0f);
// The same area pulling inward: the strength is stored negative.
WindRecord InwardWind(WindPoint centre, float radius, float strength, float innerRadius = 0.0f);
// A fan from apex toward direction (radians), width radians wide and length long.
WindRecord FanWind(WindPoint apex, float direction, float width, float length, float strength);

// The switches. Presence: the wind turns on after the level's first character has been inside for
// onDelay steps (every vertex inside with wholeBody, one otherwise) and off after offDelay steps away.
void SwitchByPresence(WindRecord& wind, bool wholeBody, int32_t onDelay, int32_t offDelay);
// Gates on the linked object (the wind's own spline object, objectIndex in the level's list): on while the
// object's boost is visible (a Magic Gate: visible and open), while some character carries it, or while the
// object's frame animation shows frames first..last of the named animation.
void GateByBoost(WindRecord& wind, int32_t objectIndex);
void GateByCarrier(WindRecord& wind, int32_t objectIndex);
void GateByAnimation(WindRecord& wind, int32_t objectIndex, const std::string& animation, int32_t firstFrame,
                     int32_t lastFrame);
// The wind travels with the character that carries its object's boost.
void FollowCarrier(WindRecord& wind, int32_t objectIndex);
// The level also pushes its particle systems (rain, drops) with the wind.
void PushParticles(WindRecord& wind);
// Off after a reset until a switch turns it on; a quest of the name can switch it on.
void StartOff(WindRecord& wind, const std::string& questName = {});

} // namespace wx::datagen
