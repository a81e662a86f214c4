#include "world/wind.h"

#include "core/trace.h"

#include <cmath>

namespace wx {

namespace {
// The winds trace under the level's base until they have their own.
constexpr int32_t TraceWind = TraceLevel + 300;
constexpr float DefaultWindWidthDegrees = 80.0f;
constexpr float DefaultWindStrength = 100.0f;
constexpr float DegreesToRadians = 3.14159265f / 180.0f;
} // namespace

TWind::TWind(TLevelMedia* level)
    : TWind({0.0f, 0.0f}, {100.0f, 0.0f}, DefaultWindWidthDegrees, DefaultWindStrength, level) {
    Trace(TraceWind + 0);
}

TWind::TWind(const TMyPoint& start, const TMyPoint& end, float widthDegrees, float strength, TLevelMedia* level)
    : Level(level), Start(start), End(end), SavedStart(start), SavedEnd(end), Width(widthDegrees * DegreesToRadians),
      Strength(strength) {
    Trace(TraceWind + 1);
}

TWind::~TWind() {
    Trace(TraceWind + 2);
    UnlinkObject();
}

void TWind::Assign(const TWind* other) {
    Trace(TraceWind + 3);
    if (other == nullptr || other == this) {
        return;
    }
    Start = other->Start;
    End = other->End;
    SavedStart = other->SavedStart;
    SavedEnd = other->SavedEnd;
    InnerRadius = other->InnerRadius;
    Damping = other->Damping;
    Width = other->Width;
    Strength = other->Strength;
    Circular = other->Circular;
    FollowsCarrier = other->FollowsCarrier;
    OnAtReset = other->OnAtReset;
    On = other->On;
    PushesParticles = other->PushesParticles;
    QuestName = other->QuestName;
    Layer = other->Layer;
    MoveBy(WindCopyOffset, 0.0f);
}

void TWind::LinkObject(TSplineObj* object) {
    Trace(TraceWind + 4);
    if (object == Object) {
        return;
    }
    UnlinkObject();
    Object = object;
    if (object != nullptr && object->Wind != this) {
        object->LinkWind(this);
    }
}

void TWind::UnlinkObject() {
    Trace(TraceWind + 5);
    TSplineObj* object = Object;
    Object = nullptr;
    if (object != nullptr && object->Wind == this) {
        object->Wind = nullptr;
    }
}

void TWind::ForgetObject() {
    Trace(TraceWind + 6);
    Object = nullptr;
}

void TWind::MoveBy(float dx, float dy) {
    Trace(TraceWind + 7);
    Start.X += dx;
    Start.Y += dy;
    End.X += dx;
    End.Y += dy;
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

} // namespace wx
