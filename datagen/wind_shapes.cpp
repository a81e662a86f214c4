/*
 * Fills in wind records for WriteWind to store. A shape builder comes first and returns a fresh
 * record with the area and strength set; the switch functions then change that record in place,
 * and several can be combined. The gates and FollowCarrier share the single ObjectIndex, so when
 * they are combined the last call decides the object for all of them.
 */
#include "datagen/wind_shapes.h"

#include <cmath>

namespace wx::datagen {

namespace {

WindRecord Circle(WindPoint centre, float radius, float strength, float innerRadius) {
    WindRecord wind;
    wind.StartX = centre.X;
    wind.StartY = centre.Y;
    // The end only gives the radius; straight right of the centre.
    wind.EndX = centre.X + radius;
    wind.EndY = centre.Y;
    wind.Width = 0.0f;
    wind.Strength = strength;
    wind.InnerRadius = innerRadius;
    wind.Circular = true;
    return wind;
}

} // namespace

// The sign of the strength passed in is dropped, so 20 and -20 both store 20 here and -20 in
// InwardWind.
WindRecord OutwardWind(WindPoint centre, float radius, float strength, float innerRadius) {
    return Circle(centre, radius, std::fabs(strength), innerRadius);
}

WindRecord InwardWind(WindPoint centre, float radius, float strength, float innerRadius) {
    return Circle(centre, radius, -std::fabs(strength), innerRadius);
}

// The end point is the apex moved by length along direction: apex (400, 700), direction 0 and
// length 300 give (700, 700). Unlike in the circles, the sign of strength is kept, and InnerRadius
// stays at its default 0.
WindRecord FanWind(WindPoint apex, float direction, float width, float length, float strength) {
    WindRecord wind;
    wind.StartX = apex.X;
    wind.StartY = apex.Y;
    wind.EndX = apex.X + length * static_cast<float>(std::cos(static_cast<double>(direction)));
    wind.EndY = apex.Y + length * static_cast<float>(std::sin(static_cast<double>(direction)));
    wind.Width = width;
    wind.Strength = strength;
    wind.Circular = false;
    return wind;
}

void SwitchByPresence(WindRecord& wind, bool wholeBody, int32_t onDelay, int32_t offDelay) {
    wind.PresenceTrigger = true;
    wind.WholeBody = wholeBody;
    wind.OnDelay = onDelay;
    wind.OffDelay = offDelay;
}

// Sets its own flag without clearing those of the other gates.
void GateByBoost(WindRecord& wind, int32_t objectIndex) {
    wind.ObjectIndex = objectIndex;
    wind.BoostGate = true;
}

void GateByCarrier(WindRecord& wind, int32_t objectIndex) {
    wind.ObjectIndex = objectIndex;
    wind.CarriedGate = true;
}

void GateByAnimation(WindRecord& wind, int32_t objectIndex, const std::string& animation, int32_t firstFrame,
                     int32_t lastFrame) {
    wind.ObjectIndex = objectIndex;
    wind.AnimationGate = true;
    wind.AnimationName = animation;
    wind.FirstFrame = firstFrame;
    wind.LastFrame = lastFrame;
}

void FollowCarrier(WindRecord& wind, int32_t objectIndex) {
    wind.ObjectIndex = objectIndex;
    wind.FollowsCarrier = true;
}

void PushParticles(WindRecord& wind) {
    wind.PushesParticles = true;
}

// Replaces any quest name set before, also with an empty one.
void StartOff(WindRecord& wind, const std::string& questName) {
    wind.OffAtReset = true;
    wind.QuestName = questName;
}

} // namespace wx::datagen
