#include "world/water.h"

#include "core/trace.h"

namespace wx {

namespace {
// The waters trace under the level's base until they have their own.
constexpr int32_t TraceWater = TraceLevel + 400;
} // namespace

TWater::TWater(TLevelMedia* level) : Level(level) {
    Trace(TraceWater + 0);
}

TWater::~TWater() {
    Trace(TraceWater + 1);
}

void TWater::Move(float dx, float dy) {
    Trace(TraceWater + 2);
    Bounds.Left += dx;
    Bounds.Right += dx;
    Bounds.Top += dy;
    Bounds.Bottom += dy;
    SeedPoint.X += dx;
    SeedPoint.Y += dy;
}

bool TWater::GridTriangle(int32_t index, TMyPoint& a, TMyPoint& b, TMyPoint& c) const {
    Trace(TraceWater + 3);
    static_cast<void>(index);
    static_cast<void>(a);
    static_cast<void>(b);
    static_cast<void>(c);
    return false;
}

int32_t TWater::DrawInLayer(TLayer& layer) {
    Trace(TraceWater + 4);
    static_cast<void>(layer);
    return 0;
}

} // namespace wx
