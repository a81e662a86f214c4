// The particle systems at run time: the pool, the advance, the emitters' emission and spawns, the rain's and
// the drops' motion, and the manager's tick. Everything here runs inside the simulation step and draws from
// the simulation's generator in a fixed order; only the drawing (particle_render.cpp) runs in the frame.

#include "core/declars.h"
#include "core/det_math.h"
#include "core/my_geometry.h"
#include "core/trace.h"
#include "media/frm_anim.h"
#include "media/level_sounds.h"
#include "media/mesh.h"
#include "media/sounds.h"
#include "world/boost.h"
#include "world/collision_edge.h"
#include "world/fragments.h"
#include "world/particle_paths.h"
#include "world/particle_system.h"
#include "world/wind.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wx {

namespace {

// A sound of a particle system at a point: with the level sound's settings when one is given, else at a volume
// drawn from the table (and flickering when asked). The table draw is made whether or not this machine hears
// the sound, so the table stays in step on every machine.
void PlayParticleSound(TSoundMan* sounds, const std::string& name, TMyPoint at, TLevelSound* level, bool flicker) {
    TMySound* sound = sounds != nullptr
                          ? sounds->NewSoundIfAudible(name, at, level != nullptr ? level->Params.OuterRadius : -1.0f)
                          : nullptr;
    const float volume = level == nullptr ? NextRandom() * 0.2f + 0.8f : 1.0f;
    if (sound == nullptr) {
        return;
    }
    sound->Position = at;
    if (level != nullptr) {
        sound->ApplyLevelSound(*level);
    } else {
        sound->Flicker = flicker;
        sound->VolumeFactor = volume;
    }
    sound->Play();
}
constexpr int32_t TracePool = TraceParticleRecord + 200;
constexpr int32_t TraceEmit = TraceParticleRecord + 250;
constexpr int32_t TracePlay = TraceParticleRecord + 300;

// Boost kinds whose objects gate the drops' sources.
constexpr uint8_t LightUpStarKind = 13;
constexpr uint8_t MagicGateKind = 19;
// Lives that never run out.
constexpr uint8_t UnlimitedLives = 255;
// Ticks a drop cannot touch a character again after a touch.
constexpr int8_t TouchPause = 21;

float FloatRandom() {
    return static_cast<float>(Random());
}

float Length(TMyPoint v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y);
}

// Gives null for a null object, an object without a boost and a boost of another class, so callers
// need a single test.
TBoost* BoostOf(const TSplineObj* object) {
    return object != nullptr && object->Boost != nullptr ? dynamic_cast<TBoost*>(object->Boost) : nullptr;
}

TMesh* FirstMesh(const TMultiMesh* meshes) {
    return meshes != nullptr ? meshes->Item(0) : nullptr;
}

TMyPoint CentreOf(const TWobbix& character) {
    return {character.CenterX, character.CenterY};
}

uint8_t ChannelOf(uint32_t colour, int shift) {
    return static_cast<uint8_t>((colour >> shift) & 0xFFu);
}

// Start channel + (r × delta) >> 8 (arithmetic), modulo 256.
uint32_t Blend(uint32_t start, int shift, int32_t delta, int32_t r) {
    // Start 200, delta 100 and r 128 give 200 + 50 = 250. With r 254 the sum is 299, which the
    // mask wraps to 43 instead of stopping at 255.
    const int32_t value = static_cast<int32_t>(ChannelOf(start, shift)) + ((r * delta) >> 8);
    return (static_cast<uint32_t>(value) & 0xFFu) << shift;
}
} // namespace

// ---- The pool ----

TParticleHost* TParticleSystem::Host() const {
    return ParticleHost;
}

// Moves the head of the free list to the front of the live list, so a walk meets the newest
// particle first. When no particle is free it hands out the newest live one again, without
// changing LiveCount or Serial; null comes back only when nothing is live either, as with a
// capacity of 0. The other fields keep the values of the particle's former use, so the caller has
// to set those it relies on.
TParticle* TParticleSystem::Allocate() {
    Trace(TracePool + 0);
    if (FreeHead == nullptr) {
        return LiveHead;
    }
    TParticle* particle = FreeHead;
    FreeHead = particle->Next;
    particle->Previous = nullptr;
    particle->Next = LiveHead;
    if (LiveHead != nullptr) {
        LiveHead->Previous = particle;
    }
    LiveHead = particle;
    LiveCount += 1;
    Serial += 1;
    particle->TouchSoundPlayed = false;
    return particle;
}

// Puts a live particle at the front of the free list and returns its live successor, so that a
// walk can release and go on. The successor is read first because Next is then reused as the
// free-list link. The particle must be live: releasing it twice would lower LiveCount again and
// join the live list to the free list.
TParticle* TParticleSystem::ReleaseParticle(TParticle* particle) {
    Trace(TracePool + 1);
    TParticle* next = particle->Next;
    if (particle->Previous != nullptr) {
        particle->Previous->Next = next;
    } else {
        LiveHead = next;
    }
    if (next != nullptr) {
        next->Previous = particle->Previous;
    }
    particle->Previous = nullptr;
    particle->Next = FreeHead;
    FreeHead = particle;
    LiveCount -= 1;
    return next;
}

void TParticleSystem::ReleaseAll() {
    Trace(TracePool + 2);
    while (LiveHead != nullptr) {
        ReleaseParticle(LiveHead);
    }
}

// Discards every particle and chains the new array into one free list, lowest index first. The
// links are plain pointers into Particles, so the array must not be resized elsewhere, and
// particle pointers held from before this call no longer hold. A negative n gives an empty pool.
void TParticleSystem::SetCapacity(int32_t n) {
    Trace(TracePool + 3);
    Capacity = std::max(n, 0);
    Particles.assign(static_cast<size_t>(Capacity), TParticle{});
    // Written as k + 1 < size because size - 1 would wrap around for an empty pool.
    for (size_t k = 0; k + 1 < Particles.size(); ++k) {
        Particles[k].Next = &Particles[k + 1];
    }
    FreeHead = Particles.empty() ? nullptr : Particles.data();
    LiveHead = nullptr;
    LiveCount = 0;
}

// ---- The step ----

void TParticleSystem::Advance(int32_t ticks) {
    // The order matters. Clock moves first because emission compares NextEmission with it, drops
    // emitted now also make their first move in this call, and FollowHolder runs last so that it
    // overrides the positions that Play has set. A system may have no player, but it needs an
    // emitter.
    Trace(TracePool + 4);
    Spawned = 0;
    Clock += ticks;
    Emiter->Emit(ticks);
    if (Player != nullptr) {
        Player->Play(ticks);
    }
    FollowHolder();
}

void TParticleSystem::SetFade(int32_t target, int32_t ticks) {
    Trace(TracePool + 5);
    // A new fade starts from the number alive at this moment, so calling this during a running
    // fade continues from the present density instead of jumping to the old start or target.
    FadeFrom = LiveCount;
    // The pool never grows: a larger target would only recycle drops.
    FadeTo = std::clamp(target, 0, Capacity);
    FadeStartTick = Clock;
    FadeTicks = ticks;
}

int32_t TParticleSystem::CountInZone() const {
    Trace(TracePool + 6);
    int32_t count = 0;
    for (const TParticle* p = LiveHead; p != nullptr; p = p->Next) {
        // A particle exactly on the border is not counted, although Play still keeps it alive
        // there.
        if (p->Position.X > Zone.Left && p->Position.X < Zone.Right && p->Position.Y > Zone.Top &&
            p->Position.Y < Zone.Bottom) {
            count += 1;
        }
    }
    return count;
}

bool TParticleSystem::RainArea(TMyRect& rect) const {
    Trace(TracePool + 7);
    const TWobbix* first = ParticleHost != nullptr ? ParticleHost->Character(0) : nullptr;
    const TMyPoint centre = first != nullptr ? CentreOf(*first) : TMyPoint{0.0f, 0.0f};
    // The area measures 2600 by 1600 around the first character. Without one it lies around (0, 0)
    // and the result is false, but rect is written in both cases, so a caller may ignore the
    // result.
    rect = {centre.X - 1300.0f, centre.Y - 800.0f, centre.X + 1300.0f, centre.Y + 800.0f};
    return first != nullptr;
}

void TParticleSystem::FollowHolder() {
    Trace(TracePool + 8);
    // Particles of an emitter that rides with a character's boost are drawn on the carrier; they are put
    // there in the step, so that what a frame draws never changes what the step reads.
    const TParticleSystem_Emiter& e = *Emiter;
    if (Kind != TParticleSystemKind::Drops || e.Character == nullptr || e.EmissionMode != 2 || e.RenderMode != 0 ||
        ParticleHost == nullptr || LiveHead == nullptr) {
        return;
    }
    // e.Character only switches this on. The position is that of the character whom the host names
    // as the boost's carrier, and when it names none the particles stay where Play left them.
    const TWobbix* carrier = ParticleHost->FindCarrier(BoostOf(e.Object));
    if (carrier == nullptr) {
        return;
    }
    for (TParticle* p = LiveHead; p != nullptr; p = p->Next) {
        p->Position = CentreOf(*carrier);
    }
}

int32_t TParticleSystem::Render(const TMyRect* viewRect) {
    Trace(TracePool + 9);
    return Renderer != nullptr ? Renderer->Render(viewRect) : 0;
}

// ---- The emitter ----

TWobbix* TParticleSystem_Emiter::Carrier() const {
    Trace(TraceEmit + 0);
    if (Character == nullptr) {
        return nullptr;
    }
    TParticleHost* host = System != nullptr ? System->Host() : nullptr;
    // The host's answer for the boost goes before Character, which is the fallback when there is
    // no boost, no host or no carrier. The result is therefore null only when Character is null.
    if (TBoost* boost = BoostOf(Object); boost != nullptr && host != nullptr) {
        if (TWobbix* carrier = host->FindCarrier(boost)) {
            return carrier;
        }
    }
    return Character;
}

TWobbix* TParticleSystem_Emiter::FindHolder() const {
    Trace(TraceEmit + 1);
    TBoost* boost = BoostOf(Object);
    TParticleHost* host = System != nullptr ? System->Host() : nullptr;
    return boost != nullptr && host != nullptr ? host->FindHolder(boost) : nullptr;
}

// Compares squared distances, which order the particles the same way without a square root. Among
// equally near particles the first in the live list wins. result is written only when a particle
// is found.
bool TParticleSystem_Emiter::NearestParticle(TMyPoint point, TMyPoint& result) const {
    Trace(TraceEmit + 2);
    bool found = false;
    float best = 0.0f;
    for (const TParticle* p = System->LiveHead; p != nullptr; p = p->Next) {
        const float dx = p->Position.X - point.X;
        const float dy = p->Position.Y - point.Y;
        const float d = dx * dx + dy * dy;
        if (!found || d < best) {
            found = true;
            best = d;
            result = p->Position;
        }
    }
    return found;
}

void TParticleSystem_Emiter::ColourAll(uint32_t colour) {
    Trace(TraceEmit + 3);
    for (TParticle* p = System->LiveHead; p != nullptr; p = p->Next) {
        p->Colour = colour;
    }
}

// Mode 7 spreads the particles over the rectangle. EmitDrops treats a width and height of 0 in
// this mode as nothing to emit, so such a rectangle pauses timed emission.
void TParticleSystem_Emiter::SetEmitRect(float x, float y, float width, float height) {
    Trace(TraceEmit + 4);
    Position = {x, y};
    Size = {width, height};
    EmissionMode = 7;
}

void TParticleSystem_Emiter::Emit(int32_t ticks) {
    Trace(TraceEmit + 5);
    if (System == nullptr) {
        return;
    }
    if (System->Kind == TParticleSystemKind::Rain) {
        EmitRain();
    } else {
        EmitDrops(ticks);
    }
}

TParticle* TParticleSystem_Emiter::Spawn(int32_t count) {
    Trace(TraceEmit + 6);
    if (System == nullptr) {
        return nullptr;
    }
    return System->Kind == TParticleSystemKind::Rain ? SpawnRain(count) : SpawnDrops(count);
}

TParticle* TParticleSystem_Emiter::SpawnBurst() {
    Trace(TraceEmit + 7);
    // A burst larger than the pool would only recycle its own particles, as many times as it is larger.
    return System != nullptr ? Spawn(std::min(Burst, System->Capacity)) : nullptr;
}

void TParticleSystem_Emiter::EmitRain() {
    Trace(TraceEmit + 8);
    TParticleSystem& s = *System;
    int32_t target = s.FadeTo;
    // Before the start tick the old number holds, during the fade the target follows EaseIn, and
    // afterwards it is FadeTo. With FadeTicks at 0 the middle branch cannot be entered, so nothing
    // is divided by 0.
    if (s.Clock < s.FadeStartTick) {
        target = s.FadeFrom;
    } else if (s.Clock < s.FadeStartTick + s.FadeTicks) {
        const float t = static_cast<float>(s.Clock - s.FadeStartTick) / static_cast<float>(s.FadeTicks);
        target = s.FadeFrom + static_cast<int32_t>(std::trunc(static_cast<float>(s.FadeTo - s.FadeFrom) * EaseIn(t)));
    }
    target = std::clamp(target, 0, s.Capacity);
    // Rain is topped up but not cut back here: when the target sinks below LiveCount, the surplus
    // goes as drops land or leave the area and are not replaced.
    if (target - s.LiveCount > 0) {
        Spawn(target - s.LiveCount);
    }
    // Full intensity is reached at 200 drops; 40 drops give 0.2 * 0.9 + 0.1 = 0.28. Fewer than 20
    // drops count as silence, so the value steps from 0 straight to 0.19 at the twentieth.
    float intensity = std::min(static_cast<float>(s.LiveCount) / 200.0f, 1.0f);
    s.Intensity = intensity < 0.1f ? 0.0f : intensity * 0.9f + 0.1f;
}

TParticle* TParticleSystem_Emiter::SpawnRain(int32_t count) {
    Trace(TraceEmit + 9);
    TParticleSystem& s = *System;
    s.Spawned += count;
    TMyRect area{};
    s.RainArea(area);
    TParticle* first = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        TParticle* p = s.Allocate();
        if (p == nullptr) {
            break;
        }
        // The draws of a drop are made in the order place, fall speed, side speed, splash, size.
        // Moving one would give different rain and shift whatever is drawn after it.
        const float x = FloatRandom();
        // Drops start 100 above the area, where Play does not yet test them for water or edges, so
        // none can land before it has entered the area.
        p->Position = {area.Left + (area.Right - area.Left) * x, area.Top - 100.0f};
        const float vy = FloatRandom();
        const float vx = FloatRandom();
        p->Velocity = {vx * 0.1f + s.Drift, (vy * 0.5f + 1.0f) * 1.5f};
        // About two drops in three can splash; the others fall through water and edges until they
        // are below the area.
        p->RainSplash = Random(3) < 2;
        const float size = FloatRandom();
        p->Size = size * 4.0f + 5.0f;
        if (first == nullptr) {
            first = p;
        }
    }
    return first;
}

void TParticleSystem_Emiter::PlayCycleSound() {
    Trace(TraceEmit + 10);
    TParticleHost* host = System->Host();
    if (System->CycleSound.empty() || host == nullptr) {
        return;
    }
    TLevelSound* level = System->CycleSoundId != 0 ? host->FindLevelSound(System->CycleSoundId) : nullptr;
    // A sound id of 0 means that there is no level sound and the volume is drawn. Any other id
    // must lead to a level sound whose CheckRepeatDelay agrees, else the call ends silently and
    // takes nothing from the volume table.
    if (System->CycleSoundId != 0 && (level == nullptr || !level->CheckRepeatDelay())) {
        return;
    }
    const TMyPoint at = Character != nullptr ? CentreOf(*Character) : Position;
    PlayParticleSound(host->Sounds(), System->CycleSound, at, level, true);
}

bool TParticleSystem_Emiter::StepCycle(int32_t ticks) {
    Trace(TraceEmit + 11);
    TParticleSystem& s = *System;
    // A CycleLength of 0 marks a cycle that has not begun. Lengths are set in tens of ticks:
    // OnTime 5 with OnTimeRange 3 gives 50, 60 or 70 ticks.
    if (CycleLength == 0) {
        On = !StartsOff;
        CycleElapsed = 0;
        if (On) {
            CycleLength = (Random(OnTimeRange) + OnTime) * 10;
            PlayCycleSound();
        } else {
            CycleLength = FirstOffTime * 10;
        }
    }
    CycleElapsed += ticks;
    // A time of -1 makes its phase endless, so both tests stand before the switch. While emission
    // is off, NextEmission is kept at the clock; otherwise the pause would be made up in one burst
    // when emission resumes.
    if (!On && OffTime == -1) {
        NextEmission = s.Clock;
        return false;
    }
    if (On && OnTime == -1) {
        return true;
    }
    // At most one switch happens per call, and the ticks beyond the end of a phase are dropped,
    // not carried into the next one.
    if (CycleElapsed >= CycleLength) {
        On = !On;
        CycleElapsed = 0;
        if (On) {
            CycleLength = (Random(OnTimeRange) + OnTime) * 10;
            PlayCycleSound();
        } else {
            CycleLength = (Random(OffTimeRange) + OffTime) * 10;
        }
    }
    if (!On) {
        NextEmission = s.Clock;
        return false;
    }
    return true;
}

// Passes a row of gates and then emits whatever has fallen due since the last call. A gate that
// closes because of the state of the world moves NextEmission up to the clock, so the time spent
// waiting produces no burst later. The tests for ticks and Interval below 1 return without doing
// so.
void TParticleSystem_Emiter::EmitDrops(int32_t ticks) {
    Trace(TraceEmit + 12);
    TParticleSystem& s = *System;
    TParticleHost* host = s.Host();
    // Cleared before the spawns below, so particles emitted from here get a DissolveAmount of 0
    // from FinishParticle.
    WaterCoupling = 0;
    DissolveAmount = 0.0f;
    RateSwitch = 0;
    if (EmissionMode == 7 && Size.X == 0.0f && Size.Y == 0.0f) {
        NextEmission = s.Clock;
        return;
    }
    if (Object != nullptr && Object->Meshes != nullptr) {
        Position = Object->Meshes->GetOrigin();
    }
    if (ticks < 1) {
        return;
    }
    TBoost* boost = BoostOf(Object);
    // While an object's boost is hidden and no carrier flag is set, the cycle stands still: its
    // time does not run on, and the gates below decide alone.
    if (CycleOn && (Object == nullptr || boost == nullptr || CarrierWhenUnlit || CarrierWhenLit || boost->Visible)) {
        if (!StepCycle(ticks)) {
            return;
        }
    }
    const bool animationStopped =
        NeedsAnimation && Object != nullptr && (Object->FrameAnim == nullptr || !Object->FrameAnim->Playing);
    // With NeedsPickupBlock set, a boost emits only while it is visible and its PickupBlock is
    // above 0. An emitter without a boost passes this test.
    const bool pickupBlocked = NeedsPickupBlock && boost != nullptr && (!boost->Visible || boost->PickupBlock <= 0);
    const bool questWaits = !s.QuestName.empty() && host != nullptr && host->QuestPending(s.QuestName);
    if ((Wind != nullptr && !Wind->On) || animationStopped || pickupBlocked || questWaits) {
        NextEmission = s.Clock;
        return;
    }
    if (Interval < 1) {
        return;
    }
    if (Object != nullptr) {
        if (Object->Meshes != nullptr) {
            const TMyRect& b = Object->Meshes->Bounds;
            // Replaces the mesh origin taken near the top by the centre of the bounds, which is
            // where the spawns below start from.
            Position = {(b.Left + b.Right) * 0.5f, (b.Top + b.Bottom) * 0.5f};
        }
        if (Character != nullptr && boost != nullptr) {
            // An emitter tied to both a character and a boost emits only while somebody carries
            // the boost and one of the carrier flags is set.
            const TWobbix* carrier = host != nullptr ? host->FindCarrier(boost) : nullptr;
            if (carrier == nullptr || !(CarrierWhenUnlit || CarrierWhenLit)) {
                NextEmission = s.Clock;
                return;
            }
        } else if (!Free && !Object->Visible && boost != nullptr && !boost->Carried) {
            NextEmission = s.Clock;
            return;
        }
    }
    // One particle is made per elapsed interval: with Interval 3 and IntervalRange 2 each pass
    // moves on by 3 or 4 ticks, so ten ticks bring about three particles. The lower limits of 1
    // keep NextEmission advancing, without which the loop could not end.
    while (NextEmission < s.Clock) {
        Spawn(1);
        NextEmission += Random(std::max(1, IntervalRange)) + std::max(1, Interval);
    }
}

// Picks the mesh that the particles start from and decides whether they may start at all. The
// first choice is the carrier's mesh when Character is set, else the object's; the branches for
// stars, gates and carried boosts then replace or refuse it. A true result with a null source is
// possible only when there is no Object, and SpawnDrops then works from Position.
bool TParticleSystem_Emiter::SpawnSource(TMesh*& source) const {
    Trace(TraceEmit + 13);
    source = nullptr;
    TParticleHost* host = System->Host();
    TBoost* boost = BoostOf(Object);
    const bool carrierFlag = CarrierWhenUnlit || CarrierWhenLit;
    const bool objectFlag = ObjectWhenUnlit || ObjectWhenLit;
    TWobbix* carrier = nullptr;
    if (Character != nullptr) {
        // The same rule as in Carrier(): the boost's carrier first, then Character. After this,
        // carrier is not null whenever Character is set, and the branch for carried boosts below
        // relies on that.
        carrier = boost != nullptr && host != nullptr ? host->FindCarrier(boost) : nullptr;
        if (carrier == nullptr) {
            carrier = Character;
        }
        if (carrier->Dead) {
            return false;
        }
        source = FirstMesh(carrier->Mesh.get());
    } else if (Object != nullptr) {
        source = FirstMesh(Object->Meshes.get());
    }
    // A boost can only have come from Object, so these branches use Object without testing it
    // again.
    if (boost != nullptr && boost->BoostKind == LightUpStarKind) {
        const bool lit = boost->StarLit();
        if (carrierFlag || objectFlag) {
            source = nullptr;
        }
        // A star that is shown, or Free, works from the object. Object flags must match its state,
        // so ObjectWhenLit alone refuses an unlit star; carrier flags without object flags refuse
        // in either state; with no flags the star emits whether lit or not.
        if (Free || boost->Visible) {
            if (objectFlag) {
                if (!((ObjectWhenUnlit && !lit) || (ObjectWhenLit && lit))) {
                    return false;
                }
                source = FirstMesh(Object->Meshes.get());
            } else if (carrierFlag) {
                return false;
            } else {
                source = FirstMesh(Object->Meshes.get());
            }
        } else {
            // A hidden star emits only from the one who carries it, so it needs a carrier flag, no
            // object flag and Carried set. Without a Character, the first character of the host
            // stands in as the holder.
            if (objectFlag || !carrierFlag || !boost->Carried) {
                return false;
            }
            TWobbix* holder = Character != nullptr ? carrier : (host != nullptr ? host->Character(0) : nullptr);
            if (holder == nullptr || holder->Mesh == nullptr || holder->Mesh->Count() == 0 ||
                !((CarrierWhenLit && lit) || (CarrierWhenUnlit && !lit))) {
                return false;
            }
            source = FirstMesh(holder->Mesh.get());
        }
    } else if (boost != nullptr && boost->BoostKind == MagicGateKind) {
        const bool open = boost->GateOpen();
        // For a gate the flags are read as closed (ObjectWhenUnlit) and open (ObjectWhenLit). A
        // gate with neither flag emits nothing. The source chosen at the top stays in use.
        if (!((ObjectWhenUnlit && !open) || (ObjectWhenLit && open))) {
            return false;
        }
    } else if (boost != nullptr && boost->Carried) {
        if (carrierFlag) {
            if (Character == nullptr) {
                return false;
            }
            source = FirstMesh(carrier->Mesh.get());
        } else {
            source = FirstMesh(Object->Meshes.get());
        }
        // Carrier flags go with a hidden boost, and their absence goes with a visible one; any
        // other pairing is refused. Free or one of the three restart flags lifts this condition.
        if (!Free && !RestartShown && !RestartHidden && !RestartWithLevel &&
            ((boost->Visible && carrierFlag) || (!boost->Visible && !carrierFlag))) {
            return false;
        }
    }
    return !(Object != nullptr && source == nullptr);
}

void TParticleSystem_Emiter::StartParticle(TParticle& p, TMesh* source) {
    Trace(TraceEmit + 14);
    const float f = 1.0f + FloatRandom() * SpeedRange;
    TMyPoint v{Velocity.X * f, Velocity.Y * f};
    // In mode 0 SpawnDrops has left the number of the chosen outline side in DirectionIndex. The
    // modulo keeps it within OutlinePoints even if that list is shorter than Outline.
    if (source != nullptr && EmissionMode == 0 && !source->OutlinePoints.empty() && !source->Outline.empty()) {
        // The outline point picked for the position; its normal gives the start direction.
        const TOutlinePoint& point =
            source->OutlinePoints[static_cast<size_t>(p.DirectionIndex) % source->OutlinePoints.size()];
        // Only Velocity.Y counts here, as the speed along the normal: a Y of -2 with f 1.5 gives 3
        // in the direction of the normal.
        v = {point.NormalX * (-f * Velocity.Y), point.NormalY * (-f * Velocity.Y)};
    }
    const float turn = FloatRandom();
    // The turn lies between -Spread and +Spread: with Spread 0.4 a draw of 0.75 turns by 0.2
    // radians.
    RotateXY(v.X, v.Y, turn * 2.0f * Spread - Spread);
    p.Velocity = v;
    // A drop that starts from a mesh cannot touch anyone for its first 40 ticks; otherwise it
    // could hit the very body it comes from.
    p.NoTouchTicks = source != nullptr ? 40 : 0;
}

void TParticleSystem_Emiter::FinishParticle(TParticle& p) {
    Trace(TraceEmit + 15);
    // Gives -20 to 9, which Play adds to its ticks for the drop's first move. A draw of 0 means
    // that the drop has no special first move.
    p.StartDelay = Random(30) - 20;
    // The second term adds 1 unless its draw is 0: a step of 8 draws from 0 to 3 and so becomes 9
    // three times in four. A step of 0 stays 0, which switches the fade off, and draws nothing.
    p.FadeOutStep = FadeOutStep == 0 ? 0 : static_cast<uint8_t>(FadeOutStep + std::min(1, Random(FadeOutStep >> 1)));
    p.FadeInStep = FadeInStep == 0 ? 0 : static_cast<uint8_t>(FadeInStep + std::min(1, Random(FadeInStep >> 1)));
    // This overwrites the outline number in DirectionIndex, so it must come after StartParticle,
    // which still needs it for the normal.
    if (DirectionTable >= 1 && DirectionTable <= DirectionTableCount) {
        const TPSTracker& table = DirectionTables[DirectionTable];
        if (RandomDirectionStart) {
            p.DirectionIndex = Random(PathTableLength);
        } else if (table.MarkCount() > 0) {
            p.DirectionIndex = table.Marks[static_cast<size_t>(Random(table.MarkCount()))];
        }
    }
    if (ScaleTable >= 1 && ScaleTable <= ScaleTableCount) {
        const TPSTracker& table = ScaleTables[ScaleTable];
        if (table.MarkCount() > 0) {
            p.ScaleIndex = table.Marks[static_cast<size_t>(Random(table.MarkCount()))];
        }
    }
    const float size = FloatRandom();
    p.Size = MinimumSize + size * (MaximumSize - MinimumSize);
    p.Lives = static_cast<uint8_t>(Lives & 0xFF);
    p.ImpactFactor = ImpactFactor;
    p.CarryFactor = CarryFactor;
    p.BounceFactor = BounceFactor;
    p.DissolveAmount = DissolveAmount;
    // A probability of 1 or more skips the draw, so changing it across that limit also shifts the
    // draws that follow.
    p.Touchable = TouchProbability >= 1.0f || FloatRandom() <= TouchProbability;
}

// Makes the particles and returns the last one, whereas SpawnRain returns the first. With a
// LinkedSystem, count is the number of passes over its live particles: 2 passes over 30 particles
// make 60. Otherwise SpawnSource decides first, and a refusal makes no particle and returns null.
TParticle* TParticleSystem_Emiter::SpawnDrops(int32_t count) {
    Trace(TraceEmit + 16);
    TParticleSystem& s = *System;
    TParticleHost* host = s.Host();
    s.Spawned += count;
    if (count < 1) {
        return nullptr;
    }
    // The colour source: the carrier, a team, or a random blend per particle.
    bool fixedColour = false;
    uint32_t colour = StartColour;
    if (CarrierColour && Character != nullptr) {
        if (const TWobbix* carrier = Carrier()) {
            colour = carrier->BodyColor;
            fixedColour = true;
        }
    } else if (TeamColour >= 1 && host != nullptr) {
        // When the host has no colour for the team it returns false, and each particle then gets a
        // blend of its own.
        fixedColour = host->TeamColour(TeamColour, colour);
    }
    const auto particleColour = [&]() {
        if (fixedColour) {
            return colour;
        }
        // One draw serves red, green and blue, so the colours change together between the start
        // colour and the deltas; alpha has its own draw.
        int32_t r = Random(255);
        uint32_t c = Blend(StartColour, 16, RedDelta, r) | Blend(StartColour, 8, GreenDelta, r) |
                     Blend(StartColour, 0, BlueDelta, r);
        r = Random(255);
        return c | Blend(StartColour, 24, AlphaDelta, r);
    };

    TParticle* last = nullptr;
    if (LinkedSystem != nullptr) {
        for (int32_t pass = 0; pass < count; ++pass) {
            for (TParticle* q = LinkedSystem->LiveHead; q != nullptr; q = q->Next) {
                TParticle* p = s.Allocate();
                if (p == nullptr) {
                    return last;
                }
                p->Colour = particleColour();
                p->Position = q->Position;
                // Without a mesh the start direction comes from Velocity and Spread alone, even in
                // mode 0.
                StartParticle(*p, nullptr);
                p->NoTouchTicks = 0;
                FinishParticle(*p);
                last = p;
            }
        }
        return last;
    }

    TMesh* source = nullptr;
    if (!SpawnSource(source)) {
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        TParticle* p = s.Allocate();
        if (p == nullptr) {
            break;
        }
        p->Colour = particleColour();
        // A reused particle still has its old index, and StartParticle would take the normal of an
        // unrelated outline point in mode 0.
        p->DirectionIndex = 0;
        TMyPoint at = Position;
        if (source != nullptr) {
            const auto& outline = source->Outline;
            const auto& vertices = source->DrawVertices();
            if (EmissionMode == 0 && !outline.empty()) {
                const int32_t k = Random(static_cast<int32_t>(outline.size()));
                const TMyPoint a = outline[static_cast<size_t>(k)];
                // The modulo joins the last outline point to the first. Every side is equally
                // likely whatever its length, so short sides are more densely covered.
                const TMyPoint b = outline[(static_cast<size_t>(k) + 1) % outline.size()];
                const float t = FloatRandom();
                at = {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
                // Kept for the start direction; the direction table sets it again below.
                p->DirectionIndex = k;
            } else if (EmissionMode == 1 && !source->Triangles.empty()) {
                const TMeshTriangle& tri =
                    source->Triangles[static_cast<size_t>(Random(static_cast<int32_t>(source->Triangles.size())))];
                // A vertex index outside the array gives (0, 0) instead of a read beyond its end.
                const auto vertex = [&](int16_t index) {
                    return index >= 0 && static_cast<size_t>(index) < vertices.size()
                               ? vertices[static_cast<size_t>(index)]
                               : TMyPoint{0.0f, 0.0f};
                };
                const TMyPoint a = vertex(tri.A);
                const TMyPoint b = vertex(tri.B);
                const TMyPoint c = vertex(tri.C);
                // First a point on the side from A to B, then a point between it and C. With even
                // draws the particles gather towards C.
                const float t1 = FloatRandom();
                at = {a.X + (b.X - a.X) * t1, a.Y + (b.Y - a.Y) * t1};
                const float t2 = FloatRandom();
                at = {at.X + (c.X - at.X) * t2, at.Y + (c.Y - at.Y) * t2};
            } else if (EmissionMode == 2 || EmissionMode == 4) {
                at = source->Centre;
            } else if (EmissionMode == 6 && Object != nullptr && Object->Meshes != nullptr) {
                at = Object->Meshes->GetOrigin();
            } else if (EmissionMode == 5) {
                // In mode 5 Size is an offset and not an extent. For a carried object it turns
                // with the object and is measured from the object's own mesh, although source may
                // be the carrier's.
                TMyPoint offset = Size;
                TMyPoint centre = source->Centre;
                if ((CarrierWhenUnlit || CarrierWhenLit) && Character != nullptr && Object != nullptr) {
                    RotateXY(offset.X, offset.Y, Object->GetRotation());
                    if (TMesh* own = FirstMesh(Object->Meshes.get())) {
                        centre = own->Centre;
                    }
                }
                at = {centre.X + offset.X, centre.Y + offset.Y};
            } else {
                const float r = FloatRandom();
                at = {Position.X + r * Size.X, Position.Y + r * Size.Y};
            }
        } else if (EmissionMode == 2 || EmissionMode == 4) {
            at = Position;
        } else if (EmissionMode == 5) {
            at = {Position.X + Size.X, Position.Y + Size.Y};
        } else if (EmissionMode == 7) {
            // Two draws fill the whole rectangle. The branches that use one r for both axes place
            // the particles on its diagonal.
            const float rx = FloatRandom();
            const float ry = FloatRandom();
            at = {Position.X + rx * Size.X, Position.Y + ry * Size.Y};
        } else {
            const float r = FloatRandom();
            at = {Position.X + r * Size.X, Position.Y + r * Size.Y};
        }
        p->Position = at;
        StartParticle(*p, source);
        FinishParticle(*p);
        last = p;
    }
    return last;
}

// ---- The rain's motion ----

void TRain_Player::Play(int32_t ticks) {
    Trace(TracePlay + 0);
    TParticleSystem& s = *System;
    TParticleHost* host = s.Host();
    const TFragments* grid = host != nullptr ? host->Grid() : nullptr;
    TMyRect area{};
    s.RainArea(area);
    const float t = static_cast<float>(ticks);
    TParticle* p = s.LiveHead;
    // Every path through the loop sets p itself. After a release the next drop must come from
    // ReleaseParticle, because p->Next then leads into the free list.
    while (p != nullptr) {
        const TMyPoint n{p->Position.X + t * p->Velocity.X, p->Position.Y + t * p->Velocity.Y};
        const bool canSplash = p->RainSplash && p->Position.Y > area.Top;
        TParticleSystem* water = nullptr;
        if (canSplash && host != nullptr && host->WaterAt(n, water)) {
            {
                // WaterAt may report water without giving a particle system for it; the drop then
                // vanishes with no splash.
                if (TParticle* drop = water != nullptr ? water->Emiter->Spawn(1) : nullptr) {
                    // Replaces what Spawn has set: the splash starts at the drop's last place
                    // before the water and rises at 0.6 to 0.9. One life lets it survive one touch
                    // or bounce; the next removes it.
                    drop->Position = p->Position;
                    const float vx = FloatRandom();
                    const float vy = FloatRandom();
                    drop->Velocity = {vx * 0.2f - 0.1f, vy * -0.3f - 0.6f};
                    drop->Size = 1.0f;
                    drop->Lives = 1;
                }
                p = s.ReleaseParticle(p);
                continue;
            }
        }
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        // Only an edge whose normal points up or sideways stops rain, Y growing downwards;
        // otherwise the drop falls on. The final true leaves out the edges that particles pass
        // through.
        if (canSplash && grid != nullptr && grid->FindNearestHit(p->Position, n, hitX, hitY, edge, false, true) &&
            edge != nullptr && edge->Normal.Y <= 0.0f) {
            // One normal away from the edge, so that the splash does not start on the line it has
            // just met.
            const TMyPoint at{hitX + edge->Normal.X, hitY + edge->Normal.Y};
            // k is negative, so w points back along the path at three to four times the drop's
            // speed, and -w has the direction of the fall. Turning w by twice the difference
            // between that direction and the edge's angle gives the rebound.
            const float k = -3.0f - FloatRandom();
            TMyPoint w{k * p->Velocity.X, k * p->Velocity.Y};
            RotateXY(w.X, w.Y,
                     2.0f * (static_cast<float>(DetAtan2(static_cast<double>(-w.Y), static_cast<double>(-w.X))) -
                             edge->Angle));
            // Thin rain makes larger splashes: three particles below 40 live drops, two below 80
            // and one from there on.
            const int32_t splashes = s.LiveCount < 40 ? 3 : (s.LiveCount < 80 ? 2 : 1);
            // host needs no test here, because a grid could only have come from one.
            TParticleSystem* target = host->Splashes();
            for (int32_t i = 0; i < splashes && target != nullptr; ++i) {
                if (TParticle* splash = target->Emiter->Spawn(1)) {
                    // The splashes of one hit share their place and velocity and differ in size
                    // and in what Spawn has drawn for them.
                    splash->Position = at;
                    splash->Velocity = w;
                    const float size = FloatRandom();
                    splash->Size = size * 3.0f + 6.0f;
                    splash->Colour = s.SplashColour;
                    splash->Lives = 1;
                    splash->Touchable = true;
                }
            }
            p = s.ReleaseParticle(p);
            continue;
        }
        // Drops may fall up to 250 below the area before they are freed for reuse. There is no
        // limit to the sides.
        if (n.Y <= area.Bottom + 250.0f) {
            p->Position = n;
            p = p->Next;
        } else {
            p = s.ReleaseParticle(p);
        }
    }
}

// ---- The drops' motion ----

void TDrops_Player::PlaySound(const std::string& name, int32_t soundId, TMyPoint at) {
    Trace(TracePlay + 1);
    TParticleHost* host = System->Host();
    if (host == nullptr) {
        return;
    }
    TLevelSound* level = soundId != 0 ? host->FindLevelSound(soundId) : nullptr;
    if (soundId != 0 && (level == nullptr || !level->CheckRepeatDelay())) {
        return;
    }
    PlayParticleSound(host->Sounds(), name, at, level, false);
}

void TDrops_Player::Play(int32_t ticks) {
    Trace(TracePlay + 2);
    TParticleSystem& s = *System;
    TParticleSystem_Emiter& e = *s.Emiter;
    if (s.Kind != TParticleSystemKind::Drops) {
        return;
    }
    TParticleHost* host = s.Host();
    const TFragments* grid = host != nullptr ? host->Grid() : nullptr;
    const int32_t n = std::min(ticks, 100);
    // The sum 1 + 2 + ... + n times Gravity, so 4 ticks add 10 * Gravity. It goes into the
    // velocity once per call, and the position then moves by that velocity once.
    const float g = static_cast<float>(n) * static_cast<float>(n + 1) * 0.5f * s.Gravity;
    // Drawn once per call, so all bounces in it keep the same share of speed: with EnergyLoss 0.5
    // that is between 0.4 and 0.5.
    const float keep = (1.0f - e.EnergyLoss) * (FloatRandom() * 0.2f + 0.8f);
    TMyRect living = s.Zone;
    // Without bounds of its own, a system lives in the grid's rectangle widened by 3000 to the
    // sides and 2000 above and below; without a grid the same margins lie around (0, 0).
    if (!s.ZoneBounds) {
        const TMyRect b = grid != nullptr ? grid->Bounds() : TMyRect{0.0f, 0.0f, 0.0f, 0.0f};
        living = {b.Left - 3000.0f, b.Top - 2000.0f, b.Right + 3000.0f, b.Bottom + 2000.0f};
    }
    const bool radial = host != nullptr && host->RadialGravity();
    const TMyPoint centre = radial ? host->GravityCentre() : TMyPoint{0.0f, 0.0f};
    const TPSTracker* directions =
        e.DirectionTable >= 1 && e.DirectionTable <= DirectionTableCount ? &DirectionTables[e.DirectionTable] : nullptr;
    const TPSTracker* scales =
        e.ScaleTable >= 1 && e.ScaleTable <= ScaleTableCount ? &ScaleTables[e.ScaleTable] : nullptr;
    // The roster once per call; the list keeps its room, so a running level allocates nothing here.
    Bodies.clear();
    const int32_t characters = host != nullptr ? host->CharacterCount() : 0;
    for (int32_t c = 0; c < characters; ++c) {
        // Null entries are left out here, so the touch loop can use each body without a test.
        if (TWobbix* character = host->Character(c)) {
            Bodies.push_back(character);
        }
    }

    TParticle* p = s.LiveHead;
    while (p != nullptr) {
        // 1. Fade.
        uint32_t alpha = p->Colour >> 24;
        // Fading in goes first, and fading out waits until FadeInStep is 0. The comparison comes
        // before the addition so that alpha cannot pass 255: with alpha 250 and step 10, 245 is
        // less than 250 and alpha becomes 255. Steps count calls, not ticks.
        if (p->FadeInStep != 0) {
            if (255u - p->FadeInStep < alpha) {
                alpha = 255;
                p->FadeInStep = 0;
            } else {
                alpha += p->FadeInStep;
            }
        } else if (p->FadeOutStep != 0) {
            if (p->FadeOutStep >= alpha) {
                p = s.ReleaseParticle(p);
                continue;
            }
            alpha -= p->FadeOutStep;
        }
        p->Colour = (p->Colour & 0x00FFFFFFu) | (alpha << 24);
        // 2. Size.
        if (e.SizeChange != 0.0f) {
            p->Size += e.SizeChange;
            if (p->Size <= 0.001f) {
                p = s.ReleaseParticle(p);
                continue;
            }
        }
        // 3. Direction table.
        TMyPoint& v = p->Velocity;
        if (directions != nullptr) {
            // The index moves before it is used, so a drop starts with the entry after its mark.
            // The mask takes 1023 back to 0 and works only while PathTableLength is a power of
            // two.
            p->DirectionIndex = (p->DirectionIndex + 1) & (PathTableLength - 1);
            const auto& entry = directions->Entries[static_cast<size_t>(p->DirectionIndex)];
            const float sn = entry[0];
            const float cs = entry[1];
            v = {v.X * cs + v.Y * sn, -v.X * sn + v.Y * cs};
        }
        // 4. Motion.
        TMyPoint dir{0.0f, 1.0f};
        if (radial) {
            const float dx = centre.X - p->Position.X;
            const float dy = centre.Y - p->Position.Y;
            // The lower limit of 1 avoids a division by 0 at the centre and weakens the pull
            // within one unit of it.
            const float d = std::max(std::sqrt(dx * dx + dy * dy), 1.0f);
            dir = {dx / d, dy / d};
        }
        // Shared by both branches below, but at different moments: the first move damps after
        // gravity is added, later moves damp before it.
        const auto damp = [&] {
            if (e.Damping != 1.0f) {
                v.X *= e.Damping;
                v.Y *= e.Damping;
            }
            if (e.Drag != 1.0f) {
                if (std::fabs(v.X) > 0.0001f) {
                    v.X *= e.Drag;
                }
                if (std::fabs(v.Y) > 0.0001f) {
                    v.Y *= e.Drag;
                }
            }
        };
        TMyPoint next{};
        // First move only. With n = 4 a StartDelay of 9 gives gravity for 13 ticks, 91 * Gravity,
        // and one of -12 is raised to 1 tick. Only a random part of the velocity is travelled,
        // which spreads drops of one step along their path.
        if (p->StartDelay != 0) {
            const int32_t u = std::max(1, p->StartDelay + n);
            p->StartDelay = 0;
            const float g1 = static_cast<float>(u) * static_cast<float>(u + 1) * 0.5f * s.Gravity;
            const float r = FloatRandom();
            v.X += g1 * dir.X * (radial ? 1.0f : 0.0f);
            v.Y += radial ? g1 * dir.Y : g1;
            damp();
            next = {p->Position.X + r * v.X, p->Position.Y + r * v.Y};
        } else {
            damp();
            float u = 1.0f;
            if (scales != nullptr) {
                p->ScaleIndex = (p->ScaleIndex + 1) & (PathTableLength - 1);
                u = scales->Entries[static_cast<size_t>(p->ScaleIndex)][0];
            }
            // The table's scale u acts on gravity here and again on the step below, so with u at 0
            // the drop neither falls faster nor moves.
            v.X += radial ? u * g * dir.X : 0.0f;
            v.Y += radial ? u * g * dir.Y : u * g;
            next = {p->Position.X + u * v.X, p->Position.Y + u * v.Y};
        }
        // 5. No-touch ticks.
        if (p->NoTouchTicks > 0) {
            // With n at most 100 the result is not below -99 and fits an int8_t. Anything at or
            // below 0 allows touching again.
            p->NoTouchTicks = static_cast<int8_t>(p->NoTouchTicks - n);
        }
        // 6. Living area.
        if (!e.Free &&
            (next.X < living.Left || next.X > living.Right || next.Y < living.Top || next.Y > living.Bottom)) {
            p = s.ReleaseParticle(p);
            continue;
        }
        // 7. Other layers only move.
        if (!s.MainLayer) {
            p->Position = next;
            p = p->Next;
            continue;
        }
        // 8. Particles that stay on their holder or object.
        if (e.EmissionMode == 2 && e.Character != nullptr) {
            // The computed next is dropped: the particle sits on the holder, or stays where it is
            // when nobody holds the boost.
            if (const TWobbix* holder = e.FindHolder()) {
                p->Position = CentreOf(*holder);
            }
            p = p->Next;
            continue;
        }
        if ((e.EmissionMode == 2 && e.Character == nullptr) || e.EmissionMode == 6) {
            if (e.Object != nullptr && e.Object->Meshes != nullptr) {
                p->Position = e.Object->Meshes->GetOrigin();
            }
            p = p->Next;
            continue;
        }
        // 9. Touch.
        bool touched = false;
        if (p->ImpactFactor > 0.0f && p->Touchable && p->NoTouchTicks <= 0) {
            const TMyPoint ahead{p->Position.X + 2.0f * v.X, p->Position.Y + 2.0f * v.Y};
            const TMyRect reach{std::min(p->Position.X, ahead.X), std::min(p->Position.Y, ahead.Y),
                                std::max(p->Position.X, ahead.X), std::max(p->Position.Y, ahead.Y)};
            for (TWobbix* character : Bodies) {
                // A drop touches at most one body per call, and the first in roster order has
                // precedence.
                if (touched) {
                    break;
                }
                // The body's own test starts by asking whether the drop or the point two moves ahead lies
                // in its bounds; a body whose bounds the span of the two misses cannot be hit.
                const TMyRect& b = character->Bounds;
                if (reach.Right < b.Left || reach.Left > b.Right || reach.Bottom < b.Top || reach.Top > b.Bottom) {
                    continue;
                }
                // The body works on this copy, and its changes of place and velocity are taken
                // over only when it reports a hit.
                TDropParticle drop{p->Position.X,   p->Position.Y,    v.X, v.Y, p->ImpactFactor, p->CarryFactor,
                                   p->BounceFactor, p->DissolveAmount};
                if (character->HitByParticle(drop)) {
                    touched = true;
                    p->Position = {drop.X, drop.Y};
                    v = {drop.VelX, drop.VelY};
                }
            }
        }
        // After a touch the drop stays where the body has put it: next is dropped and the edges
        // are not tested in this call.
        if (touched) {
            if (p->Lives == 0) {
                p = s.ReleaseParticle(p);
                continue;
            }
            p->NoTouchTicks = TouchPause;
            if (!p->TouchSoundPlayed && !s.TouchSound.empty()) {
                p->TouchSoundPlayed = true;
                PlaySound(s.TouchSound, s.TouchSoundId, p->Position);
            }
            if (p->Lives != UnlimitedLives) {
                p->Lives -= 1;
            }
            p = p->Next;
            continue;
        }
        // 10. Bounce.
        float hitX = 0.0f;
        float hitY = 0.0f;
        TCollisionEdge* edge = nullptr;
        if (e.Collide && e.CollideNow && grid != nullptr &&
            grid->FindNearestHit(p->Position, next, hitX, hitY, edge, false, true)) {
            // A drop without lives left ends at its next hit, so Lives 2 means two bounces or
            // touches and removal at the third.
            if (p->Lives == 0 || edge == nullptr) {
                p = s.ReleaseParticle(p);
                continue;
            }
            const float speed = Length(v);
            if (!s.BounceSound.empty() && speed > 3.0f) {
                PlaySound(s.BounceSound, s.BounceSoundId, p->Position);
            }
            p->Position = {hitX + edge->Normal.X, hitY + edge->Normal.Y};
            float k = speed * keep;
            // A speed outside the limits is drawn anew between them instead of being cut to the
            // nearer one: with limits 1 and 4, a k of 5 becomes any value from 1 to 4.
            if (k > e.MaximumBounceSpeed || k < e.MinimumBounceSpeed) {
                k = e.MinimumBounceSpeed + FloatRandom() * (e.MaximumBounceSpeed - e.MinimumBounceSpeed);
            }
            // Avoids a division by 0. A resting drop stays at rest in spite of MinimumBounceSpeed.
            if (speed == 0.0f) {
                v = {0.0f, 0.0f};
            } else {
                v = {-v.X * (k / speed), -v.Y * (k / speed)};
            }
            // v has just been reversed, so -v is the direction of arrival. The turn works as for
            // rain splashes, with up to 0.25 radians of scatter to either side.
            const float angle = static_cast<float>(DetAtan2(static_cast<double>(-v.Y), static_cast<double>(-v.X)));
            const float turn = FloatRandom();
            RotateXY(v.X, v.Y, 2.0f * (angle - edge->Angle) + turn * 0.5f - 0.25f);
            if (p->Lives != UnlimitedLives) {
                p->Lives -= 1;
            }
            p = p->Next;
            continue;
        }
        // 11. Free flight.
        p->Position = next;
        p = p->Next;
    }
}

// ---- The manager ----

void TParticleSystem_Manager::TickAll(int32_t ticks, int32_t parity, TParticleSystem* trailing) {
    Trace(TracePlay + 3);
    const auto tick = [&](TParticleSystem* system, size_t index) {
        // Parity 0 advances the even indexes and parity 1 the odd ones, so a caller that
        // alternates it spreads the work over two steps. AdvanceEveryStep exempts a system from
        // this.
        const int32_t even = (index % 2) == 0 ? 1 : 0;
        if (system->AdvanceEveryStep || parity != even) {
            system->Advance(ticks);
        }
    };
    // A system removed during the tick (never by the systems themselves) would shift the list: walk by index.
    for (size_t i = 0; i < Registered.size(); ++i) {
        tick(Registered[i], i);
    }
    if (trailing != nullptr) {
        // The trailing system takes the index after the last one, so its turn depends on how many
        // are registered: with 5 registered it has index 5 and advances at parity 1.
        tick(trailing, Registered.size());
    }
}

void TParticleSystem_Manager::RestartForCharacter(const TWobbix* character) {
    Trace(TracePlay + 4);
    for (const auto& system : Systems) {
        TParticleSystem_Emiter* emiter = system->Emiter.get();
        // The null test matters because a null character would otherwise match each emitter that
        // has none.
        if (emiter != nullptr && character != nullptr && emiter->RestartOnDeath && emiter->Character == character) {
            emiter->RestartEmitting();
        }
    }
}

bool TParticleSystem_Manager::Delete(int32_t index) {
    Trace(TracePlay + 5);
    // An index outside the list is refused with false before it is converted to size_t, where a
    // negative one would become huge.
    if (index < 0 || index >= static_cast<int32_t>(Registered.size())) {
        return false;
    }
    return Remove(Registered[static_cast<size_t>(index)]);
}

} // namespace wx
