#include "level/world_hash.h"

#include "core/declars.h"
#include "core/trace.h"
#include "level/level.h"
#include "world/boost.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <bit>
#include <cstdio>
#include <functional>

namespace wx {

void TStateHash::AddByte(uint8_t value) {
    State ^= value;
    State *= Prime;
}

void TStateHash::AddUInt(uint32_t value) {
    for (int32_t shift = 0; shift < 32; shift += 8) {
        AddByte(static_cast<uint8_t>((value >> shift) & 0xFFu));
    }
}

void TStateHash::AddFloat(float value) {
    AddUInt(std::bit_cast<uint32_t>(value));
}

namespace {

void AddPoint(TStateHash& hash, TMyPoint point) {
    hash.AddFloat(point.X);
    hash.AddFloat(point.Y);
}

void AddRect(TStateHash& hash, const TMyRect& rect) {
    hash.AddFloat(rect.Left);
    hash.AddFloat(rect.Top);
    hash.AddFloat(rect.Right);
    hash.AddFloat(rect.Bottom);
}

void AddTween(TStateHash& hash, const TTween& tween) {
    hash.AddFloat(tween.Current);
    hash.AddFloat(tween.From);
    hash.AddFloat(tween.To);
    hash.AddInt(tween.StepsLeft);
    hash.AddInt(tween.TotalSteps);
    hash.AddBool(tween.Hold);
    hash.AddInt(tween.HoldCount);
    hash.AddFloat(tween.HoldTarget);
}

void AddBodyRef(TStateHash& hash, const TWobbix* body) {
    hash.AddInt(body != nullptr ? body->Id : -1);
}

int32_t WaterIndex(const TLevel* level, const TWater* water) {
    if (level == nullptr || water == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < level->Waters.size(); ++i) {
        if (level->Waters[i].get() == water) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t EdgeIndex(const TLevel* level, const TCollisionEdge* edge) {
    if (level == nullptr || edge == nullptr || level->Edges.empty()) {
        return -1;
    }
    // std::less orders any two pointers, also one that does not point into the array.
    const std::less<const TCollisionEdge*> before;
    const TCollisionEdge* first = level->Edges.data();
    const TCollisionEdge* end = first + level->Edges.size();
    if (before(edge, first) || !before(edge, end)) {
        return -1;
    }
    return static_cast<int32_t>(edge - first);
}

void AddControls(TStateHash& hash, const TControlFlags& controls) {
    hash.AddBool(controls.RollLeft);
    hash.AddBool(controls.RollRight);
    hash.AddBool(controls.InfoHeld);
    hash.AddBool(controls.BrakeHeld);
    hash.AddBool(controls.JumpHeld);
    hash.AddBool(controls.JumpPressed);
    hash.AddBool(controls.JumpHeldBefore);
    hash.AddBool(controls.DirLeft);
    hash.AddBool(controls.DirRight);
    hash.AddBool(controls.DirUp);
    hash.AddBool(controls.DirDown);
    hash.AddBool(controls.StickyRollLeft);
    hash.AddBool(controls.StickyRollRight);
    hash.AddInt(controls.BotControlByte);
}

void AddVertex(TStateHash& hash, const TWobbixVertex& vertex, const TLevel* level) {
    hash.AddFloat(vertex.X);
    hash.AddFloat(vertex.Y);
    hash.AddFloat(vertex.OldX);
    hash.AddFloat(vertex.OldY);
    hash.AddFloat(vertex.ForceX);
    hash.AddFloat(vertex.ForceY);
    hash.AddFloat(vertex.VelX);
    hash.AddFloat(vertex.VelY);
    hash.AddFloat(vertex.U);
    hash.AddFloat(vertex.V);
    hash.AddBool(vertex.InWater);
    hash.AddBool(vertex.WasInWater);
    hash.AddInt(WaterIndex(level, vertex.Water));
    hash.AddFloat(vertex.Angle);
    hash.AddFloat(vertex.Slide);
    hash.AddBool(vertex.Glued);
    hash.AddFloat(vertex.GlueX);
    hash.AddFloat(vertex.GlueY);
    hash.AddFloat(vertex.GlueNormalY);
    hash.AddFloat(vertex.GlueNormalX);
    hash.AddFloat(vertex.GlueBreak);
    hash.AddFloat(vertex.GluePull);
    hash.AddInt(vertex.AcidTimer);
    hash.AddBool(vertex.Contact);
    hash.AddBool(vertex.HadContact);
    AddBodyRef(hash, vertex.ContactBody);
    AddBodyRef(hash, vertex.PrevContactBody);
    hash.AddBool(vertex.NearSurface);
    hash.AddInt(EdgeIndex(level, vertex.NearEdge));
    hash.AddInt(vertex.Next);
    hash.AddInt(vertex.Prev);
    hash.AddInt(vertex.Index);
    hash.AddFloat(vertex.AirGravityPull);
    hash.AddFloat(vertex.AirGravity);
    hash.AddFloat(vertex.AirFriction);
    hash.AddFloat(vertex.WaterFriction);
    hash.AddFloat(vertex.AirRoll);
    hash.AddFloat(vertex.WaterRoll);
    hash.AddFloat(vertex.RestX);
    hash.AddFloat(vertex.RestY);
    hash.AddFloat(vertex.RestRadius);
    hash.AddUInt(static_cast<uint32_t>(vertex.Springs.size()));
    for (const TSpring& spring : vertex.Springs) {
        hash.AddFloat(spring.Rest);
        hash.AddFloat(spring.Stiffness);
    }
}

void AddLevelStep(TStateHash& hash, const TLevel& level) {
    hash.AddBool(level.Running);
    hash.AddInt(level.Tick);
    hash.AddBool(level.SoundStep);
    hash.AddByte(level.StepParity);
    hash.AddBool(level.FirstStep);
    hash.AddBool(level.SecondStep);
    hash.AddInt(level.CountdownLeft);
    hash.AddInt(level.CountdownPrev);
    hash.AddInt(level.CountdownLength);
    hash.AddInt(level.CountdownGo);
    hash.AddInt(level.RestartTicks);
    hash.AddBool(level.RestartArmed);
    hash.AddBool(level.RestartKeepCheckpoint);
    hash.AddBool(level.Fade.Active);
    hash.AddBool(level.Fade.Hold);
    hash.AddInt(level.Fade.Step);
    hash.AddInt(level.Fade.Length);
    hash.AddInt(level.DecidedTick);
    for (const int32_t value : level.CheckValues) {
        hash.AddInt(value);
    }
}

void AddRandomState(TStateHash& hash, const TRandomState& random) {
    hash.AddUInt(random.RandSeed);
    hash.AddInt(random.TablePosition);
    for (const float entry : random.Table) {
        hash.AddFloat(entry);
    }
}

void AddWorldObjects(TStateHash& hash, const TLevel& level) {
    hash.AddUInt(static_cast<uint32_t>(level.SplineObjs.size()));
    for (const std::unique_ptr<TSplineObj>& object : level.SplineObjs) {
        hash.AddBool(object->Visible);
        hash.AddBool(object->Solid);
        for (const TSpline& spline : object->Splines) {
            AddPoint(hash, spline.P0);
            AddPoint(hash, spline.H0);
            AddPoint(hash, spline.H1);
            AddPoint(hash, spline.P1);
        }
    }
    hash.AddUInt(static_cast<uint32_t>(level.Waters.size()));
    for (const std::unique_ptr<TWater>& water : level.Waters) {
        AddRect(hash, water->Bounds);
        hash.AddBool(water->Acid);
    }
    hash.AddUInt(static_cast<uint32_t>(level.Winds.size()));
    for (const std::unique_ptr<TWind>& wind : level.Winds) {
        AddPoint(hash, wind->Start);
        AddPoint(hash, wind->End);
        hash.AddBool(wind->On);
        hash.AddFloat(wind->Strength);
    }
    const int32_t boosts = level.Boosts != nullptr ? level.Boosts->Count() : 0;
    hash.AddInt(boosts);
    for (int32_t i = 0; i < boosts; ++i) {
        const TBoost* boost = level.Boosts->Item(i);
        hash.AddByte(boost->BoostKind);
        hash.AddBool(boost->Visible);
        hash.AddBool(boost->Carried);
    }
}

} // namespace

void HashCharacter(TStateHash& hash, const TWobbix& body, const TLevel* level) {
    Trace(TraceWobbixSim + 0);
    hash.AddInt(body.Id);
    hash.AddInt(body.FigureId);
    hash.AddInt(body.BaseFigureId);
    hash.AddInt(body.Material);
    hash.AddInt(body.Count);

    hash.AddFloat(body.CenterX);
    hash.AddFloat(body.CenterY);
    hash.AddFloat(body.PrevCenterX);
    hash.AddFloat(body.PrevCenterY);
    hash.AddFloat(body.CenterVelX);
    hash.AddFloat(body.CenterVelY);
    hash.AddFloat(body.PrevCenterVelX);
    hash.AddFloat(body.PrevCenterVelY);
    hash.AddFloat(body.BodyAngle);
    hash.AddFloat(body.PrevBodyAngle);
    hash.AddFloat(body.Spin);
    AddRect(hash, body.Bounds);
    hash.AddByte(body.NavArea);

    hash.AddFloat(body.Elasticity);
    hash.AddFloat(body.Damping);
    hash.AddFloat(body.SizeFactor);

    hash.AddFloat(body.GravityX);
    hash.AddFloat(body.GravityY);
    AddTween(hash, body.ViewAngle);
    AddTween(hash, body.GravityTurn);
    AddTween(hash, body.RollFactor);
    AddTween(hash, body.SlowTween);
    AddTween(hash, body.HoldTween);
    hash.AddInt(body.HoldSteps);
    hash.AddBool(body.LaunchPending);
    hash.AddFloat(body.LaunchX);
    hash.AddFloat(body.LaunchY);

    hash.AddFloat(body.Skid);
    hash.AddFloat(body.Stick);
    hash.AddFloat(body.BaseSkid);
    hash.AddFloat(body.BaseStick);
    hash.AddBool(body.ForceSlide);
    hash.AddFloat(body.SparkMeter);
    hash.AddInt(body.GluedCount);
    hash.AddInt(body.PrevGluedCount);
    hash.AddInt(body.ContactCount);
    hash.AddInt(body.PrevContactCount);
    hash.AddInt(body.GlueBreaks);
    hash.AddInt(body.StuckCounter);

    hash.AddInt(body.InWaterCount);
    hash.AddBool(body.AllInWater);
    hash.AddBool(body.HalfInWater);
    hash.AddBool(body.WasHalfInWater);
    hash.AddBool(body.AnyInWater);
    hash.AddInt(WaterIndex(level, body.Water));
    hash.AddBool(body.WaterIsAcid);
    hash.AddFloat(body.Depth);
    hash.AddInt(body.Air);
    hash.AddInt(body.BubbleTimer);
    hash.AddInt(body.BubbleBurst);
    hash.AddInt(body.SplashCount);
    hash.AddInt(body.SplashTimer);

    hash.AddFloat(body.Damage);
    hash.AddBool(body.DamageLocked);
    hash.AddBool(body.AcidProof);

    hash.AddFloat(body.SpawnX);
    hash.AddFloat(body.SpawnY);
    hash.AddInt(body.CollisionGroup);
    hash.AddInt(body.DefaultGroup);
    hash.AddInt(body.SavedGroup);
    hash.AddBool(body.GroupCheckPending);
    hash.AddInt(body.CompanionGroup);
    hash.AddBool(body.WindProof);

    hash.AddBool(body.Bot);
    hash.AddInt(body.BotSkill);
    hash.AddInt(body.ColorIndex);
    hash.AddInt(body.Team);
    hash.AddBool(body.PlayerSlot != nullptr);
    hash.AddBool(body.LevelPlaced);
    hash.AddInt(body.RenderLayer);

    hash.AddBool(body.Participant);
    hash.AddBool(body.Finished);
    hash.AddBool(body.Dead);
    hash.AddBool(body.Visible);
    hash.AddInt(body.DeadTimer);
    hash.AddInt(body.RespawnDelay);
    hash.AddInt(body.MorphLeft);
    hash.AddInt(body.MorphTotal);

    hash.AddInt(body.JumpWindow);
    hash.AddInt(body.JumpGrace);
    hash.AddInt(body.ForcedRoll);
    hash.AddBool(body.ForcedRollLeft);
    hash.AddInt(body.JumpSector);
    hash.AddFloat(body.StoredJumpX);
    hash.AddFloat(body.StoredJumpY);
    hash.AddInt(body.JumpTimer);
    hash.AddInt(body.Power);
    hash.AddInt(body.PowerPeak);

    AddControls(hash, body.Controls);
    hash.AddBool(body.ReversedControls);

    // The face timers decide when the step draws from the run-time generator.
    hash.AddInt(body.IdleCounter);
    hash.AddInt(body.IdleLimit);
    hash.AddInt(body.HurtTimer);

    hash.AddInt(body.ExchangeCooldown);
    hash.AddBool(body.TeleportPending);
    hash.AddInt(body.TeleportFade);
    AddPoint(hash, body.TeleportTarget);
    hash.AddInt(body.GateTravel);
    AddPoint(hash, body.GateTarget);

    hash.AddUInt(static_cast<uint32_t>(body.Vertices.size()));
    for (const TWobbixVertex& vertex : body.Vertices) {
        AddVertex(hash, vertex, level);
    }
}

uint64_t WorldHash(const TLevel& level) {
    Trace(TraceWobbixSim + 1);
    TStateHash hash;
    AddLevelStep(hash, level);
    AddRandomState(hash, CurrentRandom());
    hash.AddUInt(static_cast<uint32_t>(level.Characters.size()));
    for (const TWobbix* body : level.Characters) {
        HashCharacter(hash, *body, &level);
    }
    AddWorldObjects(hash, level);
    return hash.Value();
}

std::string HashText(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace wx
