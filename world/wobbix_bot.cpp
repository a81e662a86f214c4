// The computer players' steering and every character's camera.
//
// A computer player computes its own control byte every step from the state of the simulation alone: the
// match's objective, the level's navigation map and the run-time generator at its one fixed place (the
// reaction draw). Every peer of a network match and every replay therefore computes the same bytes, and no
// network input is needed for computer players.
//
// The camera belongs to the frame, not to the world: it depends on the local player's viewport, so nothing
// the step computes reads it, and it stays out of the world hash.

#include "world/boost.h"
#include "world/fragments.h"
#include "world/wobbix.h"
#include "world/wobbixs_man.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wx {

namespace {

// Control byte bits of the steering (roll mode).
constexpr int32_t BotLeftBit = 0x01;
constexpr int32_t BotRightBit = 0x02;
constexpr int32_t BotJumpBit = 0x20;
constexpr int32_t BotBrakeBit = 0x40;

constexpr int32_t BotMaxSkill = 4;
// The reaction counter is reloaded once it has run below this.
constexpr int32_t ReactionReloadBelow = -6;
// The stuck test: the centre every 8 steps, ten samples in a box smaller than 15 x 15.
constexpr int32_t HistoryEvery = 8;
constexpr float StuckBox = 15.0f;
// Rolling one way longer than this many steps without getting anywhere ends in a jump.
constexpr int32_t MaxHoldSteps = 370;
// The held jump is let go every fifth step, so that the next one is a new press.
constexpr int32_t JumpReleaseEvery = 5;
// Other teams' characters nearer than this on both axes are fled from; the flag candidates are few.
constexpr int32_t MaxDiamondCandidates = 32;
constexpr int32_t MaxFlagCandidates = 8;
// The diamonds a skill-4 computer player values above their route: the cheap ones count longer.
constexpr int32_t CheapDiamondPoints = 50;
constexpr int32_t MiddleDiamondPoints = 100;
// The camera: how far beyond the view the limits lie without a clamping zone, how much of an overshoot a
// step corrects, and the smoothing per axis.
constexpr float CameraFreeMargin = 50000.0f;
constexpr float CameraCorrection = 0.8f;
constexpr float CameraSmoothX = 0.12f;
constexpr float CameraSmoothY = 0.15f;
// The steady turn of the carried objective in the touch-last match, radians per step.
constexpr float TouchLastTurn = 0.11f;
constexpr float FacingFollow = 0.3f;

// A candidate target's rating: a target the map can route to always ranks before one it cannot (an
// unreachable target, or one off the map's grid); among the unreachable ones the first stays.
struct TRouteRating {
    bool Reachable = false;
    float Rating = 0.0f;
};

bool RatesBetter(const TRouteRating& candidate, const TRouteRating& best) {
    if (candidate.Reachable != best.Reachable) {
        return candidate.Reachable;
    }
    return candidate.Reachable && candidate.Rating < best.Rating;
}

TRouteRating RateRoute(TWobbixWorld& world, TMyPoint from, TMyPoint to) {
    if (!world.NavInsideGrid(to)) {
        return {};
    }
    const float length = world.NavPathLength(from, to);
    if (length < 0.0f) {
        return {};
    }
    return {true, length};
}

// The weight of a zone at distance d: full inside the inner radius, falling to none at the outer one.
float ZoneWeight(float d, float inner, float outer) {
    if (outer == inner) {
        return 1.0f;
    }
    return 1.0f - std::max(0.0f, (d - inner) / (outer - inner));
}

float WrapAngle(float angle) {
    constexpr auto pi = std::numbers::pi_v<float>;
    while (angle > pi) {
        angle -= 2.0f * pi;
    }
    while (angle < -pi) {
        angle += 2.0f * pi;
    }
    return angle;
}

} // namespace

// ---- Steering ----

void TWobbix::BotDriver() {
    Trace(TraceWobbixBot + 0);
    if (!Bot || Level == nullptr) {
        return;
    }
    const int32_t step = Level->Tick();
    // Computer players start one after another.
    if (step < 2 * Id + 5) {
        return;
    }
    LeftHoldSteps = (Controls.BotControlByte & BotLeftBit) != 0 ? LeftHoldSteps + 1 : 0;
    RightHoldSteps = (Controls.BotControlByte & BotRightBit) != 0 ? RightHoldSteps + 1 : 0;

    // The skill comes from network messages and replays: it is kept inside the table here.
    const int32_t skill = std::clamp(BotSkill, 0, BotMaxSkill);
    bool decide = true;
    if (ReactionCounter < ReactionReloadBelow) {
        ReactionCounter =
            RoundInt((0.5 + 0.5 * Random()) * static_cast<double>(ReactionTicks[static_cast<size_t>(skill)]));
    } else {
        ReactionCounter -= 1;
        decide = ReactionCounter <= 0;
    }

    const TMyPoint centre{CenterX, CenterY};
    // A computer player whose centre has left the map keeps rolling the way it did.
    if (decide && !Level->NavInsideGrid(centre)) {
        decide = false;
        Controls.BotControlByte &= BotLeftBit | BotRightBit | BotBrakeBit;
    }
    if (decide) {
        BotLink = {};
        if (ChooseBotTarget()) {
            Level->NavDirections(centre, BotTarget, BotLink);
        }
        Controls.BotControlByte = 0;
        if (BotLink.FlagL != 0) {
            Controls.BotControlByte |= BotLeftBit;
        }
        if (BotLink.FlagR != 0) {
            Controls.BotControlByte |= BotRightBit;
        }
        if (BotLink.FlagB != 0) {
            Controls.BotControlByte |= BotBrakeBit;
        }
        if (BotLink.FlagJ != 0) {
            const bool left = BotLink.FlagL != 0;
            const bool right = BotLink.FlagR != 0;
            // The body must already turn the way the jump goes, unless it is stuck fast to something.
            bool spinSuits = true;
            if (GluedCount < 2) {
                if (BotLink.FlagB != 0) {
                    if (left) {
                        spinSuits = Spin >= -0.1f && Spin <= -0.03f;
                    } else if (right) {
                        spinSuits = Spin >= 0.03f && Spin <= 0.1f;
                    } else {
                        spinSuits = std::fabs(Spin) <= 0.03f;
                    }
                } else {
                    if (left) {
                        spinSuits = Spin <= -0.3f;
                    }
                    if (right) {
                        spinSuits = spinSuits && Spin >= 0.3f;
                    }
                }
            }
            const bool touching = ContactCount > 0 || AnyInWater;
            if (spinSuits && touching && step % JumpReleaseEvery != JumpReleaseEvery - 1) {
                Controls.BotControlByte |= BotJumpBit;
            }
        }
    }

    // Getting unstuck, also while the byte is held.
    if (step % HistoryEvery == 0) {
        PositionHistory[static_cast<size_t>(HistoryIndex)] = centre;
        HistoryIndex += 1;
        if (HistoryIndex >= static_cast<int32_t>(PositionHistory.size())) {
            HistoryIndex = 0;
            float left = PositionHistory[0].X;
            float right = left;
            float top = PositionHistory[0].Y;
            float bottom = top;
            for (const TMyPoint& p : PositionHistory) {
                left = std::min(left, p.X);
                right = std::max(right, p.X);
                top = std::min(top, p.Y);
                bottom = std::max(bottom, p.Y);
            }
            if (right - left < StuckBox && bottom - top < StuckBox) {
                Controls.BotControlByte |= BotJumpBit;
            }
        }
    }
    if (RightHoldSteps > MaxHoldSteps || LeftHoldSteps > MaxHoldSteps) {
        RightHoldSteps = 0;
        LeftHoldSteps = 0;
        Controls.BotControlByte |= BotJumpBit;
    }
}

bool TWobbix::ChooseBotTarget() {
    Trace(TraceWobbixBot + 1);
    BotTarget = {CenterX, CenterY};
    TBoosts* boosts = Level->LevelBoosts();
    const auto originOf = [this](const TBoost* boost) {
        BotTarget = TBoost::GetBoostPosition(boost);
        return true;
    };
    const auto shown = [](const TBoost* boost) {
        return boost != nullptr && boost->Visible && boost->Object != nullptr;
    };
    switch (Level->MatchMode()) {
    case MatchModeTouchLast: {
        TWobbix* leader = Roster != nullptr ? Roster->FindLeader() : nullptr;
        if (leader == this) {
            if (TWobbix* chaser = NearestPlayerInArea(false)) {
                // Away from the chaser: the opposite of the way toward it.
                const bool towardIsLeft =
                    Level->NavInAreaDirection(NavArea, {CenterX, CenterY}, {chaser->CenterX, chaser->CenterY});
                BotLink.FlagL = towardIsLeft ? 0 : 1;
                BotLink.FlagR = towardIsLeft ? 1 : 0;
            } else {
                Level->NavChooseFleeLink(*this);
            }
            return false;
        }
        if (leader != nullptr) {
            BotTarget = {leader->CenterX, leader->CenterY};
            return true;
        }
        TBoost* objective = boosts != nullptr ? boosts->FindObjective() : nullptr;
        return shown(objective) && originOf(objective);
    }
    case MatchModeDiamonds: {
        TBoost* diamond = NearestDiamond(BoostKindDiamond);
        return shown(diamond) && originOf(diamond);
    }
    case MatchModeRace: {
        if (HasFinishedLaps() || Finished) {
            BotLink.FlagL = 0;
            BotLink.FlagR = 0;
            BotLink.FlagM = 0;
            BotLink.FlagJ = 0;
            BotLink.FlagB = 0;
            return false;
        }
        TBoost* checkpoint = boosts != nullptr ? boosts->FindCheckpoint(NextCheckpoint) : nullptr;
        return checkpoint != nullptr && checkpoint->Object != nullptr && originOf(checkpoint);
    }
    case MatchModeFlags: {
        TBoost* base = boosts != nullptr ? boosts->FindFlagBase(Team) : nullptr;
        const bool baseShown = base != nullptr && base->Object != nullptr;
        if (CarriedFlagTeam() == BoostNoTeam) {
            TMyPoint flag{0.0f, 0.0f};
            if (FindEnemyFlagTarget(flag)) {
                BotTarget = flag;
                return true;
            }
        } else if (baseShown) {
            return originOf(base);
        }
        return baseShown && originOf(base);
    }
    default:
        return false;
    }
}

TWobbix* TWobbix::NearestPlayerInArea(bool holdsObjective) {
    Trace(TraceWobbixBot + 2);
    TWobbix* nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; i < Level->BodyCount(); i++) {
        TWobbix* other = Level->Body(i);
        if (other == nullptr || other == this || !other->Participant || other->NavArea != NavArea ||
            other->HoldsObjective() != holdsObjective) {
            continue;
        }
        const float dx = other->CenterX - CenterX;
        const float dy = other->CenterY - CenterY;
        const float d = dx * dx + dy * dy;
        if (nearest == nullptr || d < best) {
            nearest = other;
            best = d;
        }
    }
    return nearest;
}

TBoost* TWobbix::NearestDiamond(int32_t kind) {
    Trace(TraceWobbixBot + 3);
    TBoosts* boosts = Level->LevelBoosts();
    if (boosts == nullptr) {
        return nullptr;
    }
    std::array<TBoost*, MaxDiamondCandidates> candidates{};
    const int32_t count = boosts->CollectVisibleOfKind(kind, candidates.data(), MaxDiamondCandidates);
    if (count <= 0) {
        return nullptr;
    }
    const TMyPoint centre{CenterX, CenterY};
    const auto rate = [&](const TBoost* boost) {
        TRouteRating rating = RateRoute(*Level, centre, TBoost::GetBoostPosition(boost));
        if (std::clamp(BotSkill, 0, BotMaxSkill) == BotMaxSkill) {
            if (boost->Points <= CheapDiamondPoints) {
                rating.Rating *= 2.0f;
            } else if (boost->Points <= MiddleDiamondPoints) {
                rating.Rating *= 1.5f;
            }
        }
        return rating;
    };
    TBoost* best = candidates[0];
    TRouteRating bestRating = rate(best);
    for (int32_t i = 1; i < count; i++) {
        TBoost* candidate = candidates[static_cast<size_t>(i)];
        const TRouteRating rating = rate(candidate);
        if (RatesBetter(rating, bestRating)) {
            best = candidate;
            bestRating = rating;
        }
    }
    return best;
}

bool TWobbix::FindEnemyFlagTarget(TMyPoint& point) {
    Trace(TraceWobbixBot + 4);
    std::array<TMyPoint, MaxFlagCandidates> candidates{};
    int32_t count = 0;
    for (int32_t i = 0; i < Level->BodyCount() && count < MaxFlagCandidates; i++) {
        const TWobbix* other = Level->Body(i);
        if (other != nullptr && other->Team != Team && other->CarriedFlagTeam() != BoostNoTeam) {
            candidates[static_cast<size_t>(count++)] = {other->CenterX, other->CenterY};
        }
    }
    TBoosts* boosts = Level->LevelBoosts();
    TBoostWorld* match = Level->BoostWorld();
    const int32_t teams = match != nullptr ? match->TeamCount() : 0;
    for (int32_t team = 0; boosts != nullptr && team < teams && count < MaxFlagCandidates; team++) {
        if (team == Team) {
            continue;
        }
        const TBoost* flag = boosts->FindFlag(team);
        if (flag != nullptr && flag->Visible && flag->Object != nullptr) {
            candidates[static_cast<size_t>(count++)] = TBoost::GetBoostPosition(flag);
        }
    }
    if (count == 0) {
        return false;
    }
    const TMyPoint centre{CenterX, CenterY};
    point = candidates[0];
    TRouteRating bestRating = RateRoute(*Level, centre, point);
    for (int32_t i = 1; i < count; i++) {
        const TRouteRating rating = RateRoute(*Level, centre, candidates[static_cast<size_t>(i)]);
        if (RatesBetter(rating, bestRating)) {
            point = candidates[static_cast<size_t>(i)];
            bestRating = rating;
        }
    }
    return true;
}

float TWobbix::FacingAngle() {
    Trace(TraceWobbixBot + 5);
    if (Level != nullptr && Level->MatchMode() == MatchModeTouchLast) {
        return static_cast<float>(Level->Tick()) * TouchLastTurn;
    }
    float raw = static_cast<float>(DetAtan2(static_cast<double>(GravityX), static_cast<double>(GravityY)));
    float sx = 0.0f;
    float sy = 0.0f;
    int32_t terms = 0;
    for (const TWobbixVertex& vertex : Vertices) {
        if (vertex.Contact) {
            sx += CenterX - vertex.X;
            sy += CenterY - vertex.Y;
            terms += 1;
        }
    }
    TFragments* grid = terms == 0 && Level != nullptr ? Level->Grid() : nullptr;
    for (size_t i = 0; grid != nullptr && i < Vertices.size(); i += 2) {
        const TWobbixVertex& vertex = Vertices[i];
        const TMyPoint end{vertex.X + 1.5f * (vertex.X - CenterX), vertex.Y + 1.5f * (vertex.Y - CenterY)};
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        if (grid->FindNearestHit({vertex.X, vertex.Y}, end, hitX, hitY, edge, true, false)) {
            sx += CenterX - vertex.X;
            sy += CenterY - vertex.Y;
            terms += 1;
        }
    }
    if (terms > 0) {
        raw = static_cast<float>(DetAtan2(static_cast<double>(-sx), static_cast<double>(-sy)));
    }
    Facing = WrapAngle(Facing + WrapAngle(raw - Facing) * FacingFollow);
    return Facing;
}

// ---- Camera ----

void TWobbix::UpdateCamera() {
    Trace(TraceWobbixBot + 6);
    const TMyPoint previous = CameraPoint;
    TMyPoint camera{CenterX, CenterY};
    UpdateGravityDirection();
    if (Roster != nullptr) {
        Roster->Host.ViewSize(*this, ViewportWidth, ViewportHeight);
    }
    TBoosts* boosts = Level != nullptr ? Level->LevelBoosts() : nullptr;
    const std::vector<TBoost*> none;
    const std::vector<TBoost*>& zones = boosts != nullptr ? boosts->CameraBoosts() : none;

    float shiftWeight = 0.0f;
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    float zoomSum = 0.0f;
    float zoomWeight = 0.0f;
    for (const TBoost* zone : zones) {
        if (!zone->Visible || zone->Object == nullptr) {
            continue;
        }
        const TMyPoint origin = TBoost::GetBoostPosition(zone);
        const float d = Distance(camera, origin);
        if (zone->CameraPull() && d < zone->PullOuterRadius()) {
            const float a = ZoneWeight(d, zone->PullInnerRadius(), zone->PullOuterRadius());
            camera.X += (origin.X - camera.X) * a;
            camera.Y += (origin.Y - camera.Y) * a;
        }
        if (zone->CameraShift() && d < zone->ShiftOuterRadius()) {
            const float b = ZoneWeight(d, zone->ShiftInnerRadius(), zone->ShiftOuterRadius());
            shiftWeight += b;
            shiftX += b * zone->ShiftX();
            shiftY += b * zone->ShiftY();
        }
        if (zone->CameraZoom() && d < zone->ZoomOuterRadius()) {
            const float c = ZoneWeight(d, zone->ZoomInnerRadius(), zone->ZoomOuterRadius());
            zoomSum += c * zone->ZoomValue();
            zoomWeight += c;
        }
    }
    CameraZoom = zoomWeight >= 1.0f ? zoomSum / zoomWeight : 1.0f;
    const float z = Level != nullptr ? Level->CameraZoomFactor() : 1.0f;
    const float sx = shiftWeight > 1.0f ? shiftX / shiftWeight : shiftX;
    const float sy = shiftWeight > 1.0f ? shiftY / shiftWeight : shiftY;
    camera.X -= CameraZoom * z * (static_cast<float>(ViewportWidth) * 0.5f * sx);
    camera.Y -= static_cast<float>(ViewportHeight) * 0.5f * sy * z * CameraZoom;
    CameraPoint = camera;

    TMyRect view{};
    if (Level != nullptr && Level->CameraView(*this, view)) {
        float top = view.Top - CameraFreeMargin;
        float bottom = view.Bottom + CameraFreeMargin;
        float left = view.Left - CameraFreeMargin;
        float right = view.Right + CameraFreeMargin;
        // A clamping zone's object marks a region the view must not enter.
        for (const TBoost* zone : zones) {
            if (!zone->Visible || zone->Object == nullptr || zone->Object->Meshes == nullptr) {
                continue;
            }
            const TMyRect& region = zone->Object->Meshes->Bounds;
            if (zone->ClampTop()) {
                top = region.Bottom;
            }
            if (zone->ClampBottom()) {
                bottom = region.Top;
            }
            if (zone->ClampLeft()) {
                left = region.Right;
            }
            if (zone->ClampRight()) {
                right = region.Left;
            }
        }
        if (view.Right - view.Left > right - left) {
            camera.X = (left + right) / 2.0f;
        } else {
            if (view.Left < left) {
                camera.X += (left - view.Left) * CameraCorrection;
            }
            if (view.Right > right) {
                camera.X -= (view.Right - right) * CameraCorrection;
            }
        }
        if (view.Bottom - view.Top > bottom - top) {
            camera.Y = (top + bottom) / 2.0f;
        } else {
            if (view.Top < top) {
                camera.Y += (top - view.Top) * CameraCorrection;
            }
            if (view.Bottom > bottom) {
                camera.Y -= (view.Bottom - bottom) * CameraCorrection;
            }
        }
    }
    CameraPoint = {previous.X + (camera.X - previous.X) * CameraSmoothX,
                   previous.Y + (camera.Y - previous.Y) * CameraSmoothY};
}

} // namespace wx
