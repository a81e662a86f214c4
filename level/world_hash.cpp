/*
 * Boils a level's state down to one 64-bit number by feeding its fields, byte by byte, into a
 * running hash. WorldHash starts a fresh hash and adds the step state, the current random
 * generator, the characters in roster order and last the world objects; HashCharacter handles one
 * body with its vertices. Each byte is mixed with the result of the bytes before it, so the order
 * of the calls is part of the format. Moving, adding or dropping a field changes the number, and
 * two programs can compare hashes only if they share the same sequence.
 */
#include "level/world_hash.h"

#include "core/declars.h"
#include "core/trace.h"
#include "level/level.h"
#include "world/boost.h"
#include "world/quests.h"
#include "world/water.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <bit>
#include <cstdio>
#include <functional>

namespace wx {

// The xor has to come before the multiplication. A zero byte leaves the xor without effect, but
// the multiplication still moves the state on, so runs of zeros of different length give different
// hashes. The product wraps modulo 2^64, which unsigned arithmetic defines.
void TStateHash::AddByte(uint8_t value) {
    State ^= value;
    State *= Prime;
}

// Shifting, rather than copying memory, puts the lowest byte first on any machine: 0x01020304 goes
// in as 04, 03, 02, 01.
void TStateHash::AddUInt(uint32_t value) {
    for (int32_t shift = 0; shift < 32; shift += 8) {
        AddByte(static_cast<uint8_t>((value >> shift) & 0xFFu));
    }
}

// No rounding or tolerance is applied: 1.0f goes in as 0x3F800000, and a difference in the last
// bit gives another hash.
void TStateHash::AddFloat(float value) {
    AddUInt(std::bit_cast<uint32_t>(value));
}

namespace {

// Values of one kind in a row, hashed in the order given (the fold runs left to right).
template <typename... Values> void AddInts(TStateHash& hash, Values... values) {
    (hash.AddInt(values), ...);
}

// Each value becomes a float on its way into AddFloat, so an integer above 2^24 passed here could
// lose its low bits. Integers belong in AddInts.
template <typename... Values> void AddFloats(TStateHash& hash, Values... values) {
    (hash.AddFloat(values), ...);
}

// Any nonzero value becomes the byte 1, so a counter passed here would lose its value.
template <typename... Values> void AddBools(TStateHash& hash, Values... values) {
    (hash.AddBool(values), ...);
}

void AddPoint(TStateHash& hash, TMyPoint point) {
    AddFloats(hash, point.X, point.Y);
}

void AddRect(TStateHash& hash, const TMyRect& rect) {
    AddFloats(hash, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

// The hold fields go in even when Hold is false. The byte count stays fixed, and values left over
// from an earlier hold count as a difference.
void AddTween(TStateHash& hash, const TTween& tween) {
    AddFloats(hash, tween.Current, tween.From, tween.To);
    AddInts(hash, tween.StepsLeft, tween.TotalSteps);
    hash.AddBool(tween.Hold);
    hash.AddInt(tween.HoldCount);
    hash.AddFloat(tween.HoldTarget);
}

// Only the number of the other body is added, never its fields, so two bodies that touch each
// other cannot lead to endless recursion. The pointer is read, so it must be null or point to a
// living body.
void AddBodyRef(TStateHash& hash, const TWobbix* body) {
    hash.AddInt(body != nullptr ? body->Id : -1);
}

// Finds the water by comparing addresses and never reads through the pointer. A water that is not
// in this level's list gives -1, just like no water at all.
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

// Turns a pointer into the level's edge array back into its index: the address of the fourth edge
// gives 3.
int32_t EdgeIndex(const TLevel* level, const TCollisionEdge* edge) {
    if (level == nullptr || edge == nullptr || level->Edges.empty()) {
        return -1;
    }
    // std::less orders any two pointers, also one that does not point into the array.
    const std::less<const TCollisionEdge*> before;
    const TCollisionEdge* first = level->Edges.data();
    const TCollisionEdge* end = first + level->Edges.size();
    // The range test must precede the subtraction, since subtracting pointers is defined only
    // within one array. The end address itself is already outside.
    if (before(edge, first) || !before(edge, end)) {
        return -1;
    }
    return static_cast<int32_t>(edge - first);
}

void AddControls(TStateHash& hash, const TControlFlags& controls) {
    AddBools(hash, controls.RollLeft, controls.RollRight, controls.InfoHeld, controls.BrakeHeld, controls.JumpHeld,
             controls.JumpPressed, controls.JumpHeldBefore, controls.DirLeft, controls.DirRight, controls.DirUp,
             controls.DirDown, controls.StickyRollLeft, controls.StickyRollRight);
    hash.AddInt(controls.BotControlByte);
}

// With a null level the water and the near edge both go in as -1, so a body hashed alone differs
// from the same body hashed in its level once a vertex refers to either.
void AddVertex(TStateHash& hash, const TWobbixVertex& vertex, const TLevel* level) {
    AddFloats(hash, vertex.X, vertex.Y, vertex.OldX, vertex.OldY, vertex.ForceX, vertex.ForceY, vertex.VelX,
              vertex.VelY, vertex.U, vertex.V);
    AddBools(hash, vertex.InWater, vertex.WasInWater);
    hash.AddInt(WaterIndex(level, vertex.Water));
    AddFloats(hash, vertex.Angle, vertex.Slide);
    hash.AddBool(vertex.Glued);
    AddFloats(hash, vertex.GlueX, vertex.GlueY, vertex.GlueNormalY, vertex.GlueNormalX, vertex.GlueBreak,
              vertex.GluePull);
    hash.AddInt(vertex.AcidTimer);
    AddBools(hash, vertex.Contact, vertex.HadContact);
    AddBodyRef(hash, vertex.ContactBody);
    AddBodyRef(hash, vertex.PrevContactBody);
    hash.AddBool(vertex.NearSurface);
    AddInts(hash, EdgeIndex(level, vertex.NearEdge), vertex.Next, vertex.Prev, vertex.Index);
    AddFloats(hash, vertex.AirGravityPull, vertex.AirGravity, vertex.AirFriction, vertex.WaterFriction, vertex.AirRoll,
              vertex.WaterRoll, vertex.RestX, vertex.RestY, vertex.RestRadius);
    // The count separates one vertex's springs from the fields that follow, so rows of different
    // length cannot run into each other unnoticed.
    hash.AddUInt(static_cast<uint32_t>(vertex.Springs.size()));
    for (const TSpring& spring : vertex.Springs) {
        AddFloats(hash, spring.Rest, spring.Stiffness);
    }
}

void AddLevelStep(TStateHash& hash, const TLevel& level) {
    hash.AddBool(level.Running);
    hash.AddInt(level.Tick);
    hash.AddBool(level.SoundStep);
    hash.AddByte(level.StepParity);
    AddBools(hash, level.FirstStep, level.SecondStep);
    AddInts(hash, level.CountdownLeft, level.CountdownPrev, level.CountdownLength, level.CountdownGo,
            level.RestartTicks);
    AddBools(hash, level.RestartArmed, level.RestartKeepCheckpoint, level.Fade.Active, level.Fade.Hold);
    AddInts(hash, level.Fade.Step, level.Fade.Length, level.DecidedTick);
    for (const int32_t value : level.CheckValues) {
        hash.AddInt(value);
    }
}

// Two runs whose bodies still agree but whose generators do not will part at a later draw. Hashing
// the generator shows the difference before it reaches a body.
void AddRandomState(TStateHash& hash, const TRandomState& random) {
    hash.AddUInt(random.RandSeed);
    hash.AddInt(random.TablePosition);
    for (const float entry : random.Table) {
        hash.AddFloat(entry);
    }
}

// The lists of spline objects, waters, winds and boosts each begin with their length, so an empty
// list still adds four zero bytes and an object cannot pass from one list into the next unnoticed.
void AddWorldObjects(TStateHash& hash, const TLevel& level) {
    hash.AddUInt(static_cast<uint32_t>(level.SplineObjs.size()));
    for (const std::unique_ptr<TSplineObj>& object : level.SplineObjs) {
        AddBools(hash, object->Visible, object->Solid);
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
        // The moving surface and the bubbles: characters float on the one and are pushed by the other.
        hash.AddInt(water->SurfaceCounter);
        for (const TWaterColumn& column : water->Columns) {
            AddFloats(hash, water->FrontY(column), column.FrontVelocity, column.BackHeight, column.BackVelocity);
        }
        for (const TWaveSource& source : water->WaveSources) {
            AddInts(hash, source.Column, source.Countdown);
            hash.AddFloat(source.Strength);
        }
        for (const TBubbleSpout& spout : water->Spouts) {
            AddInts(hash, spout.BubbleCount, spout.Serial);
            hash.AddFloat(spout.Accumulator);
            // Slots past BubbleCount are not part of the state and stay out, since old values in
            // them would make equal waters differ. BubbleCount must not exceed the size of the
            // array.
            for (int32_t i = 0; i < spout.BubbleCount; ++i) {
                const TWaterBubble& bubble = spout.Bubbles[static_cast<size_t>(i)];
                AddFloats(hash, bubble.X, bubble.Y, bubble.VelX, bubble.VelY);
            }
        }
        // Only the number of wobble points is added; a change in a point's own values does not
        // show in the hash.
        hash.AddUInt(static_cast<uint32_t>(water->WobblePoints.size()));
    }
    hash.AddUInt(static_cast<uint32_t>(level.Winds.size()));
    for (const std::unique_ptr<TWind>& wind : level.Winds) {
        AddPoint(hash, wind->Start);
        AddPoint(hash, wind->End);
        hash.AddBool(wind->On);
        hash.AddFloat(wind->Strength);
    }
    // A level without a boost list hashes like one whose list is empty: both add the count 0.
    const int32_t boosts = level.Boosts != nullptr ? level.Boosts->Count() : 0;
    hash.AddInt(boosts);
    for (int32_t i = 0; i < boosts; ++i) {
        const TBoost* boost = level.Boosts->Item(i);
        hash.AddByte(boost->BoostKind);
        AddBools(hash, boost->Visible, boost->Carried);
    }
    // The quests' progress decides rewards, shown boosts and the quests that start next; a level without
    // quests adds nothing.
    if (level.Quests != nullptr) {
        for (const std::unique_ptr<TQuest>& quest : level.Quests->Items) {
            AddBools(hash, quest->Started, quest->Done);
            AddInts(hash, quest->Time, quest->AreaTime);
        }
    }
}

} // namespace

// Adds to the hash it is given without resetting it, so bodies can be chained, as WorldHash does.
// Fields go in whether or not their feature is active at the moment.
void HashCharacter(TStateHash& hash, const TWobbix& body, const TLevel* level) {
    Trace(TraceWobbixSim + 0);
    AddInts(hash, body.Id, body.FigureId, body.BaseFigureId, body.Material, body.Count);

    AddFloats(hash, body.CenterX, body.CenterY, body.PrevCenterX, body.PrevCenterY, body.CenterVelX, body.CenterVelY,
              body.PrevCenterVelX, body.PrevCenterVelY, body.BodyAngle, body.PrevBodyAngle, body.Spin);
    AddRect(hash, body.Bounds);
    hash.AddByte(body.NavArea);

    AddFloats(hash, body.Elasticity, body.Damping, body.SizeFactor);

    AddFloats(hash, body.GravityX, body.GravityY);
    AddTween(hash, body.ViewAngle);
    AddTween(hash, body.GravityTurn);
    AddTween(hash, body.RollFactor);
    AddTween(hash, body.SlowTween);
    AddTween(hash, body.HoldTween);
    hash.AddInt(body.HoldSteps);
    hash.AddBool(body.LaunchPending);
    AddFloats(hash, body.LaunchX, body.LaunchY);

    AddFloats(hash, body.Skid, body.Stick, body.BaseSkid, body.BaseStick);
    hash.AddBool(body.ForceSlide);
    hash.AddFloat(body.SparkMeter);
    AddInts(hash, body.GluedCount, body.PrevGluedCount, body.ContactCount, body.PrevContactCount, body.GlueBreaks,
            body.StuckCounter);

    hash.AddInt(body.InWaterCount);
    AddBools(hash, body.AllInWater, body.HalfInWater, body.WasHalfInWater, body.AnyInWater);
    hash.AddInt(WaterIndex(level, body.Water));
    hash.AddBool(body.WaterIsAcid);
    hash.AddFloat(body.Depth);
    AddInts(hash, body.Air, body.BubbleTimer, body.BubbleBurst, body.SplashCount, body.SplashTimer);

    hash.AddFloat(body.Damage);
    AddBools(hash, body.DamageLocked, body.AcidProof);

    AddFloats(hash, body.SpawnX, body.SpawnY);
    AddInts(hash, body.CollisionGroup, body.DefaultGroup, body.SavedGroup);
    hash.AddBool(body.GroupCheckPending);
    hash.AddInt(body.CompanionGroup);
    hash.AddBool(body.WindProof);

    hash.AddBool(body.Bot);
    AddInts(hash, body.BotSkill, body.ColorIndex, body.Team);
    // The steering's state decides its later bytes and draws; the match counters decide the winner.
    AddInts(hash, body.ReactionCounter, body.LeftHoldSteps, body.RightHoldSteps, body.HistoryIndex);
    hash.AddFloat(body.Facing);
    AddInts(hash, body.Score, body.FlagCaptures, body.Laps, body.NextCheckpoint, body.LastCheckpointStep,
            body.CaptureTieBreak);
    // The slot itself is reduced to whether there is one; nothing of its contents is added.
    AddBools(hash, body.PlayerSlot != nullptr, body.LevelPlaced);
    hash.AddInt(body.RenderLayer);

    AddBools(hash, body.Participant, body.Finished, body.Dead, body.Visible);
    AddInts(hash, body.DeadTimer, body.RespawnDelay, body.MorphLeft, body.MorphTotal);

    AddInts(hash, body.JumpWindow, body.JumpGrace, body.ForcedRoll);
    hash.AddBool(body.ForcedRollLeft);
    hash.AddInt(body.JumpSector);
    AddFloats(hash, body.StoredJumpX, body.StoredJumpY);
    AddInts(hash, body.JumpTimer, body.Power, body.PowerPeak);

    AddControls(hash, body.Controls);
    hash.AddBool(body.ReversedControls);

    // The face timers decide when the step draws from the run-time generator.
    AddInts(hash, body.IdleCounter, body.IdleLimit, body.HurtTimer);
    // So do the voices' cooldowns, a delayed face or voice, and whether a face plays.
    AddInts(hash, body.VoiceCooldown, body.BumpCooldown, body.LaughCooldown, body.PurrCooldown, body.PendingDelay,
            body.PendingNumber);
    hash.AddBool(body.FaceShown());

    hash.AddInt(body.ExchangeCooldown);
    // A blend replaces the body's motion until it ends.
    hash.AddBool(body.Blending);
    hash.AddInt(body.BlendLeft);
    hash.AddBool(body.TeleportPending);
    hash.AddInt(body.TeleportFade);
    AddPoint(hash, body.TeleportTarget);
    hash.AddInt(body.GateTravel);
    AddPoint(hash, body.GateTarget);

    // The count goes ahead of the vertices, so bodies with different numbers of points already
    // differ here.
    hash.AddUInt(static_cast<uint32_t>(body.Vertices.size()));
    for (const TWobbixVertex& vertex : body.Vertices) {
        AddVertex(hash, vertex, level);
    }
}

uint64_t WorldHash(const TLevel& level) {
    Trace(TraceWobbixSim + 1);
    TStateHash hash;
    AddLevelStep(hash, level);
    // The generator comes from CurrentRandom(), not from the level, so the result depends on which
    // generator is current at the time of the call.
    AddRandomState(hash, CurrentRandom());
    hash.AddUInt(static_cast<uint32_t>(level.Characters.size()));
    // Entries are dereferenced without a test, so the roster may not hold null.
    for (const TWobbix* body : level.Characters) {
        HashCharacter(hash, *body, &level);
    }
    AddWorldObjects(hash, level);
    return hash.Value();
}

std::string HashText(uint64_t hash) {
    // Sixteen digits and the closing zero. Short values are padded on the left: 0xAB gives
    // fourteen zeros and then "ab".
    char text[17];
    // The cast matches the format, as uint64_t is a plain unsigned long on some platforms.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace wx
