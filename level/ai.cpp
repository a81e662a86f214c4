#include "level/ai.h"

#include "core/trace.h"

namespace wx {

namespace {
// The navigation map traces under the level's base until it has its own.
constexpr int32_t TraceAI = TraceLevel + 700;
} // namespace

TAI::TAI(TLevel* level) : Level(level) {
    Trace(TraceAI + 0);
}

uint8_t TAI::AreaAt(const TMyPoint& point) const {
    Trace(TraceAI + 1);
    static_cast<void>(point);
    return 0;
}

} // namespace wx
