// The physics step of a character and its jump.
//
// A body is integrated explicitly, one vertex after another: each vertex moves by its velocity against the
// level's edges and the other bodies, then the springs, water, gravity, friction, glue, the player's
// rolling push and the jump change the velocities for the next step. The order of the stages and every
// draw of the run-time random generator among them is part of the game's rules: peers and replays compute
// the same world only when every one of them draws the same numbers in the same order. So every draw is
// made into a named local at the place it belongs, also where the work it feeds (particles, sounds,
// waters) is not built yet or has nothing to act on.
//
// The step computes in single precision throughout, as the rules ask of it: the simulation is compiled for
// SSE arithmetic, where a float expression is evaluated as a float, so no precision switch is needed at the
// start of the step. The shared geometry helpers round their double intermediates to floats where they
// store them.
//
// Work whose rules belong to parts of the game that are not built yet runs through the hooks of the body
// (wobbix.cpp) or through the Hook functions below, each at its exact place in the step.

#include "world/wobbix.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/my_geometry.h"
#include "core/trace.h"
#include "media/sounds.h"
#include "world/boost.h"
#include "world/collision_edge.h"
#include "world/controls.h"
#include "world/fragments.h"
#include "world/spline_obj.h"
#include "world/water.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace wx {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float HalfPi = 0.5f * std::numbers::pi_v<float>;
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
// The turn of a body in a magic-gate travel per step: 10 degrees against the clock of RotateXY.
constexpr float GateTravelTurn = -10.0f * Pi / 180.0f;

// Stage numbers of the stage trace (TWobbixWorld::TraceStage).
constexpr int32_t FirstStage = 7;

// Jump.
constexpr int32_t JumpWindowSteps = 25;
constexpr int32_t JumpGraceSteps = 4;
constexpr int32_t JumpStrength = 11;
constexpr int32_t HiccupJumpStrength = 15;
constexpr int32_t JumpTimerSteps = 50;
constexpr int32_t ForcedRollSteps = 7;
constexpr float SharedJumpFactor = 0.79f;
constexpr float JumpTangentLimit = 12.0f;
// A body with this many glued vertices counts a sticky jump.
constexpr int32_t StickyJumpGlued = 4;
// Material 1 never jumps and paddles in and out of water.
constexpr int32_t JellyMaterial = 1;
// Material 2 makes its springs three times stiffer while glued.
constexpr int32_t GlueStiffMaterial = 2;

// Moves and contacts.
constexpr float HitOffset = 0.1f;
constexpr float StickThreshold = 0.15f;
constexpr float SurfaceProbeLength = 10.0f;
constexpr float OppositeLow = 0.7f;
constexpr float OppositeHigh = 1.3f;
constexpr float MaxForceSquared = 225.0f;
constexpr float MaxForce = 15.0f;
constexpr float ContactForceLimitSquared = 100.0f;
constexpr float ContactForceLimit = 10.0f;

// Idle faces, by the value of a Random (9) draw.
constexpr int32_t IdleFaces[9] = {45, 46, 47, 48, 49, 50, 54, 53, 52};
constexpr int32_t StuckFace = 85;
constexpr int32_t StuckFaceAt = 40;
constexpr int32_t StuckLaughAt = 101;

// Boost effect kinds the step asks about.
constexpr int32_t DiverEffect = 8;
constexpr int32_t AcidCoatEffect = 9;

float Length(float dx, float dy) {
    return std::sqrt(dx * dx + dy * dy);
}

float Atan2f(float y, float x) {
    return static_cast<float>(DetAtan2(static_cast<double>(y), static_cast<double>(x)));
}

float Sinf(float a) {
    return static_cast<float>(DetSin(static_cast<double>(a)));
}

float Cosf(float a) {
    return static_cast<float>(DetCos(static_cast<double>(a)));
}

// Scales (x, y) to the length when it is longer; (x, y) is not 0 when called.
void LimitLength(float& x, float& y, float limitSquared, float limit) {
    const float squared = x * x + y * y;
    if (squared > limitSquared) {
        const float k = limit / std::sqrt(squared);
        x = x * k;
        y = y * k;
    }
}

// An edge value between its two ends at the hit point.
float ValueAlongEdge(const TCollisionEdge& edge, float startValue, float endValue, float hx, float hy) {
    float t = 0.0f;
    if (edge.InvDX != 0.0f) {
        t = edge.InvDX * (hx - edge.P1.X);
    } else if (edge.InvDY != 0.0f) {
        t = edge.InvDY * (hy - edge.P1.Y);
    } else {
        return startValue;
    }
    return (1.0f - t) * startValue + t * endValue;
}

int32_t OwnGroup(int32_t id) {
    // Wraps as the simulation's Int32 arithmetic does, without relying on signed overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(id) + static_cast<uint32_t>(OwnGroupBase));
}

// ---- First cuts of the hooks into world objects not built yet ----
// The random draws that feed them are made by the caller; the hooks receive the drawn values.

// A spark from the level's dust system (no-touch ticks 120, fade-out step 5, lives 2, grey 128/128).
void HookSpawnSpark(TWobbixWorld* world, float x, float y, float vx, float vy, float size) {
    if (world != nullptr) {
        world->SpawnSpark(x, y, vx, vy, size);
    }
}

// A rain spray particle from the level's splash system (size 7, the rain's colour).
void HookSpawnRainSpray(TWobbixWorld* world, float x, float y, float vx, float vy) {
    if (world != nullptr) {
        world->SpawnRainSpray(x, y, vx, vy);
    }
}

// TWater.AddBubble at a point with two drift values.
void HookWaterAddBubble(TWater* water, TMyPoint point, float driftX, float driftY) {
    if (water != nullptr) {
        water->AddBubble(false, point.X, point.Y, driftX, driftY, 0.0f);
    }
}

// TWater.Splash at x with the strength, the splash colours set on its drop emitter, and one drop particle
// (life 70 steps).
void HookWaterSplash(TWater* water, float x, float strength, TMyPoint dropPosition, float dropVX, float dropVY,
                     float dropSize) {
    if (water != nullptr) {
        water->Splash(x, strength);
        water->SpawnSplashDrop(dropPosition, dropVX, dropVY, dropSize);
    }
}

// The bubble sample "Water\Wobbix bubbles.ogg" following the body centre.
void HookPlayBubbleSound(TWobbix& body) {
    if (SoundMan == nullptr) {
        return;
    }
    body.SoundCentre = {body.CenterX, body.CenterY};
    if (TMySound* sound = SoundMan->NewSoundIfAudible("Water\\Wobbix bubbles.ogg", body.SoundCentre, -1.0f)) {
        sound->Position = body.SoundCentre;
        sound->TrackedPosition = &body.SoundCentre;
        sound->Play();
    }
}

// The sample "Water\Splech N.ogg" at the centre, heard up to 1000 away, with the pitch. The caller has made
// the draws, so whether this machine hears it changes nothing.
void HookPlaySplashSound(TWobbix& body, int32_t n, float pitch) {
    if (SoundMan == nullptr) {
        return;
    }
    const TMyPoint centre{body.CenterX, body.CenterY};
    TMySound* sound = SoundMan->NewSoundIfAudible("Water\\Splech " + std::to_string(n) + ".ogg", centre, 1000.0f);
    if (sound != nullptr) {
        sound->Position = centre;
        sound->FrequencyFactor = pitch;
        sound->Play();
    }
}

constexpr int32_t TraceCarriedItems = TraceWobbixStep + 950;

// Step 37: the carried flags on a circle of 50 around the body, side by side about the facing angle, and the
// objective on a circle of 60 in the facing direction; their level objects follow the carrier.
void PlaceCarriedItems(TWobbix& body) {
    Trace(TraceCarriedItems + 0);
    if (body.Boosts == nullptr) {
        return;
    }
    const float facing = body.FacingAngle();
    const auto place = [&body](TBoost* copy, float angle, float distance) {
        if (copy == nullptr || copy->Source == nullptr || copy->Source->Object == nullptr) {
            return;
        }
        const TMyPoint at{body.CenterX - distance * static_cast<float>(DetSin(static_cast<double>(angle))),
                          body.CenterY - distance * static_cast<float>(DetCos(static_cast<double>(angle)))};
        copy->Source->PlaceObject(at, angle, true);
    };
    const int32_t flags =
        static_cast<int32_t>(std::count_if(body.Boosts->Items.begin(), body.Boosts->Items.end(), [](const auto& copy) {
            return copy->Carried && copy->BoostKind == BoostKindFlag;
        }));
    int32_t k = 0;
    for (const auto& copy : body.Boosts->Items) {
        if (!copy->Carried || copy->BoostKind != BoostKindFlag) {
            continue;
        }
        const float angle = facing - static_cast<float>(flags - 1) * 0.1f * Pi + static_cast<float>(k) * 0.2f * Pi;
        place(copy.get(), angle, 50.0f);
        k += 1;
    }
    TBoost* objective = body.FindObjectiveCopy();
    if (objective != nullptr && !(objective->Host().MatchMode() == 1 && objective->BoostKind == BoostKindMagicPower)) {
        place(objective, facing, 60.0f);
    }
}

// The stage trace: the draw is part of the simulation whatever the level does with the value.
void DrawStage(TWobbix& body, int32_t stage) {
    const double value = Random();
    if (body.Level != nullptr) {
        body.Level->TraceStage(stage, value);
    }
}

// The two bodies meet: Random (2) chooses whose Bump runs first.
void Meet(TWobbix& self, TWobbix& other) {
    Trace(TraceWobbixStep + 1);
    const int32_t order = Random(2);
    if (order == 1) {
        self.Bump(&other);
        other.Bump(&self);
    } else {
        other.Bump(&self);
        self.Bump(&other);
    }
}

// A record that holds nothing, for a world without one.
class TNoInputRecord final : public TInputRecord {
public:
    uint8_t GetRecordedControl(int32_t, int32_t) const override { return 0; }
    uint8_t GetRecordedExtra(int32_t, int32_t) const override { return 0; }
    void RecordControl(uint8_t, int32_t, int32_t, int32_t) override {}
};

TBodyContact ContactOf(const TWobbix& body) {
    Trace(TraceWobbixStep + 2);
    TBodyContact contact;
    contact.Centre = {body.CenterX, body.CenterY};
    for (const TWobbixVertex& vertex : body.Vertices) {
        if ((vertex.Contact && vertex.ContactBody == nullptr) || vertex.NearSurface) {
            contact.ContactSum.X += vertex.X - body.CenterX;
            contact.ContactSum.Y += vertex.Y - body.CenterY;
        }
    }
    if (body.Level != nullptr && body.Level->RadialGravity()) {
        contact.HasGravityCentre = true;
        contact.GravityCentre = body.Level->GravityCentre();
    }
    return contact;
}

} // namespace

// ---- The step ----

namespace {

// Step 4: a dead body counts its respawn delay and comes back at its spawn point.
void StepRespawn(TWobbix& body) {
    Trace(TraceWobbixStep + 3);
    body.DeadTimer += 1;
    if (body.RespawnDelay < 1 || body.DeadTimer < body.RespawnDelay) {
        return;
    }
    body.Damage = 0.0f;
    body.DamageLocked = false;
    body.SetFigure(body.BaseFigureId);
    body.ApplyFigure(true, 1.0f, true);
    body.PlaceAt(false, body.SpawnX, body.SpawnY);
    body.Dead = false;
    body.Visible = true;
    if (body.GrowIn) {
        body.Scale(false, 0.25f, 0.25f);
        body.Morph(true);
        body.MorphLeft = 200;
        body.MorphTotal = 200;
    }
    if (body.SpawnPointBlocked(body.CollisionGroup)) {
        // Someone stands on the spawn point: try again in the next step.
        body.Dead = true;
        body.Visible = false;
    } else {
        body.DeadTimer = 0;
        if (body.Level != nullptr) {
            body.Level->ReportEvent(TGameEventKind::Respawn, body, 0);
        }
    }
}

// Step 8.
void StepInfoDisplay(TWobbix& body) {
    Trace(TraceWobbixStep + 4);
    if (body.Controls.InfoPressed) {
        body.InfoOn = !body.InfoOn;
        const bool menuVisible = body.Level != nullptr && body.Level->InputSituation().MenuVisible;
        if (!menuVisible) {
            body.InfoPage = WrapInt(0, 3, body.InfoPage + 1);
        }
    }
    if (body.InfoOn) {
        body.InfoFade = std::min(body.InfoFade + 1, 30);
    } else {
        body.InfoFade = std::max(body.InfoFade - 1, 0);
    }
    body.InfoOpacity = 1.0f - EaseFall(static_cast<float>(body.InfoFade) / 30.0f);
}

// Step 9: a body placed onto another of its group passes through the others until it is free.
void StepCollisionGroup(TWobbix& body) {
    Trace(TraceWobbixStep + 5);
    const int32_t own = OwnGroup(body.Id);
    if (body.GroupCheckPending) {
        body.CollisionGroup = body.SavedGroup;
        if (body.SpawnPointBlocked(body.CollisionGroup)) {
            body.CollisionGroup = own;
        } else {
            body.GroupCheckPending = false;
        }
        return;
    }
    const int32_t tick = body.Level != nullptr ? body.Level->Tick() : 0;
    if (tick % 50 == 0) {
        if (body.SpawnPointBlocked(body.CollisionGroup)) {
            body.CollisionGroup = own;
            body.GroupCheckPending = true;
        }
    } else if (body.CollisionGroup == own) {
        body.CollisionGroup = 1;
        body.DefaultGroup = 1;
        body.SavedGroup = 1;
    }
}

// Step 10; true while the fade goes on (the step ends there).
bool StepTeleportFade(TWobbix& body) {
    Trace(TraceWobbixStep + 6);
    if (!body.TeleportPending) {
        return false;
    }
    body.TeleportFade -= 1;
    const int32_t c = body.TeleportFade;
    const int32_t h = body.TeleportFadeHalf;
    if (c == h) {
        body.PlaceAt(false, body.TeleportTarget.X, body.TeleportTarget.Y);
    }
    if (h == 0) {
        // A fade without a half has nothing to blend: the body stays fully shown.
        body.TeleportAlpha = 255;
    } else if (c <= h) {
        body.TeleportAlpha =
            255 - TruncInt(static_cast<double>(static_cast<float>(c) * 255.0f / static_cast<float>(h)));
    } else {
        const float before = (static_cast<float>(h) * 510.0f - static_cast<float>(c) * 255.0f) / static_cast<float>(h);
        body.TeleportAlpha = 255 - TruncInt(static_cast<double>(before));
    }
    body.TeleportPending = c > 0;
    return body.TeleportPending;
}

// Step 12: idle faces and ring repair (participants).
void StepIdle(TWobbix& body) {
    Trace(TraceWobbixStep + 7);
    body.IdleCounter += 1;
    if (body.IdleCounter >= body.IdleLimit) {
        if (body.IdleLimit >= 1) {
            const int32_t pick = Random(9);
            body.PlayFace(IdleFaces[std::clamp(pick, 0, 8)], false, 0, true);
        }
        const int32_t limit = Random(150);
        body.IdleLimit = 150 + limit;
        body.IdleCounter = 0;
    }
    if (body.IsRingReversed()) {
        body.ReverseRing();
    }
}

// The gate travel, instead of steps 13 to 40: the body is drawn into the gate, turning and shrinking.
void StepGateTravel(TWobbix& body) {
    Trace(TraceWobbixStep + 8);
    body.GateTravel -= 1;
    body.UpdateCentre();
    body.Translate(body.GateTarget.X - body.CenterX, body.GateTarget.Y - body.CenterY);
    body.UpdateCentre();
    body.Rotate(GateTravelTurn);
    body.ScaleAboutCentre(0.98f);
    body.UpdateMesh();
}

// Step 13.1.
void StepStuckCheck(TWobbix& body) {
    Trace(TraceWobbixStep + 9);
    if ((body.Controls.RollLeft || body.Controls.RollRight) && body.GluedCount >= 1 &&
        body.GluedCount == body.PrevGluedCount) {
        body.StuckCounter += 1;
        if (body.StuckCounter == StuckFaceAt) {
            body.PlayFace(StuckFace, false, 0, true);
        }
    } else {
        body.StuckCounter = 0;
    }
    if (body.StuckCounter >= StuckLaughAt) {
        body.Laugh();
        body.StuckCounter = 0;
    }
}

// Step 15.
void StepSurfaceFactors(TWobbix& body) {
    Trace(TraceWobbixStep + 10);
    body.Skid = body.BaseSkid;
    body.Stick = body.BaseStick;
    if (body.Level != nullptr) {
        const float wetness = body.Level->RainWetness();
        const float slipperiness = body.Level->RainSlipperiness();
        if (wetness > 0.0f && slipperiness > body.Skid) {
            body.Skid += (slipperiness - body.Skid) * wetness;
        }
    }
    body.Skid = std::max(body.Skid, body.EffectSkid());
    body.Stick = std::max(body.Stick, body.EffectStick());
    if (body.ForceSlide) {
        body.Skid = 1.0f;
        body.ReleaseGlue();
    }
}

// Step 18: the launch of the "Stopper" effect: slow down, hold still, then fly off.
void StepLaunch(TWobbix& body) {
    Trace(TraceWobbixStep + 11);
    if (body.SlowTween.StepsLeft > 0) {
        body.ScaleVelocities(1.0f - 1.0f / static_cast<float>(body.SlowTween.StepsLeft));
        TweenStep(body.SlowTween);
        if (body.SlowTween.StepsLeft <= 0) {
            TweenStart(body.HoldTween, false, body.HoldSteps, body.HoldTween.To, body.HoldTween.To, 0);
        }
    } else if (body.HoldTween.StepsLeft > 0) {
        body.ScaleVelocities(0.0f);
        TweenStep(body.HoldTween);
    } else if (body.LaunchPending) {
        body.LaunchPending = false;
        body.AddVelocity(body.LaunchX * 0.1f, body.LaunchY * 0.1f);
    }
}

// Step 19: a vertex that came too near its opposite vertex, or too far from it, is slowed down or loses
// its force, so that a body squashed flat does not turn inside out.
void StepOppositeGuard(TWobbix& body) {
    Trace(TraceWobbixStep + 12);
    const int32_t count = body.Count;
    for (int32_t i = 0; i < count; ++i) {
        TWobbixVertex& vertex = body.Vertices[static_cast<size_t>(i)];
        const int32_t j = (i + count / 2) % count;
        if (static_cast<size_t>(j) >= vertex.Springs.size()) {
            continue;
        }
        const TWobbixVertex& opposite = body.Vertices[static_cast<size_t>(j)];
        const float rest = vertex.Springs[static_cast<size_t>(j)].Rest;
        const float d = Length(opposite.X - vertex.X, opposite.Y - vertex.Y);
        if (d < OppositeLow * rest || d > OppositeHigh * rest) {
            const float e = Length(opposite.X + vertex.VelX - vertex.X, opposite.Y + vertex.VelY - vertex.Y);
            if (e >= OppositeLow * rest) {
                vertex.VelX = vertex.VelX * 0.6f;
                vertex.VelY = vertex.VelY * 0.6f;
            } else {
                vertex.ForceX = 0.0f;
                vertex.ForceY = 0.0f;
            }
        }
    }
}

// Step 20.
void StepVertexMoves(TWobbix& body) {
    Trace(TraceWobbixStep + 13);
    const int32_t count = body.Count;
    for (int32_t i = 0; i < count; ++i) {
        {
            TWobbixVertex& vertex = body.Vertices[static_cast<size_t>(i)];
            vertex.HadContact = vertex.Contact;
            vertex.Contact = false;
            vertex.PrevContactBody = vertex.ContactBody;
            vertex.ContactBody = nullptr;
            vertex.OldX = vertex.X;
            vertex.OldY = vertex.Y;
        }
        float mx = body.Vertices[static_cast<size_t>(i)].VelX;
        float my = body.Vertices[static_cast<size_t>(i)].VelY;
        body.MoveVertex(i, mx, my);
        for (int32_t k = 0; k < count; ++k) {
            if (body.Vertices[static_cast<size_t>(k)].Contact) {
                body.ApplyContactReaction(k);
            }
        }
        for (int32_t repeat = 0; repeat < 2; ++repeat) {
            if (body.Vertices[static_cast<size_t>(i)].Contact && (mx != 0.0f || my != 0.0f)) {
                body.MoveVertex(i, mx, my);
                body.Vertices[static_cast<size_t>(i)].Contact = true;
            }
        }
    }
}

// Step 21: which vertices have a level edge within 10 units outwards.
void StepSurfaceProbe(TWobbix& body) {
    Trace(TraceWobbixStep + 14);
    const TFragments* grid = body.Level != nullptr ? body.Level->Grid() : nullptr;
    for (TWobbixVertex& vertex : body.Vertices) {
        vertex.NearSurface = false;
        vertex.NearEdge = nullptr;
        float dx = vertex.X - body.CenterX;
        float dy = vertex.Y - body.CenterY;
        if (grid == nullptr || Length(dx, dy) < 0.01f) {
            continue;
        }
        NormalizeXY(dx, dy);
        const TMyPoint start{vertex.X, vertex.Y};
        const TMyPoint end{vertex.X + dx * SurfaceProbeLength, vertex.Y + dy * SurfaceProbeLength};
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        if (grid->FindNearestHit(start, end, hitX, hitY, edge, true, false)) {
            vertex.NearSurface = true;
            vertex.NearEdge = edge;
        }
    }
}

// Step 23.
void StepShapeState(TWobbix& body) {
    Trace(TraceWobbixStep + 15);
    body.PrevCenterX = body.CenterX;
    body.PrevCenterY = body.CenterY;
    body.UpdateCentre();
    body.PrevCenterVelX = body.CenterVelX;
    body.PrevCenterVelY = body.CenterVelY;
    body.CenterVelX = body.CenterX - body.PrevCenterX;
    body.CenterVelY = body.CenterY - body.PrevCenterY;
    body.UpdateAngle();
    body.UpdateBounds();
}

// Step 25: a participant half under water uses up its air and breathes out bubbles now and then.
void StepAirAndBubbles(TWobbix& body) {
    Trace(TraceWobbixStep + 16);
    if (!body.Participant || !body.HalfInWater) {
        body.Air = FullAir;
        body.BubbleBurst = 0;
        return;
    }
    body.Air = body.HasActiveEffect(DiverEffect) ? FullAir : body.Air - 1;
    if (body.WasHalfInWater) {
        body.BubbleTimer -= 1;
        if (body.BubbleTimer < 1) {
            const int32_t timer = Random(350);
            body.BubbleTimer = timer + 280;
            const int32_t burst = Random(50);
            body.BubbleBurst = burst + 50;
            HookPlayBubbleSound(body);
        }
    } else {
        const int32_t timer = Random(50);
        body.BubbleTimer = timer + 180;
    }
    if (!body.Dead && body.BubbleBurst >= 1) {
        if ((body.BubbleBurst & 1) != 0 && body.Water != nullptr) {
            const float d1 = (static_cast<float>(Random()) - 0.5f) * 7.0f;
            const float d2 = (static_cast<float>(Random()) - 0.5f) * 7.0f;
            HookWaterAddBubble(body.Water, body.MouthPoint(), d1, d2);
        }
        body.BubbleBurst -= 1;
    }
    body.Air = std::max(body.Air, 0);
}

// Steps 29 and 30.
void StepWater(TWobbix& body) {
    Trace(TraceWobbixStep + 17);
    TWobbixWorld* world = body.Level;
    body.InWaterCount = 0;
    const int32_t count = body.Count;
    for (int32_t i = 0; i < count; ++i) {
        TWobbixVertex& vertex = body.Vertices[static_cast<size_t>(i)];
        vertex.WasInWater = vertex.InWater;
        TWater* found = world != nullptr ? world->FindWaterAt({vertex.X, vertex.Y}) : nullptr;
        vertex.InWater = found != nullptr;
        // The lookup leaves the vertex's water as it was when it finds none, so a vertex that leaves the
        // water still knows which one to splash.
        if (found != nullptr) {
            vertex.Water = found;
            body.Water = found;
            body.InWaterCount += 1;
        }
        if (vertex.Water == nullptr || world == nullptr) {
            continue;
        }
        const TWaterInfo info = world->WaterProperties(vertex.Water);
        if (vertex.InWater && info.Acid) {
            vertex.AcidTimer -= 1;
            if (vertex.AcidTimer < 1) {
                vertex.AcidTimer = AcidTimerReload;
                const float r = static_cast<float>(Random());
                const float f = body.Material == JellyMaterial ? 0.99f - r * 0.03f * info.AcidStrength
                                                               : 1.0f - r * 0.02f * info.AcidStrength;
                body.ShrinkVertex(i, f);
                if (!body.AcidProof && !body.HasActiveEffect(AcidCoatEffect)) {
                    HookWaterAddBubble(vertex.Water, {vertex.X, vertex.Y}, 0.0f, 0.0f);
                }
            }
        }
        if (vertex.InWater != vertex.WasInWater) {
            const float strength = vertex.VelY * 0.1f * info.SplashStrength;
            const TMyPoint position{vertex.X, vertex.Y - 2.0f};
            const float a = static_cast<float>(Random()) + 1.0f;
            const float rx = static_cast<float>(Random());
            float vx = rx * 6.0f + vertex.VelX * a - 3.0f;
            const float b = static_cast<float>(Random()) + 1.0f;
            float vy = vertex.VelY * b;
            if (vertex.InWater) {
                vy = -vy;
            }
            if (info.SplashDropSpeed != 1.0f) {
                vx = vx * info.SplashDropSpeed;
                vy = vy * info.SplashDropSpeed;
            }
            const float rs = static_cast<float>(Random());
            const float size = (rs * 3.0f + 6.0f) * info.SplashDropSize;
            HookWaterSplash(vertex.Water, vertex.X, strength, position, vx, vy, size);
            body.SplashCount += 1;
        }
    }
    // A body counts as in water, half or all, only with a vertex in it: for one vertex half of the count is
    // 0, and a body without vertices has none in water.
    body.AnyInWater = body.InWaterCount >= 1;
    body.AllInWater = body.AnyInWater && body.InWaterCount == count;
    body.WasHalfInWater = body.HalfInWater;
    body.HalfInWater = body.AnyInWater && count / 2 <= body.InWaterCount;
    if (body.AnyInWater && body.Water != nullptr && world != nullptr) {
        const TWaterInfo info = world->WaterProperties(body.Water);
        body.Depth = body.CenterY - info.SurfaceLevel;
        body.WaterIsAcid = info.Acid;
    } else {
        body.Water = nullptr;
        body.Depth = 0.0f;
        body.WaterIsAcid = false;
    }
}

// Step 31.
void StepSplashSound(TWobbix& body) {
    Trace(TraceWobbixStep + 18);
    body.SplashTimer -= 1;
    if (body.SplashTimer < 1) {
        body.SplashTimer = 20;
        if (body.SplashCount >= 1) {
            const int32_t n = Random(4) + 1;
            const int32_t pitch = RandomInt(300);
            HookPlaySplashSound(body, n, 0.85f + static_cast<float>(pitch) * 0.001f);
        }
        body.SplashCount = 0;
    }
}

// Step 34: a glued vertex is pulled back to its anchor until it is torn more than GlueBreak away.
void StepGlue(TWobbix& body) {
    Trace(TraceWobbixStep + 19);
    for (TWobbixVertex& vertex : body.Vertices) {
        if (!vertex.Glued) {
            continue;
        }
        const float dx = vertex.GlueX - vertex.X;
        const float dy = vertex.GlueY - vertex.Y;
        const float d = Length(dx, dy);
        if (d > vertex.GlueBreak) {
            body.GluedCount -= 1;
            vertex.Glued = false;
            body.GlueBreaks += 1;
        } else if (d >= 1.0f) {
            const float k = (vertex.GlueBreak - d) * vertex.GluePull;
            vertex.VelX += dx / d * k;
            vertex.VelY += dy / d * k;
        }
    }
    body.GluedCount = std::max(body.GluedCount, 0);
}

// Step 38.2: the player's rolling push turns every vertex's direction from the centre by a quarter turn,
// so that the body spins; the brake pushes the spin towards a small target instead.
void StepRollingPush(TWobbix& body) {
    Trace(TraceWobbixStep + 20);
    const TControlFlags& controls = body.Controls;
    const bool forced = body.ForcedRoll >= 1;
    if (!forced && !controls.RollLeft && !controls.RollRight && !controls.BrakeHeld) {
        return;
    }
    const float h = body.Level != nullptr ? body.Level->RollHandicap(body) : 1.0f;
    const float levelRoll = body.Level != nullptr ? body.Level->RollFactor() : 1.0f;
    const TWobbixVertex& first = body.VertexOrZero(0);
    const float water = first.WaterRoll * h * body.RollFactor.Current * levelRoll;
    const float air = first.AirRoll * h * body.RollFactor.Current * levelRoll;
    const bool braking = controls.BrakeHeld && !forced;
    float a = 0.0f;
    if (!braking) {
        if (forced) {
            a = body.ForcedRollLeft ? HalfPi : -HalfPi;
        } else {
            a = controls.RollRight ? -HalfPi : HalfPi;
        }
        if (body.ReversedControls) {
            a = -a;
        }
    } else {
        float target = controls.RollLeft ? -0.05f : (controls.RollRight ? 0.05f : 0.0f);
        if (body.ReversedControls) {
            target = -target;
        }
        a = body.Spin > target ? HalfPi : -HalfPi;
    }
    const bool boost = !(controls.BrakeHeld && std::fabs(body.Spin) < 0.1f);
    for (TWobbixVertex& vertex : body.Vertices) {
        float ux = vertex.X - body.CenterX;
        float uy = vertex.Y - body.CenterY;
        NormalizeXY(ux, uy);
        RotateXY(ux, uy, a);
        float f = vertex.InWater ? water : air;
        if (boost) {
            if (a > 0.0f && body.Spin > -0.2f * h) {
                f = f * 5.0f;
            } else if (a < 0.0f && body.Spin < 0.2f * h) {
                f = f * 5.0f;
            }
        }
        vertex.VelX += ux * f;
        vertex.VelY += uy * f;
    }
}

// Step 38.
void StepControls(TWobbix& body) {
    Trace(TraceWobbixStep + 21);
    TWobbixWorld* world = body.Level;
    if (world != nullptr) {
        const TControlOwner owner = world->ControlOwner(body);
        const TControlKeys keys(world->Settings(), owner);
        TInputCharacter character;
        character.ComputerPlayer = body.Bot;
        character.LocalSlot = owner.LocalSlot;
        character.PlayerIndex = body.PlayerIndex();
        character.CentreX = body.CenterX;
        character.Contact = ContactOf(body);
        character.PlayerCharacter = world->Body(0) == &body;
        TNoInputRecord noRecord;
        TInputRecord* record = world->InputRecord();
        const TInputStageResult result = RunInputStage(body.Controls, character, keys, world->InputSituation(),
                                                       record != nullptr ? *record : noRecord, world->Tutorial());
        if (result.Desync) {
            world->ReportDesync();
        }
        if (world->ReplayMode() && world->Tick() > world->ReplayLastStep()) {
            body.Controls.RollLeft = false;
            body.Controls.RollRight = false;
            body.Controls.BrakeHeld = false;
            body.ForcedRoll = 0;
        }
    }
    StepRollingPush(body);
}

// Step 40, the end: a local player's mouse aims again from where the pointer is now, unless keys have
// stopped it, and the control hint moves on. Only this machine's players aim, and the aim reaches the other
// machines only through the control byte that it makes next step.
void StepMouseAimAndHint(TWobbix& body) {
    Trace(TraceWobbixStep + 22);
    TWobbixWorld* world = body.Level;
    if (world == nullptr || !body.Participant || body.PlayerSlot == nullptr ||
        !world->ControlOwner(body).LocalHuman()) {
        return;
    }
    if (!body.Controls.MouseAimSuspended) {
        TViewportRect viewport;
        TMyRect view{0.0f, 0.0f, 0.0f, 0.0f};
        if (world->MouseAimView(body, viewport, view)) {
            const TMyPoint pointer = world->MousePoint();
            SetMouseAim(body.Controls, viewport, view, {body.CenterX, body.CenterY}, false, pointer.X, pointer.Y);
        }
    }
    UpdateControlHint(body.Controls, world->JumpHintText(), world->BrakeHintText());
}

// Step 39 (Jump, trigger).
void StepJumpTrigger(TWobbix& body) {
    Trace(TraceWobbixStep + 23);
    if (body.Controls.JumpPressed) {
        body.JumpWindow = JumpWindowSteps;
        body.JumpGrace = JumpGraceSteps;
        if (body.Level != nullptr) {
            body.Level->CountJump(body.GluedCount >= StickyJumpGlued);
        }
    }
    if (body.JumpWindow >= 1) {
        body.JumpWindow -= 1;
        const int32_t strength = body.HiccupOn() && body.Power >= 1 ? HiccupJumpStrength : JumpStrength;
        if (body.Jump(body.JumpGrace, strength)) {
            body.JumpWindow = 0;
            body.JumpGrace = JumpGraceSteps;
            body.ReleaseGlue();
            body.BumpVoice();
        }
    }
}

} // namespace

// Step 27 (also measured on its own by the benchmarks): every vertex is tied to every other one. The direction vector
// of a spring is not normalised, which makes long springs pull harder than their stiffness says; the bodies are tuned
// to that.
void WobbixSpringStep(TWobbix& body) {
    Trace(TraceWobbixStep + 24);
    const int32_t count = body.Count;
    if (count < 1) {
        return;
    }
    float s = body.GluedCount >= 1 && body.Material == GlueStiffMaterial ? 3.0f : 1.0f;
    s = s / static_cast<float>(count) * 16.0f;
    for (TWobbixVertex& vertex : body.Vertices) {
        vertex.ForceX = vertex.ForceX * body.Damping;
        vertex.ForceY = vertex.ForceY * body.Damping;
    }
    for (int32_t i = 0; i < count; ++i) {
        TWobbixVertex& a = body.Vertices[static_cast<size_t>(i)];
        const size_t springCount = a.Springs.size();
        for (int32_t j = i + 1; j < count; ++j) {
            if (static_cast<size_t>(j) >= springCount) {
                break;
            }
            TWobbixVertex& b = body.Vertices[static_cast<size_t>(j)];
            const TSpring& spring = a.Springs[static_cast<size_t>(j)];
            const float dx = b.X - a.X;
            const float dy = b.Y - a.Y;
            const float f = (std::sqrt(dx * dx + dy * dy) - spring.Rest) * spring.Stiffness * s;
            if (f > body.MaxSpringForce) {
                body.MaxSpringForce = f;
            }
            const float fx = dx * f;
            const float fy = dy * f;
            a.ForceX += fx;
            a.ForceY += fy;
            b.ForceX -= fx;
            b.ForceY -= fy;
        }
    }
    for (TWobbixVertex& vertex : body.Vertices) {
        LimitLength(vertex.ForceX, vertex.ForceY, MaxForceSquared, MaxForce);
        vertex.VelX += vertex.ForceX;
        vertex.VelY += vertex.ForceY;
    }
}

void TWobbix::Update() {
    Trace(TraceWobbixStep + 25);
    // 1. Single precision: see the file comment. 2, 3.
    UpdateGravityDirection();
    Controls.LatchJumpHeld();
    // 4, 5.
    if (Dead) {
        StepRespawn(*this);
    }
    if (Dead && !Visible) {
        return;
    }
    // 6, 7.
    DrawStage(*this, FirstStage);
    StepMessage();
    StepVoiceTimers();
    UpdateRollingSounds();
    const bool blending = ShapeBlendStep();
    ExchangeCooldown = std::max(ExchangeCooldown - 1, 0);
    if (JumpTimer > 0) {
        JumpTimer -= 1;
    }
    // 8 to 12.
    StepInfoDisplay(*this);
    StepCollisionGroup(*this);
    if (StepTeleportFade(*this)) {
        return;
    }
    if (MorphLeft >= 1) {
        MorphLeft = std::max(MorphLeft - 1, 0);
        Morph(false);
    }
    if (Participant) {
        StepIdle(*this);
    }
    // 13: a gate travel or a shape blend moves the body instead of its own motion.
    if (GateTravel >= 1) {
        StepGateTravel(*this);
        return;
    }
    if (blending) {
        // The shape, the mesh and the camera follow the blend, so that the body is seen and followed on its
        // way.
        UpdateCentre();
        UpdateBounds();
        UpdateMesh();
        UpdateCamera();
        return;
    }
    StepStuckCheck(*this);
    DrawStage(*this, FirstStage + 1);
    // 14 to 16.
    PrevContactCount = ContactCount;
    ContactCount = 0;
    StepSurfaceFactors(*this);
    StepTweens();
    if (Dead && !Visible) {
        return;
    }
    // 17 to 22.
    DrawStage(*this, FirstStage + 2);
    StepLaunch(*this);
    StepOppositeGuard(*this);
    StepVertexMoves(*this);
    StepSurfaceProbe(*this);
    DrawStage(*this, FirstStage + 3);
    // 23, 24: paddling with the spin.
    StepShapeState(*this);
    if (HalfInWater) {
        AddVelocity(Spin * 0.15f, 0.0f);
    }
    if (Material == JellyMaterial) {
        AddVelocity(Spin * 0.08f, 0.0f);
    }
    // 25 to 28.
    StepAirAndBubbles(*this);
    DrawStage(*this, FirstStage + 4);
    WobbixSpringStep(*this);
    DrawStage(*this, FirstStage + 5);
    // 29 to 31.
    StepWater(*this);
    DrawStage(*this, FirstStage + 6);
    StepSplashSound(*this);
    // 32 to 35.
    for (TWobbixVertex& vertex : Vertices) {
        ApplyGravityAndFriction(vertex);
    }
    DrawStage(*this, FirstStage + 7);
    StepGlue(*this);
    TickBoosts();
    DrawStage(*this, FirstStage + 8);
    // 36 to 39.
    BotDriver();
    PlaceCarriedItems(*this);
    if (Participant && !Dead && PlayerSlot != nullptr) {
        StepControls(*this);
    }
    if (Participant && Material != JellyMaterial) {
        StepJumpTrigger(*this);
    }
    // 40.
    DrawStage(*this, FirstStage + 9);
    UpdateMesh();
    UpdateCamera();
    StepMouseAimAndHint(*this);
}

// ---- Vertex moves ----

void TWobbix::MoveVertex(int32_t i, float& mx, float& my) {
    Trace(TraceWobbixStep + 26);
    if (i < 0 || i >= Count || static_cast<size_t>(i) >= Vertices.size()) {
        mx = 0.0f;
        my = 0.0f;
        return;
    }
    TWobbixVertex& vertex = Vertices[static_cast<size_t>(i)];
    const TMyPoint start{vertex.X, vertex.Y};
    const TMyPoint target{vertex.X + mx, vertex.Y + my};
    float hitX = 0.0f;
    float hitY = 0.0f;
    TCollisionEdge* edge = nullptr;
    TWobbix* hitBody = nullptr;
    const bool hit = Level != nullptr && Level->RayCast(this, start, target, hitX, hitY, edge, hitBody);
    const auto neighbour = [this, &vertex](int32_t index) -> TWobbixVertex* {
        return index >= 0 && static_cast<size_t>(index) < Vertices.size() && index != vertex.Index
                   ? &Vertices[static_cast<size_t>(index)]
                   : nullptr;
    };
    TWobbixVertex* prev = neighbour(vertex.Prev);
    TWobbixVertex* next = neighbour(vertex.Next);
    // The segments from the two ring neighbours to the new position must not cut through another body.
    const auto crossingBody = [this, prev, next](TMyPoint to, TWobbixVertex*& which) -> TWobbix* {
        which = nullptr;
        if (Level == nullptr) {
            return nullptr;
        }
        if (prev != nullptr) {
            if (TWobbix* found = Level->RayHitsCharacter(this, {prev->X, prev->Y}, to); found != nullptr) {
                which = prev;
                return found;
            }
        }
        if (next != nullptr) {
            if (TWobbix* found = Level->RayHitsCharacter(this, {next->X, next->Y}, to); found != nullptr) {
                which = next;
                return found;
            }
        }
        return nullptr;
    };

    if (hit) {
        if (hitBody != nullptr) {
            edge = nullptr;
        }
        const TMyPoint raw{hitX, hitY};
        TMyPoint h = raw;
        if (hitBody != nullptr) {
            vertex.Slide = 1.0f;
        }
        if (edge != nullptr) {
            h.X += HitOffset * edge->Normal.X;
            h.Y += HitOffset * edge->Normal.Y;
        }
        vertex.Contact = true;
        vertex.ContactBody = hitBody;
        if (edge != nullptr) {
            TouchSurfaceBoost(edge);
        }
        if (hitBody != nullptr) {
            Meet(*this, *hitBody);
        }
        TWobbixVertex* which = nullptr;
        if (TWobbix* found = crossingBody(h, which); found != nullptr) {
            mx = 0.0f;
            my = 0.0f;
            vertex.VelX = vertex.VelX * 0.1f;
            vertex.VelY = vertex.VelY * 0.1f;
            which->VelX = which->VelX * 0.1f;
            which->VelY = which->VelY * 0.1f;
            vertex.Contact = true;
            vertex.ContactBody = found;
            which->Contact = true;
            which->ContactBody = found;
            Meet(*this, *found);
        } else if (edge != nullptr && (Skid > 0.0f || edge->HasSurfaceA)) {
            // The vertex slides along the edge: the part of the remaining move along the surface is kept,
            // scaled by the slide value, and the velocity is turned along the surface.
            const float rx = h.X - target.X;
            const float ry = h.Y - target.Y;
            const float l = Length(rx, ry);
            if (l <= 0.0001f) {
                mx = 0.0f;
                my = 0.0f;
                vertex.VelX = 0.0f;
                vertex.VelY = 0.0f;
            } else {
                float c = ValueAlongEdge(*edge, edge->SurfaceA1, edge->SurfaceA2, raw.X, raw.Y);
                if (Skid > c) {
                    c = Skid;
                }
                vertex.Slide = c;
                const float tx = edge->Tangent.X;
                const float ty = edge->Tangent.Y;
                float alongX = rx;
                float alongY = ry;
                RotateXY(alongX, alongY, -Atan2f(-ty, tx));
                mx = -alongX * c * tx;
                my = -alongX * c * ty;
                if (!vertex.Glued) {
                    if (Level != nullptr && Level->SparksOn() && c >= 0.4f) {
                        SparkMeter += std::fabs(vertex.VelX) + std::fabs(vertex.VelY);
                        if (SparkMeter > 25.0f) {
                            SparkMeter = 0.0f;
                            const float r1 = static_cast<float>(Random());
                            const float vx = r1 * ((mx + edge->Normal.X) * 0.3f) * 10.0f;
                            const float r2 = static_cast<float>(Random());
                            const float vy = r2 * ((my + edge->Normal.Y) * 0.3f) * 10.0f;
                            const float r3 = static_cast<float>(Random());
                            HookSpawnSpark(Level, vertex.X, vertex.Y, vx, vy, r3 * 3.0f + 4.0f);
                        }
                    }
                    const float wetness = Level != nullptr ? Level->RainWetness() : 0.0f;
                    if (wetness > 0.0f) {
                        const float chance = static_cast<float>(Random());
                        if (chance <= wetness) {
                            const float e = (std::fabs(vertex.VelX) + std::fabs(vertex.VelY)) * 0.5f;
                            const float f = std::min(e, 5.0f);
                            if (e > 2.0f) {
                                const float g = (mx + edge->Normal.X * f) * 0.3f;
                                const float gy = (my + edge->Normal.Y * f) * 0.3f;
                                for (int32_t spray = 0; spray < 2; ++spray) {
                                    const float r1 = static_cast<float>(Random());
                                    const float vx = r1 * g * 5.0f;
                                    const float r2 = static_cast<float>(Random());
                                    const float vy = r2 * gy * 7.0f;
                                    HookSpawnRainSpray(Level, vertex.X, vertex.Y, vx, vy);
                                }
                            }
                        }
                    }
                }
                const float v = Length(vertex.VelX, vertex.VelY);
                const float k = -alongX / l * v * c;
                vertex.VelX = k * tx;
                vertex.VelY = k * ty;
            }
            vertex.X = h.X;
            vertex.Y = h.Y;
        } else {
            vertex.Slide = 1.0f;
            mx = 0.0f;
            my = 0.0f;
            vertex.VelX = 0.0f;
            vertex.VelY = 0.0f;
            vertex.X = h.X;
            vertex.Y = h.Y;
        }
        // Glue.
        PrevGluedCount = GluedCount;
        if (edge != nullptr && !vertex.Glued && (edge->HasSurfaceB || Stick > StickThreshold)) {
            float s = ValueAlongEdge(*edge, edge->SurfaceB1, edge->SurfaceB2, raw.X, raw.Y);
            if (Stick > s) {
                s = Stick;
            }
            if (s > StickThreshold) {
                GluedCount += 1;
                vertex.Glued = true;
                vertex.GlueX = vertex.X - edge->Normal.X;
                vertex.GlueY = vertex.Y - edge->Normal.Y;
                vertex.GlueNormalX = edge->Normal.X;
                vertex.GlueNormalY = edge->Normal.Y;
                vertex.GlueBreak = GlueBreakDistance;
                vertex.GluePull = s * GluePullFactor;
            }
        }
    } else {
        vertex.Contact = false;
        vertex.ContactBody = nullptr;
        TWobbixVertex* which = nullptr;
        if (TWobbix* found = crossingBody(target, which); found != nullptr) {
            mx = 0.0f;
            my = 0.0f;
            vertex.VelX = 0.0f;
            vertex.VelY = 0.0f;
            which->VelX = 0.0f;
            which->VelY = 0.0f;
            vertex.Contact = true;
            vertex.ContactBody = found;
            which->Contact = true;
            which->ContactBody = found;
            Meet(*this, *found);
        } else {
            mx = 0.0f;
            my = 0.0f;
            vertex.X = target.X;
            vertex.Y = target.Y;
        }
    }
    if (vertex.Contact) {
        ContactCount += 1;
    }
}

void TWobbix::ApplyContactReaction(int32_t k) {
    Trace(TraceWobbixStep + 27);
    if (k < 0 || static_cast<size_t>(k) >= Vertices.size()) {
        return;
    }
    TWobbixVertex& vertex = Vertices[static_cast<size_t>(k)];
    float fx = vertex.ForceX;
    float fy = vertex.ForceY;
    LimitLength(fx, fy, ContactForceLimitSquared, ContactForceLimit);
    // A soft response: small forces nearly vanish, large ones give at most 1.5 back.
    const auto react = [](float c) -> float {
        if (c == 0.0f) {
            return 0.0f;
        }
        const float magnitude = 0.75f * (1.0f - Cosf(Pi / 20.0f * std::fabs(c)));
        return c > 0.0f ? -magnitude : magnitude;
    };
    fx = react(fx);
    fy = react(fy);
    vertex.ForceX = fx;
    vertex.ForceY = fy;
    for (TWobbixVertex& other : Vertices) {
        other.VelX += fx;
        other.VelY += fy;
    }
}

void TWobbix::ApplyGravityAndFriction(TWobbixVertex& vertex) {
    Trace(TraceWobbixStep + 28);
    const float g = Level != nullptr ? Level->Gravity() : 1.0f;
    float friction = 0.0f;
    float pull = 0.0f;
    if (vertex.InWater) {
        friction = vertex.WaterFriction;
        if (vertex.Water != nullptr && Level != nullptr) {
            friction = friction * Level->WaterProperties(vertex.Water).FrictionFactor;
        }
        const float factor = Water != nullptr && Level != nullptr ? Level->WaterProperties(Water).GravityFactor
                                                                  : TWaterInfo{}.GravityFactor;
        pull = g * factor;
    } else {
        friction = vertex.AirFriction;
        pull = g * vertex.AirGravityPull;
    }
    vertex.VelX += pull * GravityX;
    vertex.VelY += pull * GravityY;
    if (friction != 1.0f) {
        vertex.VelX = vertex.VelX * friction;
        vertex.VelY = vertex.VelY * friction;
    }
}

// ---- Outline tests ----

namespace {

bool SegmentMissesBounds(const TMyPoint& a, const TMyPoint& b, const TMyRect& bounds) {
    return std::max(a.X, b.X) < bounds.Left || std::min(a.X, b.X) > bounds.Right || std::max(a.Y, b.Y) < bounds.Top ||
           std::min(a.Y, b.Y) > bounds.Bottom;
}

} // namespace

bool TWobbix::RayHitsBody(TMyPoint start, TMyPoint end, TMyPoint& hit) {
    Trace(TraceWobbixStep + 29);
    const int32_t count = std::min(Count, static_cast<int32_t>(Vertices.size()));
    if (count < 1 || SegmentMissesBounds(start, end, Bounds)) {
        return false;
    }
    bool found = false;
    float bestX = 0.0f;
    float bestY = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const TWobbixVertex& a = Vertices[static_cast<size_t>((i + count - 1) % count)];
        const TWobbixVertex& b = Vertices[static_cast<size_t>(i)];
        float x = 0.0f;
        float y = 0.0f;
        if (!SegmentIntersection(start, end, {a.X, a.Y}, {b.X, b.Y}, x, y)) {
            continue;
        }
        if (!found) {
            // The moving point shoves the outline where it strikes.
            const float px = 0.25f * (end.X - start.X);
            const float py = 0.25f * (end.Y - start.Y);
            for (int32_t offset = -1; offset <= 2; ++offset) {
                TWobbixVertex& pushed = Vertices[static_cast<size_t>((i + offset + count) % count)];
                pushed.VelX += px;
                pushed.VelY += py;
            }
        }
        float nx = b.Y - a.Y;
        float ny = -(b.X - a.X);
        NormalizeXY(nx, ny);
        x += HitOffset * nx;
        y += HitOffset * ny;
        if (!found || std::fabs(x - start.X) < std::fabs(bestX - start.X) ||
            std::fabs(y - start.Y) < std::fabs(bestY - start.Y)) {
            bestX = x;
            bestY = y;
        }
        found = true;
    }
    if (found) {
        hit = {bestX, bestY};
    }
    return found;
}

bool TWobbix::EdgeHitsBody(TMyPoint a, TMyPoint b) {
    Trace(TraceWobbixStep + 30);
    const int32_t count = std::min(Count, static_cast<int32_t>(Vertices.size()));
    if ((Dead && !Visible) || count < 1 || SegmentMissesBounds(a, b, Bounds)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const TWobbixVertex& p = Vertices[static_cast<size_t>((i + count - 1) % count)];
        const TWobbixVertex& q = Vertices[static_cast<size_t>(i)];
        if (SegmentsIntersect(a, b, {p.X, p.Y}, {q.X, q.Y})) {
            return true;
        }
    }
    return false;
}

bool TWobbix::PushSubmergedEdge(TMyPoint p, TMyPoint q, float f) {
    Trace(TraceWobbixStep + 31);
    const int32_t count = std::min(Count, static_cast<int32_t>(Vertices.size()));
    for (int32_t i = 0; i < count; ++i) {
        TWobbixVertex& a = Vertices[static_cast<size_t>((i + count - 1) % count)];
        TWobbixVertex& b = Vertices[static_cast<size_t>(i)];
        if (!a.InWater || !b.InWater || !SegmentsIntersect(p, q, {a.X, a.Y}, {b.X, b.Y})) {
            continue;
        }
        const float px = f * (q.X - p.X);
        const float py = f * (q.Y - p.Y);
        a.VelX += px;
        a.VelY += py;
        if (&a != &b) {
            b.VelX += px;
            b.VelY += py;
        }
        return true;
    }
    return false;
}

void TWobbix::TouchSurfaceBoost(const TCollisionEdge* edge) {
    Trace(TraceWobbixStep + 32);
    if (edge == nullptr || edge->Owner == nullptr || !Participant || Finished) {
        return;
    }
    // A boost whose object stays in view (object mode 1) is taken by touching the object's surface; shown and
    // free of its pickup block, so that one touch takes it once.
    auto* boost = dynamic_cast<TBoost*>(edge->Owner->Boost);
    if (boost == nullptr || boost->ObjectMode != 1 || boost->Disabled || !boost->Visible || boost->PickupBlock > 0) {
        return;
    }
    if (boost->KeyKind != 0) {
        const TBoost* first = Boosts != nullptr ? Boosts->GetCarriedItem(0) : nullptr;
        if (first == nullptr || first->BoostKind != boost->KeyKind) {
            return;
        }
    }
    boost->Take(*this);
}

void TWobbix::Bump(TWobbix* other) {
    Trace(TraceWobbixStep + 33);
    if (other == nullptr) {
        return;
    }
    if (ExchangeOnContact(other)) {
        return;
    }
    if (std::fabs(Spin) > 0.1f || CenterVelX * CenterVelX + CenterVelY * CenterVelY > 49.0f) {
        BumpVoice();
    }
}

// ---- Jump ----

bool TWobbix::Jump(int32_t& grace, int32_t strength) {
    Trace(TraceWobbixStep + 34);
    const float factor = Level != nullptr ? Level->JumpFactor() : 1.0f;
    const float b = factor * static_cast<float>(strength);
    // The mean direction from the touching vertices towards the centre.
    float dx = 0.0f;
    float dy = 0.0f;
    int32_t n = 0;
    int32_t contacts = 0;
    float slideSum = 0.0f;
    TWobbix* partner = nullptr;
    for (const TWobbixVertex& vertex : Vertices) {
        if (vertex.Contact) {
            dx += CenterX - vertex.X;
            dy += CenterY - vertex.Y;
            n += 1;
            contacts += 1;
            slideSum += vertex.Slide;
            if (vertex.ContactBody != nullptr) {
                partner = vertex.ContactBody;
            }
        } else if (vertex.NearSurface && vertex.NearEdge != nullptr) {
            dx += CenterX - vertex.X;
            dy += CenterY - vertex.Y;
            n += 1;
            slideSum += std::max((vertex.NearEdge->SurfaceA1 + vertex.NearEdge->SurfaceA2) / 2.0f, Skid);
        }
    }
    float jx = 0.0f;
    float jy = 0.0f;
    if ((ForcedRoll != 2 && JumpWindow != 0) || (StoredJumpX == 0.0f && StoredJumpY == 0.0f)) {
        if (n < 1 || (dx == 0.0f && dy == 0.0f)) {
            return false;
        }
        if (grace > 0 && contacts < 1) {
            grace -= 1;
            return false;
        }
        NormalizeXY(dx, dy);
        jx = dx * b;
        jy = dy * b;
        // Grip: a slippery contact passes on less of the spin.
        const float d = std::min(1.0f - slideSum / static_cast<float>(n), 0.5f);
        const float e = d >= 0.0f ? d : 0.0f;
        // Keep the speed along the surface, plus what the spin adds to it.
        const float g = Atan2f(jy, jx);
        const float tx = -Sinf(g);
        const float ty = Cosf(g);
        float alongX = CenterVelX;
        float alongY = CenterVelY;
        RotateXY(alongX, alongY, g + HalfPi);
        const float h = std::clamp(alongX + Spin * 33.0f * (e * 2.0f), -JumpTangentLimit, JumpTangentLimit);
        jx += h * tx;
        jy += h * ty;
        // Aimed jump: roll round until the jump would go the way the player holds.
        int32_t held = -1;
        if (partner == nullptr && Level != nullptr) {
            if (const TInputRecord* record = Level->InputRecord(); record != nullptr) {
                held = RecordedDirection(record->GetRecordedControl(Level->Tick(), PlayerIndex()));
            }
        }
        if (partner == nullptr && held != -1) {
            const float sector = Atan2f(jy, jx) / TwoPi * 8.0f + 2.0f;
            JumpSector = WrapInt(0, 7, RoundInt(static_cast<double>(sector)));
            StoredJumpX = jx - CenterVelX;
            StoredJumpY = jy - CenterVelY;
            if (ForcedRoll < 1) {
                ForcedRoll = ForcedRollSteps;
            }
            ForcedRoll -= 1;
            if (ForcedRoll != 1 && held != JumpSector) {
                ForcedRollLeft = JumpSector < held ? held - JumpSector > 3 : JumpSector - held < 4;
                return false;
            }
            ForcedRoll = 0;
        }
        // The jump sets the centre velocity rather than adding to it.
        jx -= CenterVelX;
        jy -= CenterVelY;
    } else {
        partner = nullptr;
        jx = StoredJumpX;
        jy = StoredJumpY;
    }
    JumpTimer = JumpTimerSteps;
    if (partner == nullptr || partner == this) {
        AddVelocity(jx, jy);
    } else {
        const float cx = jx * SharedJumpFactor;
        const float cy = jy * SharedJumpFactor;
        partner->AddVelocity(-cx, -cy);
        AddVelocity(cx, cy);
    }
    StoredJumpX = 0.0f;
    StoredJumpY = 0.0f;
    ForcedRoll = 0;
    return true;
}

void TWobbix::SetPower(int32_t amount, bool add, bool quietDisplay) {
    Trace(TraceWobbixStep + 35);
    if (!add || Power <= 0) {
        PowerDisplay = quietDisplay ? 0 : 300;
        PowerPeak = 0;
    }
    if (add) {
        const int64_t sum = static_cast<int64_t>(std::max(Power, 0)) + static_cast<int64_t>(amount);
        Power = static_cast<int32_t>(
            std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    } else {
        Power = amount;
    }
    PowerPeak = std::max(PowerPeak, Power);
}

} // namespace wx
