/*
 * Holds a level's lights, animates their colours and puts them on the device's light slots. Once
 * lights are loaded or added, AssignToLevel works out which placed lights reach each mesh cell and
 * stores raw pointers there, so it has to run again after placed lights are added, moved or
 * replaced. Update advances each light's cycle, flicker and fade, and the result lands in
 * CurrentColour. While drawing, ApplyLayer sets the fixed lights and ActivateLights swaps the
 * placed ones, taken from a cell's list or chosen by EnableForRect. A light may also follow a
 * boost, which is told when the light attaches or leaves.
 */
#include "media/lights.h"

#include "core/declars.h"
#include "core/det_math.h"
#include "core/trace.h"
#include "media/layers.h"
#include "media/mdx.h"
#include "media/mesh.h"
#include "tools/editor_tools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wx {

namespace {

// The smallest light record: radius, colour, height, position, layer range, cycling, boost marker, in
// order, flicker marker and the reserved bytes; used to check record counts against the data left.
constexpr int32_t MinLightRecordSize = 4 + 16 + 4 + 16 + 4 + 4 + 1 + 1 + 1 + 1 + 4;
constexpr int32_t LightSectionReservedA = 20;
constexpr int32_t LightSectionReservedB = 28;
constexpr int32_t LightSectionReservedC = 32;
constexpr int32_t LightReserved = 4;

const TColor4f OpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Skipping reserved bytes past the end does not fail the stream; a record cut there is still incomplete.
bool ReadWhole(const TMassFileStream& stream) {
    return !stream.Failed() && stream.Position() <= stream.Size();
}

// Step counts from a file may be anything: the sums wrap as the stored lights always have.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Unsigned arithmetic keeps an overflow defined: 300000000 * 10 wraps to -1294967296. As a fade
// time, such a negative value starts no fade, because Step needs a time above 0.
int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The factor is not clamped, so a t outside 0 to 1 goes past the two colours.
TColor4f Lerp(const TColor4f& from, const TColor4f& to, float t) {
    return TColor4f{from.B + t * (to.B - from.B), from.G + t * (to.G - from.G), from.R + t * (to.R - from.R),
                    from.A + t * (to.A - from.A)};
}

// TColor4f is initialised blue first and the device value red first, so the channels are passed by
// name and cannot be copied as a block.
GfxColorValue DeviceColour(const TColor4f& colour) {
    return GfxColorValue{colour.R, colour.G, colour.B, colour.A};
}

// A light's reach in the coordinates of one layer.
struct TLightReach {
    TMyRect Bounds;
    TMyPoint Centre;
    float Radius;
};

// Layer 0 is the main plane and needs no mapping. For other layers the two box corners and the
// centre are mapped, while the radius keeps its main-plane value.
TLightReach ReachInLayer(const TLight& light, int32_t layer) {
    TLightReach reach{light.Bounds, TMyPoint{light.Position[0], light.Position[1]}, light.Radius};
    if (layer != 0 && light.Owner != nullptr) {
        const TMyPoint topLeft = light.Owner->ScalePointToLayer(TMyPoint{reach.Bounds.Left, reach.Bounds.Top}, layer);
        const TMyPoint bottomRight =
            light.Owner->ScalePointToLayer(TMyPoint{reach.Bounds.Right, reach.Bounds.Bottom}, layer);
        reach.Bounds = TMyRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
        reach.Centre = light.Owner->ScalePointToLayer(reach.Centre, layer);
    }
    return reach;
}

// Whether a light reaches a rectangle: the box test first, then the centre and its four points at the
// radius inside the rect, then the corners that lie within the light's columns. A rect whose corners all
// lie beside the light's columns overlaps it in a band above or below the centre and counts as reached.
// The geometry helpers' overlap and containment rules (edges included), here inline: the cell assignment
// runs them for every cell and light.
inline bool Overlap(const TMyRect& a, const TMyRect& b) {
    return !(a.Left > b.Right || a.Right < b.Left || a.Top > b.Bottom || a.Bottom < b.Top);
}

inline bool Holds(const TMyRect& rect, float x, float y) {
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

bool ReachTouchesRect(const TLightReach& reach, const TMyRect& rect) {
    // The cheap box test rejects most of the work early. It also guarantees an overlap for the
    // final return, which relies on it.
    if (!Overlap(reach.Bounds, rect)) {
        return false;
    }
    const TMyPoint& c = reach.Centre;
    const float r = reach.Radius;
    if (Holds(rect, c.X, c.Y) || Holds(rect, c.X - r, c.Y) || Holds(rect, c.X + r, c.Y) || Holds(rect, c.X, c.Y - r) ||
        Holds(rect, c.X, c.Y + r)) {
        return true;
    }
    const std::array<TMyPoint, 4> corners{TMyPoint{rect.Left, rect.Top}, TMyPoint{rect.Right, rect.Top},
                                          TMyPoint{rect.Right, rect.Bottom}, TMyPoint{rect.Left, rect.Bottom}};
    // Stays false when all four corners lie left or right of the light's columns. With centre (0,
    // 0) and radius 100, a rect from x -150 to 150 and y 20 to 50 holds none of the five points
    // and has no corner in the columns, yet the light crosses it.
    bool examined = false;
    for (const TMyPoint& corner : corners) {
        if (corner.X < reach.Bounds.Left || corner.X > reach.Bounds.Right) {
            continue;
        }
        examined = true;
        const float dx = corner.X - c.X;
        const float dy = corner.Y - c.Y;
        // This settles the case where only the boxes meet. With centre (0, 0) and radius 100, the
        // corner (90, 90) of a rect reaching to (200, 200) gives 16200 against 10000, so the rect
        // is not reached. A corner exactly at the radius does not count.
        if (dx * dx + dy * dy < r * r) {
            return true;
        }
    }
    return !examined;
}

// Both ends are included, so the default range 0 to 0 means the main plane alone. A range whose
// lowest layer is above its highest holds no layer.
bool HoldsLayer(const TLight& light, int32_t layer) {
    return light.LowestLayer <= layer && layer <= light.HighestLayer;
}

} // namespace

float LightDepth(float height, float radius) {
    // Height 128 gives angle 0 and the full depth, height 0 gives a quarter turn and depth 0. For
    // height 64 and radius 200 the sine is about 0.707, so the result is -900 * 0.293, about -264.
    const double angle = (1.0 - static_cast<double>(height) / 128.0) * std::numbers::pi / 2.0;
    return static_cast<float>(-4.5 * std::abs(static_cast<double>(radius)) * (1.0 - DetSin(angle)));
}

// ---- TLight ----

TLight::TLight(TLevelMedia* level, TLights* owner) : Level(level), Owner(owner) {
    Trace(TraceLights + 1);
    // Goes through SetRadius so that z and the bounds match the defaults from the start: z is -900
    // and the box runs from -200 to 200.
    SetRadius(LightDefaultRadius);
}

// The boost must still exist here, since it is told to drop this light. If the boosts go first,
// TLights::ForgetBoostLinks has to be called before the lights are destroyed.
TLight::~TLight() {
    UnlinkBoost();
}

bool TLight::LoadFromStream(TMassFileStream& stream, bool linkBoost) {
    Trace(TraceLights + 2);
    // Kept in a local until the end, because SetRadius also needs the height and position that
    // follow in the record.
    float radius = 0.0f;
    stream.ReadSingle(radius);
    stream.ReadColor4f(BaseColour);
    stream.ReadSingle(Height);
    for (float& value : Position) {
        stream.ReadSingle(value);
    }
    stream.ReadInteger(LowestLayer);
    stream.ReadInteger(HighestLayer);
    stream.ReadByte(Cycling);
    bool fits = true;
    if (Cycling != 0) {
        stream.ReadInteger(CycleMinimum);
        stream.ReadInteger(CycleRange);
        int32_t count = 0;
        stream.ReadInteger(count);
        // The count is checked before the list is sized, so a damaged count cannot cause a huge
        // allocation. If it does not fit, the start of the next field is unknown and the rest of
        // the record is left unread.
        if (!stream.Failed() && stream.CountFits(count, 4)) {
            Colours.assign(static_cast<size_t>(count), TColor4f{});
            for (TColor4f& colour : Colours) {
                uint32_t packed = 0;
                stream.ReadColor(packed);
                ColorToColor4f(packed, colour);
            }
        } else {
            fits = false;
        }
    }
    if (fits) {
        // The marker byte is consumed whatever its value, and the index follows only when it
        // matches. The index is read even when no link is wanted, which keeps the stream in step.
        if (stream.ReadByteValue() == LightBoostMarker) {
            const int32_t boostIndex = stream.ReadIntegerValue();
            if (linkBoost && !stream.Failed() && Owner != nullptr && Owner->Host != nullptr) {
                if (TLightBoost* boost = Owner->Host->BoostAt(boostIndex)) {
                    LinkBoost(boost, false);
                }
            }
        }
        InOrder = stream.ReadBoolean();
        if (stream.ReadByteValue() == LightFlickerMarker) {
            Flicker = stream.ReadBoolean();
            for (int32_t& value : FlickerTimes) {
                stream.ReadInteger(value);
            }
            stream.ReadInteger(FlickerStartPhase);
        }
        stream.Skip(LightReserved);
    }
    StartColour = BaseColour;
    CurrentColour = BaseColour;
    // Comes last because linking a boost may have moved the light while the old radius was still
    // set. It replaces the z read from the record with the derived depth and rebuilds the bounds.
    SetRadius(radius);
    return fits && ReadWhole(stream);
}

// Depth depends on both height and radius, so after changing Height this must be called again,
// even with the same radius, or z keeps its old value.
void TLight::SetRadius(float radius) {
    Radius = radius;
    Position[2] = LightDepth(Height, radius);
    UpdateBounds();
}

// The bounds are in main-plane coordinates and ReachInLayer starts from them, so they have to be
// refreshed after every change of x, y or radius before the light is tested or assigned.
void TLight::UpdateBounds() {
    Bounds = TMyRect{Position[0] - Radius, Position[1] - Radius, Position[0] + Radius, Position[1] + Radius};
}

GfxLight TLight::DeviceLight(int32_t layer) const {
    GfxLight light;
    const bool spot = Position[3] != 0.0f;
    light.Type = spot ? GfxLightType::Spot : GfxLightType::Directional;
    light.Position = GfxVector{Position[0], Position[1], Position[2]};
    // Only a spot light shines from a place, so only its x and y are mapped into the layer. A
    // directional light keeps its position as stored.
    if (spot && layer != 0 && Owner != nullptr) {
        const TMyPoint mapped = Owner->ScalePointToLayer(TMyPoint{Position[0], Position[1]}, layer);
        light.Position.X = mapped.X;
        light.Position.Y = mapped.Y;
    }
    light.Diffuse = DeviceColour(CurrentColour);
    light.Specular = DeviceColour(SpecularColour);
    light.Ambient = DeviceColour(Ambient);
    light.Direction = GfxVector{Direction[0], Direction[1], Direction[2]};
    // These values are the same for every light. The radius reaches the device only through z: a
    // larger radius stands the spot light farther off, where the same cone covers a wider circle.
    light.Range = 1000000.0f;
    light.Falloff = 4.0f;
    light.Attenuation0 = 1.28f;
    light.Attenuation1 = 0.0f;
    light.Attenuation2 = 0.0f;
    light.Theta = 0.15f;
    light.Phi = 0.6f;
    return light;
}

void TLight::Apply(uint32_t slot, int32_t layer) {
    Trace(TraceLights + 3);
    MDX.SetLight(slot, DeviceLight(layer));
    Applied = true;
}

bool TLight::TouchesRect(const TMyRect& rect, int32_t layer) const {
    return ReachTouchesRect(ReachInLayer(*this, layer), rect);
}

void TLight::LinkBoost(TLightBoost* boost, bool reassign) {
    Trace(TraceLights + 4);
    // Linking the same boost again does nothing at all: the light is not moved and no reassignment
    // is made, even if one was asked for.
    if (boost == Boost) {
        return;
    }
    // The old boost is told before the new one is attached, so a light is never linked to two.
    // Passing nullptr ends here as a plain unlink.
    UnlinkBoost();
    Boost = boost;
    if (Boost != nullptr) {
        Boost->AttachLight(this);
        FollowBoost(reassign);
    }
}

void TLight::UnlinkBoost() {
    if (Boost == nullptr) {
        return;
    }
    TLightBoost* boost = Boost;
    // Cleared before the boost is told, so if the boost calls back into UnlinkBoost, that call
    // returns at once.
    Boost = nullptr;
    boost->DetachLight(this);
}

void TLight::FollowBoost(bool reassign) {
    Trace(TraceLights + 5);
    if (Boost != nullptr && Boost->HasObject()) {
        const TMyPoint origin = Boost->ObjectOrigin();
        Position[0] = origin.X;
        Position[1] = origin.Y;
    }
    UpdateBounds();
    // Reassigning goes over every lit mesh of the level. The loader passes false, because the list
    // of lights is still incomplete while records are being read.
    if (reassign && Owner != nullptr) {
        Owner->AssignToLevel();
    }
}

// Starts from the colour shown now, so a fade that interrupts another does not jump. With a time
// of 0 or less Step does nothing and the colour stays unchanged.
void TLight::FadeTo(const TColor4f& colour, int32_t milliseconds) {
    FadeFrom = CurrentColour;
    FadeTarget = colour;
    FadeRemaining = milliseconds;
    FadeLength = milliseconds;
}

void TLight::Step(int32_t milliseconds) {
    // Animation runs before the fade, so a fade started by a flicker phase already advances in
    // this step, and a running fade has the last word over a colour set by cycling.
    if (Cycling != 0 || Flicker) {
        Animate(milliseconds);
    }
    if (FadeRemaining > 0 && FadeLength > 0) {
        // A fade whose time is not a multiple of the step ends on its target instead of passing it.
        FadeRemaining = std::max(0, FadeRemaining - milliseconds);
        // The share of the fade already done: with 40 of 50 ms remaining, e is 0.2.
        const float e = 1.0f - static_cast<float>(FadeRemaining) / static_cast<float>(FadeLength);
        CurrentColour = Lerp(FadeFrom, FadeTarget, e);
    }
}

void TLight::Animate(int32_t milliseconds) {
    Trace(TraceLights + 6);
    // While the boost's object is hidden the flicker and cycle counters stand still and no random
    // numbers are drawn. A fade already running goes on in Step.
    if (Boost != nullptr && Boost->HasObject() && !Boost->ObjectShown()) {
        return;
    }
    // Flicker takes precedence over cycling and needs two colours. Phase 0 fades to the first,
    // phase 1 holds it, phase 2 fades to the second and phase 3 holds that.
    if (Flicker && Colours.size() > 1) {
        ++FlickerCounter;
        // Length 0 means no phase has begun, as after Reset, so the start phase is entered without
        // advancing. A length drawn as 0 has the same effect and the same phase is drawn again at
        // the next step.
        if (FlickerPhaseLength != 0 && FlickerCounter < FlickerPhaseLength) {
            return;
        }
        if (FlickerPhaseLength != 0) {
            ++FlickerPhase;
            if (FlickerPhase > 3) {
                FlickerPhase = 0;
            }
        }
        FlickerCounter = 0;
        switch (FlickerPhase) {
        case 0: {
            const int32_t draw = Random(FlickerTimes[1]);
            // Lengths count calls, not milliseconds, and the factor 10 turns them into time for 10
            // ms steps. A minimum of 5 and a draw of 3 give 8 steps and an 80 ms fade, which ends
            // on the last step before phase 1 begins.
            FlickerPhaseLength = WrapAdd(FlickerTimes[0], draw);
            FadeTo(Colours[0], WrapMul(FlickerPhaseLength, 10));
            break;
        }
        case 1: {
            const int32_t draw = Random(FlickerTimes[3]);
            FlickerPhaseLength = WrapAdd(FlickerTimes[2], draw);
            break;
        }
        case 2: {
            const int32_t draw = Random(FlickerTimes[5]);
            FlickerPhaseLength = WrapAdd(FlickerTimes[4], draw);
            FadeTo(Colours[1], WrapMul(FlickerPhaseLength, 10));
            break;
        }
        case 3: {
            const int32_t draw = Random(FlickerTimes[7]);
            FlickerPhaseLength = WrapAdd(FlickerTimes[6], draw);
            break;
        }
        // Reset can set a start phase outside 0 to 3 from the record. The length then stays 0, so
        // the flicker idles here without drawing random numbers.
        default:
            break;
        }
        return;
    }
    // Only the value 1 cycles. The two colours required here also make sure that the random choice
    // below can find two different entries.
    if (Cycling != 1 || Colours.size() < 2) {
        return;
    }
    const auto count = static_cast<int32_t>(Colours.size());
    const int32_t previousPeriod = CyclePeriod;
    CycleTime = WrapAdd(CycleTime, milliseconds);
    if (CycleTime >= CyclePeriod) {
        // A new leg starts from the colour the last one aimed at, so the change is smooth. A call
        // with 0 ms while no period is set starts from the colour shown instead.
        CycleFrom = previousPeriod == 0 && milliseconds == 0 ? CurrentColour : CycleTo;
        if (InOrder) {
            // The index moves before it is used, so three colours starting at index 0 are visited
            // as 1, 2, 0.
            CycleIndex = CycleIndex + 1;
            if (CycleIndex < 0 || CycleIndex >= count) {
                CycleIndex = 0;
            }
            CycleTo = Colours[static_cast<size_t>(CycleIndex)];
        } else {
            // Two different entries and a random mix of them: i, j and t are drawn in this order.
            const int32_t i = Random(count);
            int32_t j = Random(count);
            if (j == i) {
                // On a tie the entry below is taken, wrapping at the start: with three colours, i
                // = 0 and j = 0 give j = 2.
                j = i - 1;
                if (j < 0) {
                    j = count - 1;
                }
            }
            CycleIndex = j;
            const auto t = static_cast<float>(Random());
            CycleTo = Lerp(Colours[static_cast<size_t>(i)], Colours[static_cast<size_t>(j)], t);
        }
        CycleTime = 0;
        const int32_t draw = Random(CycleRange);
        // The time for this leg is the minimum plus a draw: 500 and a draw of 120 give 620 ms.
        // Time overshot by the previous leg is dropped, not carried over.
        CyclePeriod = WrapAdd(CycleMinimum, draw);
    }
    // Guards the division when the period is 0 or negative. For a period of 620 ms, a time of 155
    // gives x = 0.25 before easing.
    const int32_t period = std::max(CyclePeriod, 1);
    const float x = static_cast<float>(CycleTime) / static_cast<float>(period);
    CurrentColour = Lerp(CycleFrom, CycleTo, EaseInOut(x));
}

void TLight::Reset() {
    Trace(TraceLights + 7);
    StartColour = BaseColour;
    CurrentColour = BaseColour;
    // Stops a running fade, which would otherwise overwrite the restored colour at the next step.
    FadeRemaining = 0;
    FlickerPhase = FlickerStartPhase;
    FlickerCounter = 0;
    FlickerPhaseLength = 0;
    CycleTime = 0;
    // The first leg after a reset lasts exactly the minimum. Reset draws no random numbers, so it
    // does not disturb the generator shared by the animations.
    CyclePeriod = CycleMinimum;
    if (Flicker) {
        if (FlickerStartPhase == 0 || FlickerStartPhase == 3) {
            CurrentColour = CycleTo;
        } else if (FlickerStartPhase == 1 || FlickerStartPhase == 2) {
            CurrentColour = CycleFrom;
        }
    }
    // Comes after the other colour choices so that it overrides them. BaseColour is untouched, so
    // a later reset with the boost shown brings the colour back.
    if (Boost != nullptr && !Boost->IsShown()) {
        CurrentColour = OpaqueBlack;
    }
    UpdateBounds();
}

void TLight::CopySettings(const TLight& source) {
    // Height is set first because SetRadius derives z from it. Position, direction, boost link and
    // the running counters are not copied, so the new light keeps its own.
    Height = source.Height;
    SetRadius(source.Radius);
    BaseColour = source.BaseColour;
    CurrentColour = source.CurrentColour;
    Cycling = source.Cycling;
    Colours = source.Colours;
    CycleMinimum = source.CycleMinimum;
    CycleRange = source.CycleRange;
    InOrder = source.InOrder;
    Flicker = source.Flicker;
    FlickerTimes = source.FlickerTimes;
    FlickerStartPhase = source.FlickerStartPhase;
    LowestLayer = source.LowestLayer;
    HighestLayer = source.HighestLayer;
}

// ---- TLights ----

TLights::TLights(TLevelMedia* level) : Level(level) {
    Trace(TraceLights + 8);
    auto player = std::make_unique<TLight>(level, this);
    player->SetRadius(LightPlayerRadius);
    // Reset goes back to BaseColour, so it has to match the starting colour or the light would
    // change at the first reset.
    player->BaseColour = player->CurrentColour;
    auto tint = std::make_unique<TLight>(level, this);
    // A zero w makes this a directional light, so it tints the whole layer evenly wherever it
    // stands. SetRadius and the mapping do not matter for it.
    tint->Position[3] = 0.0f;
    tint->CurrentColour = TColor4f{0.3f, 0.3f, 0.3f, 1.0f};
    tint->BaseColour = tint->CurrentColour;
    FixedLights.push_back(std::move(player));
    FixedLights.push_back(std::move(tint));
    SelectedLight = FixedLights[0].get();
    SelectedIndex = 0;
}

TLights::~TLights() = default;

TLight* TLights::Item(int32_t index) const {
    return index >= 0 && index < Count() ? Lights[static_cast<size_t>(index)].get() : nullptr;
}

TLight* TLights::Fixed(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(FixedLights.size())
               ? FixedLights[static_cast<size_t>(index)].get()
               : nullptr;
}

int32_t TLights::CurrentLayer() const {
    return Layers != nullptr ? Layers->CurrentIndex : 0;
}

TMyPoint TLights::ScalePointToLayer(const TMyPoint& point, int32_t layer) const {
    return Layers != nullptr ? Layers->ScalePointToLayer(point, layer) : point;
}

bool TLights::LoadFromStream(TMassFileStream& stream) {
    Trace(TraceLights + 9);
    Enabled = stream.ReadBoolean();
    const int32_t count = stream.ReadIntegerValue();
    stream.Skip(LightSectionReservedA);
    const int32_t fixedCount = stream.ReadIntegerValue();
    if (stream.Failed()) {
        return false;
    }
    if (fixedCount > 0) {
        // Checked before any light is created. A record takes at least 56 bytes, so with 1000
        // bytes left no more than 17 can follow. A failure up to this point leaves the placed
        // lights as they were.
        if (!stream.CountFits(fixedCount, MinLightRecordSize)) {
            return false;
        }
        // A short list keeps the fixed lights it does not replace: the layers always use the first two.
        while (static_cast<int32_t>(FixedLights.size()) < fixedCount) {
            FixedLights.push_back(std::make_unique<TLight>(Level, this));
        }
        for (int32_t i = 0; i < fixedCount; ++i) {
            if (!FixedLights[static_cast<size_t>(i)]->LoadFromStream(stream, true)) {
                return false;
            }
        }
    }
    stream.Skip(LightSectionReservedB);
    // The placed lights go: nothing may keep pointing at them.
    ActiveSlots.fill(nullptr);
    // The selection is compared while the lights still exist. A selected fixed light stays
    // selected; a placed one gives way to the first fixed light.
    const bool placedSelected = std::any_of(Lights.begin(), Lights.end(), [this](const std::unique_ptr<TLight>& light) {
        return light.get() == SelectedLight;
    });
    if (placedSelected) {
        SelectedLight = FixedLights[0].get();
        SelectedIndex = 0;
    }
    Lights.clear();
    if (stream.Failed() || !stream.CountFits(count, MinLightRecordSize)) {
        return false;
    }
    Lights.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Added before reading, so a light whose record breaks off stays in the list with what was
        // read.
        Lights.push_back(std::make_unique<TLight>(Level, this));
        if (!Lights.back()->LoadFromStream(stream, true)) {
            return false;
        }
    }
    stream.Skip(LightSectionReservedC);
    return ReadWhole(stream);
}

// The new light becomes the selected one. It stands at the default position and is in no mesh cell
// until AssignToLevel runs. Growing the list moves only the owning pointers, so addresses of
// existing lights stay valid.
TLight* TLights::AddLight(const TLight* templateLight) {
    Trace(TraceLights + 10);
    auto light = std::make_unique<TLight>(Level, this);
    if (templateLight != nullptr) {
        light->CopySettings(*templateLight);
    }
    Lights.push_back(std::move(light));
    SelectedLight = Lights.back().get();
    SelectedIndex = Count() - 1;
    return SelectedLight;
}

void TLights::ApplyLayer(int32_t layer) {
    Trace(TraceLights + 11);
    const TLayer* drawn = Layers != nullptr ? Layers->GetLayer(layer) : nullptr;
    if (drawn != nullptr) {
        // The tint takes the layer's colour just before it is sent, so any animation of that light
        // is overridden. For a layer that does not exist the previous colour stays.
        FixedLights[1]->CurrentColour = drawn->CurrentColour;
    }
    if (drawn != nullptr && drawn->Lit) {
        FixedLights[0]->Apply(LightPlayerSlot, layer);
    } else {
        MDX.DisableLight(LightPlayerSlot);
    }
    // A fixed light's index is also its device slot. The tint is sent even for an unlit layer,
    // where only the player's light is switched off.
    for (size_t i = 1; i < FixedLights.size(); ++i) {
        FixedLights[i]->Apply(static_cast<uint32_t>(i), layer);
    }
}

void TLights::ActivateLights(std::span<TLight* const> lights) {
    Trace(TraceLights + 12);
    // All placed slots are emptied first, otherwise a shorter list would leave old lights burning.
    // Clearing Applied before the new lights are sent lets a light that merely changes slot end up
    // marked as applied.
    for (size_t slot = 0; slot < ActiveSlots.size(); ++slot) {
        if (ActiveSlots[slot] != nullptr) {
            ActiveSlots[slot]->Applied = false;
            MDX.DisableLight(static_cast<uint32_t>(slot) + LightFirstPlacedSlot);
            ActiveSlots[slot] = nullptr;
        }
    }
    const int32_t layer = CurrentLayer();
    const size_t count = std::min(lights.size(), ActiveSlots.size());
    for (size_t slot = 0; slot < count; ++slot) {
        // An empty entry leaves its slot dark and the later lights keep their places: for a list
        // of light, nullptr, light, slots 2 and 4 are used.
        if (lights[slot] == nullptr) {
            continue;
        }
        lights[slot]->Apply(static_cast<uint32_t>(slot) + LightFirstPlacedSlot, layer);
        ActiveSlots[slot] = lights[slot];
        ++LightSwitches;
    }
    ActiveLayer = layer;
}

void TLights::ActivateLights(const TFragment_Of_Triangles& cell) {
    // The stored count is limited to the array's size, so the span cannot reach past the cell's
    // list.
    const auto count = static_cast<size_t>(std::clamp(cell.LightCount, 0, CellLightCount));
    ActivateLights(std::span<TLight* const>(cell.Lights.data(), count));
}

// Takes the first six matches in list order, not the nearest or brightest. The choice uses the
// given layer but ActivateLights sends for CurrentLayer, so the two have to be the same for the
// positions to agree.
void TLights::EnableForRect(const TMyRect& rect, int32_t layer) {
    Trace(TraceLights + 13);
    std::array<TLight*, LightActiveSlots> chosen{};
    size_t count = 0;
    for (const std::unique_ptr<TLight>& light : Lights) {
        if (count == chosen.size()) {
            break;
        }
        if (HoldsLayer(*light, layer) && light->TouchesRect(rect, layer)) {
            chosen[count++] = light.get();
        }
    }
    ActivateLights(std::span<TLight* const>(chosen.data(), count));
}

void TLights::AssignToMesh(TMesh& mesh, int32_t layer) {
    Trace(TraceLights + 14);
    // The reach of every light acting on the layer is mapped once for all cells.
    std::vector<std::pair<TLight*, TLightReach>> candidates;
    candidates.reserve(Lights.size());
    for (const std::unique_ptr<TLight>& light : Lights) {
        if (HoldsLayer(*light, layer)) {
            candidates.emplace_back(light.get(), ReachInLayer(*light, layer));
        }
    }
    for (size_t c = 0; c < mesh.Cells.size(); ++c) {
        TFragment_Of_Triangles& cell = mesh.Cells[c];
        cell.Lights.fill(nullptr);
        cell.LightCount = 0;
        for (const auto& [light, reach] : candidates) {
            // When a cell is full, lights later in the list are left out, so list order decides
            // which lights win.
            if (cell.LightCount == CellLightCount) {
                break;
            }
            if (ReachTouchesRect(reach, cell.Rect)) {
                cell.Lights[static_cast<size_t>(cell.LightCount++)] = light;
            }
        }
        // Compared once this cell's list is complete; the previous one is finished already. Both
        // are filled in the same light order, so equal sets give equal lists. The first cell has
        // no predecessor and is never marked the same.
        cell.SameLights = c > 0 && CellLightsEqual(cell, mesh.Cells[c - 1]);
    }
}

void TLights::AssignToLevel() {
    Trace(TraceLights + 15);
    if (Host == nullptr) {
        return;
    }
    Host->ForEachLitMesh([this](TMesh& mesh, int32_t layer) { AssignToMesh(mesh, layer); });
}

void TLights::ApplyLightingSwitch() {
    Trace(TraceLights + 16);
    // Without an editor lighting counts as switched on.
    const bool checked = Editor == nullptr || Editor->CheckBox6.Checked;
    if (checked) {
        Enabled = true;
        MDX.SetLighting(true);
        // Every slot goes dark, those of the fixed lights included, so ApplyLayer and
        // ActivateLights have to run again before anything is drawn lit.
        for (uint32_t slot = 0; slot < GfxLightCount; ++slot) {
            MDX.DisableLight(slot);
        }
    } else {
        Enabled = false;
        MDX.SetLighting(false);
    }
    // The record of active lights is dropped in both cases. With lighting off the device slots may
    // still hold lights, but the next switch on disables them all.
    ActiveSlots.fill(nullptr);
}

// Placed lights step before fixed ones, each in list order. They draw from one random generator,
// so changing this order would change the colours that follow.
void TLights::Update(int32_t milliseconds) {
    for (const std::unique_ptr<TLight>& light : Lights) {
        light->Step(milliseconds);
    }
    for (const std::unique_ptr<TLight>& light : FixedLights) {
        light->Step(milliseconds);
    }
}

void TLights::Reset() {
    Trace(TraceLights + 17);
    for (const std::unique_ptr<TLight>& light : Lights) {
        light->Reset();
    }
    for (const std::unique_ptr<TLight>& light : FixedLights) {
        light->Reset();
    }
}

// Clears the pointers directly, because UnlinkBoost would call DetachLight on a boost that may
// already be gone. The lights stay where their boosts last put them.
void TLights::ForgetBoostLinks() {
    for (const std::unique_ptr<TLight>& light : Lights) {
        light->Boost = nullptr;
    }
    // Fixed lights can be linked by their records too; they must not tell a freed boost when they go.
    for (const std::unique_ptr<TLight>& light : FixedLights) {
        light->Boost = nullptr;
    }
}

} // namespace wx
