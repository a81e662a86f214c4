/*
 * Turns a wind's two points and width into an area and works out the push for a point inside it.
 * LoadRecord, Reset and MoveBy end in UpdateGeometry, which derives the length, edge angles and
 * bounds that Contains and PushAt rely on. UpdateSwitch decides On once per call, and
 * FollowCarrier and the two particle loops do nothing while it is off. PushAt, ForceAt and
 * Contains do not look at On themselves. InitWindGusts has to run before the gust loop is used,
 * because a table of zeros leaves only the steady part of the push.
 */
#include "world/wind.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/frm_anim.h"
#include "world/particle_system.h"
#include "world/wobbix.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace wx {

namespace {
constexpr int32_t TraceWind = TraceWindRecord;
constexpr float DefaultWindWidthDegrees = 80.0f;
constexpr float DefaultWindStrength = 100.0f;
constexpr float DegreesToRadians = 3.14159265f / 180.0f;
constexpr float WindPi = 3.14159265f;
// The placement of a wind a level makes before reading its record.
constexpr TMyPoint CreateDefaultStart{350.0f, 700.0f};
// The end lies 240 to the right of the start and 260 towards smaller y, so this wind reaches about
// 354 units.
constexpr TMyPoint CreateDefaultEnd{590.0f, 440.0f};
constexpr float CreateDefaultStrength = 0.3f;
constexpr float CreateDefaultWidthDegrees = 70.0f;
// Marker bytes inside the record.
constexpr uint8_t WindObjectMarker = 'o';
constexpr uint8_t WindDampingMarker = 0xDE;
constexpr int32_t WindReservedBytes = 3;

// Folds by one turn at most, so the input has to lie within three pi of zero. A direction of 170
// degrees with a width of 80 has its end edge at 210, which becomes -150, while its start edge
// stays at 130. StartAngle can therefore be greater than EndAngle.
float WrapAngle(float angle) {
    if (angle > WindPi) {
        return angle - 2.0f * WindPi;
    }
    if (angle < -WindPi) {
        return angle + 2.0f * WindPi;
    }
    return angle;
}

// Animation names match whatever their case.
bool SameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal is given no end for b and would otherwise
    // read past a shorter one. The casts to unsigned char are needed because tolower is undefined
    // for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The four comparisons are combined without branching: the particle loops test every particle of a
// system against every wind, and most of them lie far outside.
bool InsideInclusive(const TMyRect& rect, const TMyPoint& point) {
    return static_cast<bool>(static_cast<int>(point.X >= rect.Left) & static_cast<int>(point.X <= rect.Right) &
                             static_cast<int>(point.Y >= rect.Top) & static_cast<int>(point.Y <= rect.Bottom));
}

// A particle exactly on the edge does not count as inside, so the gust loop still pushes it.
bool InsideStrictly(const TMyRect& rect, const TMyPoint& point) {
    return static_cast<bool>(static_cast<int>(point.X > rect.Left) & static_cast<int>(point.X < rect.Right) &
                             static_cast<int>(point.Y > rect.Top) & static_cast<int>(point.Y < rect.Bottom));
}

// Only ever grows the rectangle, so it has to begin on a point that belongs to the area. Beginning
// at zeros would drag the origin into the bounds.
void Include(TMyRect& rect, float x, float y) {
    rect.Left = std::min(rect.Left, x);
    rect.Right = std::max(rect.Right, x);
    rect.Top = std::min(rect.Top, y);
    rect.Bottom = std::max(rect.Bottom, y);
}
} // namespace

TWind::TWind(TLevelMedia* level)
    : TWind({0.0f, 0.0f}, {100.0f, 0.0f}, DefaultWindWidthDegrees, DefaultWindStrength, level) {
    Trace(TraceWind + 0);
}

TWind::TWind(const TMyPoint& start, const TMyPoint& end, float widthDegrees, float strength, TLevelMedia* level)
    : Level(level) {
    Trace(TraceWind + 1);
    Start = start;
    End = end;
    SavedStart = start;
    SavedEnd = end;
    // 80 degrees becomes about 1.396. Everything after this takes Width in radians, and LoadRecord
    // stores the record's value without converting it.
    Width = widthDegrees * DegreesToRadians;
    Strength = strength;
    UpdateGeometry();
}

// Clears the object's pointer to this wind so that it does not dangle. UnlinkObject reads the
// object, so an object that is deleted first has to be dropped through ForgetObject beforehand.
TWind::~TWind() {
    Trace(TraceWind + 2);
    UnlinkObject();
}

void TWind::Assign(const TWind* other) {
    Trace(TraceWind + 3);
    if (other == nullptr || other == this) {
        return;
    }
    // The object link stays with the other wind: an object shows one wind, and the level tells only that
    // one when the object goes.
    const float damping = other->Damping;
    // Copies only the TWindData part. Level and Object belong to TWind and keep their values.
    static_cast<TWindData&>(*this) = static_cast<const TWindData&>(*other);
    MoveBy(WindCopyOffset, 0.0f);
    Damping = damping;
}

void TWind::LinkObject(TSplineObj* object) {
    Trace(TraceWind + 4);
    if (object == Object) {
        return;
    }
    UnlinkObject();
    // Set before LinkWind is called, so that a call back into this method with the same object
    // ends at the first test.
    Object = object;
    if (object != nullptr && object->Wind != this) {
        object->LinkWind(this);
    }
}

void TWind::UnlinkObject() {
    Trace(TraceWind + 5);
    TSplineObj* object = Object;
    Object = nullptr;
    // The object may already point to another wind, and that link must survive.
    if (object != nullptr && object->Wind == this) {
        object->Wind = nullptr;
    }
}

void TWind::ForgetObject() {
    Trace(TraceWind + 6);
    Object = nullptr;
}

// Both points shift by the same amount, so length and direction stay while the bounds, which are
// absolute, have to be recomputed. The saved points are left alone, which lets Reset undo every
// move.
void TWind::MoveBy(float dx, float dy) {
    Trace(TraceWind + 7);
    Start.X += dx;
    Start.Y += dy;
    End.X += dx;
    End.Y += dy;
    UpdateGeometry();
}

TWindArea TWind::GridArea() const {
    Trace(TraceWind + 8);
    TWindArea area;
    area.MovesWithObject = Object != nullptr;
    area.Circular = Circular;
    area.Origin = Start;
    area.DirectionPoint = End;
    float dx = End.X - Start.X;
    float dy = End.Y - Start.Y;
    area.Radius = std::sqrt(dx * dx + dy * dy);
    area.InnerRadius = InnerRadius;
    area.SectorAngle = Width;
    return area;
}

int32_t TWind::DrawInLayer(TLayer& layer) {
    Trace(TraceWind + 9);
    static_cast<void>(layer);
    // Wind areas are shown only by the editor.
    return 0;
}

std::unique_ptr<TWind> TWind::CreateDefault(TLevelMedia* level) {
    Trace(TraceWind + 10);
    return std::make_unique<TWind>(CreateDefaultStart, CreateDefaultEnd, CreateDefaultWidthDegrees,
                                   CreateDefaultStrength, level);
}

bool TWind::LoadFromStream(TMassFileStream& stream, std::span<const std::unique_ptr<TSplineObj>> objects) {
    Trace(TraceWind + 11);
    return LoadRecord(stream, [objects](int32_t index) -> TSplineObj* {
        // The index comes from the record, so it is checked against both ends of the list. A
        // nullptr result makes LoadRecord skip the linking.
        return index >= 0 && static_cast<size_t>(index) < objects.size() ? objects[static_cast<size_t>(index)].get()
                                                                         : nullptr;
    });
}

bool TWind::LoadFromStream(TMassFileStream& stream, std::span<TSplineObj* const> selection) {
    Trace(TraceWind + 12);
    return LoadRecord(stream, [selection](int32_t index) -> TSplineObj* {
        return index >= 0 && static_cast<size_t>(index) < selection.size() ? selection[static_cast<size_t>(index)]
                                                                           : nullptr;
    });
}

bool TWind::LoadRecord(TMassFileStream& stream, const std::function<TSplineObj*(int32_t)>& objectAt) {
    Trace(TraceWind + 13);
    // Read into a copy: a cut record leaves the wind as it was.
    TWindData data = *this;
    stream.ReadSingle(data.Start.X);
    stream.ReadSingle(data.Start.Y);
    stream.ReadSingle(data.End.X);
    stream.ReadSingle(data.End.Y);
    data.SavedStart = data.Start;
    data.SavedEnd = data.End;
    stream.ReadSingle(data.Width);
    stream.ReadSingle(data.Strength);
    stream.ReadSingle(data.InnerRadius);
    data.Circular = stream.ReadBoolean();
    stream.ReadInteger(data.EditorValue);
    data.PresenceTrigger = stream.ReadBoolean();
    data.WholeBody = stream.ReadBoolean();
    stream.ReadInteger(data.OnDelay);
    stream.ReadInteger(data.OffDelay);
    const uint8_t objectMarker = stream.ReadByteValue();
    const int32_t objectIndex = stream.ReadIntegerValue();
    // Marker and index are both read whatever the marker says, which keeps the stream in step.
    // Without the marker, or with a negative index, the record names no object.
    data.ObjectIndex = objectMarker == WindObjectMarker && objectIndex >= 0 ? objectIndex : -1;
    stream.ReadString(data.AnimationName);
    data.AnimationGate = stream.ReadBoolean();
    stream.ReadInteger(data.FirstFrame);
    stream.ReadInteger(data.LastFrame);
    data.BoostGate = stream.ReadBoolean();
    // Stored inverted: a true byte means the wind is off after a reset. AffectsCharacters below is
    // stored the same way.
    data.OnAtReset = !stream.ReadBoolean();
    data.PushesParticles = stream.ReadBoolean();
    data.FollowsCarrier = stream.ReadBoolean();
    data.CarriedGate = stream.ReadBoolean();
    data.AffectsCharacters = !stream.ReadBoolean();
    stream.ReadString(data.QuestName);
    data.Damping = 0.0f;
    // The marker byte is present in either case, but the damping value follows only when it
    // matches. Otherwise the damping stays 0 and the reserved bytes come next.
    if (stream.ReadByteValue() == WindDampingMarker) {
        stream.ReadSingle(data.Damping);
    }
    stream.Skip(WindReservedBytes);
    // Skip only moves the position: the last reserved byte must lie inside the data.
    if (stream.Failed() || stream.Position() > stream.Size()) {
        return false;
    }
    // Fields the record does not hold, such as Layer, On and the counters, keep their values
    // because data began as a copy of this wind.
    static_cast<TWindData&>(*this) = data;
    if (data.ObjectIndex >= 0 && objectAt) {
        if (TSplineObj* object = objectAt(data.ObjectIndex)) {
            LinkObject(object);
        }
    }
    // The geometry taken over from data still belongs to the old placement.
    UpdateGeometry();
    return true;
}

void TWind::Reset() {
    Trace(TraceWind + 14);
    Presence = false;
    On = OnAtReset;
    Start = SavedStart;
    End = SavedEnd;
    QuestSwitch = false;
    // A restart (and a replay's restart) starts the presence delays afresh, as the first run did.
    OnCounter = 0;
    OffCounter = 0;
    // This also puts GustIndex back to 0, so the gusts run through the table from the same entry
    // after each reset.
    UpdateGeometry();
}

// Must follow any change to Start, End, Width or Circular, since the push and area tests use the
// derived values without checking them.
void TWind::UpdateGeometry() {
    Trace(TraceWind + 15);
    const float dx = End.X - Start.X;
    const float dy = End.Y - Start.Y;
    Length = std::sqrt(dx * dx + dy * dy);
    Direction = static_cast<float>(DetAtan2(static_cast<double>(dy), static_cast<double>(dx)));
    HalfWidth = Width / 2.0f;
    StartAngle = WrapAngle(Direction - HalfWidth);
    EndAngle = WrapAngle(Direction + HalfWidth);
    GustIndex = 0;
    // Starts as the single start point, because the tip of a fan belongs to its area.
    Bounds = TMyRect{Start.X, Start.Y, Start.X, Start.Y};
    const auto reach = [this](float angle) {
        const double a = static_cast<double>(angle);
        Include(Bounds, Start.X + Length * static_cast<float>(DetCos(a)),
                Start.Y + Length * static_cast<float>(DetSin(a)));
    };
    // A circle reaches its extremes along the axes, so a fan needs its two edge ends plus each
    // axis direction it covers. With length 100, direction 0 and width 80 degrees, the edge ends
    // reach only x 76.6 from the start, and the axis at 0 extends the box to 100.
    constexpr float axes[] = {-WindPi, -WindPi / 2.0f, 0.0f, WindPi / 2.0f};
    if (Circular) {
        for (float angle : axes) {
            reach(angle);
        }
        return;
    }
    reach(StartAngle);
    reach(EndAngle);
    for (float angle : axes) {
        if (IsBetween(angle, StartAngle, EndAngle)) {
            reach(angle);
        }
    }
}

void InitWindGusts() {
    Trace(TraceWind + 16);
    TRandomState gusts;
    gusts.RandSeed = 100;
    // While the scope lives, Random draws from the local generator. A draw of 1500, for example,
    // gives a gust of 22.5.
    const TRandomScope scope(gusts);
    for (float& gust : WindGusts) {
        const int32_t draw = Random(3000);
        gust = static_cast<float>(draw) * 0.015f;
    }
}

// The force is written only when the result is true, so callers must not read it after false.
bool TWind::ForceAt(const TMyPoint& point, TMyPoint& force) const {
    Trace(TraceWind + 17);
    return PushAt(point, force);
}

bool TWind::Contains(const TMyPoint& point) const {
    Trace(TraceWind + 18);
    if (!InsideInclusive(Bounds, point)) {
        return false;
    }
    const float dx = point.X - Start.X;
    const float dy = point.Y - Start.Y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Both rims count as inside. A point less than one unit from the start is outside here,
    // whereas PushAt can still push it.
    if (d < InnerRadius || d > Length || d < 1.0f) {
        return false;
    }
    if (Circular) {
        return true;
    }
    const float angle = static_cast<float>(DetAtan2(static_cast<double>(dy), static_cast<double>(dx)));
    return IsBetween(angle, StartAngle, EndAngle);
}

// Presence is cleared before the early return, so calling this after UpdateSwitch would wipe the
// value just found there.
void TWind::FollowCarrier(const TWindHost& host) {
    Trace(TraceWind + 19);
    Presence = false;
    if (!On || !FollowsCarrier || Object == nullptr) {
        return;
    }
    if (const TWobbix* carrier = host.CarrierOf(ObjectBoost())) {
        // Shifting both points keeps the fan's length and direction while its start sits on the
        // carrier.
        MoveBy(carrier->CenterX - Start.X, carrier->CenterY - Start.Y);
    }
}

// Without a quest switch, trigger or effective gate, On keeps the value it had.
void TWind::UpdateSwitch(const TWindHost& host) {
    Trace(TraceWind + 20);
    if (QuestSwitch) {
        On = true;
    }
    if (PresenceTrigger) {
        const TWobbix* first = host.FirstCharacter();
        bool present = false;
        // A missing character or one without vertices counts as absent. Without the count test,
        // WholeBody would be satisfied by an empty body.
        if (first != nullptr && first->Count > 0) {
            // WholeBody assumes presence until one vertex lies outside; otherwise absence is
            // assumed until one lies inside.
            present = WholeBody;
            for (int32_t i = 0; i < first->Count; ++i) {
                const TWobbixVertex& vertex = first->Vertices[static_cast<size_t>(i)];
                const bool inside = Contains({vertex.X, vertex.Y});
                if (WholeBody && !inside) {
                    present = false;
                    break;
                }
                if (!WholeBody && inside) {
                    present = true;
                    break;
                }
            }
        }
        Presence = present;
        // The on counter stops at the on delay, but at 1 at least, so that a wind without an on delay keeps
        // its off delay too.
        const int32_t onAt = std::max(OnDelay, 1);
        // With an on delay of 3 and an off delay of 2, the wind starts on the third step of
        // presence and OnCounter stays at 3. After leaving, the first step is still on, and the
        // second turns it off and clears OnCounter.
        bool on = false;
        if (present) {
            // Coming back during the off delay restarts that delay. OnCounter is still at its
            // limit, so the wind stays on without a new wait.
            OffCounter = 0;
            OnCounter += 1;
            if (OnCounter >= OnDelay) {
                OnCounter = std::min(OnCounter, onAt);
                on = true;
            }
        } else if (OnCounter > 0 && OnCounter < onAt) {
            // Left before the on delay ran out: the wind never started, and the next visit waits in full.
            OnCounter = 0;
        } else if (OnCounter > 0) {
            OffCounter += 1;
            on = true;
            if (OffCounter >= OffDelay) {
                OffCounter = OffDelay;
                on = false;
                OnCounter = 0;
            }
        }
        On = on;
    }
    const TSplineObjBoost* boost = ObjectBoost();
    // Without a boost this gate leaves On as it was. A boost of the magic gate kind must be open
    // as well as shown.
    if (BoostGate && boost != nullptr) {
        On = boost->IsShown() && (boost->Kind() != WindMagicGateKind || boost->IsGateOpen());
    }
    if (AnimationGate && Object != nullptr) {
        const TFrmAnim* animation = Object->FrameAnim;
        // An object with no animation switches the wind off. Both ends of the frame range count as
        // on.
        On = animation != nullptr && SameName(animation->Name, AnimationName) && animation->Frame >= FirstFrame &&
             animation->Frame <= LastFrame;
    }
    if (CarriedGate && Object != nullptr) {
        // A linked object without a boost counts as not carried, so the wind goes off; without a
        // linked object On is left alone.
        On = boost != nullptr && host.CarrierOf(boost) != nullptr;
    }
}

void TWind::PushParticles(TParticle* head, float factor) {
    Trace(TraceWind + 21);
    if (!On) {
        return;
    }
    const float scale = 4.0f * factor;
    const TMyRect bounds = Bounds;
    for (TParticle* particle = head; particle != nullptr; particle = particle->Next) {
        TMyPoint force;
        if (InsideInclusive(bounds, particle->Position) && PushAt(particle->Position, force)) {
            particle->Velocity.X += scale * force.X;
            particle->Velocity.Y += scale * force.Y;
        }
    }
}

void TWind::PushParticlesWithGusts(TParticle* head, const TMyRect& zone, float factor) {
    Trace(TraceWind + 22);
    if (!On) {
        return;
    }
    // The steady part is 70 percent of the full push and the gusts add up to nearly 30. With
    // factor 1, a gust of 0 scales the force by 2.8, one of 22.5 by 3.4 and the largest, 44.985,
    // by just under 4.
    const float steady = 4.0f * factor * 0.7f;
    const float gusty = 4.0f * factor / 45.0f * 0.3f;
    const TMyRect bounds = Bounds;
    for (TParticle* particle = head; particle != nullptr; particle = particle->Next) {
        if (!InsideInclusive(bounds, particle->Position) || InsideStrictly(zone, particle->Position)) {
            continue;
        }
        TMyPoint force;
        if (!PushAt(particle->Position, force)) {
            continue;
        }
        const float gust = steady + gusty * WindGusts[static_cast<size_t>(GustIndex)];
        // Advances only for particles that receive a force, so the gust each one gets depends on
        // the list order. The index carries over to the next call until UpdateGeometry clears it.
        GustIndex = (GustIndex + 1) % WindGustCount;
        particle->Velocity.X += force.X * gust;
        particle->Velocity.Y += force.Y * gust;
    }
}

bool TWind::PushAt(const TMyPoint& point, TMyPoint& force) const {
    // No trace here: this runs for every particle of every pushing wind.
    if (!InsideInclusive(Bounds, point)) {
        return false;
    }
    const float dx = point.X - Start.X;
    const float dy = point.Y - Start.Y;
    const float squared = dx * dx + dy * dy;
    // Well beyond the reach: no root needed (the exact test below decides near the rim).
    if (squared > Length * Length * 1.001f + 1.0f) {
        return false;
    }
    const float d = std::sqrt(squared);
    if (d < InnerRadius || d > Length) {
        return false;
    }
    // Closer than one unit pushes as at one unit, so the push stays finite at the start point.
    const float c = d < 1.0f ? 1.0f : d;
    // At the start point itself both parts are 0, so there is no push there and no division by
    // zero.
    const float ux = dx / c;
    const float uy = dy / c;
    if (Circular) {
        // Strength 100 gives 2 at distance 50, and the 10 it gives at distance 10 is cut to 5. A
        // negative strength pulls towards the start.
        const float g = Strength / c;
        if (std::fabs(g) < 0.001f) {
            return false;
        }
        const float clamped = std::clamp(g, -5.0f, 5.0f);
        force = {ux * clamped, uy * clamped};
        return true;
    }
    const float angle = static_cast<float>(DetAtan2(static_cast<double>(dy), static_cast<double>(dx)));
    if (!IsBetween(angle, StartAngle, EndAngle)) {
        return false;
    }
    // Strength 100 at distance 47 gives 2. The width test also guards the division by Width below.
    const float g = Strength / (c + 3.0f);
    if (std::fabs(g) < 0.001f || !(Width > 0.0f)) {
        return false;
    }
    // The share of the fan's width from its start edge, measured round from that edge so that a fan
    // crossing the angle 0 or pi anywhere measures the same as a fan centred on it.
    float fromStart = angle - StartAngle;
    if (fromStart < 0.0f) {
        fromStart += 2.0f * WindPi;
    }
    const float h = fromStart / Width;
    // Rises from 0 at either edge to 0.5 on the centre line, so a fan pushes with at most half of
    // g.
    const float profile = h <= 0.5f ? h : 1.0f - h;
    force = {ux * g * profile, uy * g * profile};
    return true;
}

} // namespace wx
