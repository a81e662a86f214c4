// The wind areas' push on a character.
//
// A radial wind moves the body as a whole (the force at its centre, less a share of its velocity, added
// to every vertex), so it carries the body without tearing it; a fan pushes vertex by vertex, so a body
// half inside is pushed half, and vertices under water are sheltered.

#include "core/trace.h"
#include "world/fragments.h"
#include "world/wind.h"
#include "world/wobbix.h"

namespace wx {

namespace {

constexpr int32_t TraceWobbixWind = TraceWobbix + 950;

// Whether the wind may push the body in this step.
bool WindAffects(const TWobbix& body, const TWind& wind, const TWindHost& host) {
    Trace(TraceWobbixWind + 0);
    if (!wind.AffectsCharacters || !wind.On) {
        return false;
    }
    // A wind carried by a character pushes its companions whatever the level record says of them.
    if (!wind.FollowsCarrier && !body.Participant && body.WindProof) {
        return false;
    }
    if (body.Dead || body.TeleportPending) {
        return false;
    }
    // A racer over the line is left alone by the winds of the level's objects.
    if (body.Finished && wind.Object != nullptr) {
        return false;
    }
    const TSplineObjBoost* boost = wind.ObjectBoost();
    if (!body.Participant && boost != nullptr && boost->Kind() == WindTeleportKind &&
        (!boost->IsShown() || !boost->TeleportsOthers())) {
        return false;
    }
    if (wind.FollowsCarrier) {
        if (boost != nullptr && host.CarrierOf(boost) == &body) {
            return false;
        }
        const TWobbix* first = host.FirstCharacter();
        if (first == nullptr || body.CompanionGroup != first->CompanionGroup) {
            return false;
        }
    }
    if (!body.Participant && body.MorphLeft >= 1) {
        return false;
    }
    return RectsOverlap(body.Bounds, wind.Bounds);
}

} // namespace

void TWobbix::ApplyWinds(const TWindHost& host) {
    Trace(TraceWobbixWind + 1);
    TFragments* grid = Level != nullptr ? Level->Grid() : nullptr;
    if (grid == nullptr) {
        return;
    }
    const TMyPoint centre{CenterX, CenterY};
    for (TWindShape* shape : grid->WindsAt(centre)) {
        const auto* wind = dynamic_cast<const TWind*>(shape);
        if (wind == nullptr || !WindAffects(*this, *wind, host)) {
            continue;
        }
        bool pushed = false;
        if (wind->Circular) {
            TMyPoint force;
            if (wind->ForceAt(centre, force)) {
                float damping = wind->Damping;
                const TSplineObjBoost* boost = wind->ObjectBoost();
                if (damping == 0.0f && boost != nullptr &&
                    (boost->Kind() == WindTeleportKind || boost->Kind() == WindMagicGateKind)) {
                    damping = WindGateDamping;
                }
                const float fx = force.X - damping * CenterVelX;
                const float fy = force.Y - damping * CenterVelY;
                for (int32_t i = 0; i < Count; ++i) {
                    TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
                    vertex.VelX += fx;
                    vertex.VelY += fy;
                }
                pushed = true;
            }
        } else {
            for (int32_t i = 0; i < Count; ++i) {
                TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
                TMyPoint force;
                if (vertex.InWater || !wind->ForceAt({vertex.X, vertex.Y}, force)) {
                    continue;
                }
                vertex.VelX += force.X;
                vertex.VelY += force.Y;
                pushed = true;
            }
        }
        if (pushed) {
            InWind = true;
            // A carried wind makes the body slide free of its glue in its next physics step.
            if (wind->FollowsCarrier) {
                ForceSlide = true;
            }
        }
    }
}

} // namespace wx
